#pragma once
#include "engine.h"
#include <QString>

namespace velmora {

// File operations used by compaction, replaceable so tests can make a step fail.
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual bool exists(const QString &path);
    virtual bool remove(const QString &path);
    // Replaces an existing target in one step.
    virtual bool rename(const QString &from, const QString &to);
    virtual bool copy(const QString &from, const QString &to); // refuses an existing target
    virtual bool link(const QString &from, const QString &to); // a hard link; refuses an existing target
};

struct CompactResult {
    bool ok = false;
    QString message; // "压缩完毕!" on success, else the cause in Chinese
};

// Compacts the database file in place, keeping the previous file as <base>.bak:
// closes db, holds the file alone (no other connection may have it open, and
// none can open it until the swap is done, so no write is lost), writes an
// encrypted compacted copy to <base>.tmp with the file's mode and owner, makes
// the backup a second name of the file and renames the copy over it in one
// step, then reopens db. The database's name holds a complete database at every
// moment, even when the run is killed. On any failure the original file stays
// under its own name, db is reopened on it, and no .tmp is left.
CompactResult CompactDatabaseFile(std::unique_ptr<Database> &db, const QString &path,
                                  const QString &password, FileOps *ops = nullptr);

// The work copy (<base>.tmp) and the backup (<base>.bak) beside a database file.
QString CompactionWorkCopy(const QString &dbPath);
QString CompactionBackup(const QString &dbPath);

// What the files an interrupted compaction left beside dbPath are and what to
// do about them, in Chinese; empty when there are none.
QString DescribeCompactionLeftovers(const QString &dbPath);

// A sentence saying that path is named like a compaction's work copy (which
// may be incomplete); empty for any other name.
QString DescribeWorkCopy(const QString &path);

} // namespace velmora
