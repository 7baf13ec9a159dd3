// How the window scales from small to very large catalogues (default 1,000,
// 100,000 and 1,000,000 products, short sections so the largest file stays
// small), side by side in one run, through the real window offscreen, medians:
//  1. start-up to a painted main window;
//  2. switching the current product; switching to each subject tab, in
//     maintenance mode and in query mode; a 拼音码 query and a wildcard query
//     with a literal prefix on the trade names;
//  3. a contains-query (*霉*) against SQLite's own LIKE '%霉%' stepped with the
//     sqlite3 API on the same file;
//  4. adding and deleting one product (on a working copy of the catalogue);
//  5. the input dialog for "ProName" (every trade name), open to shown;
//  6. the process's peak resident memory (VmHWM);
//  7. a query every product matches (after 6: it holds every name);
//  8. all trade names stepped raw without order, raw in the program's order
//     (NameKey, a covering index), and through the program's FillList.
// Each size runs in a child process (bench_scale --one N), so its peak memory
// is its own; the parent generates the catalogues first, has each file's names
// given their pinyin keys once (an older file gets them on its first open), and
// prints the figures against the smallest size with their targets: start-up at
// most 1.5 times (2 times from 1,000,000 products), everything else of 2 and 4
// at most 1.5 times; 3 at most 1.5 times the raw LIKE; 5 at most 20 ms; 6 at
// most 100 MB.
// Usage: bench_scale [N...]   or   bench_scale --one N

#include "benchmain.h"
#include "catalogue.h"

#include "app/startup.h"
#include "db/filllist.h"
#include "db/module1.h"
#include "db/namekeys.h"
#include "db/statements.h"
#include "input/inputseam.h"
#include "main/frmmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>

using namespace velmora;
using namespace velmora::bench;

namespace {

const int kStartRuns = 7;
const int kTabRuns = 5;
const int kQueryRuns = 7;
const int kEditRuns = 7;
const int kRawRuns = 5;
const int kWidth = 52;
// A character of many generated trade names (it weighs double in their alphabet).
const char kCommonChar[] = "霉";

void Check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// Machine-readable figures for the parent: "@key value", one a line.
void Emit(const std::string &key, double value)
{
    std::printf("@%s %.4f\n", key.c_str(), value);
}

void Line(const QString &what, double ms, const QString &extra = QString())
{
    std::printf("  %-*s %9.1f ms%s\n", kWidth, qPrintable(what), ms, qPrintable(extra));
}

// Whether a top-level window has been painted since the last reset.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            painted = true;
        return false;
    }
};

frmMain *startWindow(const QString &path, PaintWatch &paints, double *ms)
{
    qputenv("VELMORA_DB", path.toUtf8());
    qputenv("VELMORA_DB_PASSWORD", kBenchPassword);
    paints.painted = false;
    frmMain *w = nullptr;
    *ms = TimeMs([&] {
        w = SubMain(QCoreApplication::applicationDirPath());
        Settle();
    });
    Check(w && !w->txtProName->text().isEmpty(), "the window did not start with a product shown");
    Check(w->isVisible() && paints.painted, "the window was not painted during start-up");
    return w;
}

void closeWindow(frmMain *w)
{
    w->close(); // closes the database too
    Settle();
    Module1::Reset();
}

// Rows of a statement stepped raw into a vector; returns how many.
size_t StepRaw(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
    std::vector<std::pair<std::string, int>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_int(stmt, 1));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
    return rows.size();
}

std::string QueryPlan(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(db, explain.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    std::string plan;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        plan += (plan.empty() ? "" : "; ") + std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return plan;
}

// A code of at least three letters and the trade name it belongs to, from the
// first product that has one.
std::pair<QString, QString> SampleName(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "SELECT ProductName, NameCode FROM ProductName WHERE length(NameCode) >= 3 ORDER BY Pro_ID LIMIT 1";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::pair<QString, QString> out;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        out = {QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
               QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))};
    sqlite3_finalize(stmt);
    Check(!out.first.isEmpty(), "no product has a pinyin code of three letters");
    return out;
}

long VmHWMKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// The input dialog for "ProName", from the call to its first paint, then closed.
double OpenDialogToShown(bool read)
{
    std::vector<double> times;
    for (int run = 0; run < kQueryRuns; ++run) {
        if (read)
            ForgetListFills();
        std::chrono::steady_clock::time_point start, shown;
        QTimer poll; // the dialog's event loop runs it once the dialog is up
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *dlg = QApplication::activeModalWidget();
            if (!dlg || !dlg->isVisible())
                return;
            dlg->repaint();
            shown = std::chrono::steady_clock::now();
            poll.stop();
            dlg->close();
        });
        poll.start();
        start = std::chrono::steady_clock::now();
        RunInput({true, Subject::ProName, QString()});
        Check(!poll.isActive(), "the input dialog was not shown");
        times.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
        Settle();
    }
    return Median(times);
}

// A query typed on the trade-name tab in query mode: median time of the query
// until the result list is shown (its first rows); *rows gets its number of
// products, *whole (when given) the median time until every result is read.
double QueryTradeNames(frmMain &w, const QString &text, int *rows, double *whole = nullptr)
{
    std::vector<double> wholeTimes;
    w.optAction[1]->setChecked(true);
    w.optLanguage[0]->setChecked(true);
    std::vector<double> times;
    for (int run = 0; run < kQueryRuns; ++run) {
        w.SelectSubjectTab(kTabVelName);
        Settle();
        w.cboSubject->edit()->setText(text);
        ForgetListFills(); // a query is read, not taken from the run before
        Settle();
        times.push_back(TimeMs([&] {
            w.cmdQuery_Click();
            Settle();
        }));
        Check(w.SubjectTab() == kTabResult, "the query did not show its result");
        wholeTimes.push_back(times.back() + TimeMs([&] { *rows = w.cboSubject->ListCount(); }));
    }
    if (whole)
        *whole = Median(wholeTimes);
    return Median(times);
}

// Makes the product at a place in the name order current the way a user
// reaches one deep in a long list: its name queried on the trade-name tab,
// then picked among the results; the mode is then set for what follows.
void MakeCurrent(frmMain &w, int place, bool query)
{
    auto rs = Module1::gDB->OpenRecordset(
        QStringLiteral("SELECT Pro_ID, ProductName FROM ProductName ORDER BY NameKey LIMIT 1 OFFSET ?"), {place},
        dbReadOnly);
    const qint32 id = rs->Value(0).toInt();
    const QString name = rs->Value(1).toString();
    rs->Close();
    w.optAction[1]->setChecked(true);
    w.optLanguage[0]->setChecked(true);
    w.SelectSubjectTab(kTabVelName);
    Settle();
    w.cboSubject->edit()->setText(name);
    w.cmdQuery_Click();
    Settle();
    w.cboSubject->SetListIndex(w.cboSubject->FindItemData(id));
    Settle();
    Check(Module1::glProID == id, "the product queried could not be made current");
    w.optAction[query ? 1 : 0]->setChecked(true);
    Settle();
}

