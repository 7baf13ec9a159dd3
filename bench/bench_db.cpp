// Database figures at 10,000 and 100,000 products:
//  1. the trade-name list filled through FillList into a real combo box, against
//     stepping the same statement through the engine into a plain vector;
//  2. a LIKE '*x*' scan over all trade names through the program's matcher,
//     against the engine's built-in LIKE on the same column.
// Usage: bench_db [N...] (default 10000 100000); prints the median of several runs.
// The catalogues are generated on first use and cached (see catalogue.h).

#include "benchmain.h"
#include "catalogue.h"

#include "db/filllist.h"
#include "db/module1.h"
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
        plain.push_back(TimeMs([&] { rows = StepRows(kListSql); }));
        if (int(rows.size()) != products)
            throw std::runtime_error("the engine did not return every product");
    }
    ReportAgainst("trade-name list: FillList into QComboBox", 44, Median(fill), "baseline", Median(plain), 1.5);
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
    ReportAgainst("LIKE '*素*' over trade names: our matcher", 44, Median(ours), "baseline", Median(builtin), 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    // A message box here means a failed fill: it is reported and stops the run.
    BenchMain bench(argc, argv, "bench_db", {10000, 100000});
    return bench.ForEachSize([](int n) {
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
    });
}
