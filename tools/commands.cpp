/*
 * Runs one velmora-db subcommand against a database file or a server URI and reports the outcome
 * as an exit status. Run takes the first argument as the command and passes the rest to one
 * handler. Each handler checks its own arguments and answers any mismatch with the usage line. It
 * then opens the database with the password PasswordFor gives, prints results to standard output,
 * and returns 0 or whatever Fail returns. Database and standard exceptions that escape a handler
 * are caught once in Run. Create catches its own so that it can first remove files it made.
 * Several commands test IsServerLocation first and, for a server, only explain why they make no
 * change.
 */
#include "commands.h"

#include "copycmd.h"
#include "demo_catalogue.h"
#include "importcmd.h"
#include "pdfcmd.h"
#include "toolio.h"

#include "db/compact.h"
#include "db/engine.h"
#include "db/fulltext.h"
#include "db/schema.h"
#include "db/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace velmora::tool {
namespace {

// Printed by UsageError for every argument mismatch, so all commands report the same one-line
// summary.
const char kUsageLine[] =
    "用法: velmora-db create [--demo] DB | sql DB STATEMENT [VALUE...] | compact FILE | check DB"
    " | rekey FILE | import OLD NEW | copy SOURCE DEST | reindex DB | search DB QUERY [--section 章节]"
    " | pdf DB PRODUCT OUT.pdf [--form 剂型]"
    " (DB 为数据库文件或 postgresql:// URI; velmora-db --help 查看说明)";

// Printed only for --help, -h or help, which are checked before any database is opened.
const char kHelp[] =
    "velmora-db — Velmora 药品数据库工具\n"
    "\n"
    "DB 是数据库文件 (如 velmo.mdb), 或数据库服务器 (PostgreSQL) 上的一个数据库, 写成连接 URI:\n"
    "  postgresql://用户@主机:端口/数据库名?sslmode=require\n"
    "  (经 Unix 套接字连接时写 postgresql://用户@/数据库名?host=/套接字所在目录)。\n"
    "消息中显示的 URI 一律去掉其中的密码。请不要把密码写进 URI: 命令行会出现在进程列表中。\n"
    "\n"
    "  velmora-db create [--demo] DB\n"
    "      文件: 新建加密数据库文件并建立空表; 文件已存在时拒绝执行, 不改动该文件。\n"
    "      服务器: 在服务器上已有的空数据库中建立本程序的数据表; 其中已有本程序的\n"
    "      数据表时拒绝执行, 不作任何改动。--demo 同时写入演示药品目录。\n"
    "  velmora-db sql DB STATEMENT [VALUE...]\n"
    "      执行一条 Jet SQL 语句, VALUE 依次绑定到语句中的 ? 参数。\n"
    "      写成整数后与原文完全相同的 VALUE (如 42, -7, 0) 按整数绑定,\n"
    "      其余一律按文本绑定 (如 007, -0, +5, 3.5, O'Neil)。\n"
    "      返回数据的语句 (SELECT, WITH, VALUES 等) 每行输出一行, 列之间以制表符\n"
    "      分隔, Null 输出为空; 值中的反斜杠、制表符、换行、回车写作 \\\\ \\t \\n \\r。\n"
    "      其它语句输出受影响的行数。\n"
    "  velmora-db compact FILE\n"
    "      压缩 FILE, 原文件保留为同名 .bak 文件。服务器上的数据库由服务器自行整理,\n"
    "      对 URI 本命令只说明这一点, 不作任何改动。\n"
    "  velmora-db check DB\n"
    "      检查 DB 的完整性和数据表, 无问题时输出 ok。\n"
    "  velmora-db rekey FILE\n"
    "      更改 FILE 的数据库密码: 从终端 (不回显) 或标准输入依次读入旧密码和新密码,\n"
    "      从不取自命令行。更改后请把新密码写入 velmora.ini 或 VELMORA_DB_PASSWORD。\n"
    "      服务器用户的密码在服务器上更改 (由数据库管理员), 对 URI 本命令不作任何改动。\n"
    "  velmora-db import OLD.mdb NEW.mdb\n"
    "      把旧版 Access (Jet) 格式的药品数据库 OLD.mdb 转换为本程序的新数据库 NEW.mdb,\n"
    "      原有编号不变; 输出每个表读出和写入的行数及发现的不一致数据。\n"
    "      NEW.mdb 已存在时拒绝执行; 失败时不留下任何文件, OLD.mdb 从不改动。\n"
    "  velmora-db copy SOURCE DEST\n"
    "      把整个药品目录从 SOURCE 复制到 DEST (各为文件或服务器上的数据库), 每个表的\n"
    "      每一行、每一列原样复制, 编号不变; 已删除的记录用过的编号在 DEST 中也不再使用。\n"
    "      DEST 为文件时须是新文件, 已存在时拒绝执行; 为服务器时其中不能已有本程序的\n"
    "      数据表 (数据表由本命令建立)。复制在一个事务中完成并核对各表行数; 失败时 DEST\n"
    "      中不留下任何数据 (新文件被删除), SOURCE 从不改动。各表的进度输出到标准错误,\n"
    "      结果输出到标准输出。\n"
    "  velmora-db reindex DB\n"
    "      重建 DB 中十一个章节 (成份、适应症等) 的全文检索索引。数据库服务器上的\n"
    "      检索直接查找各章节, 没有这种索引, 对 URI 本命令只说明这一点。\n"
    "  velmora-db search DB QUERY [--section 章节]\n"
    "      在各剂型的十一个章节中查找 QUERY, 每个命中的章节输出一行:\n"
    "      Pro_ID、剂型、章节名称和一段摘录, 以制表符分隔。QUERY 中以空白分隔的\n"
    "      各词都须出现, 用双引号括起的短语须原样出现, 英文字母不分大小写。\n"
    "      --section 只查一个章节, 如 --section 禁忌。\n"
    "  velmora-db pdf DB PRODUCT OUT.pdf [--form 剂型]\n"
    "      把药品 PRODUCT (药品编号 Pro_ID 或完整的商品名) 的说明书写成 PDF 文件 OUT.pdf:\n"
    "      名称、MIMS分类、制造商、代理商, 以及每种剂型 (或 --form 指定的剂型) 的十一项内容。\n"
    "      OUT.pdf 已存在时被替换; 失败时不留下任何文件。\n"
    "\n"
    "其它命令的密码 (文件的加密密码, 或服务器用户的密码) 取自环境变量 VELMORA_DB_PASSWORD,\n"
    "否则取程序目录下 velmora.ini 的 [Database] Password, 否则文件使用默认密码, 服务器\n"
    "则由 PGPASSWORD 或 ~/.pgpass 提供。成功时退出码为 0, 失败时为 1。\n";

int UsageError() { return Fail(QString::fromUtf8(kUsageLine)); }

// A value that reads back the same when written as an integer binds as one, so
// "Pro_ID=?" matches; all else ("007", "-0", "+5", "3.5") is text as given.
QVariant BindValue(const QString &value)
{
    // toLongLong fails on anything that is not a whole number in range, including overflowing
    // digits, so those stay text.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // The round trip decides the type: "42" gives 42, which prints back as "42" and binds as an
    // integer; "007" and "+5" parse to 7 and 5, but those print as "7" and "5", so the originals
    // bind as text.
    if (ok && QString::number(number) == value)
        return QVariant(number);
    return QVariant(value);
}

// Makes each value safe for the tab-separated, one-row-per-line output; Null and an empty string
// both come out empty.
QString CellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    QString text = value.toString();
    // Backslashes are doubled first; otherwise the backslashes added for tab, newline and return
    // would be doubled again. A tab becomes the two characters \t, while a real backslash followed
    // by t becomes \\t.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

// Our tables, and with demo the demonstration catalogue, in a new database: all or nothing.
int FillNewDatabase(Database &db, bool demo)
{
    // Stays 0 without --demo, which Created then does not print.
    int products = 0;
    // Commit is the last step, so an exception from the schema or the demo insert leaves before
    // the transaction is committed.
    Transaction trans(db);
    CreateSchema(db);
    if (demo) {
        products = InsertDemoCatalogue(db);
        // Runs inside the same transaction as the demo rows, so the index is committed with them.
        IndexQueuedSections(db);
    }
    trans.Commit();
    return products;
}

// The location passes through ShownLocation before it is printed; the result is always 0, the
// success status.
int Created(const QString &location, bool demo, int products)
{
    if (demo)
        Print(stdout, QStringLiteral("已创建数据库 %1 (演示数据: %2 种药品)\n").arg(ShownLocation(location)).arg(products));
    else
        Print(stdout, QStringLiteral("已创建数据库 %1\n").arg(ShownLocation(location)));
    return 0;
}

int Create(const QStringList &args)
{
    bool demo = false;
    QStringList files;
    for (const QString &arg : args) {
        // --demo may stand anywhere. Any other argument starting with '-' is refused, except a
        // lone "-", which counts as a file name.
        if (arg == QLatin1String("--demo"))
            demo = true;
        else if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
            return UsageError();
        else
            files << arg;
    }
    // Exactly one non-empty location: "create --demo a.mdb" passes, "create a.mdb b.mdb" does not.
    if (files.size() != 1 || files[0].isEmpty())
        return UsageError();
    const QString path = files[0];
    // No cleanup here: an exception goes up to Run's handlers.
    if (IsServerLocation(path)) {
        // The server database exists already (the server's administrator makes it); it gets our tables.
        std::unique_ptr<Database> db = OpenEmptyServerDatabase(path, PasswordFor(path));
        const int products = FillNewDatabase(*db, demo);
        db->Close();
        return Created(path, demo, products);
    }
    // Checked before PathTaken so that a folder gets its own message.
    if (QFileInfo(path).isDir())
        return Fail(QStringLiteral("对不起!该位置已有同名的文件夹, 未作任何改动: %1").arg(path));
    if (PathTaken(path))
        return Fail(QStringLiteral("对不起!文件已存在, 未作任何改动: %1").arg(path));

    // Side files that already exist are left alone on failure; only those absent now are removed.
    QStringList created; // the side files that are not there yet are ours to remove
    for (const QString &file : EngineFiles(path))
        if (!PathTaken(file))
            created << file;

    int products = 0;
    try {
        // The database object lives only in this block, so it is destroyed before either catch
        // handler removes the files.
        std::unique_ptr<Database> db = CreateDatabase(path, PasswordFor(path));
        products = FillNewDatabase(*db, demo);
        db->Close();
    } catch (const DbError &e) {
        RemoveCreated(created);
        return Fail(e.description());
    } catch (const std::exception &e) {
        RemoveCreated(created);
        return Fail(QStringLiteral("创建数据库失败: %1").arg(QString::fromUtf8(e.what())));
    }
    return Created(path, demo, products);
}

int Sql(const QStringList &args)
{
    // args[0] is the database and args[1] the statement; a blank statement is refused before
    // anything is opened.
    if (args.size() < 2 || args[1].trimmed().isEmpty())
        return UsageError();
    const QString sql = args[1];
    Params params;
    for (int i = 2; i < args.size(); ++i)
        params << BindValue(args[i]);

    std::unique_ptr<Database> db = OpenDatabase(args[0], PasswordFor(args[0]));
    // Statements that return no rows are executed, and only the affected-row count is printed.
    if (!db->ReturnsRows(sql, params)) {
        const long long changed = db->Execute(sql, params);
        Print(stdout, QString::number(changed) + QLatin1Char('\n'));
        return 0;
    }
    // Read-only: this path only reads rows.
    std::unique_ptr<Recordset> rs = db->OpenRecordset(sql, params, dbReadOnly);
    // The column count is taken once and used for every row.
    const int columns = rs->FieldCount();
    for (; !rs->Eof(); rs->MoveNext()) {
        QString line;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += QLatin1Char('\t');
            line += CellText(rs->Value(c));
        }
        Print(stdout, line + QLatin1Char('\n'));
    }
    rs->Close();
    return 0;
}