// Switching to each subject tab in turn (2..6, then back to 1), a product spread
// over the list picked before each round: every list read (a first visit), or
// taken from an earlier fill where nothing changed since (a revisit).
void SwitchTabs(frmMain &w, bool query, bool revisit)
{
    w.optAction[query ? 1 : 0]->setChecked(true);
    w.optLanguage[0]->setChecked(true);
    w.SelectSubjectTab(kTabVelName);
    Settle();
    std::map<int, std::vector<double>> times;
    std::map<int, int> entries; // the list's entries after the switch
    const int count = Module1::gDB->OpenRecordset(QStringLiteral("SELECT count(*) FROM ProductName"), {}, dbReadOnly)
                          ->Value(0)
                          .toInt();
    for (int run = 0; run < kTabRuns; ++run) {
        MakeCurrent(w, int((qint64(run) * count) / kTabRuns), query);
        for (int step = kTabCommName; step <= kTabResult + 1; ++step) {
            const int tab = step > kTabResult ? kTabVelName : step;
            if (!revisit)
                ForgetListFills();
            times[tab].push_back(TimeMs([&] {
                w.SelectSubjectTab(tab);
                Settle();
            }));
            entries[tab] = w.cboSubject->model()->rowCount(); // read so far: a long list reads on as needed
        }
    }
    for (auto &[tab, list] : times) {
        const double ms = Median(list);
        Line(QStringLiteral("%1 mode, %2 tab %3 %4")
                 .arg(query ? QStringLiteral("query") : QStringLiteral("maintenance"),
                      revisit ? QStringLiteral("back to") : QStringLiteral("switch to"))
                 .arg(tab)
                 .arg(w.tbsSubject->tabText(tab - 1)),
             ms, QStringLiteral("  (%1 entries read)").arg(entries[tab]));
        Emit((query ? "tabQ" : "tabM") + std::string(revisit ? "again" : "") + std::to_string(tab), ms);
    }
}

void AddAndDelete(frmMain &w)
{
    w.optAction[0]->setChecked(true);
    w.optLanguage[0]->setChecked(true);
    w.SelectSubjectTab(kTabVelName);
    Settle();
    int serial = 0;
    InputRunner previous = SetInputRunner([&](const InputRequest &) {
        return InputAnswer{QStringLiteral("基准新药%1").arg(++serial), 0};
    });
    const auto products = [] {
        return Module1::gDB->OpenRecordset(QStringLiteral("SELECT count(*) FROM ProductName"), {}, dbReadOnly)
            ->Value(0)
            .toInt();
    };
    std::vector<double> adds;
    w.cmdAdd_Click(); // warm-up: the first write brings the file's pages in
    for (int run = 0; run < kEditRuns; ++run) {
        const int before = products();
        adds.push_back(TimeMs([&] {
            w.cmdAdd_Click();
            Settle();
        }));
        Check(products() == before + 1 && w.cboSubject->Text().startsWith(QStringLiteral("基准新药")),
              "the product was not added");
    }
    SetInputRunner(previous);
    Line(QStringLiteral("add a product"), Median(adds));
    Emit("add", Median(adds));

    std::vector<double> removes;
    w.cboSubject->SetListIndex(0);
    w.cmdDel_Click(); // warm-up
    for (int run = 0; run < kEditRuns; ++run) {
        const int before = products();
        w.cboSubject->SetListIndex(7 * (run + 1));
        Settle();
        const qint32 pro = Module1::glProID;
        removes.push_back(TimeMs([&] {
            w.cmdDel_Click();
            Settle();
        }));
        // Gone from the rows the list holds (looking on would read the rest of the list).
        Check(products() == before - 1
                  && FindRow(*w.cboSubject->Rows(), [pro](const ListRows &r, int i) { return r.data(i) == pro; }) < 0,
              "the product was not deleted");
        auto rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM DosageStyle WHERE Pro_ID=?"),
                                              {pro}, dbReadOnly);
        Check(rs->Value(0).toInt() == 0, "the product's dosage forms are still there");
    }
    Line(QStringLiteral("delete a product with all its rows"), Median(removes));
    Emit("delete", Median(removes));
}

