// velmora-db copy, and the commands given a server URI instead of a file, run
// as separate processes the way a user runs them.

#include "db/engine.h"
#include "db/schema.h"
#include "pgserver.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// A server URI carrying a password; no server listens there.
const QString kSecretUri = QStringLiteral("postgresql://u:secret@/db?host=/nonexistent");
const QString kShownUri = QStringLiteral("postgresql://u@/db?host=/nonexistent");

// The kinds of location a catalogue can be copied between.
const QStringList kKinds = {QStringLiteral("file"), QStringLiteral("server")};

// Where a test catalogue lives, by kind: "file" is a new file in the test's
// folder, "server" a new empty database on the test server.
QString NewLocation(const QString &kind, const QTemporaryDir &dir, const QString &name)
{
    if (kind == QLatin1String("file"))
        return dir.filePath(name + QStringLiteral(".mdb"));
    if (kind == QLatin1String("server"))
        return PgServer::instance().uri(PgServer::instance().newDatabase());
    return {};
}

// Every row of a table, each value tagged by kind so that Null, empty text
// and numbers stay apart; sorted, since a server keeps no row order. The
// column names (in lower case: a server may fold them) come first.
QStringList Rows(Database &db, const QString &table)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(table), {}, dbReadOnly);
    QStringList rows;
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QVariant v = rs->Value(i);
            if (v.isNull())
                values << QStringLiteral("Null");
            else if (v.typeId() == QMetaType::QString)
                values << QLatin1Char('\'') + v.toString();
            else
                values << QLatin1Char('#') + QString::number(v.toLongLong());
        }
        rows << values.join(QChar(0x1f));
    }
    rows.sort();
    QStringList columns;
    for (int i = 0; i < rs->FieldCount(); ++i)
        columns << rs->FieldName(i).toLower();
    rows.prepend(columns.join(QChar(0x1f)));
    return rows;
}

// What is at a location, to show that a failed run changed nothing: a file's
// bytes (or its absence), a server database's tables of ours with their rows.
QStringList State(const QString &location)
{
    if (!IsServerLocation(location))
        return QFileInfo::exists(location) ? QStringList{QString::fromLatin1(FileBytes(location).toBase64())}
                                           : QStringList{QStringLiteral("absent")};
    std::unique_ptr<Database> db;
    try {
        db = OpenDatabase(location, kPassword);
    } catch (const DbError &e) {
        if (e.kind() != ErrorKind::NotADatabase)
            throw;
        return {QStringLiteral("no tables of ours")};
    }
    QStringList state;
    for (const QString &table : kDataTables)
        if (!MissingTables(*db).contains(table))
            state << table << Rows(*db, table);
    return state;
}

QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestCopy : public QObject {
    Q_OBJECT

private slots:
    void copyKeepsEveryRowIdAndKey_data();
    void copyKeepsEveryRowIdAndKey();
    void failedCopyLeavesNoDestination_data();
    void failedCopyLeavesNoDestination();
    void serverOnlyCommandsRefuseUris_data();
    void serverOnlyCommandsRefuseUris();
    void unreachableServerFailsWithoutPassword_data();
    void unreachableServerFailsWithoutPassword();
    void serverPasswordSources_data();
    void serverPasswordSources();
};

// One row per pair of kinds of location.
void TestCopy::copyKeepsEveryRowIdAndKey_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    for (const QString &from : kKinds)
        for (const QString &to : kKinds)
            QTest::newRow(qPrintable(from + QStringLiteral(" to ") + to)) << from << to;
}

