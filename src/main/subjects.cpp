// The subject tabs and their value lists: what each tab lists in each mode,
// what a pick in the list does, and the product lookup.

#include "main/frmmain.h"

#include "db/errorbox.h"
#include "db/filllist.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "db/statements.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace velmora {

using namespace Module1;

// What a tab lists: the statement, the id bound to it, the first selection.
struct TabList {
    // How the list gets its first selection (which runs cboSubject_Click).
    enum class Pick {
        First,             // the first entry, if any
        CurrentOrFirst,    // the current product's entry; the first one when no product is current
        FirstOrNoContacts, // the first entry; with none, the agent contact boxes empty
        QueryResult,       // the last query's products; the current one re-selected when among them
        FormSections,      // the product's dosage forms, then the section captions, first of each
    };
    // The id bound to the statement's '?'.
    enum class Bind { None, Product, CommonName, Manufacturer };

    QString sql;
    Bind bind = Bind::None;
    Pick pick = Pick::First;
};

namespace {

const QString kCategoriesOfProduct = QStringLiteral(
    "SELECT KindsTable.VelmoKinds,VelmoKinds.MIMSKind_ID FROM VelmoKinds INNER JOIN KindsTable"
    " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID WHERE (((VelmoKinds.Pro_ID)=?)");
const QString kCategoryNamesOfProduct = QStringLiteral(
    "SELECT KindsTable.VelmoKinds FROM VelmoKinds INNER JOIN KindsTable"
    " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID WHERE (((VelmoKinds.Pro_ID)=?)");
const QString kChineseRows = QStringLiteral(" AND ((KindsTable.LanguageE)=False));");
const QString kEnglishRows = QStringLiteral(" AND ((KindsTable.LanguageE)=True));");

using Pick = TabList::Pick;
using Bind = TabList::Bind;

// One tab in one mode: its list with Chinese names selected, with English
// names (when different), and whether cmdSave reads 保存 (else 修改).
struct TabRow {
    int tab;
    bool query;
    TabList chinese;
    TabList english;
    bool saves;
};

const TabRow kTabRows[] = {
    {kTabVelName, false,
     {schema::kAllProducts, Bind::None, Pick::CurrentOrFirst},
     {schema::kENamesOfProduct, Bind::Product, Pick::First}, false},
    {kTabVelName, true,
     {schema::kAllProducts, Bind::None, Pick::CurrentOrFirst},
     {schema::kENamesOfProduct, Bind::Product, Pick::First}, false},
    {kTabCommName, false,
     {QStringLiteral("SELECT TOP 1 CommonName,CommName_ID FROM CommonNames WHERE CommName_ID=?"), Bind::CommonName},
     {}, false},
    {kTabCommName, true, {schema::kAllCommonNames}, {}, false},
    // The product's kinds come as stored, without an order.
    {kTabMIMS, false, {kCategoriesOfProduct + kChineseRows, Bind::Product}, {kCategoriesOfProduct + kEnglishRows, Bind::Product},
     false},
    {kTabMIMS, true,
     {schema::kChineseKinds},
     {schema::kEnglishKinds}, false},
    {kTabManufacturer, false,
     {QStringLiteral("SELECT TOP 1 Manufacturer,Manu_ID FROM Manufacturer WHERE Manu_ID=?"), Bind::Manufacturer}, {},
     false},
    {kTabManufacturer, true, {schema::kAllManufacturers}, {}, false},
    // The product's agents come as stored, without an order.
    {kTabAgency, false, {schema::kAgentsOfProduct, Bind::Product, Pick::FirstOrNoContacts}, {}, true},
    {kTabAgency, true, {schema::kAllAgents}, {}, false},
    {kTabResult, false, {schema::kFormsOfProduct, Bind::Product, Pick::FormSections}, {}, true},
    {kTabResult, true, {QString(), Bind::None, Pick::QueryResult}, {}, false},
};

Params boundId(Bind bind)
{
    switch (bind) {
    case Bind::Product:
        return {glProID};
    case Bind::CommonName:
        return {glCommNameID};
    case Bind::Manufacturer:
        return {glManuID};
    case Bind::None:
        break;
    }
    return {};
}

} // namespace

void frmMain::SelectFirst(IListControl &list)
{
    if (!list.IsEmpty())
        list.SetListIndex(0);
}

// Selects the entry of the current product; with none current, the first entry.
void frmMain::SelectCurrentProduct()
{
    if (glProID < 1) {
        SelectFirst(*cboSubject);
        return;
    }
    const int i = cboSubject->FindItemData(glProID);
    if (i >= 0)
        cboSubject->SetListIndex(i);
}

