// The database server: what only a server does. Connection failures named by
// their cause, a connection that breaks off (between statements and inside a
// transaction), several workstations writing the same rows, other
// workstations' change notices, the password sources, and the file operations
// a server refuses.

#include "db/engine.h"
#include "db/fulltext.h"
#include "db/schema.h"
#include "db/settings.h"
#include "pgserver.h"
#include "tempdb.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <poll.h>

using namespace velmora;
using namespace velmora::test;

namespace {

QString first(Database &db, const QString &sql, const Params &params = {})
{
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    return rs->Eof() ? QString() : rs->Value(0).toString();
}

// Runs op and returns the DbError it throws (a test failure when it throws none).
DbError errorOf(const std::function<void()> &op)
{
    try {
        op();
    } catch (const DbError &e) {
        return e;
    }
    return DbError(ErrorKind::Other, QStringLiteral("<no error>"));
}

// Ends the server process of a connection, as a crash or an administrator would.
void killConnection(Database &db)
{
    const QString pid = first(db, "SELECT pg_backend_pid()");
    PgServer::instance().admin(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.toInt()));
}

// Waits up to a few seconds for the descriptor to become readable.
bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1;
}

struct EnvVar {
    QByteArray name;
    EnvVar(const char *n, const QString &value) : name(n) { qputenv(n, value.toUtf8()); }
    ~EnvVar() { qunsetenv(name.constData()); }
};

} // namespace

class TestPgServer : public QObject {
    Q_OBJECT

private slots:
    void connectionFailures_data();
    void connectionFailures();
    void passwordSources();
    void createAndOpenCheckTheTables();
    void nextCallReconnectsAfterTheConnectionBrokeOff();
    void brokenTransactionWritesNothing();
    void killedClientWritesNothing();
    void lockedRowsKeepAReadCompareWriteWhole();
    void editOfARowChangedElsewhereIsRefused();
    void otherWorkstationsWritesAreNoticed();
    void fileOperationsAreRefused();
    void searchScansTheSections();
};

void TestPgServer::connectionFailures_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("password");
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<QString>("cause"); // words the message must contain

    PgServer &server = PgServer::instance();
    const QString db = server.newDatabase();
    const QString pw = PgServer::kPasswordUser;
    QTest::newRow("no server at the socket")
        << QStringLiteral("postgresql://velmora@/%1?host=%2").arg(db, QDir::tempPath() + "/velmora-no-server")
        << QString() << ErrorKind::Unreachable << QStringLiteral("无法连接数据库服务器");
    QTest::newRow("wrong password") << server.uri(db, pw) << QStringLiteral("Wrong-Secret-1") << ErrorKind::AuthFailed
                                    << QStringLiteral("用户名或密码不正确");
    QTest::newRow("wrong password in the URI")
        << server.uri(db, pw + QStringLiteral(":Wrong-Secret-1")) << QString() << ErrorKind::AuthFailed
        << QStringLiteral("用户名或密码不正确");
    QTest::newRow("no password") << server.uri(db, pw) << QString() << ErrorKind::AuthFailed
                                 << QStringLiteral("没有提供密码");
    QTest::newRow("unknown user") << server.uri(db, QStringLiteral("nobody_here")) << QString() << ErrorKind::AuthFailed
                                  << QStringLiteral("用户名或密码不正确");
    QTest::newRow("missing database") << server.uri(QStringLiteral("no_such_db")) << QString() << ErrorKind::FileMissing
                                      << QStringLiteral("没有这个数据库");
    QTest::newRow("database without our tables") << server.uri(db) << QString() << ErrorKind::NotADatabase
                                                 << QStringLiteral("不是本程序的数据库");
}

void TestPgServer::connectionFailures()
{
    QFETCH(QString, uri);
    QFETCH(QString, password);
    QFETCH(ErrorKind, kind);
    QFETCH(QString, cause);

    const DbError e = errorOf([&] { OpenDatabase(uri, password); });
    QVERIFY2(e.kind() == kind, qPrintable(e.description()));
    QVERIFY2(e.description().contains(cause), qPrintable(e.description()));
    // The message names the database, never a password.
    QVERIFY2(e.description().contains(uri.section('@', 1)), qPrintable(e.description()));
    QVERIFY(!e.description().contains(QStringLiteral("Wrong-Secret-1")));
    QVERIFY(!e.description().contains(PgServer::kPassword));
}

