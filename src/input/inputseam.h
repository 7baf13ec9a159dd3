#pragma once
// How the commands ask the user for a value: one call per use of the input
// dialog. The default runner shows a fresh frmInput; tests may install their
// own runner to answer without a dialog.

#include <QString>
#include <functional>

namespace velmora {

// What the input dialog asks for, and so which stored values it offers.
enum class Subject { Unknown, ProName, EName, CommName, MIMS_C, MIMS_E, Manufacturer, Agent, VelStyle };

// The subject's key as the dialog's sComment carries it ("ProName", "MIMS_C", ...); empty for Unknown.
QString SubjectKey(Subject subject);
// The subject a key names, letter case ignored as the dialog always has; Unknown for any other text.
Subject SubjectOfKey(const QString &key);

struct InputRequest {
    bool bCreate = true;   // adding (true) or changing (false) a value
    Subject subject = Subject::Unknown;
    QString sResult;       // change mode: the current value to preselect
};

struct InputAnswer {
    QString sResult;       // the entered text, trimmed; "" when cancelled
    qint32 lResultID = 0;  // id of the stored value equal to it, 0 for a new one
};

using InputRunner = std::function<InputAnswer(const InputRequest &)>;

// Asks through the installed runner (by default the real dialog).
InputAnswer RunInput(const InputRequest &request);

// Installs a runner; returns the previous one. An empty runner restores the default.
InputRunner SetInputRunner(InputRunner runner);

} // namespace velmora
