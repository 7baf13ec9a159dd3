#pragma once
// The program's start.

#include <QString>

namespace velmora {

class frmMain;

// Opens the database named by the settings for programDir as Module1::gDB,
// creates the main window, loads it (maintenance mode, the first product
// shown) and shows it. The window deletes itself when it is closed.
// When the database does not open, shows the reason in an exclamation
// message box and returns nullptr; no window is shown then.
frmMain *SubMain(const QString &programDir);

// The whole program: application object, message boxes, SubMain, event
// loop. Returns the exit status (non-zero when the database did not open).
int RunProgram(int argc, char **argv);

} // namespace velmora