// All trade names: raw without order, raw in the program's order, the
// program's FillList into a plain list and into the window's list, and what
// emptying that list costs (a switch away from the trade-name tab drops it).
void ListBaselines(frmMain &w, sqlite3 *raw)
{
    const char *unsorted = "SELECT ProductName,Pro_ID FROM ProductName";
    const char *ordered = "SELECT ProductName,Pro_ID FROM ProductName ORDER BY NameKey";
    std::printf("  plan of the ordered list: %s\n", QueryPlan(raw, ordered).c_str());
    std::vector<double> a, b, c, d, e;
    size_t rows = 0;
    w.optAction[0]->setChecked(true);
    w.SelectSubjectTab(kTabCommName);
    Settle();
    for (int run = 0; run < kRawRuns; ++run) {
        a.push_back(TimeMs([&] { rows = StepRaw(raw, unsorted); }));
        b.push_back(TimeMs([&] { StepRaw(raw, ordered); }));
        ListBuffer buffer;
        ForgetListFills();
        c.push_back(TimeMs([&] { Check(FillList(buffer, schema::kAllProducts), "FillList failed"); }));
        Check(size_t(buffer.ListCount()) == rows, "FillList did not list every product");
        ForgetListFills();
        d.push_back(TimeMs([&] {
            Check(FillList(*w.cboSubject, schema::kAllProducts), "FillList failed");
            Settle();
        }));
        e.push_back(TimeMs([&] {
            w.cboSubject->Clear();
            Settle();
        }));
    }
    const double ma = Median(a), mb = Median(b), mc = Median(c), md = Median(d), me = Median(e);
    Line(QStringLiteral("all trade names raw, no order (%1 rows)").arg(rows), ma);
    Line(QStringLiteral("all trade names raw, ORDER BY NameKey"), mb,
         QStringLiteral("  (%1x the unordered)").arg(ma > 0 ? mb / ma : 0, 0, 'f', 2));
    Line(QStringLiteral("FillList of all trade names into a plain list"), mc,
         QStringLiteral("  (%1x the ordered raw)").arg(mb > 0 ? mc / mb : 0, 0, 'f', 2));
    Line(QStringLiteral("FillList of all trade names into the window's list"), md,
         QStringLiteral("  (%1x the ordered raw)").arg(mb > 0 ? md / mb : 0, 0, 'f', 2));
    Line(QStringLiteral("emptying the window's list of all trade names"), me);
    Emit("rawUnsorted", ma);
    Emit("rawOrdered", mb);
    Emit("fillBuffer", mc);
    Emit("fillWindow", md);
    Emit("clearWindow", me);
    w.SelectSubjectTab(kTabVelName); // the list as the tab fills it again
    Settle();
}

// Name rows without their pinyin keys; -1 when the file has no key columns yet.
long long RowsWithoutKeys(const QString &path)
{
    sqlite3 *db = OpenRaw(path);
    long long missing = 0;
    for (const NameColumn &c : NameColumns()) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1 WHERE NameKey IS NULL").arg(c.table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            missing = -1;
            break;
        }
        if (sqlite3_step(stmt) == SQLITE_ROW)
            missing += sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return missing;
}

// The cached catalogue of n products, generated if needed, its names given
// their keys by one open of the program (which upgrades older files).
// Quiet: says nothing when the file was ready already.
QString PreparedCatalogue(int n, bool quiet = false)
{
    double generated = 0;
    const QString path = CachedCatalogue(n, &generated, nullptr, Sections::Short);
    const long long missing = RowsWithoutKeys(path);
    if (quiet && generated == 0 && missing == 0)
        return path;
    std::printf("N = %d: %s, %.0f MB, %s\n", n, qPrintable(path), double(QFileInfo(path).size()) / 1e6,
                generated > 0 ? qPrintable(QStringLiteral("generated in %1 s").arg(generated, 0, 'f', 1))
                              : "cached before");
    const double ms = TimeMs([&] { OpenDatabase(path, QString::fromLatin1(kBenchPassword))->Close(); });
    std::printf("  name keys: %s; first open %.1f s\n",
                missing < 0   ? "no key columns (older file), added and filled"
                : missing > 0 ? qPrintable(QStringLiteral("%1 name rows lacked them, filled").arg(missing))
                              : "every name row had them",
                ms / 1000);
    Check(RowsWithoutKeys(path) == 0, "the names still lack their keys after an open");
    return path;
}

