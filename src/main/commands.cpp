// The editing commands of the main window; their work lives with the record
// maintenance code.

#include "main/frmmain.h"
#include "maint/maint.h"

namespace velmora {

void frmMain::cmdAdd_Click()
{
    AddRecord(*this);
}

void frmMain::cmdSave_Click()
{
    UpdateRecord(*this);
}

void frmMain::cmdDel_Click()
{
    DeleteRecord(*this);
}

void frmMain::cmdClear_Click()
{
    ClearDatabase(*this);
}

void frmMain::cmdCompress_Click()
{
    CompressDatabase(*this);
}

} // namespace velmora
