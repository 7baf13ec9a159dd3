// Main window figures on generated catalogues (default 1,000 and 100,000
// products), through the real window offscreen:
//  1. start-up to the first product shown (open, build, load, show);
//  2. switching the current product (a pick in the trade-name list: lookup
//     and the whole display column);
//  3. switching through the maintenance tabs 2 to 6 (the current product's
//     own values only);
//  4. the full lists (tab 1, the query-mode value lists of tabs 2, 4 and 5),
//     each against stepping its statement into a plain vector;
//  5. a query on a MIMS category (about 1,000 products at 100,000).
// Each UI figure includes the pending layout and painting it causes.
// Targets: 2 and 3 cost at most 1.5 times at the largest size what they cost
// at the smallest; 4 at most 1.5 times its plain vector; start-up at the
// largest size at most 3 times start-up at the smallest.
// Usage: bench_mainwindow [N...]; prints medians.

#include "benchmain.h"
#include "catalogue.h"

#include "app/startup.h"
#include "db/module1.h"
#include "main/frmmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

using namespace velmora;
using namespace velmora::bench;

namespace {

const int kStartRuns = 5;
const int kRuns = 15;

struct Figures {
    double startup = 0;
    double productSwitch = 0;
    double maintenanceTabs = 0;
    double query = 0;
    int queryRows = 0;
};

frmMain *startWindow(const QString &path, double *ms)
{
    qputenv("VELMORA_DB", path.toUtf8());
    qputenv("VELMORA_DB_PASSWORD", kBenchPassword);
    frmMain *w = nullptr;
    *ms = TimeMs([&] {
        w = SubMain(QCoreApplication::applicationDirPath());
        Settle();
    });
    if (!w || w->txtProName->text().isEmpty())
        throw std::runtime_error("the window did not start with a product shown");
    return w;
}

void closeWindow(frmMain *w)
{
    w->close(); // closes the database too
    Settle();
    Module1::Reset();
}

Figures benchSize(int products)
{
    double generated = 0;
    const QString path = CachedCatalogue(products, &generated);
    std::printf("N = %d products%s\n", products,
                generated > 0 ? qPrintable(QStringLiteral(" (generated in %1 s)").arg(generated, 0, 'f', 1)) : "");
    Figures fig;

    std::vector<double> starts;
    for (int run = 0; run < kStartRuns; ++run) {
        double ms = 0;
        closeWindow(startWindow(path, &ms));
        starts.push_back(ms);
    }
    fig.startup = Median(starts);
    std::printf("  %-46s %9.1f ms\n", "start-up to the first product shown", fig.startup);

    double ignored = 0;
    frmMain *w = startWindow(path, &ignored);
    w->resize(w->MinimumOuterSize());
    Settle();

    const int count = w->cboSubject->ListCount();
    fig.productSwitch = MedianProductSwitch(*w);
    std::printf("  %-46s %9.1f ms\n", "switching the current product", fig.productSwitch);

    // The maintenance tabs 2 to 6, one after the other, for products spread
    // over the list.
    std::vector<double> tabs;
    for (int run = 0; run < kRuns; ++run) {
        w->SelectSubjectTab(kTabVelName);
        w->cboSubject->SetListIndex(int((qint64(run) * count) / kRuns));
        Settle();
        tabs.push_back(TimeMs([&] {
            for (int tab = kTabCommName; tab <= kTabResult; ++tab) {
                w->SelectSubjectTab(tab);
                Settle();
            }
        }));
    }
    fig.maintenanceTabs = Median(tabs);
    std::printf("  %-46s %9.1f ms\n", "maintenance tabs 2 to 6 in turn", fig.maintenanceTabs);

    // The full lists against their plain vectors.
    struct FullList {
        const char *what;
        bool query;
        int tab;
        QString sql;
    };
    const FullList lists[] = {
        {"tab 1, all trade names", false, kTabVelName,
         QStringLiteral("SELECT ProductName,Pro_ID FROM ProductName ORDER BY ProductName")},
        {"query mode tab 2, all common names", true, kTabCommName,
         QStringLiteral("SELECT CommonName FROM CommonNames ORDER BY CommonName")},
        {"query mode tab 4, all manufacturers", true, kTabManufacturer,
         QStringLiteral("SELECT Manufacturer FROM Manufacturer ORDER BY Manufacturer")},
        {"query mode tab 5, all agents", true, kTabAgency,
         QStringLiteral("SELECT AgentCompany,Agen_ID FROM AgentCompany ORDER BY AgentCompany")},
    };
    for (const FullList &list : lists) {
        w->optAction[list.query ? 1 : 0]->setChecked(true);
        std::vector<double> ours, plain;
        for (int run = 0; run < kRuns; ++run) {
            w->SelectSubjectTab(kTabMIMS);
            Settle();
            ours.push_back(TimeMs([&] {
                w->SelectSubjectTab(list.tab);
                Settle();
            }));
            std::vector<ListEntry> rows; // freed outside the timing
            plain.push_back(TimeMs([&] { rows = StepRows(list.sql); }));
        }
        ReportAgainst(list.what, 46, Median(ours), "vector", Median(plain), 1.5);
    }

    // A query on the first Chinese MIMS category.
    w->optAction[1]->setChecked(true);
    w->optLanguage[0]->setChecked(true);
    QString category;
    {
        auto rs = Module1::gDB->OpenRecordset(
            QStringLiteral("SELECT TOP 1 VelmoKinds FROM KindsTable WHERE LanguageE=False AND MIMSKind_ID=?"), {1},
            dbReadOnly);
        category = rs->Eof() ? QString() : rs->Value(0).toString();
    }
    std::vector<double> queries;
    for (int run = 0; run < kRuns; ++run) {
        w->SelectSubjectTab(kTabMIMS);
        Settle();
        w->cboSubject->edit()->setText(category);
        queries.push_back(TimeMs([&] {
            w->cmdQuery_Click();
            Settle();
        }));
    }
    fig.query = Median(queries);
    fig.queryRows = w->cboSubject->ListCount();
    std::printf("  %-46s %9.1f ms  (%d products)\n", "query on one MIMS category", fig.query, fig.queryRows);

    closeWindow(w);
    return fig;
}

void reportScaling(const char *what, double small, double large, double target)
{
    const double ratio = small > 0 ? large / small : 0;
    std::printf("  %-46s ratio %.2f  (target <= %.1f)  %s\n", what, ratio, target, ratio <= target ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    // A message box here means a failure: it is reported and stops the run.
    BenchMain bench(argc, argv, "bench_mainwindow", {1000, 100000});
    std::map<int, Figures> figures;
    const int rc = bench.ForEachSize([&](int n) { figures[n] = benchSize(n); });
    if (rc != 0)
        return rc;

    if (figures.size() > 1) {
        const Figures &small = figures.begin()->second, &large = figures.rbegin()->second;
        std::printf("N = %d against N = %d\n", figures.rbegin()->first, figures.begin()->first);
        reportScaling("start-up", small.startup, large.startup, 3.0);
        reportScaling("switching the current product", small.productSwitch, large.productSwitch, 1.5);
        reportScaling("maintenance tabs 2 to 6", small.maintenanceTabs, large.maintenanceTabs, 1.5);
    }
    return 0;
}
