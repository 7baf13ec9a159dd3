#pragma once
// A product's monograph laid out for paper: the names, categories, manufacturer
// and agents, then the eleven sections of each dosage form, with a header (the
// product's name) and a footer (date, "第 n 页 / 共 m 页") on every page. It
// paints on any paged device: a QPdfWriter for a file, a QPrinter for paper.

#include "print/monograph.h"

#include <QDate>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

namespace velmora {

// The font every page is set in; it is embedded in the PDF, so a file reads
// the same on a machine without Chinese fonts.
extern const QString kMonographFont; // "WenQuanYi Micro Hei"

// Shown in place of a section that is Null or empty, so a missing 禁忌 is not
// read as "no contraindications".
extern const QString kSectionNotFilled; // "(未填写)"

class MonographDocument {
public:
    explicit MonographDocument(Monograph monograph, QDate date = QDate::currentDate());
    ~MonographDocument();

    const Monograph &monograph() const { return monograph_; }
    QString title() const; // the trade name, for the PDF's title and a print job's name

    // Lays the monograph out for the device's page and paints every page; the
    // device's page size and margins stay as set. Returns the number of pages,
    // 0 when the device could not be painted on. Throws DbError when the font
    // is not installed.
    int Render(QPagedPaintDevice &device) const;

    MonographDocument(const MonographDocument &) = delete;
    MonographDocument &operator=(const MonographDocument &) = delete;

private:
    Monograph monograph_;
    QDate date_;
    std::unique_ptr<QTextDocument> doc_;
};

// Writes the monograph as an A4 PDF to path: into a temporary file beside it,
// renamed over path only when complete, so a failure leaves no file behind.
// Returns the number of pages. Throws DbError (kind Io) with a Chinese
// description when it cannot be written.
int WriteMonographPdf(const MonographDocument &document, const QString &path);

} // namespace velmora
