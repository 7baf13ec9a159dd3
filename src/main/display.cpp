// The display column: everything known about the current product, and the
// two detail pages (agents with their contact data, monograph sections).

#include "main/frmmain.h"

#include "db/filllist.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "db/schema.h"
#include "main/statements.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace velmora {

using namespace Module1;

namespace {

// Shows the first column of a one-row lookup in a text box, empty when there
// is no row. A failing lookup leaves the box as it was.
void showFirstValue(QLineEdit *box, const QString &sql, qint32 id)
{
    try {
        auto rs = Db().OpenRecordset(sql, {id});
        box->setText(rs->Eof() ? QString() : rs->Value(0).toString());
        // setText leaves the cursor at the end, which scrolls a name longer
        // than the box to its tail; a name is read from its beginning.
        box->setCursorPosition(0);
        rs->Close();
    } catch (const std::exception &) {
    }
}

} // namespace

QString AgentContactBlock(const Recordset &row)
{
    static const char *const columns[5] = {"业务代理", "地址", "电话", "传呼", "手机"};
    QStringList lines;
    for (const char *column : columns) {
        const QString name = QString::fromUtf8(column);
        const int i = row.FieldIndex(name);
        lines << name + QLatin1Char(':') + (i < 0 ? QString() : row.Value(i).toString());
    }
    return lines.join(QStringLiteral("\r\n"));
}

void frmMain::LoadProductInfo()
{
    if (glProID == 0) {
        // The whole column empties, the manufacturer too: with no product there is
        // nothing to show beside it.
        txtProName->clear();
        txtCommName->clear();
        txtManufacturer->clear();
        lstENameList->Clear();
        lstMIMSList->Clear();
        cboTypeList->Clear();
        cboDetailList->Clear();
        txtDetail->clear();
        return;
    }
    showFirstValue(txtProName, QStringLiteral("SELECT TOP 1 ProductName FROM ProductName WHERE Pro_ID=?"), glProID);
    showFirstValue(txtCommName, QStringLiteral("SELECT TOP 1 CommonName FROM CommonNames WHERE CommName_ID=?"),
                   glCommNameID);
    FillList(*lstENameList, QStringLiteral("SELECT EName FROM VelmoEName WHERE Pro_ID=? ORDER BY EName"), {glProID});
    optMIMS_Click(optMIMS[0]->isChecked() ? 0 : 1);
    FillList(*cboTypeList, QStringLiteral("SELECT 剂型 FROM DosageStyle WHERE Pro_ID=? ORDER BY 剂型"), {glProID});
    SelectFirst(*cboTypeList); // cboType has no click handling
    showFirstValue(txtManufacturer, QStringLiteral("SELECT TOP 1 Manufacturer FROM Manufacturer WHERE Manu_ID=?"),
                   glManuID);
    tbsDetail_Click();
}

void frmMain::tbsDetail_Click()
{
    txtDetail->clear();
    cboDetailList->Clear();
    if (DetailPage() == kPageAgency) {
        FillList(*cboDetailList, kAgentsOfProduct, {glProID});
        SelectFirst(*cboDetailList);
    } else {
        LoadAddition(*cboDetailList);
        SelectFirst(*cboDetailList);
    }
}

void frmMain::cboDetail_Click()
{
    try {
        const int selected = cboDetailList->ListIndex();
        if (DetailPage() == kPageAgency) {
            if (selected < 0 || glProID == 0) {
                txtDetail->clear();
                return;
            }
            auto rs = Db().OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM AgentCompany WHERE Agen_ID=?"),
                                         {cboDetailList->ItemData(selected)}, dbReadOnly);
            const QString block = rs->Eof() ? QString() : AgentContactBlock(*rs);
            rs->Close();
            txtDetail->setPlainText(block);
        } else {
            if (cboTypeList->ListIndex() < 0 || selected < 0 || glProID == 0) {
                txtDetail->clear();
                return;
            }
            // The form name is a bound value, so a quote in it reads the section normally.
            auto rs = Db().OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?"),
                                         {glProID, cboTypeList->Text()}, dbReadOnly);
            const QString text =
                rs->Eof() ? QString() : rs->Fields(cboDetailList->List(selected)).Value().toString();
            rs->Close();
            txtDetail->setPlainText(text);
        }
    } catch (const DbError &e) {
        MsgBox(e.description(), vbInformation);
    } catch (const std::exception &e) {
        MsgBox(QString::fromLocal8Bit(e.what()), vbInformation);
    }
}

void frmMain::LoadAddition(IListControl &list)
{
    list.Clear();
    for (const QString &caption : kSectionCaptions)
        list.AddItem(caption);
}

} // namespace velmora
