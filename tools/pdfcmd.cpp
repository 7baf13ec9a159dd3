/*
 * Implements the pdf command. It parses three positional arguments and an optional --form,
 * requires a running QGuiApplication, looks up the product, and reads its monograph. It then
 * closes the database, writes the PDF, and prints the title, id and page count.
 */
#include "pdfcmd.h"

#include "toolio.h"

#include "print/monographdocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace velmora::tool {

int Pdf(const QStringList &args)
{
    QStringList positional;
    QString form;
    bool badOption = false;
    for (int i = 0; i < args.size(); ++i) {
        // --form takes the next argument only if it exists and is non-empty; otherwise it is
        // treated as an unknown option, so "a b c --form" fails with usage.
        if (args[i] == QLatin1String("--form") && i + 1 < args.size() && !args[i + 1].isEmpty())
            form = args[++i];
        else if (args[i].startsWith(QLatin1String("--")))
            badOption = true;
        else
            positional << args[i];
    }
    if (badOption || positional.size() != 3 || positional.contains(QString()))
        return Fail(QStringLiteral("用法: velmora-db pdf FILE PRODUCT OUT.pdf [--form 剂型]"));
    // main creates a QGuiApplication only when the first argument is pdf.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Fail(QStringLiteral("排版 PDF 需要图形环境 (QGuiApplication), 未写入文件。"));
    const QString &file = positional[0], &product = positional[1], &out = positional[2];

    try {
        std::unique_ptr<Database> db = OpenDatabase(file, PasswordFor(file));
        const qint32 id = FindProduct(*db, product);
        // An id of 0 counts as not found, so ReadMonograph is skipped.
        std::optional<Monograph> monograph = id ? ReadMonograph(*db, id, form) : std::nullopt;
        db->Close();
        if (!monograph)
            return Fail(QStringLiteral("找不到药品“%1”(既不是药品编号, 也不是商品名), 未写入 PDF 文件。").arg(product));
        const MonographDocument document(std::move(*monograph));
        const int pages = WriteMonographPdf(document, out);
        const QByteArray done = QStringLiteral("已将药品“%1”(编号 %2) 的说明书写入 %3, 共 %4 页。\n")
                                    .arg(document.title())
                                    .arg(id)
                                    .arg(QDir::toNativeSeparators(out))
                                    .arg(pages)
                                    .toUtf8();
        std::fwrite(done.constData(), 1, size_t(done.size()), stdout);
        return 0;
    } catch (const DbError &e) {
        return Fail(QStringLiteral("未写入 PDF 文件: %1").arg(e.description()));
    }
}

} // namespace velmora::tool