void MeasureOne(int n)
{
    const QString cached = PreparedCatalogue(n, true);
    const QString workDir = QDir::temp().filePath(QStringLiteral("velmora-bench-scale"));
    QDir().mkpath(workDir);
    const QString work = QDir(workDir).filePath(QStringLiteral("velmo-%1.mdb").arg(n));
    QFile::remove(work);
    Check(QFile::copy(cached, work), "cannot copy the catalogue");
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
    ::sync(); // the copy's writing back must not slow the measurements
    std::printf("N = %d products, on a working copy\n", n);

    PaintWatch paints;
    qApp->installEventFilter(&paints);
    std::vector<double> starts;
    for (int run = 0; run < kStartRuns; ++run) {
        double ms = 0;
        closeWindow(startWindow(work, paints, &ms));
        starts.push_back(ms);
    }
    Line(QStringLiteral("start-up to a painted main window"), Median(starts));
    Emit("startup", Median(starts));

    double ignored = 0;
    frmMain *w = startWindow(work, paints, &ignored);
    qApp->removeEventFilter(&paints);
    w->resize(w->MinimumOuterSize());
    Settle();

    const double productSwitch = MedianProductSwitch(*w);
    Line(QStringLiteral("switching the current product"), productSwitch);
    Emit("switch", productSwitch);

    SwitchTabs(*w, false, false);
    SwitchTabs(*w, false, true);

    sqlite3 *raw = OpenRaw(work);
    try {
        // A contains-query against SQLite's own LIKE over the same column.
        const QString contains = QStringLiteral("*%1*").arg(QString::fromUtf8(kCommonChar));
        int containsRows = 0;
        double ours = 0;
        const double shown = QueryTradeNames(*w, contains, &containsRows, &ours);
        Line(QStringLiteral("contains-query %1, first rows shown").arg(contains), shown);
        const std::string likeSql =
            std::string("SELECT ProductName,Pro_ID FROM ProductName WHERE ProductName LIKE '%") + kCommonChar + "%'";
        std::vector<double> likes;
        size_t likeRows = 0;
        for (int run = 0; run < kQueryRuns; ++run)
            likes.push_back(TimeMs([&] { likeRows = StepRaw(raw, likeSql.c_str()); }));
        Check(size_t(containsRows) == likeRows, "the contains-query and LIKE found different numbers of rows");
        ReportAgainst(qPrintable(QStringLiteral("contains-query %1, all %2 read").arg(contains).arg(containsRows)),
                      kWidth, ours, "raw LIKE", Median(likes), 1.5);
        Emit("contains", ours);
        Emit("containsRaw", Median(likes));

        // A 拼音码 query and a wildcard query with a literal prefix, from one product's name.
        const auto [name, code] = SampleName(raw);
        const QString codeText = code.left(3);
        int rows = 0;
        double ms = QueryTradeNames(*w, codeText, &rows);
        Line(QStringLiteral("拼音码 query \"%1\" (of %2)").arg(codeText, name), ms,
             QStringLiteral("  (%1 products)").arg(rows));
        Check(rows > 0, "the 拼音码 query found nothing");
        Emit("code", ms);
        const QString prefix = name.left(2) + QLatin1Char('*');
        ms = QueryTradeNames(*w, prefix, &rows);
        Line(QStringLiteral("wildcard query \"%1\"").arg(prefix), ms, QStringLiteral("  (%1 products)").arg(rows));
        Check(rows > 0, "the wildcard query found nothing");
        Emit("wildcard", ms);

        SwitchTabs(*w, true, false);
        SwitchTabs(*w, true, true);
    } catch (...) {
        sqlite3_close(raw);
        throw;
    }
    sqlite3_close(raw);

    // The dialog's list as kept from the window's trade-name list (nothing
    // written since), and read afresh (after a write).
    for (const bool read : {false, true}) {
        const double dialog = OpenDialogToShown(read);
        std::printf("  %-*s %9.1f ms  limit %9.1f ms  ratio %.2f  (target <= 1.0)  %s\n", kWidth,
                    read ? "input dialog ProName, list read" : "input dialog ProName, list kept", dialog, 20.0,
                    dialog / 20.0, dialog <= 20.0 ? "ok" : "MISSED");
        Emit(read ? "dialogRead" : "dialog", dialog);
    }

    AddAndDelete(*w);
    // The peak of the steps above, as a user would take them; the baselines
    // below read every name at once.
    const double mb = double(VmHWMKiB()) / 1024;
    {
        // A query every product matches: how long the window waits for a
        // result of this many rows (read in one step), and until all are read.
        int rows = 0;
        double whole = 0;
        const double shown = QueryTradeNames(*w, QStringLiteral("*"), &rows, &whole);
        Line(QStringLiteral("query \"*\" (every product), first rows shown"), shown,
             QStringLiteral("  (all %1 read: %2 ms)").arg(rows).arg(whole, 0, 'f', 1));
    }
    raw = OpenRaw(work);
    try {
        ListBaselines(*w, raw);
    } catch (...) {
        sqlite3_close(raw);
        throw;
    }
    sqlite3_close(raw);
    closeWindow(w);
    QFile::remove(work);

    std::printf("  %-*s %9.1f MB  limit %9.1f MB  ratio %.2f  (target <= 1.0)  %s\n", kWidth,
                "peak resident memory in use (VmHWM)", mb, 100.0, mb / 100.0, mb <= 100.0 ? "ok" : "MISSED");
    Emit("rssMB", mb);
}

