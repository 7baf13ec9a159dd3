/*
 * Implements the import command: it checks for exactly two non-empty paths, refuses a server
 * target, and converts the old Jet file using the target's password. It then prints, per table,
 * the rows read and written, plus every inconsistent row. A DbError becomes a one-line failure
 * with exit code 1.
 */
#include "importcmd.h"

#include "toolio.h"

#include "db/jetimport.h"

#include <QDir>

#include <cstdio>

namespace velmora::tool {

namespace {

// Builds the report as one line per table, then either a no-inconsistency note or the count and
// each row indented, then both paths with native separators.
QString Report(const JetImportResult &result, const QString &from, const QString &to)
{
    QString text;
    for (const JetTableCount &t : result.tables)
        text += QStringLiteral("%1: 读出 %2 行, 写入 %3 行\n").arg(t.table).arg(t.read).arg(t.written);
    if (result.inconsistencies.isEmpty()) {
        text += QStringLiteral("未发现不一致的数据。\n");
    } else {
        text += QStringLiteral("发现 %1 处不一致的数据, 已照原样导入:\n").arg(result.inconsistencies.size());
        for (const QString &line : result.inconsistencies)
            text += QStringLiteral("  %1\n").arg(line);
    }
    text += QStringLiteral("已将 %1 导入为 %2\n").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    return text;
}

} // namespace

int Import(const QStringList &args)
{
    if (args.size() != 2 || args[0].isEmpty() || args[1].isEmpty())
        return Fail(QStringLiteral("用法: velmora-db import OLD.mdb NEW.mdb"));
    // A server target is rejected before any password lookup or import.
    if (IsServerLocation(args[1]))
        return Fail(QStringLiteral("import 只生成新的数据库文件; 要把药品目录放到数据库服务器上, 请先导入为文件,"
                                   " 再用 velmora-db copy 复制到服务器。未作任何改动。"));
    const QString password = PasswordFor(args[1]);
    try {
        const JetImportResult result = ImportJetFile(args[0], args[1], password);
        Print(stdout, Report(result, args[0], args[1]));
        return 0;
    } catch (const DbError &e) {
        return Fail(QStringLiteral("导入失败, 未建立新文件: %1").arg(e.description()));
    }
}

} // namespace velmora::tool
