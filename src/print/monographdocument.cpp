#include "print/monographdocument.h"

#include "db/msgbox.h"
#include "db/schema.h"
#include "db/statements.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace velmora {

const QString kMonographFont = QStringLiteral("WenQuanYi Micro Hei");
const QString kSectionNotFilled = QStringLiteral("(未填写)");

namespace {

// Point sizes.
constexpr qreal kTitleSize = 18;
constexpr qreal kHeadingSize = 13;
constexpr qreal kTextSize = 10.5;
constexpr qreal kBandSize = 8.5; // header and footer

QTextCharFormat charFormat(qreal size, bool bold, const QColor &color = Qt::black)
{
    QTextCharFormat f;
    f.setFontFamilies({kMonographFont});
    f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setForeground(color);
    return f;
}

// Stored texts may end their lines with CR LF (from the old editor) or CR.
QString paragraphs(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Marks a block (a heading, a caption, an agent's name) that belongs at the top of its text.
constexpr int kKeepWithNext = QTextFormat::UserProperty + 1;

class Writer {
public:
    explicit Writer(QTextDocument &doc) : cursor_(&doc) {}

    // A new paragraph (the document's first block is used for the first one).
    void block(qreal spaceBefore, bool indented = false, bool keepWithNext = false)
    {
        QTextBlockFormat f;
        if (keepWithNext)
            f.setProperty(kKeepWithNext, true);
        f.setTopMargin(spaceBefore);
        f.setIndent(indented ? 1 : 0);
        f.setTextIndent(0);
        f.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
        if (first_) {
            cursor_.setBlockFormat(f);
            first_ = false;
        } else {
            cursor_.insertBlock(f);
        }
    }
    void text(const QString &s, const QTextCharFormat &f) { cursor_.insertText(paragraphs(s), f); }

    // "caption: value" on one line; an empty value reads (无).
    void field(const QString &caption, const QString &value)
    {
        block(2);
        text(caption + QStringLiteral(": "), charFormat(kTextSize, true));
        text(value.isEmpty() ? QStringLiteral("(无)") : value, charFormat(kTextSize, false));
    }
    void heading(const QString &s)
    {
        block(14, false, true);
        text(s, charFormat(kHeadingSize, true));
    }

private:
    QTextCursor cursor_;
    bool first_ = true;
};

void layOut(QTextDocument &doc, const Monograph &m)
{
    doc.setDefaultFont(QFont(kMonographFont, int(kTextSize)));
    doc.setDocumentMargin(0);
    doc.setIndentWidth(12);
    Writer w(doc);
    w.block(0);
    w.text(m.tradeName, charFormat(kTitleSize, true));
    w.field(QStringLiteral("通用名"), m.commonName);
    w.field(QStringLiteral("英文名"), m.englishNames.join(QStringLiteral("; ")));
    w.field(QStringLiteral("MIMS分类(中文)"), m.kindsChinese.join(QStringLiteral("; ")));
    w.field(QStringLiteral("MIMS分类(英文)"), m.kindsEnglish.join(QStringLiteral("; ")));
    w.field(QStringLiteral("制造商"), m.manufacturer);

    w.heading(QStringLiteral("代理商"));
    if (m.agents.isEmpty()) {
        w.block(2);
        w.text(QStringLiteral("(无)"), charFormat(kTextSize, false));
    }
    for (const MonographAgent &agent : m.agents) {
        w.block(6, false, true);
        w.text(agent.name, charFormat(kTextSize, true));
        for (int i = 0; i < schema::kAgentContactColumns.size(); ++i) {
            w.block(0, true);
            w.text(schema::kAgentContactColumns[i] + QStringLiteral(": "), charFormat(kTextSize, false, Qt::darkGray));
            w.text(agent.contacts.value(i), charFormat(kTextSize, false));
        }
    }

    if (m.forms.isEmpty()) {
        w.heading(QStringLiteral("剂型"));
        w.block(2);
        w.text(QStringLiteral("(无)"), charFormat(kTextSize, false));
    }
    for (const MonographForm &form : m.forms) {
        w.heading(QStringLiteral("剂型: ") + form.name);
        for (int i = 0; i < kSectionCaptions.size(); ++i) {
            w.block(8, false, true);
            w.text(kSectionCaptions[i], charFormat(kTextSize + 0.5, true));
            const QString body = form.sections.value(i);
            w.block(2, true);
            if (body.trimmed().isEmpty())
                w.text(kSectionNotFilled, charFormat(kTextSize, false, Qt::gray));
            else
                w.text(body, charFormat(kTextSize, false));
        }
    }
}

// The layout places a line it moves to the next page a rounding error above
// the page's top edge: half a pixel counts as the next page.
constexpr qreal kEdge = 0.5;

int pageOf(qreal y, qreal pageHeight)
{
    return int((y + kEdge) / pageHeight);
}

// Top of a block's first line in the document, -1 when it has none.
qreal firstLineTop(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    return layout && layout->lineCount() > 0 ? layout->position().y() + layout->lineAt(0).y() : -1;
}

// The first heading or caption left alone at the foot of a page, with its
// text on the next; an invalid block when there is none.
QTextBlock strandedHeading(const QTextDocument &doc, qreal pageHeight)
{
    for (QTextBlock b = doc.begin(); b.isValid() && b.next().isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        if (!f.boolProperty(kKeepWithNext) || f.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore)
            continue;
        const qreal top = firstLineTop(b), nextTop = firstLineTop(b.next());
        if (top >= 0 && nextTop >= 0 && pageOf(nextTop, pageHeight) != pageOf(top, pageHeight))
            return b;
    }
    return {};
}

// The document laid out in pages of size for device, each heading or caption
// on the page of its text. A stranded one starts the next page; since that
// moves everything after it, each pass moves one and lays out afresh (a
// changed document is laid out again only lazily, so it is cloned instead).
std::unique_ptr<QTextDocument> paginate(const QTextDocument &source, QPaintDevice &device, const QSizeF &size)
{
    std::unique_ptr<QTextDocument> work(source.clone());
    for (;;) {
        std::unique_ptr<QTextDocument> doc(work->clone());
        doc->documentLayout()->setPaintDevice(&device);
        doc->setPageSize(size);
        doc->documentLayout()->blockBoundingRect(doc->lastBlock()); // lays out every block
        const QTextBlock stranded = strandedHeading(*doc, size.height());
        if (!stranded.isValid())
            return doc;
        const QTextBlock block = work->findBlockByNumber(stranded.blockNumber());
        QTextBlockFormat f = block.blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(f);
    }
}

} // namespace

MonographDocument::MonographDocument(Monograph monograph, QDate date)
    : monograph_(std::move(monograph)), date_(date), doc_(std::make_unique<QTextDocument>())
{
    layOut(*doc_, monograph_);
}

MonographDocument::~MonographDocument() = default;

QString MonographDocument::title() const
{
    return monograph_.tradeName;
}

int MonographDocument::Render(QPagedPaintDevice &device) const
{
    // Another font would leave Chinese text without glyphs on paper.
    if (!QFontDatabase::hasFamily(kMonographFont))
        throw DbError(ErrorKind::Other, QStringLiteral("缺少字体 %1 (Debian 软件包 fonts-wqy-microhei), 无法排版药品说明书。")
                                            .arg(kMonographFont));
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // Lengths in device pixels; the painter's origin is the top left of the printable area.
    const qreal mm = device.logicalDpiY() / 25.4;
    const QRectF area(0, 0, device.width(), device.height());
    QFont band(kMonographFont);
    band.setPointSizeF(kBandSize);
    const qreal bandHeight = QFontMetricsF(band, &device).height();
    const qreal gap = 4 * mm;
    const QRectF body(area.left(), area.top() + bandHeight + gap, area.width(),
                      area.height() - 2 * (bandHeight + gap));

    // Laid out for this device and page; the layout breaks pages between lines, never inside one.
    const std::unique_ptr<QTextDocument> doc = paginate(*doc_, device, body.size());
    const int pages = doc->pageCount();

    const QPen rule(Qt::darkGray, 0.2 * mm);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.setFont(band);
        painter.setPen(Qt::black);
        const QRectF header(area.left(), area.top(), area.width(), bandHeight);
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, monograph_.tradeName);
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, kAppTitle);
        const QRectF footer(area.left(), area.bottom() - bandHeight, area.width(), bandHeight);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, date_.toString(Qt::ISODate));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages));
        painter.setPen(rule);
        painter.drawLine(QPointF(area.left(), header.bottom() + gap / 2), QPointF(area.right(), header.bottom() + gap / 2));
        painter.drawLine(QPointF(area.left(), footer.top() - gap / 2), QPointF(area.right(), footer.top() - gap / 2));

        painter.save();
        painter.translate(body.left(), body.top() - page * body.height());
        // A line the layout moved to the next page starts on (or a hair above)
        // the page edge, and the page before ends there: kept off both edges,
        // the clip leaves each line to its own page, so none is painted
        // (clipped, but still in the file's text) twice.
        doc->drawContents(&painter, QRectF(0, page * body.height() + kEdge, body.width(), body.height() - 2 * kEdge));
        painter.restore();
    }
    painter.end();
    return pages;
}

int WriteMonographPdf(const MonographDocument &document, const QString &path)
{
    const auto failed = [&path](const QString &why) {
        return DbError(ErrorKind::Io, QStringLiteral("无法写入 PDF 文件 %1: %2").arg(path, why));
    };
    if (QFileInfo(path).isDir())
        throw failed(QStringLiteral("该位置已有同名的文件夹。"));
    QSaveFile file(path);
    int pages = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setTitle(document.title());
        writer.setCreator(kAppTitle);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        pages = document.Render(writer);
        if (pages == 0)
            throw failed(QStringLiteral("无法生成页面。"));
    }
    if (!file.commit())
        throw failed(file.errorString());
    return pages;
}

} // namespace velmora
