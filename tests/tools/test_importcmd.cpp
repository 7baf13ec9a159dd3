// velmora-db import, run as a separate process the way a user runs it.

#include "db/engine.h"
#include "db/schema.h"
#include "jetfixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Runs the velmora-db import command through bash as a separate process and checks what it prints
// and what it leaves on disk. Shell hands the tool path and the password to bash through the
// environment and passes the files as positional arguments, so quoting and the shell's resource
// limits apply as they would for a user. Entries lists a folder including hidden files, so a
// leftover work file is noticed. One test checks a successful import; the data-driven test checks
// that each failure exits with 1, prints one error line and leaves the folder as it was.
const QString kPassword = QStringLiteral("Import-Test-Pw");
// VELMORA_BIN_DIR is pasted in as a string literal at build time, so the tests run the program
// from the build tree rather than one found on PATH.
const QString kTool = QStringLiteral(VELMORA_BIN_DIR "/velmora-db");

// code keeps -1 unless the process ended normally within the wait, so a crash, a kill by signal or
// a timeout can never pass for exit 0 or 1.
struct Result {
    int code = -1;
    QString out, err;
};

// Runs a shell line with $TOOL set to the program, as a user's shell would.
Result Shell(const QString &line, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool gets its password only from this variable; the import test later opens the result
    // with the same kPassword to prove it was used.
    env.insert(QStringLiteral("VELMORA_DB_PASSWORD"), kPassword);
    env.insert(QStringLiteral("TOOL"), kTool);
    p.setProcessEnvironment(env);
    // With bash -c, the word after the line becomes $0, so args arrive as $1 and $2; the lines
    // quote them as "$1" "$2", so paths with spaces or non-ASCII characters stay whole.
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), line, QStringLiteral("bash")} + args);
    Result r;
    // 300000 ms is five minutes; if bash is still running then, or ended by a signal, r.code stays
    // -1.
    if (p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    // Both channels are read only after the process has ended and are decoded as UTF-8, because
    // the assertions compare them with Chinese text.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList Entries(const QString &dir)
{
    // Hidden is included so a dot-named temporary file left behind by the tool makes the
    // comparison fail; NoDotAndDotDot keeps . and .. out of the list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestImportCmd : public QObject {
    Q_OBJECT
private slots:
    void importPrintsCountsAndInconsistencies();
    void failureExitsNonZeroAndLeavesNothing_data();
    void failureExitsNonZeroAndLeavesNothing();
};

void TestImportCmd::importPrintsCountsAndInconsistencies()
{
    QTemporaryDir dir;
    // The destination name is non-ASCII, so this also checks that the path survives the shell and
    // the tool's argument decoding.
    const QString dest = dir.filePath(QStringLiteral("新目录.mdb"));
    const Result r = Shell(QStringLiteral("\"$TOOL\" import \"$1\" \"$2\""),
                           {JetFixture(QStringLiteral("jet4-catalogue.mdb")), dest});
    // On a nonzero exit the tool's standard error becomes the failure message.
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.err.isEmpty());
    const ExpectedCatalogue expected = ReadExpectedRows(QStringLiteral("jet4-catalogue.rows.txt"));
    // Each data table must get one line whose read and written counts both equal its row count in
    // the expected-rows file; %2 appears twice, so a table of 12 rows must print "读出 12 行, 写入 12
    // 行".
    for (const QString &table : kDataTables) {
        const qsizetype n = expected.rows.value(table).size();
        QVERIFY2(r.out.contains(QStringLiteral("%1: 读出 %2 行, 写入 %2 行\n").arg(table).arg(n)), qPrintable(r.out));
    }
    // The fixture holds eight inconsistent records, which are reported and imported unchanged; the
    // next check picks one, a product whose CommName_ID of 4 names no common name.
    QVERIFY2(r.out.contains(QStringLiteral("发现 8 处不一致的数据, 已照原样导入:\n")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("  ProductName (Pro_ID=7, ProductName=“孤儿药”): 所链接的通用名不存在(CommName_ID=4)\n")));
    // endsWith makes the destination path the last thing printed, after the counts and the
    // inconsistency report.
    QVERIFY(r.out.endsWith(QStringLiteral("导入为 %1\n").arg(dest)));

    // The new file is encrypted with the configured password and holds the rows.
    std::unique_ptr<Database> db = OpenDatabase(dest, kPassword);
    // The rows read back through the engine must equal the expected rows for ProductName, so the
    // data is stored, not just counted.
    QCOMPARE(StoredRows(*db, QStringLiteral("ProductName")), expected.rows.value(QStringLiteral("ProductName")));
    // The new file must be the only entry in the folder: no work copy or backup may remain.
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("新目录.mdb")});
}

