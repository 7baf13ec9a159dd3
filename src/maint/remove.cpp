// 删除: removes the selected entry of the tab (or, on the trade-name tab in
// Chinese, the whole product with all its rows) after asking, in one
// transaction; then the list and the display follow.

#include "maint/maint.h"
#include "maint/maintcommon.h"

#include "db/module1.h"
#include "db/msgbox.h"
#include "maint/editview.h"

namespace velmora {

using namespace maint;

namespace {

// The statements of one tab, run in order inside the transaction.
void deleteRows(Database &db, int tab, bool chinese, const IListControl &list)
{
    const qint32 pro = Module1::glProID;
    switch (tab) {
    case kTabVelName:
        if (!chinese) {
            db.Execute(QStringLiteral("DELETE * FROM VelmoEName WHERE Pro_ID=? AND EName=?"), {pro, list.Text()});
            break;
        }
        // Link and detail rows first, the product row last.
        for (const char *table : {"VelAgencies", "VelmoEName", "VelmoKinds", "DosageStyle", "ProductName"})
            db.Execute(QStringLiteral("DELETE * FROM %1 WHERE Pro_ID=?").arg(QLatin1String(table)), {pro});
        break;
    case kTabCommName:
        db.Execute(QStringLiteral("UPDATE ProductName SET CommName_ID=0 WHERE Pro_ID=?"), {pro});
        break;
    case kTabMIMS:
        db.Execute(QStringLiteral("DELETE * FROM VelmoKinds WHERE Pro_ID=? AND MIMSKind_ID=?"),
                   {pro, list.ItemData(list.ListIndex())});
        break;
    case kTabManufacturer:
        db.Execute(QStringLiteral("UPDATE ProductName SET Manu_ID = 0 WHERE Pro_ID=?"), {pro});
        break;
    case kTabAgency:
        db.Execute(QStringLiteral("DELETE * FROM VelAgencies WHERE Pro_ID=? AND Agen_ID=?"),
                   {pro, list.ItemData(list.ListIndex())});
        break;
    case kTabResult:
        db.Execute(QStringLiteral("DELETE * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?"),
                   {pro, list.List(list.ListIndex())});
        break;
    default:
        break;
    }
}

} // namespace

void DeleteRecord(EditView &f)
{
    const int tab = f.SubjectTab();
    IListControl &list = tab == kTabResult ? f.FormList() : f.SubjectList();
    if (list.ListCount() == 0) {
        Inform(QStringLiteral("对不起!没有可删除的记录!"));
        return;
    }
    // Text typed over the selected entry leaves none selected (the list
    // controls see to that), so the box never asks about one value and
    // deletes another.
    if (list.ListIndex() < 0) {
        Inform(QStringLiteral("对不起!请先指定要删除的记录!"));
        return;
    }
    const QString question = QStringLiteral("您确实想删除指定的记录吗?\r\n[") + list.Text() + QStringLiteral("]");
    if (MsgBox(question, vbYesNo | vbQuestion) != vbYes)
        return;

    const bool chinese = Chinese(f);
    if (!InTransaction([&](Database &db) { deleteRows(db, tab, chinese, list); }))
        return; // nothing was deleted: the list and the display stay as they are

    if (tab == kTabCommName || tab == kTabManufacturer) {
        SetLink(tab, 0);
    } else if (tab == kTabVelName && chinese) {
        // The product is gone: the first remaining one becomes current below,
        // or, when none remains, the display empties instead of showing the
        // deleted product's common name and manufacturer.
        Module1::ClearProduct();
    }

    // Every entry that stood for the deleted rows goes: the same English name
    // or dosage form stored twice, a kind or agent linked twice (letter case
    // apart, it is the same record).
    const int selected = list.ListIndex();
    const bool byText = tab == kTabResult || (tab == kTabVelName && !chinese);
    const bool byId = tab == kTabMIMS || tab == kTabAgency;
    const QString text = list.List(selected);
    const qint32 id = list.ItemData(selected);
    for (int i = list.ListCount() - 1; i >= 0; --i)
        if (i == selected || (byText && list.List(i) == text) || (byId && list.ItemData(i) == id))
            list.RemoveItem(i);

    if (list.ListCount() > 0) {
        list.SetListIndex(0);
    } else {
        list.SetText(QString()); // the edit field does not keep the deleted entry's text
        if (tab == kTabAgency) {
            // No agent left to show: its contacts leave the boxes.
            f.ClearAgentContacts();
        } else if (tab == kTabResult) {
            f.ClearSectionText(); // no dosage form left
        }
    }
    f.LoadProductInfo();
}

} // namespace velmora
