#include "sqlcipher_backend.h"

#include "dialect.h"
#include "likematch.h"
#include "utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QVarLengthArray>

#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace velmora::backend {

namespace {

// SQLCipher 3 writes the file in whole pages, of 1 KB at least (see kFilePageSize).
constexpr qint64 kSmallestPageSize = kOldFilePageSize;
constexpr int kBusyTimeoutMs = 2000;
constexpr int kPageCacheKiB = 16384; // page cache of each connection

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// ---- holds on a database file ----

// Opens a file only to hold it; -1 when it cannot be opened (nothing to hold then).
int openForHold(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
#else
    Q_UNUSED(path);
    return -1;
#endif
}

// Takes a shared or exclusive hold without waiting. False only when another
// hold is in the way; a file system without such locks holds nothing and passes.
bool takeHold(int fd, bool exclusive)
{
#ifdef Q_OS_UNIX
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno != EWOULDBLOCK;
    }
#else
    Q_UNUSED(fd);
    Q_UNUSED(exclusive);
#endif
    return true;
}

void releaseHold(int &fd)
{
#ifdef Q_OS_UNIX
    if (fd >= 0)
        ::close(fd);
#endif
    fd = -1;
}

// Opens the file and takes the hold a connection keeps on it (see FileUse);
// -1 when the file cannot be opened here (nothing to hold then).
int takeFileHold(const QString &path, FileUse use)
{
    int fd = openForHold(path);
    const bool alone = use == FileUse::Alone;
    if (fd >= 0 && !takeHold(fd, alone)) {
        releaseHold(fd);
        if (alone)
            Fail(ErrorKind::InUse, QStringLiteral("数据库文件正被其他程序使用,请先关闭其他使用该文件的程序再试:%1")
                                       .arg(shown(path)));
        Fail(ErrorKind::InUse,
             QStringLiteral("数据库文件正在被压缩或被其他程序独占使用,请稍后再试:%1").arg(shown(path)));
    }
    return fd;
}

// True when the file system holding path (or its folder) is mounted read-only.
bool onReadOnlyMount(const QString &path)
{
#ifdef Q_OS_UNIX
    struct statvfs fs {};
    for (const QString &p : {path, QFileInfo(path).absolutePath()}) {
        if (::statvfs(QFile::encodeName(p).constData(), &fs) == 0)
            return (fs.f_flag & ST_RDONLY) != 0;
    }
#else
    Q_UNUSED(path);
#endif
    return false;
}

// ---- functions registered on every connection ----

void likeFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // like(pattern, value): "value LIKE pattern"
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto *pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<LikePattern> compiled;
    if (!pattern) {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        const int n = sqlite3_value_bytes(argv[0]);
        compiled = std::make_unique<LikePattern>();
        QString error;
        if (!compiled->compile(p, n, &error)) {
            const QByteArray text = error.toUtf8();
            sqlite3_result_error(ctx, text.constData(), int(text.size()));
            return;
        }
        pattern = compiled.get();
    }
    const char *v = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    const int n = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, pattern->matches(v, n) ? 1 : 0);
    // Keep the compiled pattern for the next rows of the same statement.
    if (compiled)
        sqlite3_set_auxdata(ctx, 0, compiled.release(),
                            [](void *p) { delete static_cast<LikePattern *>(p); });
}

// Pinyin order; texts the collator deems equal fall back to byte order so the
// order is total and the same on every run.
int zhCompare(void *arg, int n1, const void *p1, int n2, const void *p2)
{
    const int common = std::min(n1, n2);
    const int bytes = common ? std::memcmp(p1, p2, size_t(common)) : 0;
    if (bytes == 0 && n1 == n2)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(static_cast<const UCollator *>(arg), static_cast<const char *>(p1), n1,
                                                static_cast<const char *>(p2), n2, &status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    return bytes != 0 ? bytes : n1 - n2;
}

// velmora_sortkey(text): the text's pinyin sort key followed by its own bytes, as a
// blob. ORDER BY sorts on it with plain byte compares, computing each key once per
// row instead of running the collator in every comparison of the sort; the order
// is the same as the collation's. Other values are returned as they are.
void sortKeyFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    // The UTF-16 form is only valid until the value is read in another form.
    const auto *text16 = static_cast<const UChar *>(sqlite3_value_text16(argv[0]));
    const int len16 = sqlite3_value_bytes16(argv[0]) / int(sizeof(UChar));
    const auto *coll = static_cast<const UCollator *>(sqlite3_user_data(ctx));
    QVarLengthArray<uint8_t, 512> buf(512);
    int keyLen = ucol_getSortKey(coll, text16, len16, buf.data(), int(buf.size()));
    if (keyLen > int(buf.size())) {
        buf.resize(keyLen);
        keyLen = ucol_getSortKey(coll, text16, len16, buf.data(), int(buf.size()));
    }
    // The key ends in a 0 byte that occurs nowhere else in it, so the text's
    // bytes after it only decide between texts with equal keys.
    const auto *utf8 = sqlite3_value_text(argv[0]);
    const int len8 = sqlite3_value_bytes(argv[0]);
    buf.resize(keyLen + len8);
    std::memcpy(buf.data() + keyLen, utf8, size_t(len8));
    sqlite3_result_blob(ctx, buf.data(), int(buf.size()), SQLITE_TRANSIENT);
}

