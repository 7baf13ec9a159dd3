#include "compact.h"

#include "closequietly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velmora {

bool FileOps::exists(const QString &path) { return QFileInfo::exists(path); }
bool FileOps::remove(const QString &path) { return QFile::remove(path); }
bool FileOps::rename(const QString &from, const QString &to) { return QFile::rename(from, to); }
bool FileOps::copy(const QString &from, const QString &to) { return QFile::copy(from, to); }

namespace {

const QString kDone = QStringLiteral("压缩完毕!");
const QString kFailed = QStringLiteral("压缩失败:");

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Makes the renames in a folder durable (best effort; the files themselves are synced).
void syncFolder(const QString &dir)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(dir);
#endif
}

// Joins two sentences of a message with one full stop between them.
QString sentences(QString first, const QString &second)
{
    while (first.endsWith(QChar(u'。')))
        first.chop(1);
    return first + QChar(u'。') + second;
}

// One compaction run: the file names, which steps of the swap have happened,
// and how to undo them.
class Compaction {
public:
    Compaction(std::unique_ptr<Database> &db, const QString &path, const QString &password, FileOps &ops)
        : db_(db), password_(password), ops_(ops)
    {
        const QFileInfo info(path);
        const QDir dir = info.absoluteDir();
        mdb_ = info.absoluteFilePath();
        tmp_ = dir.filePath(info.completeBaseName() + QStringLiteral(".tmp"));
        bak_ = dir.filePath(info.completeBaseName() + QStringLiteral(".bak"));
        oldBak_ = bak_ + QStringLiteral(".old");
    }

    CompactResult run();

private:
    QString writeCopy();
    QString swap();
    void undoSwap();
    QString reopen();
    CompactResult fail(const QString &cause);

    std::unique_ptr<Database> &db_;
    const QString password_;
    FileOps &ops_;
    QString mdb_, tmp_, bak_, oldBak_;
    bool bakSetAside_ = false; // the previous .bak was renamed to oldBak_
    bool mdbIsBak_ = false;    // the database file was renamed to .bak
    bool tmpIsMdb_ = false;    // the copy was renamed to the database name
};

CompactResult Compaction::run()
{
    // A database named like its own work copy or backup would be swapped with itself.
    // Nothing has been touched yet, so there is nothing to clean up.
    if (mdb_ == tmp_ || mdb_ == bak_)
        return CompactResult{false, kFailed + QStringLiteral("数据库文件 %1 与压缩用的临时文件或备份文件同名")
                                                  .arg(shown(mdb_))};
    if (ops_.exists(tmp_) && !ops_.remove(tmp_))
        return fail(QStringLiteral("无法删除旧的临时文件 %1").arg(shown(tmp_)));

    QString cause = writeCopy();
    if (cause.isEmpty()) {
        CloseQuietly(db_); // the file is renamed next; no connection may hold it
        try {
            // Another program with the file open would go on writing to the
            // backup, and its changes would be lost with the next compaction.
            const ExclusiveFileUse alone(mdb_);
            cause = swap();
        } catch (const DbError &e) {
            cause = e.description();
        }
    }
    if (cause.isEmpty()) {
        cause = reopen();
        if (!cause.isEmpty()) {
            // The compacted file does not open: go back to the previous one.
            undoSwap();
            return fail(cause);
        }
        if (bakSetAside_)
            ops_.remove(oldBak_); // a leftover is removed by the next run
        return CompactResult{true, kDone};
    }
    undoSwap();
    return fail(cause);
}