int Compact(const QStringList &args)
{
    if (args.size() != 1)
        return UsageError();
    if (IsServerLocation(args[0]))
        return Fail(QStringLiteral("服务器上的数据库由数据库服务器自行整理和回收空间, 不能也无须用本命令压缩;"
                                   " 未作任何改动: %1").arg(ShownLocation(args[0])));
    // The same password opens the file and is handed to the compaction.
    const QString password = PasswordFor(args[0]);
    std::unique_ptr<Database> db = OpenDatabase(args[0], password);
    // On success the result's message goes to standard output; on failure it goes to Fail.
    const CompactResult result = CompactDatabaseFile(db, args[0], password);
    if (!result.ok)
        return Fail(result.message);
    Print(stdout, result.message + QLatin1Char('\n'));
    return 0;
}

int Check(const QStringList &args)
{
    if (args.size() != 1)
        return UsageError();
    // For a server, both the work-copy check and the leftover report are skipped.
    const bool server = IsServerLocation(args[0]);
    // A work copy may be cut off anywhere and still pass the checks below.
    const QString workCopy = server ? QString() : DescribeWorkCopy(args[0]);
    if (!workCopy.isEmpty())
        return Fail(workCopy);
    std::unique_ptr<Database> db = OpenDatabase(args[0], PasswordFor(args[0]));
    QStringList problems;
    try {
        // A DbError raised by the check is reported as damage, not as a general failure.
        problems = db->IntegrityCheck();
    } catch (const DbError &e) {
        // The file opened, so a page the check cannot read is damage.
        return Fail(QStringLiteral("数据库完整性检查未能完成, 文件可能已损坏: %1").arg(e.description()));
    }
    if (!problems.isEmpty())
        return Fail(QStringLiteral("数据库完整性检查发现问题, 文件已损坏: %1").arg(problems.join(QStringLiteral("; "))));
    // A sound file is still no use to the program without its tables.
    const QStringList missing = MissingTables(*db);
    if (!missing.isEmpty())
        return Fail(QStringLiteral("数据库中缺少本程序的数据表: %1").arg(missing.join(QStringLiteral(", "))));
    // "ok" goes to standard output before any leftover note, which goes to standard error, so
    // standard output holds only "ok".
    Print(stdout, QStringLiteral("ok\n"));
    // What an interrupted compaction left beside the file is a note, not a fault of the file.
    const QString leftovers = server ? QString() : DescribeCompactionLeftovers(args[0]);
    if (!leftovers.isEmpty())
        Print(stderr, leftovers + QLatin1Char('\n'));
    return 0;
}

