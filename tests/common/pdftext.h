#pragma once
// What poppler-utils read back from a PDF file, for tests of printed output.

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::test {

// The text of every page (pdftotext -layout), in page order; empty when the
// file cannot be read. A test fails on its own when pdftotext is missing.
QStringList PdfPages(const QString &path);

// The fonts pdffonts lists, with whether each is embedded.
struct PdfFont {
    QString name;
    bool embedded = false;
};
QList<PdfFont> PdfFonts(const QString &path);

// The text without any white space, so a line broken anywhere still matches.
QString Squeezed(const QString &text);

// True when every piece is found in text, each after the one before
// (compared without white space); else false with the first missing piece in missing.
bool InOrder(const QString &text, const QStringList &pieces, QString *missing = nullptr);

} // namespace velmora::test
