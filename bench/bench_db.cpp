// Database figures at 10,000 and 100,000 products:
//  1. the trade-name list filled through FillList into a real combo box, against
//     stepping the same statement through the engine into a plain vector;
//  2. a LIKE '*x*' scan over all trade names through the program's matcher,
//     against the engine's built-in LIKE on the same column.
// Usage: bench_db [N...] (default 10000 100000); prints the median of several runs.
// The catalogues are generated on first use and cached (see catalogue.h).

#include "catalogue.h"

#include "db/filllist.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "widgets/listcontrols.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

using namespace velmora;
using namespace velmora::bench;

namespace {

const int kRuns = 7;
const int kLikeRuns = 25; // the scan is short: more runs for a steady median
const QString kListSql = QStringLiteral("SELECT ProductName,Pro_ID FROM ProductName ORDER BY ProductName");

void Report(const char *what, double ours, double base, double target)
{
    const double ratio = base > 0 ? ours / base : 0;
    std::printf("  %-44s %9.1f ms  baseline %9.1f ms  ratio %.2f  (target <= %.1f)  %s\n", what, ours, base,
                ratio, target, ratio <= target ? "ok" : "MISSED");
}

void BenchList(int products)
{
    QComboBox combo;
    ComboList list(&combo);
    combo.show();
    QApplication::processEvents();

    std::vector<double> fill, plain;
    for (int run = 0; run < kRuns; ++run) {
        fill.push_back(TimeMs([&] { FillList(list, kListSql); }));
        if (list.ListCount() != products)
            throw std::runtime_error("the combo box did not get every product");

        std::vector<ListEntry> rows;
        plain.push_back(TimeMs([&] {
            auto rs = Module1::gDB->OpenRecordset(kListSql, {}, dbReadOnly);
            for (; !rs->Eof(); rs->MoveNext())
                rows.push_back(ListEntry{rs->Value(0).toString(), qint32(rs->Value(1).toInt())});
            rs->Close();
        }));
        if (int(rows.size()) != products)
            throw std::runtime_error("the engine did not return every product");
    }
    Report("trade-name list: FillList into QComboBox", Median(fill), Median(plain), 1.5);
}

void BenchLike(const QString &path)
{
    sqlite3 *raw = OpenRaw(path);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM ProductName WHERE ProductName LIKE '%素%'", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        throw std::runtime_error("cannot prepare the built-in LIKE");
    }
    std::vector<double> ours, builtin;
    qlonglong ourCount = -1, builtinCount = -2;
    for (int run = 0; run < kLikeRuns; ++run) {
        ours.push_back(TimeMs([&] {
            auto rs = Module1::gDB->OpenRecordset(
                QStringLiteral("SELECT COUNT(*) FROM ProductName WHERE ProductName LIKE ?"),
                {QStringLiteral("*素*")}, dbReadOnly);
            ourCount = rs->Value(0).toLongLong();
        }));
        builtin.push_back(TimeMs([&] {
            sqlite3_step(stmt);
            builtinCount = sqlite3_column_int64(stmt, 0);
            sqlite3_reset(stmt);
        }));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    if (ourCount != builtinCount)
        throw std::runtime_error("the two LIKE scans disagree");
    std::printf("  (%lld trade names contain 素)\n", ourCount);
    Report("LIKE '*素*' over trade names: our matcher", Median(ours), Median(builtin), 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A message box here means a failed fill: report it and stop.
    QString failure;
    SetMsgBoxHandler([&](const QString &prompt, int, const QString &) {
        failure = prompt;
        return int(vbOK);
    });

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};

    try {
        for (int n : sizes) {
            if (n <= 0)
                throw std::runtime_error("sizes must be positive numbers");
            double generated = 0;
            const QString path = CachedCatalogue(n, &generated);
            std::printf("N = %d products (%s, %.0f MB%s)\n", n, qPrintable(path),
                        double(QFileInfo(path).size()) / (1024.0 * 1024.0),
                        generated > 0 ? qPrintable(QStringLiteral(", generated in %1 s").arg(generated, 0, 'f', 1))
                                      : ", cached");
            Module1::gDB = OpenDatabase(path, QString::fromLatin1(kBenchPassword));
            BenchList(n);
            BenchLike(path);
            Module1::gDB->Close();
            Module1::gDB.reset();
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_db: %s\n", qPrintable(e.description()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
