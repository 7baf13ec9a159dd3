#include "commands.h"

#include "demo_catalogue.h"
#include "importcmd.h"

#include "db/compact.h"
#include "db/engine.h"
#include "db/schema.h"
#include "db/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace velmora::tool {
namespace {

const char kUsageLine[] =
    "用法: velmora-db create [--demo] FILE | sql FILE STATEMENT [VALUE...] | compact FILE | check FILE | import OLD NEW"
    " (velmora-db --help 查看说明)";

const char kHelp[] =
    "velmora-db — Velmora 药品数据库工具\n"
    "\n"
    "  velmora-db create [--demo] FILE\n"
    "      新建加密数据库 FILE 并建立空表; --demo 同时写入演示药品目录。\n"
    "      FILE 已存在时拒绝执行, 不改动该文件。\n"
    "  velmora-db sql FILE STATEMENT [VALUE...]\n"
    "      执行一条 Jet SQL 语句, VALUE 依次绑定到语句中的 ? 参数。\n"
    "      形如整数的 VALUE (可带负号, 无前导零, 如 42, -7, 0) 按整数绑定,\n"
    "      其余一律按文本绑定 (如 007, 3.5, O'Neil)。\n"
    "      SELECT 每行输出一行, 列之间以制表符分隔, Null 输出为空;\n"
    "      值中的反斜杠、制表符、换行、回车写作 \\\\ \\t \\n \\r。\n"
    "      其它语句输出受影响的行数。\n"
    "  velmora-db compact FILE\n"
    "      压缩 FILE, 原文件保留为同名 .bak 文件。\n"
    "  velmora-db check FILE\n"
    "      检查 FILE 的完整性和数据表, 无问题时输出 ok。\n"
    "  velmora-db import OLD.mdb NEW.mdb\n"
    "      把旧版 Access (Jet) 格式的药品数据库 OLD.mdb 转换为本程序的新数据库 NEW.mdb,\n"
    "      原有编号不变; 输出每个表读出和写入的行数及发现的不一致数据。\n"
    "      NEW.mdb 已存在时拒绝执行; 失败时不留下任何文件, OLD.mdb 从不改动。\n"
    "\n"
    "密码取自环境变量 VELMORA_DB_PASSWORD, 否则取程序目录下 velmora.ini 的\n"
    "[Database] Password, 否则使用默认密码。成功时退出码为 0, 失败时为 1。\n";

void Print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// One line on stderr, exit code 1.
int Fail(QString message)
{
    message.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Print(stderr, message.trimmed() + QLatin1Char('\n'));
    return 1;
}

int UsageError() { return Fail(QString::fromUtf8(kUsageLine)); }

QString Password() { return LoadDbSettings(QCoreApplication::applicationDirPath()).password; }

bool PathTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Integers without a leading zero bind as integers, so "Pro_ID=?" matches; all else is text.
QVariant BindValue(const QString &value)
{
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9][0-9]{0,17})$"));
    if (integer.match(value).hasMatch())
        return QVariant(value.toLongLong());
    return QVariant(value);
}

QString CellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    QString text = value.toString();
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

bool IsSelect(const QString &sql)
{
    // Blanks, opening parentheses and comments may come first.
    static const QRegularExpression select(QStringLiteral("^(?:\\s|\\(|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*select\\b"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    return select.match(sql).hasMatch();
}

// The database file and the engine's side files beside it.
QStringList EngineFiles(const QString &path)
{
    QStringList files;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        files << path + QLatin1String(suffix);
    return files;
}

// Removes the files a failed run created, and no other.
void RemoveCreated(const QStringList &created)
{
    for (const QString &file : created)
        QFile::remove(file);
}

int Create(const QStringList &args)
{
    bool demo = false;
    QStringList files;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--demo"))
            demo = true;
        else if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
            return UsageError();
        else
            files << arg;
    }
    if (files.size() != 1 || files[0].isEmpty())
        return UsageError();
    const QString path = files[0];
    if (QFileInfo(path).isDir())
        return Fail(QStringLiteral("对不起!该位置已有同名的文件夹, 未作任何改动: %1").arg(path));
    if (PathTaken(path))
        return Fail(QStringLiteral("对不起!文件已存在, 未作任何改动: %1").arg(path));

    QStringList created; // the side files that are not there yet are ours to remove
    for (const QString &file : EngineFiles(path))
        if (!PathTaken(file))
            created << file;

    int products = 0;
    try {
        std::unique_ptr<Database> db = CreateDatabase(path, Password());
        CreateSchema(*db);
        if (demo) {
            Transaction trans(*db);
            products = InsertDemoCatalogue(*db);
            trans.Commit();
        }
        db->Close();
    } catch (const DbError &e) {
        RemoveCreated(created);
        return Fail(e.description());
    } catch (const std::exception &e) {
        RemoveCreated(created);
        return Fail(QStringLiteral("创建数据库失败: %1").arg(QString::fromUtf8(e.what())));
    }
    if (demo)
        Print(stdout, QStringLiteral("已创建数据库 %1 (演示数据: %2 种药品)\n").arg(path).arg(products));
    else
        Print(stdout, QStringLiteral("已创建数据库 %1\n").arg(path));
    return 0;
}

int Sql(const QStringList &args)
{
    if (args.size() < 2 || args[1].trimmed().isEmpty())
        return UsageError();
    const QString sql = args[1];
    Params params;
    for (int i = 2; i < args.size(); ++i)
        params << BindValue(args[i]);

    std::unique_ptr<Database> db = OpenDatabase(args[0], Password());
    if (!IsSelect(sql)) {
        const long long changed = db->Execute(sql, params);
        Print(stdout, QString::number(changed) + QLatin1Char('\n'));
        return 0;
    }
    std::unique_ptr<Recordset> rs = db->OpenRecordset(sql, params, dbReadOnly);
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
    const QString password = Password();
    std::unique_ptr<Database> db = OpenDatabase(args[0], password);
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
    std::unique_ptr<Database> db = OpenDatabase(args[0], Password());
    QStringList problems;
    try {
        problems = db->IntegrityCheck();
    } catch (const DbError &e) {
        // The file opened, so a page the check cannot read is damage.
        return Fail(QStringLiteral("数据库完整性检查未能完成, 文件可能已损坏: %1").arg(e.description()));
    }
    if (!problems.isEmpty())
        return Fail(QStringLiteral("数据库完整性检查发现问题: %1").arg(problems.join(QStringLiteral("; "))));
    // A sound file is still no use to the program without its tables.
    const QStringList tables = db->TableDefs();
    QStringList missing;
    for (const QString &table : kDataTables)
        if (!tables.contains(table, Qt::CaseInsensitive))
            missing << table;
    if (!missing.isEmpty())
        return Fail(QStringLiteral("数据库中缺少本程序的数据表: %1").arg(missing.join(QStringLiteral(", "))));
    Print(stdout, QStringLiteral("ok\n"));
    return 0;
}

} // namespace

int Run(const QStringList &args)
{
    if (args.isEmpty())
        return UsageError();
    const QString command = args[0];
    const QStringList rest = args.mid(1);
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
        if (command == QLatin1String("import"))
            return Import(rest);
    } catch (const DbError &e) {
        return Fail(e.description());
    } catch (const std::exception &e) {
        return Fail(QStringLiteral("操作失败: %1").arg(QString::fromUtf8(e.what())));
    }
    return UsageError();
}

} // namespace velmora::tool
