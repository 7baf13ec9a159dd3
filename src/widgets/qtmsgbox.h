#pragma once

namespace velmora {

// Routes MsgBox to real Qt message boxes (icons, buttons, default button,
// Esc) for the running program.
void InstallQtMsgBox();

} // namespace velmora
