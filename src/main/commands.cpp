// The editing commands of the main window; their work lives with the record
// maintenance code, which sees the window through EditView.

#include "main/frmmain.h"
#include "maint/maint.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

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

bool frmMain::ChineseNames() const
{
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
    for (QLineEdit *box : txtAgecy)
        box->clear();
}

QString frmMain::SectionText() const
{
    return txtComment->toPlainText();
}

void frmMain::ClearSectionText()
{
    txtComment->clear();
}

void frmMain::RefreshSubjectList()
{
    tbsSubject_Click();
}

void frmMain::RefreshDetail()
{
    cboDetail_Click();
}

} // namespace velmora
