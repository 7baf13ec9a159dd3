// The subject tabs and their value lists: what each tab lists in each mode,
// what a pick in the list does, and the product lookup.

#include "main/frmmain.h"

#include "db/filllist.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "main/statements.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace velmora {

using namespace Module1;

namespace {

const QString kCategoriesOfProduct = QStringLiteral(
    "SELECT KindsTable.VelmoKinds,VelmoKinds.MIMSKind_ID FROM VelmoKinds INNER JOIN KindsTable"
    " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID WHERE (((VelmoKinds.Pro_ID)=?)");
const QString kCategoryNamesOfProduct = QStringLiteral(
    "SELECT KindsTable.VelmoKinds FROM VelmoKinds INNER JOIN KindsTable"
    " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID WHERE (((VelmoKinds.Pro_ID)=?)");
const QString kChineseRows = QStringLiteral(" AND ((KindsTable.LanguageE)=False));");
const QString kEnglishRows = QStringLiteral(" AND ((KindsTable.LanguageE)=True));");

} // namespace

const QString kAgentsOfProduct = QStringLiteral(
    "SELECT AgentCompany.AgentCompany, VelAgencies.Agen_ID"
    " FROM VelAgencies INNER JOIN AgentCompany ON VelAgencies.Agen_ID"
    " = AgentCompany.Agen_ID WHERE (((VelAgencies.Pro_ID)=?));");

void frmMain::SelectFirst(IListControl &list)
{
    if (list.ListCount() > 0)
        list.SetListIndex(0);
}

// Selects the entry of the current product; with none current, the first entry.
void frmMain::SelectCurrentProduct(bool firstWhenNone)
{
    if (firstWhenNone && glProID < 1) {
        SelectFirst(*cboSubject);
        return;
    }
    for (int i = 0; i < cboSubject->ListCount(); ++i) {
        if (cboSubject->ItemData(i) == glProID) {
            cboSubject->SetListIndex(i);
            return;
        }
    }
}

void frmMain::tbsSubject_Click()
{
    // The window repaints only once the handler has returned, so the lists
    // are rebuilt without flicker and need no freezing of the drawing.
    try {
        ArrangeControls();
        const bool query = !MaintenanceMode();
        const bool chinese = optLanguage[0]->isChecked();
        QString saveCaption = QStringLiteral("修改(&S)");
        // A list that could not be read for this tab is emptied: left holding
        // the previous tab's entries, its ids would be taken for this tab's
        // (an agent's contacts loaded and saved by a common name's id).
        const auto fillSubject = [this](const QString &sql, const Params &params = {}) {
            if (!FillList(*cboSubject, sql, params))
                cboSubject->Clear();
        };

        switch (SubjectTab()) {
        case kTabVelName:
            if (chinese) {
                fillSubject(QStringLiteral("SELECT ProductName,Pro_ID FROM ProductName ORDER BY ProductName"));
                SelectCurrentProduct(true);
            } else {
                fillSubject(QStringLiteral("SELECT EName FROM VelmoEName WHERE Pro_ID=? ORDER BY EName "), {glProID});
                SelectFirst(*cboSubject);
            }
            break;
        case kTabCommName:
            if (query)
                fillSubject(QStringLiteral("SELECT CommonName FROM CommonNames ORDER BY CommonName"));
            else
                fillSubject(QStringLiteral("SELECT TOP 1 CommonName,CommName_ID FROM CommonNames WHERE CommName_ID=?"),
                            {glCommNameID});
            SelectFirst(*cboSubject);
            break;
        case kTabMIMS:
            if (query)
                fillSubject(chinese ? QStringLiteral("SELECT VelmoKinds,MIMSKind_ID FROM KindsTable WHERE LanguageE=False ORDER BY VelmoKinds ")
                                    : QStringLiteral("SELECT VelmoKinds,MIMSKind_ID FROM KindsTable WHERE LanguageE=True ORDER BY VelmoKinds "));
            else
                fillSubject(kCategoriesOfProduct + (chinese ? kChineseRows : kEnglishRows), {glProID});
            SelectFirst(*cboSubject);
            break;
        case kTabManufacturer:
            if (query)
                fillSubject(QStringLiteral("SELECT Manufacturer FROM Manufacturer ORDER BY Manufacturer"));
            else
                fillSubject(QStringLiteral("SELECT TOP 1 Manufacturer,Manu_ID FROM Manufacturer WHERE Manu_ID=?"),
                            {glManuID});
            SelectFirst(*cboSubject);
            break;
        case kTabAgency:
            if (query) {
                fillSubject(QStringLiteral("SELECT AgentCompany,Agen_ID FROM AgentCompany ORDER BY AgentCompany"));
                SelectFirst(*cboSubject);
            } else {
                fillSubject(kAgentsOfProduct, {glProID});
                if (cboSubject->ListCount() > 0) {
                    cboSubject->SetListIndex(0);
                } else {
                    for (QLineEdit *box : txtAgecy)
                        box->clear();
                }
                saveCaption = QStringLiteral("保存(&S)");
            }
            break;
        case kTabResult:
            if (query) {
                if (gsQuerySQL.isEmpty())
                    cboSubject->Clear();
                else
                    FillList(*cboSubject, gsQuerySQL.sql, gsQuerySQL.params);
                SelectCurrentProduct(false);
            } else {
                FillList(*cboVelTypeList, QStringLiteral("SELECT 剂型 FROM DosageStyle WHERE Pro_ID=? ORDER BY 剂型"),
                         {glProID});
                // Runs the section handling while cboSubject still holds the
                // previous tab's list; the steps below put it right.
                SelectFirst(*cboVelTypeList);
                LoadAddition(*cboSubject);
                SelectFirst(*cboSubject);
                saveCaption = QStringLiteral("保存(&S)");
            }
            break;
        default:
            return;
        }
        cmdSave->setText(saveCaption);
    } catch (const DbError &e) {
        MsgBox(e.description(), vbExclamation);
    } catch (const std::exception &e) {
        MsgBox(QString::fromLocal8Bit(e.what()), vbExclamation);
    }
}