void registerFunctions(Connection &conn)
{
    sqlite3 *db = conn.handle();
    // The engine's own statements (copying, VACUUM) keep the built-in LIKE.
    int rc = sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                     likeFunction, nullptr, nullptr);
    if (!conn.collator)
        Fail(ErrorKind::Other, QStringLiteral("无法载入中文排序规则。"));
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation(db, kZhCollation, SQLITE_UTF8, conn.collator, zhCompare);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, kZhSortKey, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, conn.collator,
                                     sortKeyFunction, nullptr, nullptr);
    if (rc != SQLITE_OK)
        ThrowEngineError(db, rc);
}

// ---- classifying a file before it is opened ----

void checkFileBeforeOpen(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        Fail(ErrorKind::FileMissing, QStringLiteral("找不到数据库文件:%1").arg(shown(path)));
    if (info.isDir())
        Fail(ErrorKind::NotADatabase, QStringLiteral("该位置是一个文件夹,不是本程序的数据库文件:%1").arg(shown(path)));
    if (!info.isFile())
        Fail(ErrorKind::NotADatabase, QStringLiteral("该位置不是普通文件,不是本程序的数据库文件:%1").arg(shown(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!info.isReadable())
            Fail(ErrorKind::Io, QStringLiteral("没有读取数据库文件的权限:%1").arg(shown(path)));
        Fail(ErrorKind::Io, QStringLiteral("无法读取数据库文件 %1:%2").arg(shown(path), file.errorString()));
    }
    const QByteArray header = file.read(100);
    const qint64 size = file.size();
    file.close();

    if (size == 0)
        Fail(ErrorKind::NotADatabase,
             QStringLiteral("数据库文件是空的(0 字节),不是本程序的数据库:%1").arg(shown(path)));
    const QByteArray jetMark = header.mid(4, 15);
    if (jetMark == "Standard Jet DB" || jetMark == "Standard ACE DB")
        Fail(ErrorKind::JetFile,
             QStringLiteral("该文件是旧版 Access (Jet) 数据库,本程序不能直接打开,请先将数据转换为本程序的格式:%1")
                 .arg(shown(path)));
    if (header.startsWith(QByteArray("SQLite format 3\0", 16)))
        Fail(ErrorKind::NotADatabase,
             QStringLiteral("该文件是未加密的 SQLite 数据库,不是本程序的数据库:%1").arg(shown(path)));
    if (size % kSmallestPageSize != 0)
        Fail(ErrorKind::Damaged,
             QStringLiteral("数据库文件已损坏或被截断(文件大小不是完整的页),也可能根本不是本程序的数据库:%1")
                 .arg(shown(path)));
}

// A read of the file's first page; the engine's result code.
int firstRead(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// First read of the file: finds its page size and tells a wrong password from
// a sound file. A page that does not decrypt reads as "not a database" (the key
// is only checked then); that is tried again with the page size of earlier
// versions' files on the same connection, the key already derived. Reading
// writes nothing, so a failed try leaves the file as it was.
void probe(Connection &conn, const QString &path)
{
    sqlite3 *db = conn.handle();
    int rc = SQLITE_NOTADB;
    for (const int pageSize : {kFilePageSize, kOldFilePageSize}) {
        SetPageSize(conn, "main", pageSize);
        rc = firstRead(db);
        if ((rc & 0xFF) != SQLITE_NOTADB) {
            conn.pageSize = pageSize;
            break;
        }
    }
    switch (rc & 0xFF) {
    case SQLITE_OK:
        return;
    case SQLITE_NOTADB:
        // An encrypted file and a foreign one look alike without the right key.
        Fail(ErrorKind::WrongPassword,
             QStringLiteral("数据库密码不正确,或者该文件不是本程序的数据库,无法打开:%1").arg(shown(path)));
    case SQLITE_CORRUPT:
        Fail(ErrorKind::Damaged, QStringLiteral("数据库文件已损坏,无法打开:%1").arg(shown(path)));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        Fail(ErrorKind::InUse, QStringLiteral("数据库文件正被其他程序使用,请稍后再试:%1").arg(shown(path)));
    default:
        ThrowEngineError(db, rc);
    }
}

} // namespace

// ---- errors ----

void Fail(ErrorKind kind, const QString &description)
{
    throw DbError(kind, description);
}

namespace {
// The main database file of a connection, for messages.
QString fileOf(sqlite3 *db)
{
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? shown(QString::fromUtf8(name)) : QString();
}
} // namespace

void ThrowEngineError(sqlite3 *db, int rc)
{
    const QByteArray message = db ? QByteArray(sqlite3_errmsg(db)) : QByteArray(sqlite3_errstr(rc));
    const QString detail = QString::fromUtf8(message);
    // Functions that run statements of their own (the export) pass on the
    // inner failure as a plain SQL error with the inner message.
    if ((rc & 0xFF) == SQLITE_ERROR) {
        for (int inner : {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_IOERR, SQLITE_FULL}) {
            if (message == sqlite3_errstr(inner))
                rc = inner;
        }
    }
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        Fail(ErrorKind::InUse, QStringLiteral("另一台工作站或其他程序正在写入数据库,等候 %1 秒后仍未结束,"
                                              "操作未能完成,请稍后再试。")
                                   .arg(kBusyTimeoutMs / 1000));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        Fail(ErrorKind::Damaged, QStringLiteral("数据库文件已损坏:%1").arg(detail));
    case SQLITE_READONLY:
        if (rc == SQLITE_READONLY_DBMOVED)
            Fail(ErrorKind::Io, QStringLiteral("数据库文件已被移走或换成了另一个文件(例如在别处被压缩或恢复),"
                                               "修改没有保存,请重新启动程序:%1")
                                    .arg(fileOf(db)));
        Fail(ErrorKind::Io, QStringLiteral("%1,修改没有保存:%2").arg(ReadOnlyCause(fileOf(db)), fileOf(db)));
    case SQLITE_CANTOPEN:
        // An open database could not make its journal (or a work file) beside the file.
        if (onReadOnlyMount(fileOf(db)))
            Fail(ErrorKind::Io, QStringLiteral("数据库文件所在的磁盘或分区是只读挂载的,操作未能完成:%1").arg(fileOf(db)));
        Fail(ErrorKind::Io,
             QStringLiteral("无法建立数据库的日志文件或临时文件(数据库文件所在的文件夹可能没有写入权限),操作未能完成:%1")
                 .arg(fileOf(db)));
    case SQLITE_FULL:
        Fail(ErrorKind::Io, QStringLiteral("磁盘空间不足,操作未能完成。"));
    case SQLITE_IOERR:
    case SQLITE_PERM:
        Fail(ErrorKind::Io, QStringLiteral("读写数据库文件失败:%1").arg(detail));
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
        // Our own functions already report in Chinese.
        if (detail.startsWith(QStringLiteral("查询条件")))
            Fail(ErrorKind::Sql, detail);
        Fail(ErrorKind::Sql, QStringLiteral("SQL 语句执行失败:%1").arg(detail));
    default:
        Fail(ErrorKind::Other, QStringLiteral("数据库操作失败:%1").arg(detail));
    }
}