void TestImportCmd::failureExitsNonZeroAndLeavesNothing_data()
{
    // line is the bash command line, source a fixture name or the tag "truncated", and message a
    // piece that the single error line must contain.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    const QString plain = QStringLiteral("\"$TOOL\" import \"$1\" \"$2\"");
    QTest::newRow("new file exists") << plain << QStringLiteral("jet4-catalogue.mdb") << QStringLiteral("目标文件已存在");
    QTest::newRow("no tables of ours") << plain << QStringLiteral("jet4-foreign.mdb") << QStringLiteral("没有本程序的数据表");
    // "truncated" names no fixture; the test function builds that file itself.
    QTest::newRow("truncated") << plain << QStringLiteral("truncated") << QStringLiteral("被截断");
    // A file may grow to 32 KB only, as on a full disk; the signal that would end the program is ignored.
    QTest::newRow("no room") << QStringLiteral("trap '' XFSZ; ulimit -f 32; exec ") + plain
                             << QStringLiteral("jet4-catalogue.mdb") << QStringLiteral("导入失败");
    // With a single argument the tool has no destination and must print its usage line; "$2" is
    // not on this command line.
    QTest::newRow("one file only") << QStringLiteral("\"$TOOL\" import \"$1\"") << QStringLiteral("jet4-catalogue.mdb")
                                   << QStringLiteral("用法: velmora-db import");
}

void TestImportCmd::failureExitsNonZeroAndLeavesNothing()
{
    QFETCH(QString, line);
    QFETCH(QString, source);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString from = JetFixture(source);
    // The truncated source is the catalogue fixture without its last 100 bytes, written to old.mdb
    // in the test folder; it is created before the snapshot, so it must still be there afterwards.
    if (source == QLatin1String("truncated")) {
        QFile in(JetFixture(QStringLiteral("jet4-catalogue.mdb")));
        QVERIFY(in.open(QIODevice::ReadOnly));
        from = dir.filePath(QStringLiteral("old.mdb"));
        QFile out(from);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().chopped(100));
    }
    const QString dest = dir.filePath(QStringLiteral("velmo.mdb"));
    // For this row the destination already holds seven bytes, which must still be the same after
    // the refused import.
    if (QTest::currentDataTag() == QLatin1String("new file exists")) {
        QFile taken(dest);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("keep me");
    }
    // The snapshot is taken after setup, so only what the tool itself adds or removes changes the
    // listing.
    const QStringList before = Entries(dir.path());

    const Result r = Shell(line, {from, dest});
    // Exactly 1 is required, not just nonzero; for the "no room" row, -1 would mean the process
    // was ended by a signal instead of reporting the failure.
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    // SkipEmptyParts drops the empty piece after the final newline, so one message ending in \n
    // counts as exactly one line.
    const QStringList errLines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(errLines.size(), 1);
    QVERIFY2(errLines[0].contains(message), qPrintable(r.err));
    // An unchanged listing means the failed import left neither a partial destination nor a work
    // file behind.
    QCOMPARE(Entries(dir.path()), before);
    if (QTest::currentDataTag() == QLatin1String("new file exists")) {
        QFile taken(dest);
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("keep me"));
    }
}

QTEST_GUILESS_MAIN(TestImportCmd)
#include "test_importcmd.moc"
