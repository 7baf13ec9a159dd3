// The display column: everything known about the current product, and the
// two detail pages (agents with their contact data, monograph sections).

#include "main/frmmain.h"

#include "db/errorbox.h"
#include "db/filllist.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "db/schema.h"
#include "db/statements.h"
#include "main/agentblock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace velmora {

using namespace Module1;

namespace {

// The first column of a one-row lookup, empty when there is no row.
QString firstValue(const QString &sql, qint32 id)
{
    auto rs = Db().OpenRecordset(sql, {id});
    const QString value = rs->Eof() ? QString() : rs->Value(0).toString();
    rs->Close();
    return value;
}

void showName(QLineEdit *box, const QString &text)
{
    box->setText(text);
    // setText leaves the cursor at the end, which scrolls a name longer
    // than the box to its tail; a name is read from its beginning.
    box->setCursorPosition(0);
}

} // namespace

QString AgentContactBlock(const Recordset &row)
{
    QStringList lines;
    for (const QString &name : schema::kAgentContactColumns) {
        const int i = row.FieldIndex(name);
        lines << name + QLatin1Char(':') + (i < 0 ? QString() : row.Value(i).toString());
    }
    return lines.join(QStringLiteral("\r\n"));
}

void frmMain::ClearDisplay()
{
    shownIds_ = {};
    txtProName->clear();
    txtCommName->clear();
    txtManufacturer->clear();
    lstENameList->Clear();
    lstMIMSList->Clear();
    cboTypeList->Clear();
    cboDetailList->Clear();
    txtDetail->clear();
}

void frmMain::LoadProductInfo()
{
    WatchChangeNotices(); // a connection that reconnected while reading has a new socket
    // With no product the whole column empties, the manufacturer too: there is
    // nothing to show beside it.
    if (glProID == 0) {
        ClearDisplay();
        return;
    }
    // Names that cannot be read are reported. The column then keeps what it
    // shows only when that is this product with these links; the names of
    // another product (or of a link since changed) go.
    const std::array<qint32, 3> ids = {glProID, glCommNameID, glManuID};
    QString names[3];
    if (!Guarded(QStringLiteral("无法读取当前商品的名称:"), [&] {
            names[0] = firstValue(QStringLiteral("SELECT TOP 1 ProductName FROM ProductName WHERE Pro_ID=?"), glProID);
            names[1] = firstValue(QStringLiteral("SELECT TOP 1 CommonName FROM CommonNames WHERE CommName_ID=?"),
                                  glCommNameID);
            names[2] = firstValue(QStringLiteral("SELECT TOP 1 Manufacturer FROM Manufacturer WHERE Manu_ID=?"),
                                  glManuID);
        })) {
        if (shownIds_ != ids)
            ClearDisplay();
        return;
    }
    shownIds_ = ids;
    showName(txtProName, names[0]);
    showName(txtCommName, names[1]);
    FillList(*lstENameList, schema::kENamesOfProduct, {glProID});
    optMIMS_Click(optMIMS[0]->isChecked() ? 0 : 1);
    FillList(*cboTypeList, schema::kFormsOfProduct, {glProID});
    SelectFirst(*cboTypeList); // cboType has no click handling
    showName(txtManufacturer, names[2]);
    tbsDetail_Click();
}

// LoadProductInfo keeping the dosage form in cboType and the entry of
// cboDetail (an agent by id, a section by caption) where they still exist.
void frmMain::RedrawDisplay()
{
    const QString form = cboTypeList->ListIndex() >= 0 ? cboTypeList->Text() : QString();
    const int detail = cboDetailList->ListIndex();
    const qint32 detailId = detail >= 0 ? cboDetailList->ItemData(detail) : 0;
    const QString detailText = detail >= 0 ? cboDetailList->List(detail) : QString();
    LoadProductInfo();
    const int formAgain = form.isEmpty() ? -1 : cboTypeList->FindExact(form);
    if (formAgain >= 0)
        cboTypeList->SetListIndex(formAgain); // cboType has no click handling
    int detailAgain = -1;
    for (int i = 0; detail >= 0 && detailAgain < 0 && i < cboDetailList->ListCount(); ++i)
        if (detailId != 0 ? cboDetailList->ItemData(i) == detailId : cboDetailList->List(i) == detailText)
            detailAgain = i;
    if (detailAgain >= 0)
        cboDetailList->SetListIndex(detailAgain); // shows its text, of the form kept
}

void frmMain::tbsDetail_Click()
{
    txtDetail->clear();
    cboDetailList->Clear();
    if (DetailPage() == kPageAgency) {
        FillList(*cboDetailList, schema::kAgentsOfProduct, {glProID});
        SelectFirst(*cboDetailList);
    } else {
        LoadAddition(*cboDetailList);
        SelectFirst(*cboDetailList);
    }
}

void frmMain::cboDetail_Click()
{
    // A failure keeps what txtDetail showed: it is read-only, nothing is saved from it.
    Guarded([this] {
        const int selected = cboDetailList->ListIndex();
        if (DetailPage() == kPageAgency) {
            if (selected < 0 || glProID == 0) {
                txtDetail->clear();
                return;
            }
            auto rs = Db().OpenRecordset(schema::kAgentById, {cboDetailList->ItemData(selected)}, dbReadOnly);
            const QString block = rs->Eof() ? QString() : AgentContactBlock(*rs);
            rs->Close();
            txtDetail->setPlainText(block);
        } else {
            if (cboTypeList->ListIndex() < 0 || selected < 0 || glProID == 0) {
                txtDetail->clear();
                return;
            }
            // The form name is a bound value, so a quote in it reads the section normally.
            auto rs = Db().OpenRecordset(schema::kFormByName, {glProID, cboTypeList->Text()}, dbReadOnly);
            const QString text =
                rs->Eof() ? QString() : rs->Fields(cboDetailList->List(selected)).Value().toString();
            rs->Close();
            txtDetail->setPlainText(text);
        }
    });
}

void frmMain::LoadAddition(IListControl &list)
{
    list.Clear();
    for (const QString &caption : kSectionCaptions)
        list.AddItem(caption);
}

} // namespace velmora
