/*
 * Builds throwaway test databases: an encrypted file in a fresh temporary folder, or a database on
 * the shared test server. For the server, the schema and optional sample rows are built once into
 * a template database per kind, and each TempDb gets its own copy of that template. Callers then
 * use short-lived connections from open(), scalar() and execute(), or hand one to Module1 through
 * install(), which the destructor undoes only if it ran. FailWrites adds a trigger that makes one
 * kind of write fail, and RunPlainShell feeds statements to the external sqlcipher shell on its
 * standard input.
 */
#include "tempdb.h"

#include "db/module1.h"
#include "db/schema.h"
#include "pgserver.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace velmora::test {

// The password of file databases only; password() returns an empty text for server storage, so
// open() uses the right one either way.
const QString TempDb::kPassword = QStringLiteral("TESTPWD");

// Only whether VELMORA_TEST_SERVER is set counts, not its value; the file page size takes its
// default.
TempDb::TempDb(bool withSampleData)
    : TempDb(qEnvironmentVariableIsSet("VELMORA_TEST_SERVER") ? Storage::Server : Storage::File, withSampleData)
{
}

namespace {

// A server database with the schema (and the sample rows), made once and
// copied for every test database.
QString serverTemplate(bool withSampleData)
{
    // Slot 0 holds the template without sample rows and slot 1 the one with them; each stays empty
    // until first needed, then is reused for the rest of the process.
    static QString templates[2];
    QString &name = templates[withSampleData ? 1 : 0];
    if (name.isEmpty()) {
        PgServer &server = PgServer::instance();
        const QString made = server.newDatabase();
        std::unique_ptr<Database> db = CreateDatabase(server.uri(made), QString());
        CreateSchema(*db);
        if (withSampleData)
            InsertSampleData(*db);
        // The connection is closed before the name is stored, so the returned template has no
        // connection of this function left open on it.
        db->Close();
        // Stored only after every step has run: if schema creation or the inserts throw, the slot
        // stays empty and the next call builds a template again.
        name = made;
    }
    return name;
}

} // namespace

// File storage builds the schema in place; server storage copies a prepared template instead of
// rebuilding it, and ignores filePageSize.
TempDb::TempDb(Storage storage, bool withSampleData, int filePageSize) : storage_(storage)
{
    if (storage == Storage::File) {
        // dir_ is a member, so the folder already exists here, and it is removed together with the
        // TempDb.
        path_ = dir_.filePath(QStringLiteral("velmo.mdb"));
        std::unique_ptr<Database> db = CreateDatabase(path_, kPassword, filePageSize);
        CreateSchema(*db);
        if (withSampleData)
            InsertSampleData(*db);
        // Closed so that each later open(), scalar() or execute() starts a connection of its own.
        db->Close();
        return;
    }
    PgServer &server = PgServer::instance();
    serverDatabase_ = server.newDatabase(serverTemplate(withSampleData));
    // path_ holds the server URI, so open() treats both storages alike.
    path_ = server.uri(serverDatabase_);
}

TempDb::~TempDb()
{
    // Only a TempDb that called install() resets Module1, so a gDB installed by someone else
    // survives this destructor.
    if (installed_)
        Module1::Reset();
}

std::unique_ptr<Database> TempDb::open() const
{
    return OpenDatabase(path_, password());
}

void TempDb::install()
{
    // Resets before assigning, so the previous global connection is released before this one takes
    // its place.
    Module1::Reset();
    Module1::gDB = open();
    installed_ = true;
}

QVariant TempDb::scalar(const QString &sql, const Params &params) const
{
    // A fresh connection, closed before returning, so the read sees what other connections have
    // committed.
    std::unique_ptr<Database> db = open();
    std::unique_ptr<Recordset> rs = db->OpenRecordset(sql, params, dbReadOnly);
    // Only column 0 of the first row is read; no row gives a null QVariant rather than an error.
    const QVariant value = rs->Eof() ? QVariant() : rs->Value(0);
    rs->Close();
    db->Close();
    return value;
}

void TempDb::execute(const QString &sql, const Params &params) const
{
    std::unique_ptr<Database> db = open();
    db->Execute(sql, params);
    db->Close();
}

