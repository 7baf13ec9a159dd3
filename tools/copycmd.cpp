#include "copycmd.h"

#include "toolio.h"

#include "db/fulltext.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace velmora::tool {

namespace {

constexpr qint64 kProgressEvery = 50000;

QStringList ColumnsOf(Database &db, const QString &table)
{
    std::unique_ptr<Recordset> rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 0=1").arg(table), {}, dbReadOnly);
    QStringList names;
    for (int i = 0; i < rs->FieldCount(); ++i)
        names << rs->FieldName(i);
    return names;
}

QVariant Scalar(Database &db, const QString &sql, const Params &params = {})
{
    std::unique_ptr<Recordset> rs = db.OpenRecordset(sql, params, dbReadOnly);
    return rs->Eof() ? QVariant() : rs->Value(0);
}

qint64 RowCount(Database &db, const QString &table)
{
    return Scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// The INSERT for the source's columns, named as the destination spells them.
// A column the destination lacks would be lost: that stops the copy.
QString InsertFor(const QString &table, const QStringList &columns, const QStringList &destColumns)
{
    QStringList names, marks;
    for (const QString &name : columns) {
        const auto found = std::find_if(destColumns.begin(), destColumns.end(), [&](const QString &c) {
            return c.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == destColumns.end())
            throw DbError(ErrorKind::Sql, QStringLiteral("目标数据库的表 %1 中没有列 %2, 无法原样复制。").arg(table, name));
        names << *found;
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

bool IsInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Hands each row of a table to row, all columns in table order. A file is
// read in one pass, in the order it keeps the rows. A server keeps no order,
// and its client library may hold a statement's whole result in memory, so
// it is read in ranges of the first column (every table's first column is an
// integer id), kRange ids at a time, then the rows where that column is Null.
void ForEachRow(Database &source, const QString &table, const QString &firstColumn,
                const std::function<void(Recordset &)> &row)
{
    constexpr qint64 kRange = 500;
    const QString all = QStringLiteral("SELECT * FROM %1").arg(table);
    const auto read = [&](const QString &sql, const Params &params) {
        std::unique_ptr<Recordset> rows = source.OpenRecordset(sql, params, dbReadOnly);
        for (; !rows->Eof(); rows->MoveNext())
            row(*rows);
        rows->Close();
    };
    if (source.Kind() != Storage::Server) {
        read(all, {});
        return;
    }
    QVariant low = Scalar(source, QStringLiteral("SELECT MIN(%1) FROM %2").arg(firstColumn, table));
    if (!low.isNull() && !IsInteger(low)) { // not an id after all: one pass
        read(all, {});
        return;
    }
    const QString lowest = QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %1 >= ?").arg(firstColumn, table);
    while (!low.isNull()) {
        const qint64 from = low.toLongLong();
        const qint64 to = from + kRange; // ids are 32-bit: no overflow
        read(all + QStringLiteral(" WHERE %1 >= ? AND %1 < ?").arg(firstColumn), {from, to});
        low = Scalar(source, lowest, {to});
    }
    read(all + QStringLiteral(" WHERE %1 IS NULL").arg(firstColumn), {});
}

// Copies one table.
TableCopy CopyTable(Database &source, Database &dest, const QString &table,
                    const std::function<void(const QString &)> &progress)
{
    TableCopy copied{table, 0, 0};
    const QStringList columns = ColumnsOf(source, table);
    const QString insert = InsertFor(table, columns, ColumnsOf(dest, table));
    Params values(columns.size());
    ForEachRow(source, table, columns.value(0), [&](Recordset &rows) {
        for (int i = 0; i < values.size(); ++i)
            values[i] = rows.Value(i);
        dest.Execute(insert, values);
        if (++copied.rows % kProgressEvery == 0)
            progress(QStringLiteral("%1: 已复制 %2 行…").arg(table).arg(copied.rows));
    });
    // Keys handed out and deleted in the source are never handed out again
    // (0 for a table without an AutoNumber).
    copied.lastKey = source.LastKey(table);
    if (copied.lastKey > 0)
        dest.ReserveKeys(table, copied.lastKey);
    progress(QStringLiteral("%1: %2 行").arg(table).arg(copied.rows));
    return copied;
}

// What was written must be what the source holds: every row, and keys beyond its last.
void CheckCopy(Database &source, Database &dest, const TableCopy &copied)
{
    const qint64 inSource = RowCount(source, copied.table);
    const qint64 inDest = RowCount(dest, copied.table);
    if (inSource != copied.rows || inDest != copied.rows)
        throw DbError(ErrorKind::Other, QStringLiteral("复制后核对不符: 表 %1 在源数据库中有 %2 行, 读出 %3 行, 目标数据库中有 %4 行。")
                                            .arg(copied.table)
                                            .arg(inSource)
                                            .arg(copied.rows)
                                            .arg(inDest));
    const qint64 destKey = dest.LastKey(copied.table);
    if (destKey < copied.lastKey)
        throw DbError(ErrorKind::Other, QStringLiteral("复制后核对不符: 表 %1 的编号只用到 %2, 源数据库已用到 %3。")
                                            .arg(copied.table)
                                            .arg(destKey)
                                            .arg(copied.lastKey));
}

// Copies into a new file: written under a name of its own beside dest and
// renamed to dest only when complete, so a failure (or a kill) leaves no dest.
QList<TableCopy> CopyToNewFile(Database &source, const QString &destPath, const QString &password,
                               const std::function<void(const QString &)> &progress)
{
    const QFileInfo dest(destPath);
    QString work;
    {
        QTemporaryFile reserve(dest.absolutePath() + QStringLiteral("/.") + dest.fileName() + QStringLiteral(".XXXXXX.tmp"));
        if (!reserve.open())
            throw DbError(ErrorKind::Io, QStringLiteral("无法在目标文件夹中建立临时文件 (文件夹不存在或没有写入权限): %1")
                                             .arg(QDir::toNativeSeparators(dest.absolutePath())));
        work = reserve.fileName();
    } // removed here: the database is created under that name
    QList<TableCopy> copied;
    try {
        std::unique_ptr<Database> db = CreateDatabase(work, password);
        copied = CopyCatalogue(source, *db, progress);
        progress(QStringLiteral("正在准备全文检索索引…"));
        PrepareSectionIndex(*db);
        db->Close();
        // Qt's rename never replaces a file that appeared meanwhile.
        if (!QFile::rename(work, destPath))
            throw DbError(ErrorKind::Io, QStringLiteral("无法把复制好的数据库改名为 %1 (该文件可能已经存在)。")
                                             .arg(QDir::toNativeSeparators(destPath)));
    } catch (...) {
        RemoveCreated(EngineFiles(work));
        throw;
    }
    return copied;
}

QString Summary(const QList<TableCopy> &copied, const QString &from, const QString &to)
{
    QString text;
    qint64 total = 0;
    for (const TableCopy &t : copied) {
        text += QStringLiteral("%1: %2 行").arg(t.table).arg(t.rows);
        if (t.lastKey > 0)
            text += QStringLiteral(", 编号已用到 %1").arg(t.lastKey);
        text += QLatin1Char('\n');
        total += t.rows;
    }
    text += QStringLiteral("已将 %1 复制到 %2, 共 %3 行, 编号不变。\n").arg(ShownLocation(from), ShownLocation(to)).arg(total);
    return text;
}

} // namespace

std::unique_ptr<Database> OpenEmptyServerDatabase(const QString &uri, const QString &password)
{
    // On a server, "create" connects to a database that exists already.
    std::unique_ptr<Database> db = CreateDatabase(uri, password);
    const QStringList missing = MissingTables(*db);
    if (missing.size() != kDataTables.size()) {
        QStringList present = kDataTables;
        for (const QString &table : missing)
            present.removeAll(table);
        throw DbError(ErrorKind::Other, QStringLiteral("数据库 %1 中已有本程序的数据表 (%2), 未作任何改动。"
                                                       "请使用一个空的数据库。")
                                            .arg(ShownLocation(uri), present.join(QStringLiteral(", "))));
    }
    return db;
}

QList<TableCopy> CopyCatalogue(Database &source, Database &dest, const std::function<void(const QString &)> &progress)
{
    QList<TableCopy> copied;
    // Read in a transaction (rolled back at the end), no writer changes the
    // source between tables. A file that cannot be written (read-only, or on
    // read-only media) cannot begin one; it is read as it stands.
    std::optional<Transaction> snapshot;
    try {
        snapshot.emplace(source);
    } catch (const DbError &e) {
        if (e.kind() != ErrorKind::Io || source.Kind() != Storage::File)
            throw;
    }
    Transaction trans(dest);
    CreateSchema(dest);
    for (const QString &table : kDataTables)
        copied << CopyTable(source, dest, table, progress);
    for (const TableCopy &t : copied)
        CheckCopy(source, dest, t);
    trans.Commit();
    return copied;
}

int Copy(const QStringList &args)
{
    if (args.size() != 2 || args[0].isEmpty() || args[1].isEmpty() || args[0].startsWith(QLatin1Char('-'))
        || args[1].startsWith(QLatin1Char('-')))
        return Fail(QStringLiteral("用法: velmora-db copy SOURCE DEST (各为数据库文件或 postgresql:// URI)"));
    const QString &from = args[0], &to = args[1];
    const bool toServer = IsServerLocation(to);
    if (!toServer && PathTaken(to))
        return Fail(QStringLiteral("对不起!目标文件已存在, 未作任何改动: %1").arg(to));
    const auto progress = [](const QString &line) {
        Print(stderr, line + QLatin1Char('\n'));
        std::fflush(stderr);
    };
    bool committed = false;
    try {
        std::unique_ptr<Database> source = OpenDatabase(from, PasswordFor(from));
        const QStringList missing = MissingTables(*source);
        if (!missing.isEmpty())
            throw DbError(ErrorKind::NotADatabase, QStringLiteral("%1 不是本程序的药品数据库, 缺少数据表: %2")
                                                       .arg(ShownLocation(from), missing.join(QStringLiteral(", "))));
        QList<TableCopy> copied;
        if (toServer) {
            std::unique_ptr<Database> dest = OpenEmptyServerDatabase(to, PasswordFor(to));
            copied = CopyCatalogue(*source, *dest, progress);
            committed = true;
            PrepareSectionIndex(*dest);
            // The server plans its queries by table statistics, which a bulk
            // load leaves stale until autovacuum comes by: a product switch
            // read its rows by a sort instead of an index meanwhile. Only
            // speed depends on it, so a refusal is let pass.
            try {
                dest->Execute(QStringLiteral("ANALYZE"));
            } catch (const DbError &) {
            }
            dest->Close();
        } else {
            copied = CopyToNewFile(*source, to, PasswordFor(to), progress);
        }
        source->Close();
        Print(stdout, Summary(copied, from, to));
        return 0;
    } catch (const DbError &e) {
        if (committed)
            return Fail(QStringLiteral("已将全部数据复制到 %1, 但未能准备全文检索索引 (可用 velmora-db reindex 重建): %2")
                            .arg(ShownLocation(to), e.description()));
        return Fail(toServer ? QStringLiteral("复制失败, %1 中没有写入任何数据: %2").arg(ShownLocation(to), e.description())
                             : QStringLiteral("复制失败, 未建立 %1: %2").arg(to, e.description()));
    }
}

} // namespace velmora::tool
