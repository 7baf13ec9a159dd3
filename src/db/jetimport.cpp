#include "jetimport.h"

#include "fulltext.h"
#include "jetreader.h"
#include "schema.h"
#include "statements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <limits>

namespace velmora {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// A link column and the table it points into. Where zeroMeansNone, 0 is no link.
struct LinkRule {
    const char *table;
    const char *column;
    const char *target;
    const char *what;     // what the link points to, for the report
    const char *shown;    // the columns that identify the row in the report
    bool zeroMeansNone;
};

const LinkRule kLinks[] = {
    {"ProductName", "CommName_ID", "CommonNames", "通用名", "Pro_ID, ProductName", true},
    {"ProductName", "Manu_ID", "Manufacturer", "制造商", "Pro_ID, ProductName", true},
    {"VelmoKinds", "Pro_ID", "ProductName", "药品", "Pro_ID, MIMSKind_ID", false},
    {"VelmoKinds", "MIMSKind_ID", "KindsTable", "MIMS分类", "Pro_ID, MIMSKind_ID", false},
    {"VelAgencies", "Pro_ID", "ProductName", "药品", "Pro_ID, Agen_ID", false},
    {"VelAgencies", "Agen_ID", "AgentCompany", "代理商", "Pro_ID, Agen_ID", false},
    {"VelmoEName", "Pro_ID", "ProductName", "药品", "Pro_ID, EName", false},
    {"DosageStyle", "Pro_ID", "ProductName", "药品", "Pro_ID, 剂型", false},
};

// "Pro_ID=7, ProductName=“孤儿药”" for the report.
QString describeRow(Recordset &rs, int columns)
{
    QStringList parts;
    for (int i = 0; i < columns; ++i) {
        const QVariant v = rs.Value(i);
        QString value;
        if (v.isNull())
            value = QStringLiteral("Null");
        else if (v.typeId() == QMetaType::QString)
            value = QStringLiteral("“%1”").arg(v.toString());
        else
            value = v.toString();
        parts << QStringLiteral("%1=%2").arg(rs.FieldName(i), value);
    }
    return parts.join(QStringLiteral(", "));
}

// The column of ours that is the old table's AutoNumber key, if it has one.
QString keyOf(const QList<JetColumn> &jetColumns, const QStringList &columns)
{
    for (const JetColumn &c : jetColumns) {
        if (!c.autoNumber)
            continue;
        for (const QString &name : columns)
            if (name.compare(c.name, Qt::CaseInsensitive) == 0)
                return name;
    }
    return {};
}

QStringList columnsOf(Database &db, const QString &table)
{
    std::unique_ptr<Recordset> rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 0=1").arg(table), {}, dbReadOnly);
    // The names' pinyin keys are the program's own: made when the rows are written.
    const QStringList derived{schema::kNameKey, schema::kNameCode, schema::kCodeFixed};
    QStringList names;
    for (int i = 0; i < rs->FieldCount(); ++i)
        if (!derived.contains(rs->FieldName(i), Qt::CaseInsensitive))
            names << rs->FieldName(i);
    return names;
}

JetTableCount copyTable(JetReader &reader, Database &db, const QString &table, QStringList &report)
{
    const QStringList columns = columnsOf(db, table);
    const QList<JetColumn> jetColumns = reader.Columns(table);
    const QString key = keyOf(jetColumns, columns);

    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The product's ids are never Null here: the program reads them as numbers, 0 = none.
    QList<int> notNull;
    if (table == QLatin1String("ProductName"))
        notNull << int(columns.indexOf(QStringLiteral("CommName_ID"))) << int(columns.indexOf(QStringLiteral("Manu_ID")));

    JetTableCount count{table, 0, 0};
    qint64 highest = 0;
    count.read = reader.ReadRows(table, columns, [&](const QVariantList &row) {
        Params values = row;
        for (int i : notNull) {
            if (i >= 0 && values[i].isNull()) {
                values[i] = 0;
                report << QStringLiteral("%1 (Pro_ID=%2, ProductName=“%3”): %4 为 Null,已存为 0(无)")
                              .arg(table, values[0].toString(), values[1].toString(), columns[i]);
            }
        }
        if (!key.isEmpty())
            highest = std::max(highest, values[int(columns.indexOf(key))].toLongLong());
        count.written += db.Execute(insert, values);
    });

    // New ids continue after every id the old file handed out, deleted rows' too:
    // a row made and removed at once leaves the engine's counter there.
    if (!key.isEmpty()) {
        const qint64 counter = reader.AutoNumberCounter(table);
        if (counter > highest && counter <= std::numeric_limits<qint32>::max()) {
            db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, key), {counter});
            db.Execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table, key), {counter});
        }
    }
    return count;
}

