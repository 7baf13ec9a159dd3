// 删除: removes the selected entry of the tab (or, on the trade-name tab in
// Chinese, the whole product with all its rows) after asking, in one
// transaction; then the list and the display follow.

#include "maint/maint.h"
#include "maint/maintcommon.h"

#include "db/module1.h"
#include "db/msgbox.h"
#include "db/statements.h"
#include "maint/editview.h"

namespace velmora {

using namespace maint;

namespace {

// A delete that found no row: another workstation removed it first.
Outcome removed(long long rows)
{
    return rows > 0 ? Outcome::Done : Outcome::RowGone;
}

// The statements of one tab, run in order inside the transaction, after the
// checks that what the user saw is still stored.
Outcome deleteRows(Database &db, int tab, bool chinese, const IListControl &list)
{
    const qint32 pro = Module1::glProID;
    if (!LockProduct(db, pro))
        return Outcome::ProductGone;
    switch (tab) {
    case kTabVelName:
        if (!chinese)
            return removed(db.Execute(QStringLiteral("DELETE * FROM VelmoEName WHERE Pro_ID=? AND EName=?"),
                                      {pro, list.Text()}));
        // Link and detail rows first, the product row last.
        for (const char *table : {"VelAgencies", "VelmoEName", "VelmoKinds", "DosageStyle", "ProductName"})
            db.Execute(QStringLiteral("DELETE * FROM %1 WHERE Pro_ID=?").arg(QLatin1String(table)), {pro});
        return Outcome::Done;
    case kTabCommName:
    case kTabManufacturer: {
        // The link removed is the one the user saw, not one set elsewhere since.
        const bool common = tab == kTabCommName;
        const Outcome link = CheckProductLink(db, tab, common ? Module1::glCommNameID : Module1::glManuID);
        if (link == Outcome::Done)
            db.Execute(QStringLiteral("UPDATE ProductName SET %1=0 WHERE Pro_ID=?")
                           .arg(common ? schema::kCommNameID : schema::kManuID),
                       {pro});
        return link;
    }
    case kTabMIMS:
        return removed(db.Execute(QStringLiteral("DELETE * FROM VelmoKinds WHERE Pro_ID=? AND MIMSKind_ID=?"),
                                  {pro, list.ItemData(list.ListIndex())}));
    case kTabAgency:
        return removed(db.Execute(QStringLiteral("DELETE * FROM VelAgencies WHERE Pro_ID=? AND Agen_ID=?"),
                                  {pro, list.ItemData(list.ListIndex())}));
    case kTabResult:
        return removed(db.Execute(QStringLiteral("DELETE * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?"),
                                  {pro, list.List(list.ListIndex())}));
    default:
        return Outcome::Done;
    }
}

// What the user is told when the row to delete is gone already.
QString goneMessage(int tab)
{
    switch (tab) {
    case kTabVelName:
        return kENameGone;
    case kTabMIMS:
        return kKindGone;
    case kTabAgency:
        return kAgentGone;
    default:
        return kFormGone;
    }
}

} // namespace

void DeleteRecord(EditView &f)
{
    const int tab = f.SubjectTab();
    IListControl &list = tab == kTabResult ? f.FormList() : f.SubjectList();
    if (list.IsEmpty()) {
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
    const Outcome outcome = CheckedWrite([&](Database &db) { return deleteRows(db, tab, chinese, list); });
    // Nothing was deleted. After a failure the list and the display stay as
    // they are; a record changed or gone elsewhere is said and shown as stored.
    if (!Settle(f, outcome, goneMessage(tab), kProductGone, tab == kTabVelName ? vbOKOnly : vbOKOnly | vbInformation))
        return;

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
    if (byText || byId) {
        for (int i = list.ListCount() - 1; i >= 0; --i)
            if (i == selected || (byText && list.List(i) == text) || (byId && list.ItemData(i) == id))
                list.RemoveItem(i);
    } else {
        list.RemoveItem(selected); // one entry per record (a long list is not read whole for it)
    }

    const ListRows *held = list.Rows();
    if (held && held->hasBefore()) {
        // A list that starts at the deleted product is read again from its
        // first entry, which is selected, instead of reading a million rows
        // before it.
        f.RefreshSubjectList();
    } else if (!list.IsEmpty()) {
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
