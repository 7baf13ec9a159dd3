#include "compact.h"

#include "closequietly.h"
#include "fulltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora {

bool FileOps::exists(const QString &path) { return QFileInfo::exists(path); }
bool FileOps::remove(const QString &path) { return QFile::remove(path); }
bool FileOps::copy(const QString &from, const QString &to) { return QFile::copy(from, to); }

bool FileOps::rename(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    QFile::remove(to);
    return QFile::rename(from, to);
#endif
}

bool FileOps::link(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
    return false;
#endif
}

namespace {

const QString kDone = QStringLiteral("压缩完毕!");
const QString kFailed = QStringLiteral("压缩失败:");

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

QString besideWithSuffix(const QString &dbPath, const char *suffix)
{
    const QFileInfo info(dbPath);
    return info.absoluteDir().filePath(info.completeBaseName() + QLatin1String(suffix));
}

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
        : db_(db), password_(db && db->IsOpen() ? db->Password() : password), ops_(ops)
    {
        mdb_ = QFileInfo(path).absoluteFilePath();
        tmp_ = CompactionWorkCopy(path);
        bak_ = CompactionBackup(path);
        oldBak_ = bak_ + QStringLiteral(".old");
    }

    CompactResult run();

private:
    QString writeCopy(Database &source);
    QString keepOwnerAndMode();
    QString swap();
    void undoSwap();
    QString reopen();
    CompactResult fail(const QString &cause);

    std::unique_ptr<Database> &db_;
    const QString password_;
    FileOps &ops_;
    QString mdb_, tmp_, bak_, oldBak_;
    std::unique_ptr<Database> alone_; // holds the file alone from the copy to the swap
    bool bakSetAside_ = false; // the previous .bak was renamed to oldBak_
    bool bakMade_ = false;     // .bak is a second name (or a copy) of the database file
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

    QString cause;
    Database *source = nullptr;
    if (ops_.exists(mdb_)) {
        CloseQuietly(db_);
        try {
            // From here until the copy has taken the file's name no other
            // connection has the file open or can open it, so no write made
            // meanwhile can be left behind in the backup.
            alone_ = OpenDatabase(mdb_, password_, FileUse::Alone);
            source = alone_.get();
        } catch (const DbError &e) {
            cause = e.description();
        }
    } else if (db_ && db_->IsOpen()) {
        // The file was deleted while the connection went on reading it: the copy
        // made from that connection takes its place and the old backup stays.
        source = db_.get();
    } else {
        cause = QStringLiteral("找不到数据库文件 %1").arg(shown(mdb_));
    }
    if (cause.isEmpty())
        cause = writeCopy(*source);
    if (cause.isEmpty() && alone_)
        cause = keepOwnerAndMode();
    if (cause.isEmpty())
        cause = swap();
    // Reopened while the old file is still held: a connection opening the
    // database by its name now gets the compacted file.
    if (cause.isEmpty())
        cause = reopen();
    if (!cause.isEmpty()) {
        undoSwap();
        CloseQuietly(alone_);
        return fail(cause);
    }
    CloseQuietly(alone_);
    if (bakSetAside_)
        ops_.remove(oldBak_); // a leftover is removed by the next run
    return CompactResult{true, kDone};
}

// Writes the compacted, encrypted copy and checks that it opens with the
// password and holds the same tables. The database itself is not touched.
QString Compaction::writeCopy(Database &source)
{
    try {
        const QStringList tables = source.TableDefs();
        const QString rows = SectionRowsSignature(source);
        source.ExportCopy(tmp_);
        if (!ops_.exists(tmp_))
            return QStringLiteral("没有生成压缩文件 %1").arg(shown(tmp_));
        std::unique_ptr<Database> copy = OpenDatabase(tmp_, password_);
        // The index finds sections by row number: a copy that numbered the
        // dosage forms anew gets its index rebuilt.
        if (SectionRowsSignature(*copy) != rows)
            RebuildSectionIndex(*copy);
        const QStringList copied = copy->TableDefs();
        copy->Close();
        if (copied != tables)
            return QStringLiteral("压缩文件 %1 不完整").arg(shown(tmp_));
    } catch (const DbError &e) {
        return e.description();
    }
    return QString();
}

