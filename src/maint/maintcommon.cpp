#include "maint/maintcommon.h"

#include "db/module1.h"
#include "db/msgbox.h"
#include "main/frmmain.h"

#include <QRadioButton>

namespace velmora::maint {

const QString kNoProduct = QStringLiteral("对不起!您必须先指定商品名!");
const QString kNoProductName = QStringLiteral("对不起!您必须先指定药品的商品名!");
const QString kAlreadyThere = QStringLiteral("对不起!您输入的信息已经存在!");
const QString kProductLost = QStringLiteral("对不起!指定商品名信息丢失!");
const QString kProductNotFound = QStringLiteral("对不起!数据库中找不到指定商品名!");

void Inform(const QString &text)
{
    MsgBox(text, vbOKOnly | vbInformation);
}

bool Chinese(const frmMain &f)
{
    return f.optLanguage[0]->isChecked();
}

QString SubjectKey(int tab, bool chinese)
{
    switch (tab) {
    case kTabVelName:
        return chinese ? QStringLiteral("ProName") : QStringLiteral("EName");
    case kTabCommName:
        return QStringLiteral("CommName");
    case kTabMIMS:
        return chinese ? QStringLiteral("MIMS_C") : QStringLiteral("MIMS_E");
    case kTabManufacturer:
        return QStringLiteral("Manufacturer");
    case kTabAgency:
        return QStringLiteral("Agent");
    case kTabResult:
        return QStringLiteral("VelStyle");
    default:
        return QString();
    }
}

int FindData(const IListControl &list, qint32 id)
{
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.ItemData(i) == id)
            return i;
    return -1;
}

void AppendAndSelect(IListControl &list, const QString &text, qint32 id)
{
    list.AddItem(text);
    list.SetItemData(list.NewIndex(), id);
    list.SetListIndex(list.NewIndex());
}

void ReplaceFirst(IListControl &list, const QString &oldText, const QString &newText)
{
    const int i = list.FindExact(oldText);
    if (i >= 0)
        list.SetList(i, newText);
}

bool InTransaction(const std::function<void(Database &)> &writes)
{
    try {
        Database *db = Module1::gDB.get();
        if (!db || !db->IsOpen())
            throw DbError(ErrorKind::Closed, QStringLiteral("数据库没有打开,无法保存。"));
        Transaction t(*db);
        writes(*db);
        t.Commit();
        return true;
    } catch (const DbError &e) {
        Inform(e.description());
        return false;
    }
}

namespace {

qint32 addValueRow(Database &db, const QString &table, const QString &keyColumn, const QString &textColumn,
                   const QString &text, int languageE = -1)
{
    FieldValues values = {{textColumn, text}};
    if (languageE >= 0)
        values.append({QStringLiteral("LanguageE"), languageE});
    return AddRow(db, QStringLiteral("SELECT TOP 1 * FROM ") + table, {}, values, keyColumn);
}

} // namespace

qint32 StoreValue(Database &db, int tab, const QString &text, qint32 id, bool chinese)
{
    if (id != 0)
        return id;
    switch (tab) {
    case kTabCommName:
        return addValueRow(db, QStringLiteral("CommonNames"), QStringLiteral("CommName_ID"),
                           QStringLiteral("CommonName"), text);
    case kTabMIMS:
        return addValueRow(db, QStringLiteral("KindsTable"), QStringLiteral("MIMSKind_ID"),
                           QStringLiteral("VelmoKinds"), text, chinese ? 0 : 1);
    case kTabManufacturer:
        return addValueRow(db, QStringLiteral("Manufacturer"), QStringLiteral("Manu_ID"),
                           QStringLiteral("Manufacturer"), text);
    case kTabAgency:
        return addValueRow(db, QStringLiteral("AgentCompany"), QStringLiteral("Agen_ID"),
                           QStringLiteral("AgentCompany"), text);
    default:
        throw DbError(ErrorKind::Other, QStringLiteral("该项目没有取值表。"));
    }
}

bool SetProductLink(Database &db, const QString &column, qint32 proId, qint32 id)
{
    return EditFirstRow(db, QStringLiteral("SELECT TOP 1 ") + column + QStringLiteral(" FROM ProductName WHERE Pro_ID=?"),
                        {proId}, {{column, id}});
}

qint32 AddRow(Database &db, const QString &sql, const Params &params, const FieldValues &values,
              const QString &keyColumn)
{
    auto rs = db.OpenRecordset(sql, params);
    rs->AddNew();
    for (const auto &[column, value] : values)
        rs->Fields(column).SetValue(value);
    const qint32 id = keyColumn.isEmpty() ? 0 : rs->Fields(keyColumn).Value().toInt();
    rs->Update();
    rs->Close();
    return id;
}

bool EditFirstRow(Database &db, const QString &sql, const Params &params, const FieldValues &values)
{
    auto rs = db.OpenRecordset(sql, params);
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