// ---- connection ----

Connection::Connection(sqlite3 *db, QString path, int holdFd) : db_(db), path_(std::move(path)), holdFd_(holdFd)
{
    UErrorCode status = U_ZERO_ERROR;
    collator = ucol_open("zh_CN", &status);
    // Pinyin order for Chinese, but with the scripts in the common order:
    // digits and Latin (English drug names, dosage forms) before Chinese, as in
    // Windows' Chinese sorting, rather than the Chinese locale's Chinese-first.
    const int32_t commonOrder[] = {UCOL_REORDER_CODE_NONE};
    if (U_SUCCESS(status))
        ucol_setReorderCodes(collator, commonOrder, 1, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        collator = nullptr;
    }
}

Connection::~Connection()
{
    close();
    ucol_close(collator);
}

void Connection::ensureOpen() const
{
    if (!db_)
        Fail(ErrorKind::Closed, QStringLiteral("数据库连接已经关闭,无法再访问数据库。"));
}

void Connection::close()
{
    if (!db_)
        return;
    // Owners drop their statements; copy first, since they unregister themselves.
    const auto owners = owners_;
    for (StatementOwner *owner : owners)
        owner->connectionClosing();
    owners_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    transactionDepth = 0;
    releaseHold(holdFd_);
}

void Connection::checkHoldsItsFile() const
{
#ifdef Q_OS_UNIX
    struct stat held {}, named {};
    if (holdFd_ < 0 || ::fstat(holdFd_, &held) != 0)
        return;
    if (::stat(QFile::encodeName(path_).constData(), &named) != 0 || held.st_dev != named.st_dev
        || held.st_ino != named.st_ino)
        Fail(ErrorKind::InUse,
             QStringLiteral("数据库文件刚被替换(可能正在压缩),请稍后再试:%1").arg(shown(path_)));
#endif
}