void TestCopy::copyKeepsEveryRowIdAndKey()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QTemporaryDir dir;
    const QString source = NewLocation(from, dir, QStringLiteral("源目录"));
    const QString dest = NewLocation(to, dir, QStringLiteral("副本"));
    QVERIFY(!source.isEmpty() && !dest.isEmpty());
    QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), source}).code, 0);

    // A section far longer than any page of the engine, with line breaks,
    // tabs, quotes and a character beyond the basic plane.
    QString longText;
    for (int i = 0; i < 3000; ++i)
        longText += QStringLiteral("第%1句: 孕妇\t慎用 \"O'Neil\" 💊\n").arg(i);
    qlonglong deleted = 0;
    {
        auto db = OpenDatabase(source, kPassword);
        db->Execute(QStringLiteral("INSERT INTO AgentCompany (AgentCompany,业务代理,地址,电话) VALUES (?,?,?,?)"),
                    {QStringLiteral("空与无"), QString(QLatin1String("")), QVariant(), QStringLiteral(" ")});
        db->Execute(QStringLiteral("UPDATE DosageStyle SET 理化特性=? WHERE Pro_ID=1"), {longText});
        // Links far beyond the ids in use, and one without an id.
        for (const QVariant &id : {QVariant(5000), QVariant(100000), QVariant()})
            db->Execute(QStringLiteral("INSERT INTO VelmoEName (Pro_ID,EName) VALUES (?,?)"), {id, QStringLiteral("Orphan")});
        // The newest product is deleted: its id is used up, though no row has it.
        db->Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)"), {QStringLiteral("试用后删除")});
        deleted = Count(*db, QStringLiteral("SELECT MAX(Pro_ID) FROM ProductName"));
        db->Execute(QStringLiteral("DELETE FROM ProductName WHERE Pro_ID=?"), {deleted});
        QCOMPARE(db->LastKey(QStringLiteral("ProductName")), deleted);
    }

    const ToolRun run = RunTool({QStringLiteral("copy"), source, dest});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    for (const QString &table : kDataTables) {
        QVERIFY2(run.err.contains(QRegularExpression(QStringLiteral("(^|\n)%1: \\d+ 行\n").arg(table))), qPrintable(run.err));
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("(^|\n)%1: \\d+ 行").arg(table))), qPrintable(run.out));
    }
    QVERIFY2(run.out.contains(QStringLiteral("编号不变")), qPrintable(run.out));

    auto src = OpenDatabase(source, kPassword);
    auto dst = OpenDatabase(dest, kPassword);
    for (const QString &table : kDataTables) {
        const QStringList rows = Rows(*src, table);
        QVERIFY2(rows.size() > 1, qPrintable(table));
        QCOMPARE(Rows(*dst, table), rows);
    }
    for (const char *table : {"ProductName", "CommonNames", "Manufacturer", "KindsTable", "AgentCompany"}) {
        const qint64 last = src->LastKey(QString::fromLatin1(table));
        QVERIFY(last > 0);
        QCOMPARE(dst->LastKey(QString::fromLatin1(table)), last);
    }
    QCOMPARE(Count(*dst, QStringLiteral("SELECT COUNT(*) FROM AgentCompany WHERE AgentCompany=? AND 业务代理='' AND 地址 IS NULL"
                                        " AND 电话=' '"),
                   {QStringLiteral("空与无")}),
             1);
    auto section = dst->OpenRecordset(QStringLiteral("SELECT 理化特性 FROM DosageStyle WHERE Pro_ID=1"), {}, dbReadOnly);
    QVERIFY(!section->Eof());
    QCOMPARE(section->Value(0).toString(), longText);
    section->Close();

    // The tool reads the copy as it reads the source.
    const auto listing = [](const QString &location) {
        return RunTool({QStringLiteral("sql"), location,
                        QStringLiteral("SELECT Pro_ID, ProductName, CommName_ID FROM ProductName WHERE Pro_ID > ?"
                                       " ORDER BY Pro_ID"),
                        QStringLiteral("3")});
    };
    QCOMPARE(listing(dest).out, listing(source).out);
    QVERIFY(!listing(source).out.isEmpty());

    // A product added to the copy gets a new id, not the deleted one.
    dst->Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)"), {QStringLiteral("复制后新增")});
    QCOMPARE(Count(*dst, QStringLiteral("SELECT Pro_ID FROM ProductName WHERE ProductName=?"), {QStringLiteral("复制后新增")}),
             deleted + 1);
    dst->Close();
    src->Close();

    // The copy is sound and finds what the source finds, before and after a reindex.
    QCOMPARE(RunTool({QStringLiteral("check"), dest}).out, QStringLiteral("ok\n"));
    const auto hits = [](const QString &location) {
        QStringList lines = RunTool({QStringLiteral("search"), location, QStringLiteral("孕妇 慎用")})
                                .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    };
    const QStringList found = hits(source);
    QVERIFY(found.size() > 1);
    QCOMPARE(hits(dest), found);
    QCOMPARE(RunTool({QStringLiteral("reindex"), dest}).code, 0);
    QCOMPARE(hits(dest), found);
}

