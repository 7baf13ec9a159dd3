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
    virtual bool rename(const QString &from, const QString &to);
    virtual bool copy(const QString &from, const QString &to); // refuses an existing target
};

struct CompactResult {
    bool ok = false;
    QString message; // "压缩完毕!" on success, else the cause in Chinese
};

// Compacts the database file in place, keeping the previous file as <base>.bak:
// closes db, writes an encrypted compacted copy to <base>.tmp, swaps the files
// and reopens db. While another connection has the file open it is not
// replaced (that one would go on writing to the backup). On any failure the original file stays (or is put back)
// under its own name, db is reopened on it, and no .tmp is left.
CompactResult CompactDatabaseFile(std::unique_ptr<Database> &db, const QString &path,
                                  const QString &password, FileOps *ops = nullptr);

} // namespace velmora