// Reads one password: from the terminal without echo after a prompt, else one
// line of standard input. False at the end of the input.
bool ReadPassword(const char *prompt, QString &password)
{
#ifdef Q_OS_UNIX
    // Without a terminal there is no prompt and no echo change; the line is read straight from
    // standard input.
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved {};
    if (terminal) {
        Print(stderr, QString::fromUtf8(prompt));
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only echo is turned off; the saved settings are restored after the read.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
    std::string line;
    bool got = false;
    // Reads up to the newline or the end of input. got turns true on any character, newline
    // included, so an empty line yields an empty password and true; only end of input with nothing
    // read gives false.
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        got = true;
        if (c == '\n')
            break;
        line.push_back(char(c));
    }
#ifdef Q_OS_UNIX
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed, so a newline is printed to keep later output on its own
        // line.
        Print(stderr, QStringLiteral("\n"));
    }
#endif
    // Drops the carriage return of a CRLF line end.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    password = QString::fromStdString(line);
    // The std::string buffer is overwritten once the password has been copied out.
    std::fill(line.begin(), line.end(), '\0');
    return got;
}

int Rekey(const QStringList &args)
{
    // A path starting with '-' is refused as usage, not taken as a file.
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-')))
        return UsageError();
    const QString path = args[0];
    if (IsServerLocation(path))
        return Fail(QStringLiteral("服务器用户的密码在数据库服务器上更改 (请数据库管理员修改), 本命令不能更改;"
                                   " 未作任何改动: %1").arg(ShownLocation(path)));
    QString oldPassword, newPassword, again;
    // The || short-circuits: the new password is not asked for when the old one could not be read.
    if (!ReadPassword("旧密码: ", oldPassword) || !ReadPassword("新密码: ", newPassword))
        return Fail(QStringLiteral("没有读到旧密码和新密码 (请从终端输入, 或在标准输入中各占一行), 密码没有更改。"));
#ifdef Q_OS_UNIX
    // Confirmation is asked only at a terminal; piped input supplies just the old and the new
    // line.
    if (::isatty(STDIN_FILENO) && (!ReadPassword("再次输入新密码: ", again) || again != newPassword))
        return Fail(QStringLiteral("两次输入的新密码不一致, 密码没有更改。"));
#endif
    // Checked after all reads; an empty old password is still tried.
    if (newPassword.isEmpty())
        return Fail(QStringLiteral("新密码不能为空, 密码没有更改。"));
    // Held alone: a connection still using the old password would fail at its next read.
    std::unique_ptr<Database> db = OpenDatabase(path, oldPassword, FileUse::Alone);
    db->ChangePassword(newPassword);
    db->Close();
    Print(stdout, QStringLiteral("已更改数据库 %1 的密码。请把新密码写入程序目录下 velmora.ini 的 [Database] Password"
                                 " (或环境变量 VELMORA_DB_PASSWORD)。\n")
                      .arg(path));
    return 0;
}