// ---- statements ----

Statement::Statement(Connection &conn, const QString &sql, const Params &params) : conn_(conn)
{
    conn.ensureOpen();
    sqlite3 *db = conn.handle();
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        ThrowEngineError(db, rc);
    }
    // One statement per call: anything after it would otherwise be ignored.
    // Blanks, semicolons and comments after it prepare to no statement.
    while (tail && *tail) {
        sqlite3_stmt *next = nullptr;
        const char *rest = nullptr;
        const int nextRc = sqlite3_prepare_v2(db, tail, -1, &next, &rest);
        sqlite3_finalize(next);
        if (nextRc != SQLITE_OK || next || rest == tail) {
            finalize();
            Fail(ErrorKind::Sql, QStringLiteral("SQL 语句执行失败:一次只能执行一条语句。"));
        }
        tail = rest;
    }
    if (!stmt_)
        Fail(ErrorKind::Sql, QStringLiteral("SQL 语句执行失败:语句是空的。"));
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != params.size()) {
        finalize();
        Fail(ErrorKind::Sql, QStringLiteral("SQL 语句执行失败:语句需要 %1 个参数值,却提供了 %2 个。")
                                 .arg(expected)
                                 .arg(params.size()));
    }
    for (int i = 0; i < expected; ++i) {
        const QVariant &v = params[i];
        const int pos = i + 1;
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt_, pos);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt_, pos, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, pos, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt_, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray s = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, pos, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            finalize();
            ThrowEngineError(db, rc);
        }
    }
}

Statement::~Statement()
{
    finalize();
}

void Statement::finalize()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

bool Statement::step()
{
    conn_.ensureOpen();
    if (!stmt_)
        Fail(ErrorKind::Closed, QStringLiteral("记录集已经关闭。"));
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's own error code and message tell the cause.
    sqlite3_reset(stmt_);
    ThrowEngineError(conn_.handle(), rc);
}

long long Run(Connection &conn, const QString &sql, const Params &params)
{
    Statement stmt(conn, sql, params);
    while (stmt.step()) {
    }
    return sqlite3_changes(conn.handle());
}

QVariant ColumnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
        const char *p = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

// ---- opening ----

[[noreturn]] void FailCreate(const QString &path, int error, const QString &what)
{
    const QString folder = shown(QFileInfo(path).absolutePath());
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        Fail(ErrorKind::Io, QStringLiteral("无法创建%1,文件夹不存在:%2").arg(what, folder));
    case EACCES:
    case EPERM:
        Fail(ErrorKind::Io, QStringLiteral("没有在该文件夹中建立文件的权限,无法创建%1:%2").arg(what, shown(path)));
    case EROFS:
        Fail(ErrorKind::Io, QStringLiteral("该文件夹所在的磁盘或分区是只读挂载的,无法创建%1:%2").arg(what, shown(path)));
    case EEXIST:
        Fail(ErrorKind::Io, QStringLiteral("文件已经存在,不能覆盖,无法创建%1:%2").arg(what, shown(path)));
    default:
        Fail(ErrorKind::Io, QStringLiteral("无法创建%1 %2:%3")
                                .arg(what, shown(path), QString::fromLocal8Bit(std::strerror(error))));
    }
}

int CreateOwnerOnlyFile(const QString &path, const QString &what)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        FailCreate(path, errno, what);
    return fd;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        Fail(ErrorKind::Io, QStringLiteral("无法创建%1 %2:%3").arg(what, shown(path), file.errorString()));
    return -1;
#endif
}

