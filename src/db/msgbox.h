#pragma once
// Message boxes go through one replaceable handler, so tests can read and
// answer them; the GUI installs a handler that shows a real dialog.

#include <QString>
#include <functional>

namespace velmora {

// Style bits, as the program has always used them.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbYesNo = 4,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};

// Buttons pressed.
enum MsgResult : int { vbOK = 1, vbYes = 6, vbNo = 7 };

extern const QString kAppTitle; // "Qorvin药品信息管理"

using MsgBoxHandler = std::function<int(const QString &prompt, int style, const QString &title)>;

// Shows a message box; returns the button pressed.
int MsgBox(const QString &prompt, int style = vbOKOnly, const QString &title = kAppTitle);

// Installs a handler; returns the previous one. An empty handler restores the
// default, which writes the message to stderr and answers with the default button.
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);

} // namespace velmora