// The password setting when it is set, else libpq's PGPASSWORD; never shown.
void TestPgServer::passwordSources()
{
    PgServer &server = PgServer::instance();
    TempDb t(Storage::Server);
    const QString uri = server.uri(t.path().section('/', 3).section('?', 0, 0), PgServer::kPasswordUser);
    const EnvVar location("VELMORA_DB", uri);
    const QTemporaryDir programDir;

    {
        const EnvVar libpq("PGPASSWORD", PgServer::kPassword);
        const DbSettings settings = LoadDbSettings(programDir.path());
        QCOMPARE(settings.path, uri);
        QVERIFY(!settings.passwordSet);
        auto db = OpenConfiguredDatabase(settings);
        QCOMPARE(first(*db, "SELECT count(*) FROM ProductName"), QStringLiteral("3"));
    }
    {
        const EnvVar libpq("PGPASSWORD", QStringLiteral("Wrong-Secret-1"));
        const EnvVar ours("VELMORA_DB_PASSWORD", PgServer::kPassword);
        auto db = OpenConfiguredDatabase(LoadDbSettings(programDir.path()));
        QCOMPARE(first(*db, "SELECT count(*) FROM ProductName"), QStringLiteral("3"));
    }
    // A password in the URI opens too; the name shown leaves it out.
    const QString withPassword = server.uri(t.path().section('/', 3).section('?', 0, 0),
                                            PgServer::kPasswordUser + ':' + PgServer::kPassword);
    auto db = OpenDatabase(withPassword, QString());
    QCOMPARE(db->Name(), uri);
    QVERIFY(!db->Name().contains(PgServer::kPassword));
}

void TestPgServer::createAndOpenCheckTheTables()
{
    PgServer &server = PgServer::instance();
    const QString uri = server.uri(server.newDatabase());
    {
        auto db = CreateDatabase(uri, QString());
        CreateSchema(*db);
        QCOMPARE(MissingTables(*db), QStringList());
        QCOMPARE(db->Kind(), Storage::Server);
    }
    const DbError again = errorOf([&] { CreateDatabase(uri, QString()); });
    QVERIFY2(again.description().contains(QStringLiteral("已经有本程序的数据表")), qPrintable(again.description()));
    // The tables are ours: OpenDatabase takes the database.
    QCOMPARE(OpenDatabase(uri, QString())->IntegrityCheck(), QStringList());

    // A database that cannot hold Chinese text is refused before anything is made in it.
    server.admin("CREATE DATABASE plain_ascii ENCODING 'SQL_ASCII' TEMPLATE template0");
    const DbError ascii = errorOf([&] { CreateDatabase(server.uri("plain_ascii"), QString()); });
    QVERIFY2(ascii.description().contains(QStringLiteral("UTF8")), qPrintable(ascii.description()));
}

// Between statements a broken connection costs one call: that call says so,
// the next reconnects (and listens for change notices again).
void TestPgServer::nextCallReconnectsAfterTheConnectionBrokeOff()
{
    TempDb t(Storage::Server);
    auto db = t.open();
    auto other = t.open();
    const QString before = first(*db, "SELECT pg_backend_pid()");
    killConnection(*db);
    const DbError lost = errorOf([&] { first(*db, "SELECT count(*) FROM ProductName"); });
    QVERIFY2(lost.kind() == ErrorKind::ConnectionLost, qPrintable(lost.description()));
    QVERIFY2(lost.description().contains(QStringLiteral("重新连接")), qPrintable(lost.description()));
    QCOMPARE(first(*db, "SELECT count(*) FROM ProductName"), QStringLiteral("3"));
    QVERIFY(first(*db, "SELECT pg_backend_pid()") != before);

    other->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=1", {QStringLiteral("新名")});
    QVERIFY(readable(db->ChangeNoticeSocket()));
    QVERIFY(db->TakeChangeNotices());
}

// A connection that breaks off inside a transaction loses the transaction: the
// server writes none of it, and the program goes on refusing the transaction's
// statements (none runs on its own) until it is ended.
void TestPgServer::brokenTransactionWritesNothing()
{
    TempDb t(Storage::Server);
    auto db = t.open();
    db->BeginTrans();
    db->Execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {3, "Half"});
    db->Execute("DELETE * FROM VelmoKinds WHERE Pro_ID=?", {1});
    db->BeginTrans();
    killConnection(*db);
    const DbError lost = errorOf([&] { db->Execute("DELETE * FROM VelAgencies"); });
    QCOMPARE(lost.kind(), ErrorKind::ConnectionLost);
    QVERIFY2(lost.description().contains(QStringLiteral("没有写入")), qPrintable(lost.description()));
    QCOMPARE(errorOf([&] { db->Execute("DELETE * FROM VelAgencies"); }).kind(), ErrorKind::ConnectionLost);
    db->Rollback(); // the inner level
    QCOMPARE(errorOf([&] { db->CommitTrans(); }).kind(), ErrorKind::ConnectionLost);
    QCOMPARE(errorOf([&] { first(*db, "SELECT count(*) FROM VelmoEName"); }).kind(), ErrorKind::ConnectionLost);
    db->Rollback(); // a failed commit leaves the level to be rolled back

    // Ended: the connection is made again, and nothing of the transaction was written.
    QCOMPARE(first(*db, "SELECT count(*) FROM VelmoEName WHERE EName=?", {"Half"}), QStringLiteral("0"));
    QCOMPARE(first(*db, "SELECT count(*) FROM VelmoKinds"), QStringLiteral("3"));
    QCOMPARE(first(*db, "SELECT count(*) FROM VelAgencies"), QStringLiteral("2"));

    // The same through Transaction, which rolls back when the error leaves its scope.
    try {
        Transaction tr(*db);
        db->Execute("DELETE * FROM VelmoEName");
        killConnection(*db);
        db->Execute("DELETE * FROM ProductName");
        tr.Commit();
        QFAIL("wrote on a broken connection");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::ConnectionLost);
    }
    QCOMPARE(first(*db, "SELECT count(*) FROM VelmoEName"), QStringLiteral("3"));

    // Noticed first by the rollback: the rollback ends the transaction all the same.
    db->BeginTrans();
    db->Execute("DELETE * FROM VelmoEName");
    killConnection(*db);
    db->Rollback();
    QCOMPARE(first(*db, "SELECT count(*) FROM VelmoEName"), QStringLiteral("3"));
}

