// Maintenance figures on generated catalogues (default 1,000 and 100,000 products),
// run on a working copy so the cached catalogue stays as it is:
//  1. opening the input dialog for "ProName" (all trade names) and "Agent", open to closed;
//  2. adding a product (新增 on the trade-name tab) and deleting a product with all
//     its rows (删除, confirmed); at the largest size against the smallest: target <= 1.5;
//  3. compaction from the button, in bytes per second of database, against a plain
//     copy of the same file: target <= 3;
//  4. emptying the database (清空, confirmed).
// Usage: bench_maint [--edits-only] [N...]; medians of 7 runs (compaction and
// emptying: one run); --edits-only skips compaction and emptying.

#include "benchmain.h"
#include "catalogue.h"

#include "db/module1.h"
#include "input/inputseam.h"
#include "main/frmmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <unistd.h>
#include <stdexcept>

using namespace velmora;
using namespace velmora::bench;

namespace {

const int kRuns = 7;

struct Figures {
    double dialogProName = 0, dialogAgent = 0, add = 0, remove = 0;
};

void Check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// The real dialog, opened and closed again as soon as it shows.
double OpenDialog(const char *key)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QTimer::singleShot(0, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        times.push_back(TimeMs([&] { RunInput({true, SubjectOfKey(QString::fromLatin1(key)), QString()}); }));
    }
    return Median(times);
}

Figures Measure(frmMain &w, int products)
{
    Figures f;
    f.dialogProName = OpenDialog("ProName");
    f.dialogAgent = OpenDialog("Agent");
    std::printf("  open the input dialog, ProName (%d names)   %9.1f ms\n", products, f.dialogProName);
    std::printf("  open the input dialog, Agent                %9.1f ms\n", f.dialogAgent);

    // Adding: the dialog answers with a new trade name.
    int serial = 0;
    InputRunner previous = SetInputRunner([&](const InputRequest &) {
        return InputAnswer{QStringLiteral("基准新药%1").arg(++serial), 0};
    });
    std::vector<double> adds;
    w.SelectSubjectTab(kTabVelName);
    w.cmdAdd_Click(); // warm-up: the first write brings the file's pages in
    for (int run = 0; run < kRuns; ++run) {
        const int before = w.cboSubject->ListCount();
        adds.push_back(TimeMs([&] { w.cmdAdd_Click(); }));
        Check(w.cboSubject->ListCount() == before + 1, "the product was not added");
    }
    SetInputRunner(previous);
    f.add = Median(adds);
    std::printf("  add a product                               %9.1f ms\n", f.add);

    // Deleting: a generated product (with names, kinds, agents and forms) from the middle of the list.
    std::vector<double> removes;
    w.cboSubject->SetListIndex(0);
    w.cmdDel_Click(); // warm-up
    for (int run = 0; run < kRuns; ++run) {
        const int before = w.cboSubject->ListCount();
        w.cboSubject->SetListIndex(before / 2);
        const qint32 pro = Module1::glProID;
        removes.push_back(TimeMs([&] { w.cmdDel_Click(); }));
        Check(w.cboSubject->ListCount() == before - 1, "the product was not deleted");
        auto rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM DosageStyle WHERE Pro_ID=?"),
                                              {pro}, dbReadOnly);
        Check(rs->Value(0).toInt() == 0, "the product's dosage forms are still there");
    }
    f.remove = Median(removes);
    std::printf("  delete a product with all its rows          %9.1f ms\n", f.remove);
    return f;
}

void Compact(frmMain &w, const QString &work)
{
    const double bytes = double(QFileInfo(work).size());
    const QString copy = work + QStringLiteral(".copy");
    QFile::remove(copy);
    const double copyMs = TimeMs([&] { Check(QFile::copy(work, copy), "the plain copy failed"); });
    QFile::remove(copy);

    qputenv("VELMORA_DB_PASSWORD", kBenchPassword);
    const double compactMs = TimeMs([&] { w.cmdCompress_Click(); });
    Check(Module1::gDB && Module1::gDB->IsOpen(), "the database is not open after compaction");
    const double ratio = compactMs / copyMs;
    std::printf("  compaction: %.0f MB in %.1f s = %.1f MB/s; plain copy %.1f s; ratio %.2f (target <= 3.0) %s\n",
                bytes / 1e6, compactMs / 1000, bytes / 1e6 / (compactMs / 1000), copyMs / 1000, ratio,
                ratio <= 3.0 ? "ok" : "MISSED");
}

void Empty(frmMain &w)
{
    const double ms = TimeMs([&] { w.cmdClear_Click(); });
    auto rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM DosageStyle"), {}, dbReadOnly);
    Check(rs->Value(0).toInt() == 0, "the database was not emptied");
    std::printf("  empty the database                          %9.1f ms\n", ms);
}

} // namespace

int main(int argc, char **argv)
{
    // Confirmations are answered Yes; any other box is a failure, reported at the end of its step.
    BenchMain bench(argc, argv, "bench_maint", {1000, 100000}, {"--edits-only"});
    bench.AnswerConfirmationsYes();
    bench.AllowMessage(QStringLiteral("压缩完毕!"));
    const bool editsOnly = bench.Switch("--edits-only");

    const QString workDir = QDir::temp().filePath(QStringLiteral("velmora-bench-maint"));
    QDir().mkpath(workDir);
    const auto removeWorkFiles = [&] {
        for (const char *ext : {".mdb", ".bak", ".tmp"})
            QFile::remove(QDir(workDir).filePath(QStringLiteral("velmo") + QLatin1String(ext)));
    };
    std::vector<Figures> all;
    const int rc = bench.ForEachSize([&](int n) {
        std::printf("%d products\n", n);
        const QString work = QDir(workDir).filePath(QStringLiteral("velmo.mdb"));
        removeWorkFiles();
        Check(QFile::copy(CachedCatalogue(n), work), "cannot copy the catalogue");
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
        ::sync(); // the copy's writing back must not slow the first measurements

        Module1::Reset();
        Module1::gDB = OpenDatabase(work, QString::fromLatin1(kBenchPassword));
        {
            frmMain w;
            w.Form_Load();
            all.push_back(Measure(w, n));
            if (!editsOnly) {
                Compact(w, work);
                Empty(w);
            }
            bench.ThrowIfFailed();
            w.Form_Unload();
        }
        Module1::Reset();
        removeWorkFiles();
    });
    if (rc != 0)
        return rc;

    if (all.size() >= 2) {
        const Figures &small = all.front(), &large = all.back();
        const double addRatio = large.add / small.add, delRatio = large.remove / small.remove;
        const std::vector<int> &sizes = bench.Sizes();
        std::printf("%d against %d products: add %.2f, delete %.2f (target <= 1.5) %s\n", sizes.back(),
                    sizes.front(), addRatio, delRatio, addRatio <= 1.5 && delRatio <= 1.5 ? "ok" : "MISSED");
    }
    return 0;
}