int Reindex(const QStringList &args)
{
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-')))
        return UsageError();
    std::unique_ptr<Database> db = OpenDatabase(args[0], PasswordFor(args[0]));
    // A server database is opened, then closed with a note, and this returns 0: it is not a
    // failure.
    if (db->Kind() == Storage::Server) {
        db->Close();
        Print(stdout, QStringLiteral("数据库服务器上的检索直接查找各章节, 不使用全文检索索引, 无需重建: %1\n")
                          .arg(ShownLocation(args[0])));
        return 0;
    }
    RebuildSectionIndex(*db);
    db->Close();
    Print(stdout, QStringLiteral("已重建数据库 %1 的全文检索索引。\n").arg(ShownLocation(args[0])));
    return 0;
}

int Search(const QStringList &args)
{
    QStringList plain;
    SearchQuery query;
    for (int i = 0; i < args.size(); ++i) {
        // --section may stand anywhere and takes the next argument as its name.
        if (args[i] == QLatin1String("--section")) {
            if (i + 1 >= args.size())
                return UsageError();
            // indexOf gives -1 for an unknown name, which is answered with the list of valid
            // names.
            query.section = int(kSectionCaptions.indexOf(args[++i]));
            if (query.section < 0)
                return Fail(QStringLiteral("没有名为“%1”的章节。章节有: %2")
                                .arg(args[i], kSectionCaptions.join(QStringLiteral("、"))));
        } else {
            plain << args[i];
        }
    }
    // The remaining arguments must be exactly the database and the query.
    if (plain.size() != 2)
        return UsageError();
    query.text = plain[1];
    std::unique_ptr<Database> db = OpenDatabase(plain[0], PasswordFor(plain[0]));
    FullTextSearch search(*db);
    // A server scans the sections for every page: fewer, larger pages there.
    const int pageSize = db->Kind() == Storage::Server ? 10000 : 500;
    // Pages are fetched until one comes back short. With 1200 hits and pages of 500, the pages
    // hold 500, 500 and 200, and the third ends the loop. With exactly 1000 hits, a fourth, empty
    // page ends it.
    for (int offset = 0;; offset += pageSize) {
        const QVector<SectionHit> page = search.Page(query, offset, pageSize);
        for (const SectionHit &hit : page)
            Print(stdout, QStringLiteral("%1\t%2\t%3\t%4\n")
                              .arg(hit.proId)
                              .arg(CellText(hit.form), kSectionCaptions[hit.section], CellText(hit.snippet)));
        if (page.size() < pageSize)
            break;
    }
    db->Close();
    return 0;
}

} // namespace