void frmMain::cboSubject_Click()
{
    // Each step stands alone: a failing lookup leaves its boxes as they were.
    const int tab = SubjectTab();
    const bool chinese = optLanguage[0]->isChecked();
    const int selected = cboSubject->ListIndex();

    if (!MaintenanceMode()) {
        if (selected >= 0 && ((tab == kTabVelName && chinese) || tab == kTabResult))
            ProductLookup();
        return;
    }
    switch (tab) {
    case kTabVelName:
        if (chinese)
            ProductLookup();
        break;
    case kTabAgency:
        if (selected < 0 || glProID == 0)
            break;
        try {
            auto rs = Db().OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM AgentCompany WHERE Agen_ID=?"),
                                                 {cboSubject->ItemData(selected)}, dbReadOnly);
            if (!rs->Eof()) {
                const char *columns[5] = {"业务代理", "地址", "电话", "传呼", "手机"};
                for (int i = 0; i < 5; ++i) {
                    try {
                        txtAgecy[i]->setText(rs->Fields(QString::fromUtf8(columns[i])).Value().toString());
                        txtAgecy[i]->setCursorPosition(0); // a long address shows from its beginning
                    } catch (const std::exception &) {
                    }
                }
            }
            rs->Close();
        } catch (const std::exception &) {
        }
        break;
    case kTabResult:
        if (cboVelTypeList->ListIndex() < 0) {
            txtComment->clear();
            break;
        }
        if (selected < 0 || glProID == 0)
            break;
        try {
            auto rs = Db().OpenRecordset(
                QStringLiteral("SELECT TOP 1 * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?"),
                {glProID, cboVelTypeList->Text()}, dbReadOnly);
            if (rs->Eof())
                txtComment->clear();
            else
                txtComment->setPlainText(rs->Fields(cboSubject->List(selected)).Value().toString());
            rs->Close();
        } catch (const std::exception &) {
        }
        break;
    default:
        break;
    }
}

void frmMain::ProductLookup()
{
    if (cboSubject->ListIndex() < 0)
        return;
    const qint32 id = cboSubject->ItemData(cboSubject->ListIndex());
    if (id == glProID)
        return; // already the current product
    glProID = id;
    try {
        auto rs =
            Db().OpenRecordset(QStringLiteral("SELECT ALL * FROM ProductName WHERE Pro_ID=?"), {glProID});
        if (rs->Eof()) {
            MsgBox(QStringLiteral("对不起!数据库中找不到指定的商品名信息!"), vbOKOnly);
            if (cboSubject->ListIndex() >= 0)
                cboSubject->RemoveItem(cboSubject->ListIndex());
            // No product is current then: the ids of the one before would show
            // its common name and manufacturer, and commands would write rows
            // for a product that is gone.
            glProID = 0;
            glCommNameID = 0;
            glManuID = 0;
        } else {
            glCommNameID = rs->Fields(QStringLiteral("CommName_ID")).Value().toInt();
            glManuID = rs->Fields(QStringLiteral("Manu_ID")).Value().toInt();
        }
        rs->Close();
    } catch (const std::exception &) {
    }
    LoadProductInfo();
}

void frmMain::cboVelType_Click()
{
    cboSubject_Click();
}

void frmMain::optLanguage_Click(int)
{
    tbsSubject_Click();
}

void frmMain::optMIMS_Click(int)
{
    FillList(*lstMIMSList, kCategoryNamesOfProduct + (optMIMS[0]->isChecked() ? kChineseRows : kEnglishRows),
             {glProID});
}

} // namespace velmora
