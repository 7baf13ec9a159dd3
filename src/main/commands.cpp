// The editing commands of the main window; their work lives with the record
// maintenance code, which sees the window through EditView.

#include "main/frmmain.h"
#include "maint/maint.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace velmora {

// Raises commandDepth_ for the command's duration, and the guard's destructor lowers it again even
// if the command throws. In that case the notice watch is not renewed.
void frmMain::RunCommand(void (*command)(EditView &))
{
    struct Running {
        int &depth;
        explicit Running(int &d) : depth(d) { ++depth; }
        ~Running() { --depth; }
    } running(commandDepth_);
    command(*this);
    WatchChangeNotices(); // compaction reopens the connection
}

void frmMain::cmdAdd_Click()
{
    RunCommand(AddRecord);
}

void frmMain::cmdSave_Click()
{
    RunCommand(UpdateRecord);
}

void frmMain::cmdDel_Click()
{
    RunCommand(DeleteRecord);
}

void frmMain::cmdClear_Click()
{
    RunCommand(ClearDatabase);
}

void frmMain::cmdCompress_Click()
{
    // Compaction closes the connection and opens it again: its notices are
    // watched anew afterwards, never on a closed socket.
    StopWatchingChangeNotices();
    RunCommand(CompressDatabase);
}

void frmMain::mnuNameCode_Click()
{
    RunCommand(CorrectCode);
}

bool frmMain::ChineseNames() const
{
    // Option 0 of each language pair is the Chinese one, checked by default when the controls are
    // made.
    return optLanguage[0]->isChecked();
}

bool frmMain::ChineseCategoriesShown() const
{
    return optMIMS[0]->isChecked();
}

IListControl &frmMain::SubjectList()
{
    return *cboSubject;
}

IListControl &frmMain::FormList()
{
    return *cboVelTypeList;
}

IListControl &frmMain::ENameList()
{
    return *lstENameList;
}

IListControl &frmMain::MimsList()
{
    return *lstMIMSList;
}

void frmMain::SetBox(Box box, const QString &text)
{
    // Indexed directly by Box: its enumerators must run from 0 to 2 in this same order.
    QLineEdit *boxes[] = {txtProName, txtCommName, txtManufacturer};
    boxes[int(box)]->setText(text);
}

QStringList frmMain::AgentContacts() const
{
    QStringList out;
    for (const QLineEdit *box : txtAgecy)
        out << box->text();
    return out;
}

void frmMain::ClearAgentContacts()
{
    // QStringList(5) holds five empty strings, one per contact box, and the second argument is
    // empty too.
    ShowAgentContacts(QStringList(5), QString());
}

QString frmMain::SectionText() const
{
    return txtComment->toPlainText();
}

void frmMain::ClearSectionText()
{
    ShowSectionText(QString(), QString());
}

QStringList frmMain::LoadedAgentContacts() const
{
    return loadedContacts_;
}

QString frmMain::LoadedSectionText() const
{
    return loadedSection_;
}

void frmMain::PanelSaved(const QStringList &stored)
{
    // The open editor's key decides what was saved. An agent key keeps the whole stored list and
    // the boxes' current contacts; any other key keeps the first stored value (empty if there is
    // none) and the editor's current text.
    if (editorKey_.startsWith(QLatin1String("agent:"))) {
        loadedContacts_ = stored;
        shownContacts_ = AgentContacts();
    } else {
        loadedSection_ = stored.value(0);
        shownSection_ = txtComment->toPlainText();
    }
}

void frmMain::ShowStored()
{
    ReloadFromDatabase(false);
}

void frmMain::RefreshSubjectList()
{
    // Refreshes by running the tab's handler as a click would.
    tbsSubject_Click();
}

void frmMain::RefreshDetail()
{
    // Shows the selected detail entry again through its click handler.
    cboDetail_Click();
}

} // namespace velmora
