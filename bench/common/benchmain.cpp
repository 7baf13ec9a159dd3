/*
 * Wraps every benchmark's measurements in a common harness. The constructor first makes
 * QApplication start on the offscreen platform. It then installs a message-box handler that
 * records failures, and sorts the command line into switches and product sizes. ForEachSize runs
 * the caller's measurement once per size, checks the handler's failure after each one, and turns
 * any exception into a "<program>: <reason>" line with exit code 1. The free helpers print a
 * comparison line, step a statement's rows into a vector, flush pending events, and time product
 * switches through the main window.
 */
#include "benchmain.h"
#include "catalogue.h"

#include "db/engine.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "main/frmmain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace velmora::bench {

// Called from app_'s initializer, so the platform is chosen before QApplication reads it; a
// platform the user already set is kept. Returning argc lets it feed QApplication's int& parameter
// directly.
int &BenchMain::Offscreen(int &argc)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

BenchMain::BenchMain(int &argc, char **argv, const char *program, std::vector<int> defaultSizes,
                     std::vector<QByteArray> switches)
    : app_(Offscreen(argc), argv), program_(program)
{
    // The low three bits of the style select the button set, so only Yes/No boxes are
    // auto-answered, and only after AnswerConfirmationsYes. Any other prompt not allowed
    // overwrites failure_, so the last one wins. The handler captures this, which is why the
    // destructor removes it.
    SetMsgBoxHandler([this](const QString &prompt, int style, const QString &) {
        if (confirm_ && (style & 7) == vbYesNo)
            return int(vbYes);
        if (!allowed_.contains(prompt))
            failure_ = prompt;
        return int(vbOK);
    });

    // Anything that is not exactly a listed switch is taken as a size; atoi turns "abc" into 0,
    // which ForEachSize then rejects.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (std::find(switches.begin(), switches.end(), arg) != switches.end())
            given_.push_back(arg);
        else
            sizes_.push_back(std::atoi(argv[i]));
    }
    if (sizes_.empty())
        sizes_ = std::move(defaultSizes);
}

BenchMain::~BenchMain()
{
    SetMsgBoxHandler(nullptr);
}

bool BenchMain::Switch(const char *name) const
{
    return std::find(given_.begin(), given_.end(), QByteArray(name)) != given_.end();
}

void BenchMain::ThrowIfFailed() const
{
    if (!failure_.isEmpty())
        throw std::runtime_error(failure_.toStdString());
}

int BenchMain::ForEachSize(const std::function<void(int products)> &measure)
{
    try {
        for (int n : sizes_) {
            if (n <= 0)
                throw std::runtime_error("sizes must be positive numbers");
            // Checking after each size stops the remaining sizes as soon as a failure box appears.
            measure(n);
            ThrowIfFailed();
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s: %s\n", program_, qPrintable(e.description()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program_, e.what());
        return 1;
    }
    return 0;
}

void ReportAgainst(const char *what, int width, double ours, const char *against, double base, double target)
{
    // A base of zero or less gives ratio 0. For example, ours 30 ms against base 20 ms gives 1.50,
    // which is "ok" under a target of 2.0.
    const double ratio = base > 0 ? ours / base : 0;
    std::printf("  %-*s %9.1f ms  %s %9.1f ms  ratio %.2f  (target <= %.1f)  %s\n", width, what, ours, against, base,
                ratio, target, ratio <= target ? "ok" : "MISSED");
}

std::vector<ListEntry> StepRows(const QString &sql)
{
    std::vector<ListEntry> rows;
    auto rs = Module1::gDB->OpenRecordset(sql, {}, dbReadOnly);
    // With one column the id is left 0.
    const bool two = rs->FieldCount() > 1;
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back(ListEntry{rs->Value(0).toString(), two ? qint32(rs->Value(1).toInt()) : 0});
    rs->Close();
    return rows;
}

void Settle()
{
    QApplication::processEvents();
    // processEvents does not run deferred deletions outside an event loop, so they are sent
    // explicitly; otherwise deleted widgets would linger into the next measurement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double MedianProductSwitch(frmMain &w)
{
    // Products among the list's rows read (a long list reads more as it is scrolled).
    const int count = w.cboSubject->model()->rowCount();
    const int spread = std::min(count, 40);
    std::vector<double> switches;
    for (int run = 0; run < 2 * spread; ++run) {
        // Two passes of spread picks, the second one row later. With count 1000, the first pass
        // picks rows 0, 25, …, 975 and the second 1, 26, …. An empty list gives spread 0, no runs
        // and a median of 0.
        const int to = int((qint64(run % spread) * count) / spread + run / spread) % count;
        switches.push_back(TimeMs([&] {
            w.cboSubject->SetListIndex(to);
            Settle();
        }));
        if (Module1::glProID != w.cboSubject->ItemData(to))
            throw std::runtime_error("the pick did not change the product");
    }
    return Median(switches);
}

} // namespace velmora::bench