int Run(const QStringList &args)
{
    // With no arguments there is no command, so only the usage line is printed.
    if (args.isEmpty())
        return UsageError();
    const QString command = args[0];
    const QStringList rest = args.mid(1);
    // Called on every argument after the command before any handler sees them, help included.
    HideSecretsOf(rest);
    // Help is handled before the try block and opens nothing.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        Print(stdout, QString::fromUtf8(kHelp));
        return 0;
    }
    try {
        if (command == QLatin1String("create"))
            return Create(rest);
        if (command == QLatin1String("sql"))
            return Sql(rest);
        if (command == QLatin1String("compact"))
            return Compact(rest);
        if (command == QLatin1String("check"))
            return Check(rest);
        if (command == QLatin1String("rekey"))
            return Rekey(rest);
        if (command == QLatin1String("copy"))
            return Copy(rest);
        if (command == QLatin1String("import"))
            return Import(rest);
        if (command == QLatin1String("reindex"))
            return Reindex(rest);
        if (command == QLatin1String("search"))
            return Search(rest);
        if (command == QLatin1String("pdf"))
            return Pdf(rest);
    } catch (const DbError &e) {
        return Fail(e.description());
    } catch (const std::exception &e) {
        return Fail(QStringLiteral("操作失败: %1").arg(QString::fromUtf8(e.what())));
    }
    // Any word not matched above is answered with the usage line.
    return UsageError();
}

} // namespace velmora::tool