// Another client program dies in the middle of its transaction: the server
// undoes all of it.
void TestPgServer::killedClientWritesNothing()
{
    TempDb t(Storage::Server);
    auto db = t.open();
    // psql runs the statements one by one; the transaction is whole once the
    // client idles after the last one. A loaded machine may take seconds to
    // start psql, so wait up to a minute, but stop at once when psql has ended.
    QProcess client;
    const auto waitFor = [&](const QString &sql, const QString &value) {
        for (int i = 0; i < 1200; ++i) {
            if (first(*db, sql) == value)
                return true;
            if (client.state() != QProcess::NotRunning) {
                if (client.waitForFinished(50))
                    return false;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return false;
    };
    const QString inTransaction = "SELECT count(*) FROM pg_stat_activity WHERE state = 'idle in transaction'"
                                  " AND query LIKE 'DELETE*' AND datname = current_database()";
    client.start("psql", {"-X", "-q", t.path()});
    QVERIFY2(client.waitForStarted(), "psql (Debian's postgresql-client) is needed");
    client.write("BEGIN;\nINSERT INTO VelmoEName (Pro_ID, EName) VALUES (3, 'Half');\nDELETE FROM VelmoKinds;\n");
    QVERIFY(client.waitForBytesWritten());
    QVERIFY2(waitFor(inTransaction, "1"), client.readAllStandardError().constData());
    client.kill();
    client.waitForFinished();
    QVERIFY(waitFor(inTransaction, "0"));
    QCOMPARE(first(*db, "SELECT count(*) FROM VelmoEName WHERE EName=?", {"Half"}), QStringLiteral("0"));
    QCOMPARE(first(*db, "SELECT count(*) FROM VelmoKinds"), QStringLiteral("3"));
}

// Two workstations append to the same name, each reading it and writing it back
// in one transaction: the second waits for the first (its updatable recordset
// locks the row) and so reads the first one's name instead of overwriting it.
void TestPgServer::lockedRowsKeepAReadCompareWriteWhole()
{
    TempDb t(Storage::Server);
    auto a = t.open();
    auto b = t.open();
    const QString sql = "SELECT TOP 1 ProductName,Pro_ID FROM ProductName WHERE Pro_ID=?";
    const auto append = [&](Database &db, const QString &suffix, const std::function<void()> &beforeCommit) {
        Transaction tr(db);
        auto rs = db.OpenRecordset(sql, {1});
        rs->Edit();
        rs->Fields("ProductName").SetValue(rs->Fields("ProductName").Value().toString() + suffix);
        rs->Update();
        beforeCommit();
        tr.Commit();
    };

    std::atomic<bool> secondDone{false};
    std::thread second;
    QString secondError;
    append(*a, QStringLiteral("甲"), [&] {
        second = std::thread([&] {
            try {
                append(*b, QStringLiteral("乙"), [] {});
            } catch (const DbError &e) {
                secondError = e.description();
            }
            secondDone = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    const bool waited = !secondDone;
    second.join();
    QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
    QVERIFY(waited);
    QCOMPARE(first(*a, "SELECT ProductName FROM ProductName WHERE Pro_ID=1"), QStringLiteral("阿莫仙甲乙"));
}

// Read outside a transaction (nothing locked), a row another workstation has
// changed since is not overwritten: the edit is refused.
void TestPgServer::editOfARowChangedElsewhereIsRefused()
{
    TempDb t(Storage::Server);
    auto a = t.open();
    auto b = t.open();
    auto rs = a->OpenRecordset("SELECT TOP 1 * FROM VelmoEName WHERE Pro_ID=? AND EName=?", {2, "Fenbid"});
    b->Execute("UPDATE VelmoEName SET EName=? WHERE EName=?", {"Fenbid SR", "Fenbid"});
    rs->Edit();
    rs->Fields("EName").SetValue("Fenbid Retard");
    const DbError e = errorOf([&] { rs->Update(); });
    QVERIFY2(e.description().contains(QStringLiteral("已被其他用户修改或删除")), qPrintable(e.description()));
    QCOMPARE(first(*a, "SELECT EName FROM VelmoEName WHERE Pro_ID=2 ORDER BY EName"), QStringLiteral("Fenbid SR"));
}

void TestPgServer::otherWorkstationsWritesAreNoticed()
{
    TempDb t(Storage::Server);
    auto a = t.open();
    auto b = t.open();
    QVERIFY(a->ChangeNoticeSocket() >= 0);
    QVERIFY(!a->TakeChangeNotices());
    // Its own writes are not news to a workstation.
    a->Execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {QStringLiteral("甲")});
    QVERIFY(!a->TakeChangeNotices());
    // Another's are, once committed, and once only.
    b->BeginTrans();
    b->Execute("INSERT INTO Manufacturer (Manufacturer) VALUES (?)", {QStringLiteral("乙")});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QVERIFY(!a->TakeChangeNotices());
    b->CommitTrans();
    QVERIFY(readable(a->ChangeNoticeSocket()));
    QVERIFY(a->TakeChangeNotices());
    QVERIFY(!a->TakeChangeNotices());
    // A file sends none.
    TempDb file;
    QCOMPARE(file.open()->ChangeNoticeSocket(), -1);
}

void TestPgServer::fileOperationsAreRefused()
{
    TempDb t(Storage::Server);
    auto db = t.open();
    const QString copy = t.dir() + "/copy.mdb";
    const DbError exported = errorOf([&] { db->ExportCopy(copy); });
    QVERIFY2(exported.description().contains(QStringLiteral("服务器")), qPrintable(exported.description()));
    QVERIFY(!QFileInfo::exists(copy));
    const DbError rekey = errorOf([&] { db->ChangePassword("new"); });
    QVERIFY2(rekey.description().contains(QStringLiteral("服务器")), qPrintable(rekey.description()));
    QCOMPARE(db->IntegrityCheck(), QStringList());
    db->Execute("DROP TABLE VelAgencies");
    QCOMPARE(db->IntegrityCheck().size(), 1);
    QVERIFY(db->IntegrityCheck().first().contains("VelAgencies"));
}

// Without a full-text index the server's search scans the sections with the
// LIKE rules and finds what the file's index finds: every term in one section,
// letter case ignored, one-character terms, a chosen section.
void TestPgServer::searchScansTheSections()
{
    TempDb file, server(Storage::Server);
    std::unique_ptr<Database> dbs[] = {file.open(), server.open()};
    for (auto &db : dbs) {
        db->Execute("UPDATE DosageStyle SET 禁忌=? WHERE 剂型=?", {QStringLiteral("孕妇禁用 Penicillin 过敏者禁用"), "片剂"});
        db->Execute("UPDATE DosageStyle SET 注意事项=? WHERE 剂型=?", {QStringLiteral("孕妇慎用;100% 溶解"), "胶囊"});
        PrepareSectionIndex(*db); // nothing to do on a server
    }
    const auto hits = [](Database &db, const QString &query, int section) {
        QStringList out;
        for (const SectionHit &hit : FullTextSearch(db).Page({query, section}, 0, 100))
            out << QStringLiteral("%1|%2|%3|%4").arg(hit.proId).arg(hit.form).arg(hit.section).arg(hit.snippet);
        out.sort();
        return out;
    };
    for (const char *query : {"禁用", "penicillin 孕妇", "孕妇", "孕妇 0.25g", "阿莫西林", "胶", "g", "\"100%\"", "*",
                                 "PENICILLIN"}) {
        for (const int section : {-1, 0, 3}) {
            QCOMPARE(FullTextSearch(*dbs[1]).Count({query, section}), FullTextSearch(*dbs[0]).Count({query, section}));
            QCOMPARE(hits(*dbs[1], query, section), hits(*dbs[0], query, section));
        }
    }
    const QVector<SectionHit> found = FullTextSearch(*dbs[1]).Page({QStringLiteral("PENICILLIN"), -1}, 0, 10);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].productName, QStringLiteral("阿莫仙"));
    QCOMPARE(found[0].form, QStringLiteral("片剂"));
    QCOMPARE(kSectionCaptions[found[0].section], QStringLiteral("禁忌"));
    QCOMPARE(FullTextSearch(*dbs[1]).Count({QStringLiteral("孕妇"), -1}), 2);
}

QTEST_GUILESS_MAIN(TestPgServer)
#include "test_pgserver.moc"