void SetPageSize(Connection &conn, const char *database, int pageSize)
{
    // The engine's page follows the cipher page; the pragma reports a failure
    // only by leaving the size as it was.
    const QString name = QString::fromLatin1(database);
    Run(conn, QStringLiteral("PRAGMA %1.cipher_page_size = %2").arg(name).arg(pageSize));
    Statement check(conn, QStringLiteral("PRAGMA %1.cipher_page_size").arg(name), {});
    if (!check.step() || sqlite3_column_int(check.get(), 0) != pageSize)
        Fail(ErrorKind::Other, QStringLiteral("无法设置数据库的页大小(%1 字节)。").arg(pageSize));
}

QString ReadOnlyCause(const QString &path)
{
    if (onReadOnlyMount(path))
        return QStringLiteral("数据库文件所在的磁盘或分区是只读挂载的");
    return QStringLiteral("数据库文件是只读的(或没有写入权限)");
}

namespace {

std::shared_ptr<Connection> openOrCreate(const QString &path, const QString &password, bool create, FileUse use,
                                         int createPageSize, bool &made)
{
    if (create) {
        // Made here, readable by its owner only: the engine would make it
        // readable by everyone, and the default password is in the program.
        const int fd = CreateOwnerOnlyFile(path, QStringLiteral("数据库文件"));
        made = true;
        if (fd >= 0)
            ::close(fd);
    } else {
        checkFileBeforeOpen(path);
    }
    // The hold is taken before the engine opens the file, so that a file
    // replaced in between is noticed (checkHoldsItsFile) instead of written.
    const int holdFd = takeFileHold(path, use);
    sqlite3 *raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is never made.
    // A connection is only ever used by one thread at a time: no engine mutex
    // around every call (a tenth of the time of filling a long list).
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto conn = std::make_shared<Connection>(raw, path, holdFd);
    if (rc != SQLITE_OK) {
        if ((rc & 0xFF) == SQLITE_CANTOPEN)
            Fail(ErrorKind::Io, QStringLiteral("无法打开数据库文件(没有权限或路径无效):%1").arg(shown(path)));
        ThrowEngineError(raw, rc);
    }
    conn->checkHoldsItsFile();
    const QByteArray key = password.toUtf8();
    rc = sqlite3_key(raw, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        ThrowEngineError(raw, rc);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_extended_result_codes(raw, 1);
    registerFunctions(*conn);

    if (create) {
        SetPageSize(*conn, "main", createPageSize);
        conn->pageSize = createPageSize;
        Run(*conn, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
    } else {
        probe(*conn, path);
        // Files compacted by earlier versions lost the id (0); those are told
        // apart by their tables where that matters.
        Statement id(*conn, QStringLiteral("PRAGMA application_id"), {});
        const int appId = id.step() ? sqlite3_column_int(id.get(), 0) : -1;
        if (appId != kApplicationId && appId != 0)
            Fail(ErrorKind::NotADatabase,
                 QStringLiteral("该文件不是本程序的数据库(文件的程序标识不符),无法使用:%1").arg(shown(path)));
    }
    // The file is encrypted, so freed pages need not be overwritten: without this,
    // emptying a large catalogue rewrites (and journals) every freed page.
    // Compaction drops the free pages.
    Run(*conn, QStringLiteral("PRAGMA secure_delete = OFF"));
    // Every page read from the file is decrypted and checked: a 16 MB cache
    // (instead of the engine's 2 MB) keeps the index pages that adding a
    // product walks in a catalogue of a million, and a small catalogue whole.
    Run(*conn, QStringLiteral("PRAGMA cache_size = -%1").arg(kPageCacheKiB));
    return conn;
}

} // namespace

std::shared_ptr<Connection> OpenConnection(const QString &path, const QString &password, bool create, FileUse use,
                                           int createPageSize)
{
    if (createPageSize != kFilePageSize && createPageSize != kOldFilePageSize)
        Fail(ErrorKind::Other, QStringLiteral("不支持的数据库页大小:%1").arg(createPageSize));
    if (password.isEmpty())
        Fail(ErrorKind::WrongPassword, QStringLiteral("没有提供数据库密码,无法打开数据库文件:%1").arg(shown(path)));
    if (create && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
        Fail(ErrorKind::Io, QStringLiteral("文件已经存在,不能在这里新建数据库:%1").arg(shown(path)));
    bool made = false;
    try {
        return openOrCreate(path, password, create, use, createPageSize, made);
    } catch (...) {
        // A file made here and left unfinished is removed.
        if (made)
            QFile::remove(path);
        throw;
    }
}

} // namespace velmora::backend
