// Compaction against a plain copy of the same file, for a catalogue file with
// the 1 KB pages of earlier versions and one with the current page size
// (kFilePageSize):
//  - copy: std::filesystem::copy_file of the file, synced to disk (compaction
//    syncs its copy too);
//  - compaction: CompactDatabaseFile on a copy of the file (an old file is
//    converted to the current page size on the way);
//  - the engine's own export alone (sqlcipher_export through sqlite3
//    directly, no checks, no swap): for the old file as compaction ran it
//    before (1 KB pages written), the figure improved on; for the current
//    file with its own page size, the floor under compaction.
// Each is run twice and the second run counted (the first warms the page cache);
// each timed step starts with everything written before it on disk.
// Target: compaction at most 3 times the copy of the same file.
// Usage: bench_compact [N...] (default 10000 100000); catalogues up to 10,000
// products have full sections, larger ones short sections (names and links at
// full count in a file of a few hundred MB).

#include "benchmain.h"
#include "catalogue.h"

#include "db/compact.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

const int kRuns = 2;
const int kLargestFull = 10000;

void Check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

void SyncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    Check(fd >= 0 && ::fsync(fd) == 0, "cannot sync a copy");
    ::close(fd);
}

// The work files of a run, beside the catalogue; removed before each run.
struct WorkFiles {
    QString copy, db;
    explicit WorkFiles(const QString &catalogue)
    {
        const QDir dir = QFileInfo(catalogue).absoluteDir();
        copy = dir.filePath(QStringLiteral("bench-compact-copy.mdb"));
        db = dir.filePath(QStringLiteral("bench-compact.mdb"));
    }
    ~WorkFiles() { clear(); }
    WorkFiles(const WorkFiles &) = delete;
    WorkFiles &operator=(const WorkFiles &) = delete;
    void clear() const
    {
        for (const QString &f : {copy, db, CompactionBackup(db), CompactionWorkCopy(db)})
            QFile::remove(f);
    }
    // Before each timed step: no earlier step's writing back may slow it.
    void fresh() const
    {
        clear();
        ::sync();
    }
};

double TimeCopy(const QString &source, const WorkFiles &work)
{
    work.fresh();
    return TimeMs([&] {
        std::filesystem::copy_file(QFile::encodeName(source).toStdString(), QFile::encodeName(work.copy).toStdString());
        SyncFile(work.copy);
    });
}

double TimeCompaction(const QString &source, const WorkFiles &work)
{
    work.fresh();
    Check(QFile::copy(source, work.db), "cannot copy the catalogue");
    ::sync();
    const QString password = QString::fromLatin1(kBenchPassword);
    std::unique_ptr<Database> db = OpenDatabase(work.db, password);
    CompactResult result;
    const double ms = TimeMs([&] { result = CompactDatabaseFile(db, work.db, password); });
    if (!result.ok)
        throw std::runtime_error("compaction failed: " + result.message.toStdString());
    Check(db->FilePageSize() == kFilePageSize, "the compacted file has another page size");
    return ms;
}

// Runs one statement, its ? bound to the texts in order.
void Exec(sqlite3 *db, const std::string &sql, const std::vector<std::string> &texts = {})
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < int(texts.size()); ++i)
        rc = sqlite3_bind_text(stmt, i + 1, texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
}

// The engine's export of the file (of pageSize pages) to a copy with pages of the same size.
double TimeExport(const QString &source, const WorkFiles &work, int pageSize)
{
    work.fresh();
    // The connection does not create files, nor does ATTACH on it: made here.
    Check(QFile(work.copy).open(QIODevice::WriteOnly), "cannot create the export's file");
    sqlite3 *db = OpenRaw(source);
    double ms = 0;
    try {
        ms = TimeMs([&] {
            Exec(db, "ATTACH DATABASE ? AS e KEY ?", {QFile::encodeName(work.copy).toStdString(), kBenchPassword});
            Exec(db, "PRAGMA e.cipher_page_size = " + std::to_string(pageSize));
            Exec(db, "PRAGMA e.journal_mode = OFF");
            Exec(db, "PRAGMA e.synchronous = OFF");
            Exec(db, "PRAGMA e.cache_size = -131072");
            Exec(db, "SELECT sqlcipher_export('e')");
            Exec(db, "DETACH DATABASE e");
            SyncFile(work.copy);
        });
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return ms;
}

template <class F> double SecondRun(F &&f)
{
    double ms = 0;
    for (int run = 0; run < kRuns; ++run)
        ms = f();
    return ms;
}

double MbPerS(qint64 bytes, double ms)
{
    return double(bytes) / (1024.0 * 1024.0) / (ms / 1000.0);
}

void Report(const char *what, qint64 bytes, double ms, double copyMs)
{
    const double ratio = ms / copyMs;
    std::printf("  %-44s %9.1f ms  %7.1f MB/s  ratio to copy %5.2f  (target <= 3.0)  %s\n", what, ms,
                MbPerS(bytes, ms), ratio, ratio <= 3.0 ? "ok" : "MISSED");
}

void BenchFile(const char *label, const QString &path, bool old)
{
    const WorkFiles work(path);
    const qint64 bytes = QFileInfo(path).size();
    std::printf(" %s: %s, %.0f MB\n", label, qPrintable(QFileInfo(path).fileName()),
                double(bytes) / (1024.0 * 1024.0));
    const double copyMs = SecondRun([&] { return TimeCopy(path, work); });
    std::printf("  %-44s %9.1f ms  %7.1f MB/s\n", "plain copy (synced)", copyMs, MbPerS(bytes, copyMs));
    Report(old ? "export to 1 KB pages (compaction before)" : "the engine's export alone", bytes,
           SecondRun([&] { return TimeExport(path, work, old ? kOldFilePageSize : kFilePageSize); }), copyMs);
    Report(old ? "compaction (converts to the current pages)" : "compaction", bytes,
           SecondRun([&] { return TimeCompaction(path, work); }), copyMs);
}

} // namespace

int main(int argc, char **argv)
{
    BenchMain bench(argc, argv, "bench_compact", {10000, 100000});
    return bench.ForEachSize([](int n) {
        const Sections sections = n > kLargestFull ? Sections::Short : Sections::Full;
        std::printf("N = %d products (%s sections), current pages of %d bytes\n", n,
                    sections == Sections::Short ? "short" : "full", kFilePageSize);
        BenchFile("1 KB pages", CachedCatalogue(n, nullptr, nullptr, sections, kOldFilePageSize), true);
        BenchFile("current pages", CachedCatalogue(n, nullptr, nullptr, sections, kFilePageSize), false);
    });
}