using Figures = std::map<std::string, double>;

// Runs bench_scale --one n, passing its lines through and keeping its figures.
Figures RunChild(int n)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(n)});
    Check(child.waitForStarted(-1), "cannot start the child process");
    Figures figures;
    QByteArray pending;
    const auto drain = [&] {
        pending += child.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end);
            if (line.startsWith('@')) {
                const QList<QByteArray> parts = line.mid(1).split(' ');
                if (parts.size() == 2)
                    figures[parts[0].toStdString()] = parts[1].toDouble();
            } else {
                std::printf("%s\n", line.constData());
            }
        }
    };
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(1000);
        drain();
    }
    child.waitForFinished(-1);
    drain();
    Check(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, "the child process failed");
    return figures;
}

void ReportScaling(const std::map<int, Figures> &all)
{
    const auto &[smallN, small] = *all.begin();
    std::printf("Against N = %d\n", smallN);
    const std::string against = "N=" + std::to_string(smallN);
    std::vector<std::pair<std::string, std::string>> rows = {
        {"startup", "start-up"}, {"switch", "product switch"}, {"code", "拼音码 query"},
        {"wildcard", "wildcard query"}, {"add", "add a product"}, {"delete", "delete a product"}};
    for (const char *mode : {"tabM", "tabQ"})
        for (const char *again : {"", "again"})
            for (int tab = kTabVelName; tab <= kTabResult; ++tab)
                rows.emplace_back(mode + std::string(again) + std::to_string(tab),
                                  std::string(mode[3] == 'M' ? "maintenance" : "query") + " mode, "
                                      + (*again ? "back to" : "switch to") + " tab " + std::to_string(tab));
    for (auto it = std::next(all.begin()); it != all.end(); ++it) {
        const auto &[n, figures] = *it;
        for (const auto &[key, label] : rows) {
            if (!figures.count(key) || !small.count(key))
                continue;
            const double target = key == "startup" && n >= 1000000 ? 2.0 : 1.5;
            ReportAgainst((label + ", N=" + std::to_string(n)).c_str(), kWidth, figures.at(key),
                          against.c_str(), small.at(key), target);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // the parent reads the child's lines as they come
    BenchMain bench(argc, argv, "bench_scale", {1000, 100000, 1000000}, {"--one"});
    bench.AnswerConfirmationsYes();
    if (bench.Switch("--one"))
        return bench.ForEachSize([](int n) { MeasureOne(n); });

    std::map<int, Figures> all;
    int rc = bench.ForEachSize([](int n) { PreparedCatalogue(n); });
    if (rc == 0)
        rc = bench.ForEachSize([&](int n) { all[n] = RunChild(n); });
    if (rc != 0)
        return rc;
    if (all.size() > 1)
        ReportScaling(all);
    return 0;
}
