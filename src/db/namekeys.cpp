#include "namekeys.h"

#include "pg_backend.h"
#include "pinyin.h"
#include "schema.h"

namespace velmora {

namespace {

// Distinct names given keys per statement: few enough to hold, many enough
// that an upgrade of a million names runs few statements.
constexpr int kBatch = 1000;

QVariant scalar(Database &db, const QString &sql, const Params &params = {})
{
    std::unique_ptr<Recordset> rs = db.OpenRecordset(sql, params, dbReadOnly);
    return rs->Eof() ? QVariant() : rs->Value(0);
}

// Whether any name row lacks its key: one statement, so a commit asks once.
bool anyWithoutKey(Database &db)
{
    QStringList tests;
    for (const NameColumn &c : NameColumns())
        tests << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE NameKey IS NULL)").arg(c.table);
    return scalar(db, QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(tests.join(QStringLiteral(" OR "))))
               .toInt()
           != 0;
}

bool hasKeyColumns(Database &db)
{
    if (db.Kind() == Storage::Server)
        return scalar(db, QStringLiteral("SELECT count(*) FROM information_schema.columns"
                                         " WHERE table_schema = current_schema() AND table_name = 'productname'"
                                         " AND column_name = 'namekey'"))
                   .toInt()
               > 0;
    // By the column, not the version: a copy made by compaction has the
    // columns whatever version it says.
    try {
        return db.ReturnsRows(QStringLiteral("SELECT NameKey FROM ProductName"));
    } catch (const DbError &) {
        return false;
    }
}

// Adds the key columns, their indexes and triggers to a database made before them.
void addKeyColumns(Database &db)
{
    if (db.Kind() == Storage::Server) {
        pg::AddServerNameKeys(db);
        return;
    }
    for (const NameColumn &c : NameColumns())
        for (const QString &column : NameKeyColumnsSql().split(QStringLiteral(", ")))
            db.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(c.table, column));
    for (const QString &sql : NameKeyIndexStatements() + NameKeyTriggerStatements())
        db.Execute(sql);
}

} // namespace

const std::vector<NameColumn> &NameColumns()
{
    static const std::vector<NameColumn> columns = {
        {QStringLiteral("ProductName"), QStringLiteral("ProductName"), QStringLiteral("Pro_ID"), true},
        {QStringLiteral("CommonNames"), QStringLiteral("CommonName"), QStringLiteral("CommName_ID"), true},
        {QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), QStringLiteral("Manu_ID"), true},
        {QStringLiteral("KindsTable"), QStringLiteral("VelmoKinds"), QStringLiteral("MIMSKind_ID"), true},
        {QStringLiteral("AgentCompany"), QStringLiteral("AgentCompany"), QStringLiteral("Agen_ID"), true},
        {QStringLiteral("DosageStyle"), QStringLiteral("剂型"), QString(), false},
    };
    return columns;
}

