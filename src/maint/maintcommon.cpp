/*
 * Shared pieces of the editing commands: message texts, the tab-to-subject mapping, list lookups,
 * transaction wrappers and the check-then-write helpers. A command passes a lambda to CheckedWrite
 * (or InTransaction). Inside it, CheckRow, EditIfUnchanged, CheckProductLink or LockProduct first
 * confirm that the stored row still matches what the user saw, and StoreValue, AddRow,
 * EditFirstRow or SetProductLink then write. The resulting Outcome goes to Settle, which tells the
 * user why a write did not happen and has the window show what is stored. CheckProductLink and
 * SetLink read and update the Module1 globals glProID, glCommNameID and glManuID, so those must
 * describe the current product.
 */
#include "maint/maintcommon.h"

#include "db/errorbox.h"
#include "db/filllist.h"
#include "db/module1.h"
#include "db/statements.h"
#include "db/msgbox.h"
#include "maint/editview.h"
#include "widgets/listcontrols.h"

namespace velmora::maint {

const QString kNoProduct = QStringLiteral("对不起!您必须先指定商品名!");
const QString kNoProductName = QStringLiteral("对不起!您必须先指定药品的商品名!");
const QString kAlreadyThere = QStringLiteral("对不起!您输入的信息已经存在!");
const QString kProductLost = QStringLiteral("对不起!指定商品名信息丢失!");
const QString kProductNotFound = QStringLiteral("对不起!数据库中找不到指定商品名!");
const QString kProductGone = QStringLiteral("对不起!找不到该药品信息!");
const QString kENameGone = QStringLiteral("对不起!数据库中找不到指定的英文名!");
const QString kKindGone = QStringLiteral("对不起!数据库中找不到该商品的这个MIMS分类!");
const QString kAgentGone = QStringLiteral("对不起!数据库中找不到该代理商!");
const QString kFormGone = QStringLiteral("对不起!数据库中找不到该剂型!");
const QString kChangedByOther =
    QStringLiteral("该记录已被其他用户修改,现在显示的是最新内容。您的修改没有保存,请确认后重新修改。");

void Inform(const QString &text)
{
    MsgBox(text, vbOKOnly | vbInformation);
}

bool Chinese(const EditView &f)
{
    return f.ChineseNames();
}

// Only the trade-name and kind tabs depend on the language: for example, kTabVelName with chinese
// false asks for an EName and kTabMIMS asks for MIMS_E; any tab not listed gives Unknown.
Subject SubjectOfTab(int tab, bool chinese)
{
    switch (tab) {
    case kTabVelName:
        return chinese ? Subject::ProName : Subject::EName;
    case kTabCommName:
        return Subject::CommName;
    case kTabMIMS:
        return chinese ? Subject::MIMS_C : Subject::MIMS_E;
    case kTabManufacturer:
        return Subject::Manufacturer;
    case kTabAgency:
        return Subject::Agent;
    case kTabResult:
        return Subject::VelStyle;
    default:
        return Subject::Unknown;
    }
}

int FindData(const IListControl &list, qint32 id)
{
    return list.FindItemData(id);
}

int FindName(const IListControl &list, const QString &text, bool productNames)
{
    const ListRows *held = list.Rows();
    // A plain exact search is enough unless this is the trade-name list and it holds only part of
    // the rows.
    if (!productNames || !held || held->complete())
        return list.FindExact(text);
    // The selected entry itself (a rename to the same text changes nothing);
    // any other product of that name is found in the table, without looking
    // through a million entries.
    const int selected = list.ListIndex();
    // Returning the selected index lets a caller tell "unchanged" apart from "another entry has
    // this name".
    if (selected >= 0 && list.List(selected) == text)
        return selected;
    try {
        auto rs = Module1::Db().OpenRecordset(QStringLiteral("SELECT TOP 1 Pro_ID FROM ProductName WHERE ProductName=?"),
                                              {text}, dbReadOnly);
        const bool found = !rs->Eof();
        rs->Close();
        // kBeyondRowsRead is int max, which is never a real list index, so a product found only in
        // the table never compares equal to the selected index.
        return found ? kBeyondRowsRead : -1;
    } catch (const DbError &) {
        return -1; // the write that follows tells what is wrong
    }
}

void AppendAndSelect(IListControl &list, const QString &text, qint32 id)
{
    list.AddItem(text);
    // The id is set on NewIndex before selecting, so the entry already carries it when
    // SetListIndex runs the list's click handling.
    list.SetItemData(list.NewIndex(), id);
    list.SetListIndex(list.NewIndex());
}

void ReplaceFirst(IListControl &list, const QString &oldText, const QString &newText)
{
    const int i = list.FindExact(oldText);
    if (i >= 0)
        list.SetList(i, newText);
}

// Lists kept from earlier fills are stale once the write commits; dropped
// first, they share no entries with the lists the command then changes (a
// change would copy a long list's entries).
bool InTransaction(const std::function<void(Database &)> &writes)
{
    ForgetListFills();
    // Guarded reports whether the lambda ran without throwing; a throw skips Commit, so the
    // transaction is left uncommitted.
    return Guarded([&] {
        Database &db = Module1::Db(QStringLiteral("数据库没有打开,无法保存。"));
        Transaction t(db);
        writes(db);
        t.Commit();
    });
}

Outcome CheckedWrite(const std::function<Outcome(Database &)> &writes)
{
    // Failed is kept when opening the database or the writes throw before returning an Outcome.
    Outcome outcome = Outcome::Failed;
    ForgetListFills();
    Guarded([&] {
        Database &db = Module1::Db(QStringLiteral("数据库没有打开,无法保存。"));
        Transaction t(db);
        outcome = writes(db);
        // Any other Outcome skips Commit, so writes made before a later check failed are not
        // committed either.
        if (outcome == Outcome::Done)
            t.Commit();
    });
    return outcome;
}

namespace {

bool sameValue(const QVariant &stored, const QVariant &seen)
{
    // The seen value's type picks the comparison. For example, a stored Null link against a seen 0
    // compares as 0 == 0 and matches; texts compare as strings, with Null read as empty.
    switch (seen.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return stored.toLongLong() == seen.toLongLong(); // Null ids read as 0
    default:
        return stored.toString() == seen.toString();
    }
}

} // namespace

Outcome CheckRow(Database &db, const QString &sql, const Params &params, const FieldValues &seen)
{
    auto rs = db.OpenRecordset(sql, params);
    // After the first mismatch the outcome stays Changed; an empty seen list only tests that the
    // row exists, which is how LockProduct uses it.
    Outcome outcome = rs->Eof() ? Outcome::RowGone : Outcome::Done;
    for (const auto &[column, value] : seen)
        if (outcome == Outcome::Done && !sameValue(rs->Fields(column).Value(), value))
            outcome = Outcome::Changed;
    rs->Close();
    return outcome;
}

Outcome EditIfUnchanged(Database &db, const QString &sql, const Params &params, const FieldValues &seen,
                        const FieldValues &values)
{
    const Outcome outcome = CheckRow(db, sql, params, seen);
    if (outcome == Outcome::Done)
        EditFirstRow(db, sql, params, values);
    return outcome;
}

Outcome CheckProductLink(Database &db, int tab, qint32 seen)
{
    // Any tab other than kTabCommName checks Manu_ID.
    const QString column = tab == kTabCommName ? schema::kCommNameID : schema::kManuID;
    const Outcome link = CheckRow(db, QStringLiteral("SELECT TOP 1 ") + column + QStringLiteral(" FROM ProductName WHERE Pro_ID=?"),
                                  {Module1::glProID}, {{column, seen}});
    // The row read is the product's own row, so its absence means the product is gone rather than
    // a link row.
    return link == Outcome::RowGone ? Outcome::ProductGone : link;
}

bool LockProduct(Database &db, qint32 proId)
{
    return CheckRow(db, QStringLiteral("SELECT TOP 1 Pro_ID FROM ProductName WHERE Pro_ID=?"), {proId}, {})
           == Outcome::Done;
}

bool Settle(EditView &f, Outcome outcome, const QString &rowGone, const QString &productGone, int rowGoneStyle)
{
    switch (outcome) {
    case Outcome::Done:
        return true;
    case Outcome::Failed:
        // No ShowStored here, so after a database error the window keeps the user's unsaved view.
        return false; // shown already; the window keeps what it shows
    case Outcome::Changed:
        Inform(kChangedByOther);
        break;
    case Outcome::ProductGone:
        Inform(productGone);
        break;
    case Outcome::RowGone:
        MsgBox(rowGone, rowGoneStyle);
        break;
    case Outcome::Exists:
        Inform(kAlreadyThere);
        break;
    }
    f.ShowStored();
    return false;
}

namespace {

qint32 addValueRow(Database &db, const QString &table, const QString &keyColumn, const QString &textColumn,
                   const QString &text, int languageE = -1)
{
    FieldValues values = {{textColumn, text}};
    // The language column is written only for kinds: StoreValue passes 0 for Chinese and 1 for
    // English, and -1 (the default) omits the column.
    if (languageE >= 0)
        values.append({schema::kLanguageE, languageE});
    // With no WHERE clause, the recordset serves only as an updatable cursor to add to.
    return AddRow(db, QStringLiteral("SELECT TOP 1 * FROM ") + table, {}, values, keyColumn);
}

} // namespace

qint32 StoreValue(Database &db, int tab, const QString &text, qint32 id, bool chinese)
{
    // A nonzero id means the dialog matched an existing value, so no row is added.
    if (id != 0)
        return id;
    switch (tab) {
    case kTabCommName:
        return addValueRow(db, schema::kCommonNames, schema::kCommNameID,
                           schema::kCommonNameColumn, text);
    case kTabMIMS:
        return addValueRow(db, schema::kKindsTable, schema::kMIMSKindID,
                           schema::kKindColumn, text, chinese ? 0 : 1);
    case kTabManufacturer:
        return addValueRow(db, schema::kManufacturer, schema::kManuID, schema::kManufacturerColumn, text);
    case kTabAgency:
        return addValueRow(db, schema::kAgentCompany, schema::kAgenID, schema::kAgentCompanyColumn, text);
    default:
        throw DbError(ErrorKind::Other, QStringLiteral("该项目没有取值表。"));
    }
}

bool SetProductLink(Database &db, const QString &column, qint32 proId, qint32 id)
{
    return EditFirstRow(db, QStringLiteral("SELECT TOP 1 ") + column + QStringLiteral(" FROM ProductName WHERE Pro_ID=?"),
                        {proId}, {{column, id}});
}

void SetLink(int tab, qint32 id)
{
    using namespace Module1;
    // The other half of the pair is kept from the globals; tabs other than these two change
    // nothing.
    if (tab == kTabCommName)
        SetProduct(glProID, id, glManuID);
    else if (tab == kTabManufacturer)
        SetProduct(glProID, glCommNameID, id);
}

qint32 AddRow(Database &db, const QString &sql, const Params &params, const FieldValues &values,
              const QString &keyColumn)
{
    auto rs = db.OpenRecordset(sql, params);
    rs->AddNew();
    for (const auto &[column, value] : values)
        rs->Fields(column).SetValue(value);
    // The key is read between AddNew and Update, while the new row is still the current one.
    const qint32 id = keyColumn.isEmpty() ? 0 : rs->Fields(keyColumn).Value().toInt();
    rs->Update();
    rs->Close();
    return id;
}

bool EditFirstRow(Database &db, const QString &sql, const Params &params, const FieldValues &values)
{
    auto rs = db.OpenRecordset(sql, params);
    // Only the first row is edited, so a query that matches several rows leaves the rest
    // unchanged.
    const bool found = !rs->Eof();
    if (found) {
        rs->Edit();
        for (const auto &[column, value] : values)
            rs->Fields(column).SetValue(value);
        rs->Update();
    }
    rs->Close();
    return found;
}

} // namespace velmora::maint
