// The editing commands of the main window. Their work lives with the record
// maintenance code; until it is wired in, the buttons do nothing.

#include "main/frmmain.h"

namespace velmora {

// TODO: hand over to the add command.
void frmMain::cmdAdd_Click() {}

// TODO: hand over to the update command.
void frmMain::cmdSave_Click() {}

// TODO: hand over to the delete command.
void frmMain::cmdDel_Click() {}

// TODO: hand over to emptying the database.
void frmMain::cmdClear_Click() {}

// TODO: hand over to compaction.
void frmMain::cmdCompress_Click() {}

} // namespace velmora