QStringList findBrokenLinks(Database &db)
{
    QStringList report;
    for (const LinkRule &rule : kLinks) {
        const QString table = QString::fromUtf8(rule.table);
        const QString column = QString::fromUtf8(rule.column);
        const QString target = QString::fromUtf8(rule.target);
        // The target's key has the link column's name in every table of ours.
        QString sql = QStringLiteral("SELECT %1, %2 FROM %3 t WHERE NOT EXISTS (SELECT 1 FROM %4 x WHERE x.%2 = t.%2)")
                          .arg(QString::fromUtf8(rule.shown), column, table, target);
        if (rule.zeroMeansNone)
            sql += QStringLiteral(" AND t.%1 <> 0").arg(column);
        std::unique_ptr<Recordset> rs = db.OpenRecordset(sql, {}, dbReadOnly);
        const int shownColumns = rs->FieldCount() - 1;
        for (; !rs->Eof(); rs->MoveNext()) {
            const QVariant link = rs->Value(shownColumns);
            report << QStringLiteral("%1 (%2): 所链接的%3不存在(%4=%5)")
                          .arg(table, describeRow(*rs, shownColumns), QString::fromUtf8(rule.what), column,
                               link.isNull() ? QStringLiteral("Null") : link.toString());
        }
    }
    return report;
}

} // namespace

JetImportResult CopyJetCatalogue(JetReader &reader, Database &db)
{
    QStringList missing;
    for (const QString &table : kDataTables)
        if (!reader.HasTable(table))
            missing << table;
    if (missing.size() == kDataTables.size())
        throw DbError(ErrorKind::NotADatabase, QStringLiteral("该 Access (Jet) 数据库中没有本程序的数据表,不是旧版的药品数据库。"));
    if (!missing.isEmpty())
        throw DbError(ErrorKind::NotADatabase,
                      QStringLiteral("旧数据库中缺少本程序的数据表:%1").arg(missing.join(QStringLiteral(", "))));

    JetImportResult result;
    Transaction trans(db);
    CreateSchema(db);
    for (const QString &table : kDataTables)
        result.tables << copyTable(reader, db, table, result.inconsistencies);
    result.inconsistencies << findBrokenLinks(db);
    IndexQueuedSections(db);
    trans.Commit();
    return result;
}

JetImportResult ImportJetFile(const QString &jetPath, const QString &destPath, const QString &password)
{
    const QFileInfo dest(destPath);
    if (dest.exists() || dest.isSymLink())
        throw DbError(ErrorKind::Io, QStringLiteral("对不起!目标文件已存在, 未作任何改动: %1").arg(shown(destPath)));

    JetReader reader(jetPath); // a file that cannot be read fails before anything is written

    // A name of our own beside the destination, so the rename stays on one file system.
    QString work;
    {
        QTemporaryFile reserve(dest.absolutePath() + QStringLiteral("/.") + dest.fileName() + QStringLiteral(".XXXXXX.tmp"));
        if (!reserve.open())
            throw DbError(ErrorKind::Io, QStringLiteral("无法在目标文件夹中建立临时文件(可能没有写入权限):%1")
                                             .arg(shown(dest.absolutePath())));
        work = reserve.fileName();
    } // removed here; the database is created under that name
    const QStringList workFiles = {work, work + QStringLiteral("-journal"), work + QStringLiteral("-wal"),
                                   work + QStringLiteral("-shm")};
    auto removeWork = [&] {
        for (const QString &f : workFiles)
            QFile::remove(f);
    };

    JetImportResult result;
    try {
        std::unique_ptr<Database> db = CreateDatabase(work, password);
        result = CopyJetCatalogue(reader, *db);
        db->Close();
    } catch (...) {
        removeWork();
        throw;
    }
    // Qt's rename never replaces an existing file.
    if (!QFile::rename(work, destPath)) {
        removeWork();
        throw DbError(ErrorKind::Io, QStringLiteral("无法把转换好的数据库改名为 %1(该文件可能已经存在)。").arg(shown(destPath)));
    }
    return result;
}

} // namespace velmora
