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

// What one click works on: the old text and the dialog's answer.
struct Change {
    QString oldText;
    QString newText;
    qint32 newId = 0;
};

void renameProduct(EditView &f, const Change &c)
{
    bool found = false;
    const bool ok = InTransaction([&](Database &db) {
        found = EditFirstRow(db, QStringLiteral("SELECT TOP 1 ProductName,Pro_ID FROM ProductName WHERE Pro_ID=?"),
                             {Module1::glProID}, {{schema::kProductNameColumn, c.newText}});
    });
    if (!ok)
        return;
    if (!found) {
        Inform(QStringLiteral("对不起!找不到该药品信息!"));
        return;
    }
    // Text typed into the edit field leaves nothing selected: the renamed
    // entry is then the current product's.
    IListControl &list = f.SubjectList();
    for (int i = 0; list.ListIndex() < 0 && i < list.ListCount(); ++i)
        if (list.ItemData(i) == Module1::glProID)
            list.SetListIndex(i); // already current: the lookup does nothing
    replaceSelected(f, c.newText);
    f.SetBox(EditView::Box::ProductName, c.newText);
}

void renameEnglishName(EditView &f, const Change &c)
{
    if (Module1::glProID == 0) {
        Inform(kNoProductName);
        return;
    }
    bool found = false;
    const bool ok = InTransaction([&](Database &db) {
        found = EditFirstRow(db, QStringLiteral("SELECT TOP 1 * FROM VelmoEName WHERE Pro_ID=? AND EName=?"),
                             {Module1::glProID, c.oldText}, {{schema::kENameColumn, c.newText}});
    });
    if (!ok)
        return;
    if (!found) {
        MsgBox(QStringLiteral("对不起!数据库中找不到指定的英文名!"), vbOKOnly);
        return;
    }
    replaceSelected(f, c.newText);
    ReplaceFirst(f.ENameList(), c.oldText, c.newText);
}

// Common name (tab 2) or manufacturer (tab 4): the product's one link is re-pointed.
void changeSingleLink(EditView &f, int tab, Change c)
{
    const bool common = tab == kTabCommName;
    bool found = false;
    const bool ok = InTransaction([&](Database &db) {
        c.newId = StoreValue(db, tab, c.newText, c.newId, true);
        found = SetProductLink(db, common ? schema::kCommNameID : schema::kManuID,
                               Module1::glProID, c.newId);
    });
    if (!ok)
        return;
    SetLink(tab, c.newId);
    if (!found)
        Inform(common ? kProductLost : kProductNotFound);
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
    bool linked = false;
    const bool ok = InTransaction([&](Database &db) {
        linked = selected >= 0 && !db.OpenRecordset(linkSql, {Module1::glProID, oldId})->Eof();
        if (!linked)
            return; // nothing to re-point, and no new kind is stored for it
        c.newId = StoreValue(db, kTabMIMS, c.newText, c.newId, Chinese(f));
        EditFirstRow(db, linkSql, {Module1::glProID, oldId}, {{schema::kMIMSKindID, c.newId}});
    });
    if (!ok)
        return;
    if (!linked) {
        Inform(QStringLiteral("对不起!数据库中找不到该商品的这个MIMS分类!"));
        return;
    }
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
    FieldValues contacts;
    for (int i = 0; i < 5; ++i)
        contacts.append({schema::kAgentContactColumns[i], boxes[i].trimmed()});
    // No row for the agent: nothing is written and nothing is said.
    if (InTransaction([&](Database &db) {
            EditFirstRow(db, schema::kAgentById, {agenId}, contacts);
        }))
        f.RefreshDetail(); // the display's block shows what is stored now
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
    // The caption names the column; a form without its row writes nothing and says nothing.
    if (InTransaction([&](Database &db) {
            EditFirstRow(db, schema::kFormByName, {Module1::glProID, form}, {{section, text}});
        }))
        f.RefreshDetail(); // the display's section text shows what is stored now
}

// The entry that already stands for the new value: its text equals the new
// text exactly, or (common name, kind, manufacturer) it carries the stored
// value the dialog matched in another letter case. Re-pointing to that value
// would change nothing, or link one kind twice.
int sameEntry(const IListControl &list, int tab, const Change &c)
{
    const int byText = list.FindExact(c.newText);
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
    const InputAnswer answer = RunInput({false, SubjectOfTab(tab, chinese), c.oldText});
    c.newText = answer.sResult;
    c.newId = answer.lResultID;
    if (c.newText.isEmpty())
        return; // cancelled, or confirmed empty

    // The unchanged value ends silently, another entry's value is refused.
    const int same = sameEntry(f.SubjectList(), tab, c);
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