// Selects the current product's entry among a query's results, if it is one
// of them. The results were read from that entry on when it is (FillList with
// its id), so only the rows held are looked at: a million results are not
// read to learn that it is not among them.
void frmMain::SelectCurrentResult()
{
    const ListRows *rows = cboSubject->Rows();
    const int i = rows ? FindRow(*rows, [](const ListRows &r, int k) { return r.data(k) == glProID; })
                       : cboSubject->FindItemData(glProID);
    if (i >= 0)
        cboSubject->SetListIndex(i);
}

// The list of the selected tab in the current mode and language; null when
// the tab has none. saves: whether cmdSave reads 保存 there.
const TabList *frmMain::SubjectTabList(bool *saves) const
{
    const int tab = SubjectTab();
    const bool query = !MaintenanceMode();
    for (const TabRow &r : kTabRows) {
        if (r.tab != tab || r.query != query)
            continue;
        if (saves)
            *saves = r.saves;
        return optLanguage[0]->isChecked() || r.english.sql.isEmpty() ? &r.chinese : &r.english;
    }
    return nullptr;
}

// Fills cboSubject with the tab's rows (not for the dosage-form tab); a list
// that could not be read is emptied. The list of every product starts at the
// entry of product id around (when it is one): a million names are not read
// to select one near their end.
void frmMain::FillSubjectList(const TabList &list, qint32 around)
{
    if (list.pick == Pick::QueryResult) {
        if (gsQuerySQL.isEmpty())
            cboSubject->Clear();
        else
            FillList(*cboSubject, gsQuerySQL.sql, gsQuerySQL.params, glProID);
        return;
    }
    // Left holding the previous tab's entries, the list's ids would be taken
    // for this tab's (an agent's contacts loaded and saved by a common name's id).
    if (!FillList(*cboSubject, list.sql, boundId(list.bind), list.pick == Pick::CurrentOrFirst ? around : 0))
        cboSubject->Clear();
}

// The first selection of a freshly filled cboSubject (runs cboSubject_Click).
void frmMain::FirstPick(const TabList &list)
{
    switch (list.pick) {
    case Pick::QueryResult:
        SelectCurrentResult();
        break;
    case Pick::CurrentOrFirst:
        SelectCurrentProduct();
        break;
    default:
        if (!cboSubject->IsEmpty())
            cboSubject->SetListIndex(0);
        else if (list.pick == Pick::FirstOrNoContacts)
            ShowAgentContacts(QStringList(5), QString());
        break;
    }
}

void frmMain::tbsSubject_Click()
{
    // The window repaints only once the handler has returned, so the lists
    // are rebuilt without flicker and need no freezing of the drawing.
    Guarded([this] {
        ArrangeControls();
        bool saves = false;
        const TabList *list = SubjectTabList(&saves);
        if (!list)
            return;
        if (list->pick == Pick::FormSections) {
            FillList(*cboVelTypeList, list->sql, boundId(list->bind));
            // Runs the section handling while cboSubject still holds the
            // previous tab's list; the steps below put it right.
            SelectFirst(*cboVelTypeList);
            LoadAddition(*cboSubject);
            SelectFirst(*cboSubject);
        } else {
            FillSubjectList(*list, glProID);
            FirstPick(*list);
        }
        cmdSave->setText(saves ? QStringLiteral("保存(&S)") : QStringLiteral("修改(&S)"));
    });
}

// The selected tab's list read again, its selection kept: the same record
// (by id, else by text) selected again, which reads its panel again unless
// that holds edits a refresh keeps; text typed into the edit field stays with
// nothing selected; a record gone gets the tab's first pick.
void frmMain::RefillSubjectList()
{
    Guarded([this] {
        const TabList *list = SubjectTabList(nullptr);
        if (!list)
            return;
        if (list->pick == Pick::FormSections) {
            // The section captions stay; the product's forms are read again.
            const int form = cboVelTypeList->ListIndex();
            const QString formText = form >= 0 ? cboVelTypeList->List(form) : QString();
            FillList(*cboVelTypeList, list->sql, boundId(list->bind));
            const int again = form >= 0 ? cboVelTypeList->FindExact(formText) : -1;
            if (again >= 0)
                cboVelTypeList->SetListIndex(again); // runs the section handling
            else if (!cboVelTypeList->IsEmpty())
                cboVelTypeList->SetListIndex(0);
            else
                cboSubject_Click(); // no form: the editor empties
            return;
        }
        const int selected = cboSubject->ListIndex();
        const QString text = cboSubject->Text();
        const bool typed = selected < 0 ? !text.isEmpty() : text != cboSubject->List(selected);
        const qint32 id = selected >= 0 ? cboSubject->ItemData(selected) : 0;
        const QString entry = selected >= 0 ? cboSubject->List(selected) : QString();
        FillSubjectList(*list, id);
        if (typed) {
            cboSubject->SetText(text);
            return;
        }
        int again = -1;
        if (selected >= 0 && id != 0) {
            again = cboSubject->FindItemData(id);
        } else if (selected >= 0) {
            again = cboSubject->FindExact(entry);
        }
        if (again >= 0)
            cboSubject->SetListIndex(again);
        else
            FirstPick(*list);
    });
}