const NameColumn *NameColumnOf(const QString &table)
{
    for (const NameColumn &c : NameColumns())
        if (c.table.compare(table, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString NameKeyColumnsSql()
{
    return QStringLiteral("NameKey BLOB, NameCode TEXT, CodeFixed TEXT");
}

QStringList NameKeyIndexStatements()
{
    QStringList out;
    for (const NameColumn &c : NameColumns()) {
        // Covering: a list in pinyin order reads only this index.
        QString covered = c.column;
        if (!c.id.isEmpty())
            covered += QStringLiteral(", ") + c.id;
        if (c.searched)
            covered += QStringLiteral(", NameCode, CodeFixed");
        out << QStringLiteral("CREATE INDEX IX_%1_Key ON %1 (NameKey, %2)").arg(c.table, covered);
        if (c.searched) {
            out << QStringLiteral("CREATE INDEX IX_%1_Code ON %1 (NameCode)").arg(c.table);
            out << QStringLiteral("CREATE INDEX IX_%1_Fixed ON %1 (CodeFixed)").arg(c.table);
        }
    }
    return out;
}

QStringList NameKeyTriggerStatements()
{
    QStringList out;
    for (const NameColumn &c : NameColumns())
        out << QStringLiteral("CREATE TRIGGER %1_Renamed AFTER UPDATE OF %2 ON %1"
                              " WHEN NEW.%2 IS NOT OLD.%2 AND NEW.NameKey IS OLD.NameKey"
                              " BEGIN UPDATE %1 SET NameKey = NULL, NameCode = NULL, CodeFixed = NULL"
                              " WHERE rowid = NEW.rowid; END")
                   .arg(c.table, c.column);
    return out;
}

namespace {

// Gives a batch of distinct names their keys and codes, one statement per name.
long long setKeysByName(Database &db, const NameColumn &c, const QVariantList &names)
{
    const QString setNull =
        QStringLiteral("UPDATE %1 SET NameKey=?, NameCode=? WHERE %2 IS NULL AND NameKey IS NULL").arg(c.table, c.column);
    const QString setName =
        QStringLiteral("UPDATE %1 SET NameKey=?, NameCode=? WHERE %2=? AND NameKey IS NULL").arg(c.table, c.column);
    long long changed = 0;
    for (const QVariant &name : names) {
        if (name.isNull()) {
            // Null sorts before every text, as it always did.
            changed += db.Execute(setNull, {QByteArray(1, '\0'), QStringLiteral("")});
        } else {
            const NameReading r = ReadName(name.toString());
            changed += db.Execute(setName, {r.sortKey, r.code.isNull() ? QStringLiteral("") : r.code, name});
        }
    }
    return changed;
}

// The same on a server, the names other than Null in one statement: a round
// trip per name would make upgrading a large catalogue take many minutes.
void setKeysOnServer(Database &db, const NameColumn &c, const QVariantList &names)
{
    QVariantList nulls;
    QStringList texts, codes;
    QList<QByteArray> keys;
    for (const QVariant &name : names) {
        if (name.isNull()) {
            nulls << name;
            continue;
        }
        const NameReading r = ReadName(name.toString());
        texts << name.toString();
        keys << r.sortKey;
        codes << (r.code.isNull() ? QStringLiteral("") : r.code);
    }
    setKeysByName(db, c, nulls);
    if (!texts.isEmpty())
        pg::SetServerNameKeys(db, c.table, c.column, texts, keys, codes);
}

// On a file, batch after batch of the names still without keys.
int fillOnFile(Database &db, const NameColumn &c)
{
    const QString pick =
        QStringLiteral("SELECT DISTINCT TOP %1 %2 FROM %3 WHERE NameKey IS NULL").arg(kBatch).arg(c.column, c.table);
    int filled = 0;
    for (;;) {
        QVariantList names;
        {
            std::unique_ptr<Recordset> rs = db.OpenRecordset(pick, {}, dbReadOnly);
            for (; !rs->Eof(); rs->MoveNext())
                names << rs->Value(0);
        }
        if (names.isEmpty())
            break;
        // A name no statement can find again would be read forever.
        if (setKeysByName(db, c, names) == 0)
            throw DbError(ErrorKind::Other, QStringLiteral("无法为“%1”表的名称生成拼音排序码。").arg(c.table));
        filled += int(names.size());
    }
    return filled;
}

} // namespace

int FillNameKeys(Database &db)
{
    if (!anyWithoutKey(db))
        return 0;
    Transaction t(db);
    int filled = 0;
    for (const NameColumn &c : NameColumns()) {
        if (db.Kind() == Storage::Server) {
            pg::ForServerNamesWithoutKeys(db, c.table, c.column, kBatch, [&](const QVariantList &names) {
                setKeysOnServer(db, c, names);
                filled += int(names.size());
            });
        } else {
            filled += fillOnFile(db, c);
        }
    }
    t.Commit();
    return filled;
}

void PrepareNameKeys(Database &db)
{
    if (!MissingTables(db).isEmpty())
        return;
    if (!hasKeyColumns(db)) {
        Transaction t(db);
        addKeyColumns(db);
        FillNameKeys(db);
        if (db.Kind() == Storage::File)
            db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(kNameKeyVersion));
        t.Commit();
    } else {
        // A copy made by compaction has the columns but not the version.
        if (db.Kind() == Storage::File
            && scalar(db, QStringLiteral("PRAGMA user_version")).toInt() < kNameKeyVersion)
            db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(kNameKeyVersion));
        FillNameKeys(db);
    }
    db.SetBeforeCommit([](Database &d) { FillNameKeys(d); });
}

void CorrectNameCode(Database &db, const NameColumn &column, const QString &name, const QString &code)
{
    QString folded;
    for (const QChar ch : code.trimmed()) {
        const QChar l = ch.toCaseFolded();
        if (!((l >= u'a' && l <= u'z') || (l >= u'0' && l <= u'9')))
            throw DbError(ErrorKind::Other, QStringLiteral("拼音码只能由字母和数字组成。"));
        folded += l;
    }
    Transaction t(db);
    db.Execute(QStringLiteral("UPDATE %1 SET CodeFixed=? WHERE %2=?").arg(column.table, column.column),
               {folded.isEmpty() ? QVariant() : QVariant(folded), name});
    t.Commit();
}

} // namespace velmora