void InsertSampleData(Database &db)
{
    // Each row pairs one statement with its positional parameters; the ids are given explicitly,
    // so they match the table in tempdb.h.
    struct Row {
        const char *sql;
        Params params;
    };
    // Rows that refer to other tables' ids come after the rows that define those ids.
    const Row rows[] = {
        {"INSERT INTO CommonNames (CommName_ID, CommonName) VALUES (?, ?)", {1, "阿莫西林"}},
        {"INSERT INTO CommonNames (CommName_ID, CommonName) VALUES (?, ?)", {2, "布洛芬"}},
        {"INSERT INTO Manufacturer (Manu_ID, Manufacturer) VALUES (?, ?)", {1, "华北制药"}},
        {"INSERT INTO Manufacturer (Manu_ID, Manufacturer) VALUES (?, ?)", {2, "中美史克"}},
        {"INSERT INTO ProductName (Pro_ID, ProductName, CommName_ID, Manu_ID) VALUES (?, ?, ?, ?)",
         {1, "阿莫仙", 1, 1}},
        {"INSERT INTO ProductName (Pro_ID, ProductName, CommName_ID, Manu_ID) VALUES (?, ?, ?, ?)",
         {2, "芬必得", 2, 2}},
        {"INSERT INTO ProductName (Pro_ID, ProductName) VALUES (?, ?)", {3, "维生素C片"}},
        {"INSERT INTO KindsTable (MIMSKind_ID, VelmoKinds, LanguageE) VALUES (?, ?, ?)", {1, "抗生素", 0}},
        {"INSERT INTO KindsTable (MIMSKind_ID, VelmoKinds, LanguageE) VALUES (?, ?, ?)", {2, "Antibiotics", 1}},
        {"INSERT INTO KindsTable (MIMSKind_ID, VelmoKinds, LanguageE) VALUES (?, ?, ?)", {3, "解热镇痛药", 0}},
        {"INSERT INTO VelmoKinds (Pro_ID, MIMSKind_ID) VALUES (?, ?)", {1, 1}},
        {"INSERT INTO VelmoKinds (Pro_ID, MIMSKind_ID) VALUES (?, ?)", {1, 2}},
        {"INSERT INTO VelmoKinds (Pro_ID, MIMSKind_ID) VALUES (?, ?)", {2, 3}},
        {"INSERT INTO AgentCompany (Agen_ID, AgentCompany, 业务代理, 地址, 电话, 传呼, 手机)"
         " VALUES (?, ?, ?, ?, ?, ?, ?)",
         {1, "康达医药", "王明", "北京市海淀区学院路1号", "010-62345678", "191-2345", "13901234567"}},
        {"INSERT INTO AgentCompany (Agen_ID, AgentCompany) VALUES (?, ?)", {2, "远华代理"}},
        {"INSERT INTO VelAgencies (Pro_ID, Agen_ID) VALUES (?, ?)", {1, 1}},
        {"INSERT INTO VelAgencies (Pro_ID, Agen_ID) VALUES (?, ?)", {2, 2}},
        {"INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {1, "Amoxil"}},
        {"INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {2, "Fenbid"}},
        {"INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {2, "Ibuprofen"}},
        {"INSERT INTO DosageStyle (Pro_ID, 剂型, 成份, 适应症, 价格) VALUES (?, ?, ?, ?, ?)",
         {1, "胶囊", "阿莫西林 0.25g", "敏感菌所致的感染", "每盒12.50元"}},
        {"INSERT INTO DosageStyle (Pro_ID, 剂型) VALUES (?, ?)", {1, "片剂"}},
        {"INSERT INTO DosageStyle (Pro_ID, 剂型, 成份) VALUES (?, ?, ?)", {2, "缓释胶囊", "布洛芬 0.3g"}},
    };
    // All inserts share one transaction, committed only after the last one has run.
    Transaction t(db);
    for (const Row &row : rows)
        db.Execute(QString::fromUtf8(row.sql), row.params);
    t.Commit();
}

void FailWrites(const TempDb &db, const QString &write, const QString &table, const QString &message)
{
    // For example, write "INSERT" and table "ProductName" give the name refuse_insert_productname.
    const QString name = QStringLiteral("refuse_%1_%2").arg(write, table).toLower();
    QString quoted = message;
    // Single quotes are doubled and the whole message is quoted, so a message such as it's becomes
    // the SQL literal 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    quoted = QLatin1Char('\'') + quoted + QLatin1Char('\'');
    // On a file, a SQLite trigger whose RAISE(ABORT) fails the statement with the message.
    if (db.storage() == Storage::File) {
        db.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, %4); END")
                       .arg(name, write, table, quoted));
        return;
    }
    // On the server, a plpgsql function and a row trigger share the generated name; they are
    // created through the server's admin call on this database, which is why FailWrites is a
    // friend and can read serverDatabase_.
    PgServer::instance().admin(
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS"
                       " $$BEGIN RAISE EXCEPTION USING MESSAGE = %2; END$$;"
                       " CREATE TRIGGER %1 BEFORE %3 ON %4 FOR EACH ROW EXECUTE FUNCTION %1()")
            .arg(name, quoted, write, table),
        db.serverDatabase_);
}

QString RunPlainShell(const QString &path, const QString &password, const QString &statements, int pageSize)
{
    // Searched for on PATH; an empty result means it is not installed.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) {
        // qFail records the failure, and the empty return lets the caller go on without output.
        QTest::qFail("the sqlcipher shell is not installed", __FILE__, __LINE__);
        return {};
    }
    QProcess p;
    p.start(shell, {path});
    if (!p.waitForStarted()) {
        QTest::qFail("the sqlcipher shell did not start", __FILE__, __LINE__);
        return {};
    }
    // The key goes through standard input, never the command line.
    p.write(QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = %2;\n%3\n")
                .arg(password)
                .arg(pageSize)
                .arg(statements)
                .toUtf8());
    // Closing standard input ends the shell's input, so it exits after the last statement instead
    // of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished();
    // Any text on standard error fails the test, even when the shell also printed output.
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (!err.isEmpty())
        QTest::qFail(qPrintable(err), __FILE__, __LINE__);
    // Standard output is returned even after a failure, so callers can still show what was
    // printed.
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velmora::test