void frmMain::cboSubject_Click()
{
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
        if (selected >= 0 && glProID != 0)
            LoadAgentEditor(cboSubject->ItemData(selected));
        break;
    case kTabResult:
        if (cboVelTypeList->ListIndex() < 0)
            ShowSectionText(QString(), QString());
        else if (selected >= 0 && glProID != 0)
            LoadSectionEditor(cboVelTypeList->Text(), cboSubject->List(selected));
        break;
    default:
        break;
    }
}

// The editing panels show one record's text, and 保存 writes what they show
// to the selected entry's record. A lookup that fails therefore empties its
// panel and leaves no entry selected: the text of the record before must not
// be saved under the new one's id, nor blanks over the new one's values.
void frmMain::EditorLookupFailed(const std::function<void()> &emptyPanel)
{
    emptyPanel();
    cboSubject->SetListIndex(-1);
}

// A refresh that keeps unsaved edits leaves the panel alone while it holds
// changes to the record it would read again.
bool frmMain::KeepsEditor(const QString &key) const
{
    if (!keepEdits_ || key != editorKey_)
        return false;
    if (key.startsWith(QLatin1String("agent:")))
        return AgentContacts() != shownContacts_;
    return txtComment->toPlainText() != shownSection_;
}

void frmMain::ShowAgentContacts(const QStringList &values, const QString &key)
{
    for (int i = 0; i < 5; ++i) {
        txtAgecy[i]->setText(values.value(i));
        txtAgecy[i]->setCursorPosition(0); // a long address shows from its beginning
    }
    loadedContacts_ = values;
    shownContacts_ = AgentContacts();
    editorKey_ = key;
}

void frmMain::ShowSectionText(const QString &text, const QString &key)
{
    txtComment->setPlainText(text);
    loadedSection_ = text;
    shownSection_ = txtComment->toPlainText();
    editorKey_ = key;
}

void frmMain::LoadAgentEditor(qint32 agentId)
{
    const QString key = QStringLiteral("agent:%1").arg(agentId);
    if (KeepsEditor(key))
        return;
    QStringList values(5);
    const bool read = Guarded(QStringLiteral("无法读取所选代理商的联系信息:"), [&] {
        auto rs = Db().OpenRecordset(schema::kAgentById, {agentId}, dbReadOnly);
        if (!rs->Eof())
            for (int i = 0; i < 5; ++i)
                values[i] = rs->Fields(schema::kAgentContactColumns[i]).Value().toString();
        rs->Close();
    });
    if (read)
        ShowAgentContacts(values, key);
    else
        EditorLookupFailed([this] { ShowAgentContacts(QStringList(5), QString()); });
}

void frmMain::LoadSectionEditor(const QString &form, const QString &section)
{
    const QString key = QStringLiteral("section:%1/%2/%3").arg(glProID).arg(form, section);
    if (KeepsEditor(key))
        return;
    QString text;
    const bool read = Guarded(QStringLiteral("无法读取所选剂型的内容:"), [&] {
        auto rs = Db().OpenRecordset(schema::kFormByName, {glProID, form}, dbReadOnly);
        // Not a section's caption: the list still holds the previous tab's
        // entries while the tab is being filled; the fill puts it right.
        const int column = rs->Eof() ? -1 : rs->FieldIndex(section);
        if (column >= 0)
            text = rs->Value(column).toString();
        rs->Close();
    });
    if (read)
        ShowSectionText(text, key);
    else
        EditorLookupFailed([this] { ShowSectionText(QString(), QString()); });
}

void frmMain::ProductLookup()
{
    if (cboSubject->ListIndex() < 0)
        return;
    const qint32 id = cboSubject->ItemData(cboSubject->ListIndex());
    if (id == glProID)
        return; // already the current product
    bool found = false;
    qint32 commNameId = 0;
    qint32 manuId = 0;
    const bool read = Guarded(QStringLiteral("无法读取所选商品的信息:"), [&] {
        auto rs = Db().OpenRecordset(schema::kProductById, {id});
        found = !rs->Eof();
        if (found) {
            commNameId = rs->Fields(schema::kCommNameID).Value().toInt();
            manuId = rs->Fields(schema::kManuID).Value().toInt();
        }
        rs->Close();
    });
    // Unread or gone, no product is current: the ids of the one before would
    // show its common name and manufacturer, and commands would write rows
    // for the wrong product.
    if (found) {
        SetProduct(id, commNameId, manuId);
    } else {
        ClearProduct();
        if (read) {
            MsgBox(QStringLiteral("对不起!数据库中找不到指定的商品名信息!"), vbOKOnly);
            cboSubject->RemoveItem(cboSubject->ListIndex());
        }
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
