// 修改 / 保存: changes the value the selected tab and entry stand for (tabs 1
// to 4, through the input dialog), or saves the agent's contact fields (tab 5)
// or one monograph section of the selected dosage form (tab 6).

#include "maint/maint.h"
#include "maint/maintcommon.h"

#include "db/module1.h"
#include "db/msgbox.h"
#include "db/statements.h"
#include "input/inputseam.h"
#include "maint/editview.h"

namespace velmora {

using namespace maint;

namespace {

// Puts text into the selected entry of the subject list (and so into its edit
// field); the entry keeps its place and item data.
void replaceSelected(EditView &f, const QString &text)
{
    IListControl &list = f.SubjectList();
    if (list.ListIndex() < 0)
        return;
    list.SetList(list.ListIndex(), text);
    list.SetText(text);
}

// What one click works on: the value the user saw (taken before the dialog)
// and the dialog's answer.
struct Change {
    QString oldText;
    QVariant seen; // the stored value the change replaces: a name, or a link's id
    QString newText;
    qint32 newId = 0;
};

// Every write below first checks, in its transaction, that the stored value
// is still the one the user saw; another workstation's change meanwhile is
// refused and shown rather than overwritten.

void renameProduct(EditView &f, const Change &c)
{
    const Outcome outcome = CheckedWrite([&](Database &db) {
        return EditIfUnchanged(db, QStringLiteral("SELECT TOP 1 ProductName,Pro_ID FROM ProductName WHERE Pro_ID=?"),
                               {Module1::glProID}, {{schema::kProductNameColumn, c.seen}},
                               {{schema::kProductNameColumn, c.newText}});
    });
    if (!Settle(f, outcome, kProductGone))
        return;
    // Text typed into the edit field leaves nothing selected: the renamed
    // entry is then the current product's.
    IListControl &list = f.SubjectList();
    if (list.ListIndex() < 0) {
        const int own = list.FindItemData(Module1::glProID);
        if (own >= 0)
            list.SetListIndex(own); // already current: the lookup does nothing
    }
    replaceSelected(f, c.newText);
    f.SetBox(EditView::Box::ProductName, c.newText);
}

void renameEnglishName(EditView &f, const Change &c)
{
    if (Module1::glProID == 0) {
        Inform(kNoProductName);
        return;
    }
    const Outcome outcome = CheckedWrite([&](Database &db) {
        if (!LockProduct(db, Module1::glProID))
            return Outcome::ProductGone;
        // The row is found by the old name itself: renamed elsewhere, it is gone here.
        return EditIfUnchanged(db, QStringLiteral("SELECT TOP 1 * FROM VelmoEName WHERE Pro_ID=? AND EName=?"),
                               {Module1::glProID, c.oldText}, {}, {{schema::kENameColumn, c.newText}});
    });
    if (!Settle(f, outcome, kENameGone, kProductGone, vbOKOnly))
        return;
    replaceSelected(f, c.newText);
    ReplaceFirst(f.ENameList(), c.oldText, c.newText);
}

// Common name (tab 2) or manufacturer (tab 4): the product's one link is re-pointed.
void changeSingleLink(EditView &f, int tab, Change c)
{
    const bool common = tab == kTabCommName;
    const Outcome outcome = CheckedWrite([&](Database &db) {
        const Outcome link = CheckProductLink(db, tab, c.seen.toInt());
        if (link != Outcome::Done)
            return link;
        c.newId = StoreValue(db, tab, c.newText, c.newId, true);
        SetProductLink(db, common ? schema::kCommNameID : schema::kManuID, Module1::glProID, c.newId);
        return Outcome::Done;
    });
    if (!Settle(f, outcome, QString(), common ? kProductLost : kProductNotFound))
        return;
    SetLink(tab, c.newId);
    // The list holds the product's one value: afterwards exactly the new one,
    // also when it was empty or its entry was typed over.
    f.SubjectList().Clear();
    AppendAndSelect(f.SubjectList(), c.newText, c.newId);
    f.SetBox(common ? EditView::Box::CommonName : EditView::Box::Manufacturer, c.newText);
}

// The selected kind link of the product is re-pointed: the link is found by
// the product and the selected entry's kind, so a product with several kinds
// changes the one the user chose.
void changeKind(EditView &f, Change c)
{
    IListControl &list = f.SubjectList();
    const int selected = list.ListIndex();
    const qint32 oldId = list.ItemData(selected);
    const QString linkSql = QStringLiteral("SELECT TOP 1 * FROM VelmoKinds WHERE Pro_ID=? AND MIMSKind_ID=?");
    const Outcome outcome = CheckedWrite([&](Database &db) {
        if (!LockProduct(db, Module1::glProID))
            return Outcome::ProductGone;
        // Nothing to re-point (none selected, or removed elsewhere): no new kind is stored either.
        const Outcome link = selected < 0 ? Outcome::RowGone : CheckRow(db, linkSql, {Module1::glProID, oldId}, {});
        if (link != Outcome::Done)
            return link;
        c.newId = StoreValue(db, kTabMIMS, c.newText, c.newId, Chinese(f));
        EditFirstRow(db, linkSql, {Module1::glProID, oldId}, {{schema::kMIMSKindID, c.newId}});
        return Outcome::Done;
    });
    if (!Settle(f, outcome, kKindGone))
        return;
    list.SetItemData(selected, c.newId);
    replaceSelected(f, c.newText);
    // The display's list shows one language (optMIMS): a namesake in the other
    // language stays as it is.
    if (f.ChineseCategoriesShown() == Chinese(f))
        ReplaceFirst(f.MimsList(), c.oldText, c.newText);
}

// Tab 5: the contact fields belong to the agent company itself.
void saveAgent(EditView &f)
{
    IListControl &list = f.SubjectList();
    if (list.ListIndex() < 0 || Module1::glProID == 0)
        return;
    const qint32 agenId = list.ItemData(list.ListIndex());
    const QStringList boxes = f.AgentContacts();
    const QStringList loaded = f.LoadedAgentContacts();
    FieldValues contacts;
    FieldValues seen;
    for (int i = 0; i < 5; ++i) {
        contacts.append({schema::kAgentContactColumns[i], boxes[i].trimmed()});
        seen.append({schema::kAgentContactColumns[i], loaded.value(i)});
    }
    const Outcome outcome = CheckedWrite(
        [&](Database &db) { return EditIfUnchanged(db, schema::kAgentById, {agenId}, seen, contacts); });
    if (!Settle(f, outcome, kAgentGone))
        return;
    QStringList stored;
    for (const auto &contact : contacts)
        stored << contact.second.toString();
    f.PanelSaved(stored); // a second save starts from what is stored now
    f.RefreshDetail();    // the display's block shows it
}

// Tab 6: the selected section of the selected dosage form.
void saveSection(EditView &f)
{
    IListControl &forms = f.FormList();
    if (forms.ListIndex() < 0) {
        Inform(QStringLiteral("对不起!请先添加剂型!"));
        return;
    }
    IListControl &sections = f.SubjectList();
    if (sections.ListIndex() < 0 || Module1::glProID == 0)
        return;
    const QString form = forms.List(forms.ListIndex());
    const QString section = sections.List(sections.ListIndex());
    const QString text = f.SectionText().trimmed();
    const QString loaded = f.LoadedSectionText();
    // The caption names the column.
    const Outcome outcome = CheckedWrite([&](Database &db) {
        if (!LockProduct(db, Module1::glProID))
            return Outcome::ProductGone;
        return EditIfUnchanged(db, schema::kFormByName, {Module1::glProID, form}, {{section, loaded}}, {{section, text}});
    });
    if (!Settle(f, outcome, kFormGone))
        return;
    f.PanelSaved({text}); // a second save starts from what is stored now
    f.RefreshDetail();    // the display's section text shows it
}

// The current product's name as the list shows it: the selected entry's, or
// (text typed over it) the product's own entry.
QString shownProductName(const IListControl &list)
{
    const int selected = list.ListIndex();
    if (selected >= 0 && list.ItemData(selected) == Module1::glProID)
        return list.List(selected);
    const int own = FindData(list, Module1::glProID);
    return own >= 0 ? list.List(own) : QString();
}

// The entry that already stands for the new value: its text equals the new
// text exactly, or (common name, kind, manufacturer) it carries the stored
// value the dialog matched in another letter case. Re-pointing to that value
// would change nothing, or link one kind twice.
int sameEntry(const IListControl &list, int tab, bool chinese, const Change &c)
{
    const int byText = FindName(list, c.newText, tab == kTabVelName && chinese);
    if (byText >= 0 || tab == kTabVelName || c.newId == 0)
        return byText;
    return FindData(list, c.newId);
}

} // namespace

void UpdateRecord(EditView &f)
{
    const int tab = f.SubjectTab();
    if (tab == kTabAgency) {
        saveAgent(f);
        return;
    }
    if (tab == kTabResult) {
        saveSection(f);
        return;
    }
    if (tab < kTabVelName || tab > kTabManufacturer)
        return;

    if (tab > kTabVelName && Module1::glProID == 0) {
        Inform(kNoProduct);
        return;
    }
    const bool chinese = Chinese(f);
    Change c;
    c.oldText = f.SubjectList().List(f.SubjectList().ListIndex());
    if (tab == kTabVelName && chinese)
        c.seen = shownProductName(f.SubjectList());
    else if (tab == kTabCommName)
        c.seen = Module1::glCommNameID;
    else if (tab == kTabManufacturer)
        c.seen = Module1::glManuID;
    const InputAnswer answer = RunInput({false, SubjectOfTab(tab, chinese), c.oldText});
    c.newText = answer.sResult;
    c.newId = answer.lResultID;
    if (c.newText.isEmpty())
        return; // cancelled, or confirmed empty

    // The unchanged value ends silently, another entry's value is refused.
    const int same = sameEntry(f.SubjectList(), tab, chinese, c);
    if (same >= 0) {
        if (same != f.SubjectList().ListIndex())
            Inform(kAlreadyThere);
        return;
    }

    switch (tab) {
    case kTabVelName:
        if (chinese)
            renameProduct(f, c);
        else
            renameEnglishName(f, c);
        break;
    case kTabCommName:
    case kTabManufacturer:
        changeSingleLink(f, tab, c);
        break;
    case kTabMIMS:
        changeKind(f, c);
        break;
    default:
        break;
    }
}

} // namespace velmora
