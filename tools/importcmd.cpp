#include "importcmd.h"

#include "db/jetimport.h"
#include "db/settings.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace velmora::tool {

namespace {

void Write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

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
    if (args.size() != 2 || args[0].isEmpty() || args[1].isEmpty()) {
        Write(stderr, QStringLiteral("用法: velmora-db import OLD.mdb NEW.mdb\n"));
        return 1;
    }
    const QString password = LoadDbSettings(QCoreApplication::applicationDirPath()).password;
    try {
        const JetImportResult result = ImportJetFile(args[0], args[1], password);
        Write(stdout, Report(result, args[0], args[1]));
        return 0;
    } catch (const DbError &e) {
        QString message = QStringLiteral("导入失败, 未建立新文件: %1").arg(e.description());
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        Write(stderr, message + QLatin1Char('\n'));
        return 1;
    }
}

} // namespace velmora::tool
