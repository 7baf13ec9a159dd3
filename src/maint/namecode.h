#pragma once
// How 更正拼音码 asks the user for a name's pinyin code: the default asker
// shows a small input dialog; tests may install their own to answer without one.

#include <QString>
#include <functional>
#include <optional>

namespace velmora {

// Asked with the name and its code as stored; returns the code entered, or
// nothing when the user cancels.
using CodeAsker = std::function<std::optional<QString>(const QString &name, const QString &code)>;

std::optional<QString> AskNameCode(const QString &name, const QString &code);

// Installs an asker; returns the previous one. An empty asker restores the default.
CodeAsker SetCodeAsker(CodeAsker asker);

} // namespace velmora