// Writes the compacted, encrypted copy from the open connection (or a new one
// when there is none) and checks that the copy opens with the password and
// holds the same tables. The database itself is not touched.
QString Compaction::writeCopy()
{
    try {
        std::unique_ptr<Database> own;
        Database *source = db_.get();
        if (!source || !source->IsOpen()) {
            own = OpenDatabase(mdb_, password_);
            source = own.get();
        }
        const QStringList tables = source->TableDefs();
        source->ExportCopy(tmp_);
        if (own)
            own->Close();
        if (!ops_.exists(tmp_))
            return QStringLiteral("没有生成压缩文件 %1").arg(shown(tmp_));
        std::unique_ptr<Database> copy = OpenDatabase(tmp_, password_);
        const QStringList copied = copy->TableDefs();
        copy->Close();
        if (copied != tables)
            return QStringLiteral("压缩文件 %1 不完整").arg(shown(tmp_));
    } catch (const DbError &e) {
        return e.description();
    }
    return QString();
}

// Moves the previous backup aside, the database to .bak and the copy to the
// database's name. The old backup is only removed once the swap has succeeded.
QString Compaction::swap()
{
    // The file may have been deleted while the connection went on reading it;
    // then the copy made from that connection takes its place and the old backup stays.
    const bool mdbThere = ops_.exists(mdb_);
    if (mdbThere && ops_.exists(bak_)) {
        if (ops_.exists(oldBak_) && !ops_.remove(oldBak_))
            return QStringLiteral("无法删除旧的备份文件 %1").arg(shown(oldBak_));
        if (!ops_.rename(bak_, oldBak_))
            return QStringLiteral("无法删除旧的备份文件 %1").arg(shown(bak_));
        bakSetAside_ = true;
    }
    if (mdbThere) {
        if (!ops_.rename(mdb_, bak_))
            return QStringLiteral("无法把数据库文件 %1 改名为 %2").arg(shown(mdb_), shown(bak_));
        mdbIsBak_ = true;
    }
    if (!ops_.rename(tmp_, mdb_))
        return QStringLiteral("无法把压缩文件 %1 改名为 %2").arg(shown(tmp_), shown(mdb_));
    tmpIsMdb_ = true;
    syncFolder(QFileInfo(mdb_).absolutePath());
    return QString();
}

// Puts the files back as they were before the swap; what cannot be put back
// is left where it is so nothing is lost.
void Compaction::undoSwap()
{
    if (tmpIsMdb_ && ops_.rename(mdb_, tmp_))
        tmpIsMdb_ = false;
    if (mdbIsBak_ && !tmpIsMdb_ && ops_.rename(bak_, mdb_))
        mdbIsBak_ = false;
    if (bakSetAside_ && !mdbIsBak_ && ops_.rename(oldBak_, bak_))
        bakSetAside_ = false;
}

QString Compaction::reopen()
{
    CloseQuietly(db_);
    try {
        db_ = OpenDatabase(mdb_, password_);
    } catch (const DbError &e) {
        return e.description();
    }
    return QString();
}

CompactResult Compaction::fail(const QString &cause)
{
    QString message = kFailed + cause;
    // The backup name cannot be given back: a copy of the file under the
    // database's own name serves as well, and the backup stays.
    if (mdbIsBak_ && !ops_.exists(mdb_) && ops_.copy(bak_, mdb_))
        mdbIsBak_ = false;
    if (mdbIsBak_) {
        // The database file could not be given back its name: keep working on
        // it under the backup name and tell the user where it is.
        message = sentences(message, QStringLiteral("数据库现保存在 %1,请把它改名为 %2")
                                         .arg(shown(bak_), shown(mdb_)));
        CloseQuietly(db_);
        try {
            db_ = OpenDatabase(bak_, password_);
        } catch (const DbError &) {
        }
    } else {
        if (ops_.exists(tmp_))
            ops_.remove(tmp_);
        if (!db_ || !db_->IsOpen()) {
            const QString reopenCause = reopen();
            if (!reopenCause.isEmpty())
                message = sentences(message, QStringLiteral("无法重新打开数据库:") + reopenCause);
        }
    }
    return CompactResult{false, message};
}

} // namespace

CompactResult CompactDatabaseFile(std::unique_ptr<Database> &db, const QString &path,
                                  const QString &password, FileOps *ops)
{
    FileOps plain;
    Compaction compaction(db, path, password, ops ? *ops : plain);
    return compaction.run();
}

} // namespace velmora