// Gives the copy the database file's owner, group and mode, so that whoever
// could use the database before can use it after a compaction by another user
// (root, say). A copy that cannot have them does not replace the file.
QString Compaction::keepOwnerAndMode()
{
#ifdef Q_OS_UNIX
    struct stat original {};
    if (::stat(QFile::encodeName(mdb_).constData(), &original) != 0)
        return QString();
    const int fd = ::open(QFile::encodeName(tmp_).constData(), O_RDONLY | O_CLOEXEC);
    struct stat copy {};
    if (fd < 0 || ::fstat(fd, &copy) != 0) {
        if (fd >= 0)
            ::close(fd);
        return QStringLiteral("无法读取压缩文件 %1 的属性").arg(shown(tmp_));
    }
    QString cause;
    if ((copy.st_uid != original.st_uid || copy.st_gid != original.st_gid)
        && ::fchown(fd, original.st_uid, original.st_gid) != 0)
        cause = QStringLiteral("压缩后的文件无法保持原数据库文件的所有者(用户 %1,组 %2),"
                               "请由该用户或管理员进行压缩")
                    .arg(original.st_uid)
                    .arg(original.st_gid);
    else if (::fchmod(fd, original.st_mode & 07777) != 0)
        cause = QStringLiteral("压缩后的文件无法保持原数据库文件的访问权限");
    ::close(fd);
    return cause;
#else
    return QString();
#endif
}

// Makes the backup a second name of the database file (moving any previous
// backup aside) and renames the copy over the database's name in one step, so
// that the name always holds a complete database. The old backup is only
// removed once the swap has succeeded.
QString Compaction::swap()
{
    if (ops_.exists(mdb_)) {
        if (ops_.exists(bak_)) {
            if (ops_.exists(oldBak_) && !ops_.remove(oldBak_))
                return QStringLiteral("无法删除旧的备份文件 %1").arg(shown(oldBak_));
            if (!ops_.rename(bak_, oldBak_))
                return QStringLiteral("无法删除旧的备份文件 %1").arg(shown(bak_));
            bakSetAside_ = true;
        }
        // A file system without hard links gets a copy; nobody writes to the file meanwhile.
        if (!ops_.link(mdb_, bak_) && !ops_.copy(mdb_, bak_))
            return QStringLiteral("无法建立备份文件 %1").arg(shown(bak_));
        bakMade_ = true;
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
    // The backup is the original file: renaming it back restores it in one step.
    if (tmpIsMdb_ && bakMade_ && ops_.rename(bak_, mdb_)) {
        tmpIsMdb_ = false;
        bakMade_ = false;
    }
    if (bakMade_ && !tmpIsMdb_ && ops_.remove(bak_))
        bakMade_ = false;
    if (bakSetAside_ && !bakMade_ && ops_.rename(oldBak_, bak_))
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
    if (tmpIsMdb_ && bakMade_)
        message = sentences(message, QStringLiteral("压缩前的数据库保存在 %1").arg(shown(bak_)));
    if (!tmpIsMdb_ && ops_.exists(tmp_))
        ops_.remove(tmp_);
    if (!db_ || !db_->IsOpen()) {
        const QString reopenCause = reopen();
        if (!reopenCause.isEmpty())
            message = sentences(message, QStringLiteral("无法重新打开数据库:") + reopenCause);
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

QString CompactionWorkCopy(const QString &dbPath) { return besideWithSuffix(dbPath, ".tmp"); }
QString CompactionBackup(const QString &dbPath) { return besideWithSuffix(dbPath, ".bak"); }

QString DescribeCompactionLeftovers(const QString &dbPath)
{
    const QString tmp = CompactionWorkCopy(dbPath);
    const QString bak = CompactionBackup(dbPath);
    const bool tmpThere = QFileInfo::exists(tmp);
    if (QFileInfo::exists(dbPath)) {
        if (!tmpThere)
            return QString();
        return QStringLiteral("%1 是一次被中断的压缩留下的临时文件(可能不完整的压缩副本),"
                              "数据库 %2 完好,不受影响;下次压缩时会删除该临时文件。")
            .arg(shown(tmp), shown(dbPath));
    }
    QString text;
    if (QFileInfo::exists(bak))
        text = QStringLiteral("文件夹中有压缩前的备份 %1,可以把它改名为 %2 继续使用。").arg(shown(bak), shown(dbPath));
    if (tmpThere)
        text += QStringLiteral("%1 是一次被中断的压缩留下的临时文件,可能不完整,不要直接使用。").arg(shown(tmp));
    return text;
}

QString DescribeWorkCopy(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("tmp"), Qt::CaseInsensitive) != 0)
        return QString();
    return QStringLiteral("该文件是压缩数据库时写出的临时副本(压缩被中断时留下),可能不完整,"
                          "不能当作数据库使用:%1")
        .arg(shown(path));
}

} // namespace velmora
