#pragma once
// What every benchmark program does around its measurements: Qt offscreen,
// message boxes watched for failures, the sizes from the command line, and
// errors reported as "<program>: <reason>" with exit code 1.

#include "db/listcontrol.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace velmora {
class frmMain;
}

namespace velmora::bench {

class BenchMain {
public:
    // The command line holds sizes (products) and any of `switches`;
    // `defaultSizes` when it names no size.
    BenchMain(int &argc, char **argv, const char *program, std::vector<int> defaultSizes,
              std::vector<QByteArray> switches = {});
    ~BenchMain();

    const std::vector<int> &Sizes() const { return sizes_; }
    bool Switch(const char *name) const;

    // Every message box counts as a failure (the last one is reported),
    // except confirmations once these are answered Yes, and allowed prompts.
    void AnswerConfirmationsYes() { confirm_ = true; }
    void AllowMessage(const QString &prompt) { allowed_ << prompt; }

    // Throws std::runtime_error with the prompt of a failure box, if one was shown.
    void ThrowIfFailed() const;

    // Runs measure for each size in turn (each checked to be positive, and
    // no failure box after it); returns the program's exit code.
    int ForEachSize(const std::function<void(int products)> &measure);

private:
    static int &Offscreen(int &argc);

    QApplication app_; // first: the platform is set before anything else
    const char *program_;
    std::vector<int> sizes_;
    std::vector<QByteArray> given_;
    bool confirm_ = false;
    QStringList allowed_;
    QString failure_;
};

// One line: what (padded to width), our time, the time it is held against
// under its label, their ratio against the target, "ok" or "MISSED".
void ReportAgainst(const char *what, int width, double ours, const char *against, double base, double target);

// Runs the pending events: the layout and painting a measured step causes.
void Settle();

// Median milliseconds of switching the current product through the window's
// trade-name list, by picks spread over the whole list (so the figure is not
// that of one product's data). Throws std::runtime_error when a pick does not
// make its product current.
double MedianProductSwitch(velmora::frmMain &window);

// A statement's rows (one or two columns) stepped into a plain vector: the
// floor for filling a list.
std::vector<ListEntry> StepRows(const QString &sql);

} // namespace velmora::bench
