// 新增: adds one value for the subject of the selected tab and, except for a
// new trade name, links it to the current product.

#include "maint/maint.h"
#include "maint/maintcommon.h"

#include "db/module1.h"
#include "db/statements.h"
#include "input/inputseam.h"
#include "maint/editview.h"

namespace velmora {

using namespace maint;

namespace {

// Whether "SELECT ... FROM " + fromWhere finds a row (added elsewhere meanwhile).
bool rowExists(Database &db, const QString &fromWhere, const Params &params)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT TOP 1 Pro_ID FROM ") + fromWhere, params, dbReadOnly);
    const bool found = !rs->Eof();
    rs->Close();
    return found;
}

// A new product. Its common name and manufacturer start empty, so the current
// ids are cleared too: the display must not show the previous product's.
void addProduct(EditView &f, const QString &text)
{
    qint32 id = 0;
    const bool ok = InTransaction([&](Database &db) {
        id = AddRow(db, QStringLiteral("SELECT TOP 1 ProductName,Pro_ID FROM ProductName"), {},
                    {{schema::kProductNameColumn, text}}, schema::kProID);
    });
    if (!ok)
        return;
    Module1::SetProduct(id, 0, 0);
    AppendAndSelect(f.SubjectList(), text, id);
    f.LoadProductInfo();
}

void addEnglishName(EditView &f, const QString &text)
{
    if (Module1::glProID == 0) {
        Inform(kNoProductName);
        return;
    }
    const Outcome outcome = CheckedWrite([&](Database &db) {
        if (!LockProduct(db, Module1::glProID))
            return Outcome::ProductGone;
        if (rowExists(db, QStringLiteral("VelmoEName WHERE Pro_ID=? AND EName=?"), {Module1::glProID, text}))
            return Outcome::Exists;
        AddRow(db, QStringLiteral("SELECT TOP 1 * FROM VelmoEName"), {},
               {{schema::kProID, Module1::glProID}, {schema::kENameColumn, text}});
        return Outcome::Done;
    });
    if (!Settle(f, outcome))
        return;
    f.SubjectList().AddItem(text);
    f.SubjectList().SetListIndex(f.SubjectList().NewIndex());
    f.LoadProductInfo();
}

// Common name (tab 2) or manufacturer (tab 4): one per product, so the link is replaced.
void addSingleLink(EditView &f, int tab, const QString &text, qint32 id)
{
    const bool common = tab == kTabCommName;
    const qint32 seen = common ? Module1::glCommNameID : Module1::glManuID;
    const Outcome outcome = CheckedWrite([&](Database &db) {
        // The link replaced is the one the user saw, not one set elsewhere since.
        const Outcome link = CheckProductLink(db, tab, seen);
        if (link != Outcome::Done)
            return link;
        id = StoreValue(db, tab, text, id, true);
        SetProductLink(db, common ? schema::kCommNameID : schema::kManuID, Module1::glProID, id);
        return Outcome::Done;
    });
    if (!Settle(f, outcome, QString(), common ? kProductLost : kProductNotFound))
        return;
    SetLink(tab, id);
    f.SubjectList().Clear();
    AppendAndSelect(f.SubjectList(), text, id);
    f.LoadProductInfo();
}

// MIMS kind (tab 3) or agent company (tab 5): one more link row.
void addManyLink(EditView &f, int tab, const QString &text, qint32 id)
{
    const bool kind = tab == kTabMIMS;
    const bool chinese = Chinese(f);
    const Outcome outcome = CheckedWrite([&](Database &db) {
        if (!LockProduct(db, Module1::glProID))
            return Outcome::ProductGone;
        // Linked elsewhere meanwhile: not a second time.
        if (id != 0 && rowExists(db, kind ? QStringLiteral("VelmoKinds WHERE Pro_ID=? AND MIMSKind_ID=?")
                                          : QStringLiteral("VelAgencies WHERE Pro_ID=? AND Agen_ID=?"),
                                 {Module1::glProID, id}))
            return Outcome::Exists;
        id = StoreValue(db, tab, text, id, chinese);
        const FieldValues link = {{kind ? schema::kMIMSKindID : schema::kAgenID, id},
                                  {schema::kProID, Module1::glProID}};
        if (kind)
            AddRow(db, QStringLiteral("SELECT TOP 1 * FROM VelmoKinds WHERE Pro_ID=?"), {Module1::glProID}, link);
        else
            AddRow(db, QStringLiteral("SELECT TOP 1 * FROM VelAgencies"), {}, link);
        return Outcome::Done;
    });
    if (!Settle(f, outcome))
        return;
    AppendAndSelect(f.SubjectList(), text, id);
    f.LoadProductInfo();
}

void addDosageForm(EditView &f, const QString &text)
{
    const Outcome outcome = CheckedWrite([&](Database &db) {
        if (!LockProduct(db, Module1::glProID))
            return Outcome::ProductGone;
        if (rowExists(db, QStringLiteral("DosageStyle WHERE Pro_ID=? AND 剂型=?"), {Module1::glProID, text}))
            return Outcome::Exists;
        AddRow(db, QStringLiteral("SELECT TOP 1 * FROM DosageStyle"), {},
               {{schema::kFormColumn, text}, {schema::kProID, Module1::glProID}});
        return Outcome::Done;
    });
    if (!Settle(f, outcome))
        return;
    f.FormList().AddItem(text);
    f.FormList().SetListIndex(f.FormList().NewIndex());
    f.LoadProductInfo();
}

} // namespace

void AddRecord(EditView &f)
{
    const int tab = f.SubjectTab();
    if (tab > kTabVelName && Module1::glProID == 0) {
        Inform(kNoProduct);
        return;
    }
    const bool chinese = Chinese(f);
    const InputAnswer answer = RunInput({true, SubjectOfTab(tab, chinese), QString()});
    const QString &text = answer.sResult;
    if (text.isEmpty())
        return; // cancelled, or confirmed empty

    // The duplicate test is exact: a text differing only in letter case passes.
    // The dialog, though, links such a text to the stored value by its id; a
    // value the product already has would then be linked a second time.
    const IListControl &shown = tab == kTabResult ? f.FormList() : f.SubjectList();
    const bool linksStored = tab >= kTabCommName && tab <= kTabAgency && answer.lResultID != 0;
    if (FindName(shown, text, tab == kTabVelName && chinese) >= 0
        || (linksStored && FindData(shown, answer.lResultID) >= 0)) {
        Inform(kAlreadyThere);
        return;
    }

    switch (tab) {
    case kTabVelName:
        if (chinese)
            addProduct(f, text);
        else
            addEnglishName(f, text);
        break;
    case kTabCommName:
    case kTabManufacturer:
        addSingleLink(f, tab, text, answer.lResultID);
        break;
    case kTabMIMS:
    case kTabAgency:
        addManyLink(f, tab, text, answer.lResultID);
        break;
    case kTabResult:
        addDosageForm(f, text);
        break;
    default:
        break;
    }
}

} // namespace velmora