void TestCopy::failedCopyLeavesNoDestination_data()
{
    QTest::addColumn<QString>("to");
    // What the source is: a demo catalogue ("demo"), one with a column the
    // destination lacks ("extra column"), a database without our tables
    // ("bare"), nothing ("none").
    QTest::addColumn<QString>("source");
    // What is at the destination before: nothing ("none"), a text file or a
    // catalogue of ours ("taken"); "no folder" for a file in a missing folder.
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing source") << "file" << "none" << "none" << QStringLiteral("找不到");
    QTest::newRow("source without our tables") << "file" << "bare" << "none" << QStringLiteral("缺少数据表");
    // Fails at the last table, after the others were written.
    QTest::newRow("source column the destination lacks") << "file" << "extra column" << "none" << QStringLiteral("备注");
    QTest::newRow("destination taken") << "file" << "demo" << "taken" << QStringLiteral("已存在");
    QTest::newRow("destination folder missing") << "file" << "demo" << "no folder" << QStringLiteral("文件夹");
    QTest::newRow("to server, source column the destination lacks") << "server" << "extra column" << "none"
                                                                    << QStringLiteral("备注");
    QTest::newRow("to server with our tables") << "server" << "demo" << "taken" << QStringLiteral("本程序的数据表");
}

void TestCopy::failedCopyLeavesNoDestination()
{
    QFETCH(QString, to);
    QFETCH(QString, source);
    QFETCH(QString, dest);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("source.mdb"));
    QString target = NewLocation(to, dir, QStringLiteral("dest"));
    QVERIFY(!target.isEmpty());
    if (source == QLatin1String("bare")) {
        auto db = CreateDatabase(from, kPassword);
        db->Execute(QStringLiteral("CREATE TABLE ProductName (ProductName TEXT)"));
        db->Close();
    } else if (source != QLatin1String("none")) {
        QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), from}).code, 0);
        if (source == QLatin1String("extra column"))
            OpenDatabase(from, kPassword)->Execute(QStringLiteral("ALTER TABLE DosageStyle ADD COLUMN 备注 TEXT"));
    }
    if (dest == QLatin1String("no folder")) {
        target = dir.filePath(QStringLiteral("nowhere/dest.mdb"));
    } else if (dest == QLatin1String("taken") && !IsServerLocation(target)) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious notes\n");
    } else if (dest == QLatin1String("taken")) {
        QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), target}).code, 0);
    }
    const QStringList entries = Entries(dir.path());
    const QByteArray sourceBytes = FileBytes(from);
    const QStringList before = State(target);

    const ToolRun run = RunTool({QStringLiteral("copy"), from, target}, kPassword, dir.path());
    QVERIFY2(!run.crashed, "the tool crashed or hung");
    QCOMPARE(run.code, 1);
    QVERIFY2(run.errLines().value(run.errLines().size() - 1).contains(cause), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(State(target), before);
    QCOMPARE(Entries(dir.path()), entries);
    QCOMPARE(FileBytes(from), sourceBytes);

    // Making our tables where they are already is refused the same way.
    if (dest == QLatin1String("taken") && IsServerLocation(target)) {
        const ToolRun create = RunTool({QStringLiteral("create"), target});
        VERIFY_FAILED(create);
        QVERIFY2(create.err.contains(cause), qPrintable(create.err));
        QCOMPARE(State(target), before);
    }
}

// Compaction and passwords of a server are the server's own business: the
// tool says so, touches nothing, and shows the URI without its password.
void TestCopy::serverOnlyCommandsRefuseUris_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("secrets");
    const QString compact = QStringLiteral("compact"), rekey = QStringLiteral("rekey");
    QTest::newRow("compact, password before the host") << compact << kSecretUri << kShownUri << QStringList{"secret"};
    QTest::newRow("rekey, password before the host") << rekey << kSecretUri << kShownUri << QStringList{"secret"};
    QTest::newRow("compact, percent-encoded password with a port")
        << compact << QStringLiteral("postgres://pharm:se%40cr%3Ft@db.example:5433/velmora?sslmode=require")
        << QStringLiteral("postgres://pharm@db.example:5433/velmora?sslmode=require")
        << QStringList{"se%40cr%3Ft", "se@cr?t"};
    QTest::newRow("rekey, password as a parameter")
        << rekey << QStringLiteral("postgresql://h1:5432,h2/velmora?user=pharm&password=secret&sslmode=require")
        << QStringLiteral("postgresql://h1:5432,h2/velmora?user=pharm&sslmode=require") << QStringList{"secret"};
    QTest::newRow("compact, no password") << compact << QStringLiteral("postgresql://pharm@localhost/velmora")
                                          << QStringLiteral("postgresql://pharm@localhost/velmora") << QStringList{};
}

void TestCopy::serverOnlyCommandsRefuseUris()
{
    QFETCH(QString, command);
    QFETCH(QString, uri);
    QFETCH(QString, shown);
    QFETCH(QStringList, secrets);
    QTemporaryDir work;
    // Standard input stays open: rekey must refuse before it reads any password.
    const ToolRun run = RunTool({command, uri}, kPassword, work.path());
    VERIFY_FAILED(run);
    QVERIFY2(run.err.contains(QStringLiteral("服务器")) && run.err.contains(shown + QLatin1Char('\n')), qPrintable(run.err));
    for (const QString &secret : secrets)
        QVERIFY2(!run.err.contains(secret) && !run.out.contains(secret), qPrintable(secret));
    QVERIFY(Entries(work.path()).isEmpty());
}

