/*
 * Runs the poppler command-line tools on a PDF and parses their output into page texts and font
 * entries. Squeezed and InOrder then let tests look for text pieces in order while ignoring where
 * lines or spaces fall.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>

namespace velmora::test {

namespace {

QString Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A timeout after 60 s, a crash or a nonzero exit all give an empty string; PdfPages then
    // splits it into one blank page, which it drops, returning an empty list.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QStringList PdfPages(const QString &path)
{
    const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // pdftotext ends every page with a form feed
    return pages;
}

QList<PdfFont> PdfFonts(const QString &path)
{
    QList<PdfFont> fonts;
    const QStringList lines = Run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Index 2 skips the column heading line and the rule under it.
    for (int i = 2; i < lines.size(); ++i) { // after the heading and its rule
        // name, type (may be two words), encoding, emb, sub, uni, object number, generation
        const QStringList cells = lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (cells.size() >= 8)
            fonts.append({cells[0], cells[cells.size() - 5] == QLatin1String("yes")});
    }
    return fonts;
}

QString Squeezed(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

bool InOrder(const QString &text, const QStringList &pieces, QString *missing)
{
    const QString all = Squeezed(text);
    qsizetype from = 0;
    for (const QString &piece : pieces) {
        const qsizetype at = all.indexOf(Squeezed(piece), from);
        if (at < 0) {
            if (missing)
                *missing = piece;
            return false;
        }
        // The next search starts just past this match, so a piece that only occurs before the
        // previous one counts as missing.
        from = at + Squeezed(piece).size();
    }
    return true;
}

} // namespace velmora::test