// Every command that takes a database takes a URI; with no server there it
// fails in one line, never printing the password nor making a file.
void TestCopy::unreachableServerFailsWithoutPassword_data()
{
    QTest::addColumn<QStringList>("args"); // @ stands for the URI, FILE for a demo catalogue
    QTest::addColumn<QString>("cause");    // a piece of the message, where the tool words it
    QTest::newRow("sql") << QStringList{"sql", "@", "SELECT * FROM ProductName"} << QString();
    QTest::newRow("check") << QStringList{"check", "@"} << QString();
    QTest::newRow("search") << QStringList{"search", "@", "孕妇"} << QString();
    QTest::newRow("reindex") << QStringList{"reindex", "@"} << QString();
    QTest::newRow("pdf") << QStringList{"pdf", "@", "1", "out.pdf"} << QString();
    QTest::newRow("create") << QStringList{"create", "--demo", "@"} << QString();
    QTest::newRow("import from the server") << QStringList{"import", "@", "new.mdb"} << QStringLiteral("未建立新文件");
    QTest::newRow("import to the server") << QStringList{"import", "FILE", "@"} << QStringLiteral("velmora-db copy");
    QTest::newRow("copy from the server") << QStringList{"copy", "@", "copy.mdb"} << QStringLiteral("未建立 copy.mdb");
    QTest::newRow("copy to the server") << QStringList{"copy", "FILE", "@"} << kShownUri + QStringLiteral(" 中没有写入任何数据");
}

void TestCopy::unreachableServerFailsWithoutPassword()
{
    QFETCH(QStringList, args);
    QFETCH(QString, cause);
    QTemporaryDir work;
    QTemporaryDir data;
    const QString file = data.filePath(QStringLiteral("demo.mdb"));
    if (args.contains(QStringLiteral("FILE")))
        QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
    args.replaceInStrings(QStringLiteral("FILE"), file);
    args.replaceInStrings(QStringLiteral("@"), kSecretUri);

    const ToolRun run = RunTool(args, kPassword, work.path());
    VERIFY_FAILED(run);
    QVERIFY2(run.err.contains(cause), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("secret")) && !run.out.contains(QStringLiteral("secret")), qPrintable(run.err));
    QVERIFY(Entries(work.path()).isEmpty());
}

// A server gets the password of the setting (environment, else velmora.ini)
// when one is set, else none of ours (the files' built-in default is not
// sent) and libpq looks in PGPASSWORD. No password is ever printed.
void TestCopy::serverPasswordSources_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("pgpassword");
    QTest::addColumn<bool>("opens");
    const QString right = PgServer::kPassword;
    QTest::newRow("PGPASSWORD") << "" << "" << right << true;
    QTest::newRow("environment") << right << "" << "" << true;
    QTest::newRow("velmora.ini") << "" << right << "" << true;
    QTest::newRow("the setting wins") << "Wrong-Pw-1" << "" << right << false;
}

void TestCopy::serverPasswordSources()
{
    QFETCH(QString, environment);
    QFETCH(QString, ini);
    QFETCH(QString, pgpassword);
    QFETCH(bool, opens);
    PgServer &server = PgServer::instance();
    const QString database = server.newDatabase();
    QCOMPARE(RunTool({QStringLiteral("create"), server.uri(database)}).code, 0);

    QTemporaryDir programDir;
    const QString program = ToolWithIni(
        programDir.path(), ini.isEmpty() ? QByteArray() : QStringLiteral("[Database]\nPassword=%1\n").arg(ini).toUtf8());
    QVERIFY(!program.isEmpty());
    qputenv("PGPASSWORD", pgpassword.toUtf8());
    const ToolRun run = RunTool({QStringLiteral("check"), server.uri(database, PgServer::kPasswordUser)}, environment, {},
                                program);
    qunsetenv("PGPASSWORD");
    if (opens) {
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("ok\n"));
    } else {
        VERIFY_FAILED(run);
    }
    for (const QString &secret : {PgServer::kPassword, QStringLiteral("Wrong-Pw-1")})
        QVERIFY(!run.out.contains(secret) && !run.err.contains(secret));
}

QTEST_GUILESS_MAIN(TestCopy)
#include "test_copy.moc"
