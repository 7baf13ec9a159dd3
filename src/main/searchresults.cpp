/*
 * Serves full-text search hits as a paged table and draws each snippet with its matched terms
 * highlighted. Search reads the first page and resets the model; the view then pulls further pages
 * through canFetchMore and fetchMore, each reading pageSize_ hits from the current row count.
 * exhausted_ gates fetching, and total_ holds the hit count once it is known, filled early by a
 * short page or on demand by CountHits. The snippet column also supplies marks under MarksRole,
 * which SnippetDelegate turns into bold, coloured ranges.
 */
#include "main/searchresults.h"

#include "db/errorbox.h"
#include "db/module1.h"
#include "db/schema.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace velmora {

namespace {

// Indexed by column number; headerData range-checks section before reading it.
const QString kColumnCaptions[SearchResultModel::ColumnCount] = {
    QStringLiteral("商品名"), QStringLiteral("剂型"), QStringLiteral("章节"), QStringLiteral("内容")};

// A snippet shows on one line; a line break keeps its place, so the marks still fit.
QString oneLine(QString text)
{
    // Replacement is one character for one, so mark offsets computed on the original snippet still
    // fit: in "a\nb", offset 2 is still 'b'.
    for (QChar &c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QColor HitColour()
{
    // Shared by the result list's marks and the display column's marks.
    return QColor(255, 221, 87);
}

// A page size of zero or less becomes 1, so every fetch reads at least one hit.
SearchResultModel::SearchResultModel(QObject *parent, int pageSize)
    : QAbstractTableModel(parent), pageSize_(qMax(1, pageSize))
{
}

void SearchResultModel::Search(const SearchQuery &query)
{
    // Everything is read before the model changes: a failure keeps the old results.
    QVector<SectionHit> first = FullTextSearch(Module1::Db()).Page(query, 0, pageSize_);
    beginResetModel();
    query_ = query;
    searched_ = true;
    // A short first page means every hit is loaded: with pageSize_ 50 and 12 hits, total_ is 12;
    // with 50 hits, total_ stays -1 because more may follow.
    exhausted_ = int(first.size()) < pageSize_;
    total_ = exhausted_ ? int(first.size()) : -1;
    hits_ = std::move(first);
    endResetModel();
}

void SearchResultModel::CountHits()
{
    // Skipped before any search, or when the count is already known.
    if (!searched_ || CountKnown())
        return;
    total_ = FullTextSearch(Module1::Db()).Count(query_);
}

void SearchResultModel::Clear()
{
    // total_ 0 with exhausted_ true keeps the view from fetching for an empty model.
    beginResetModel();
    query_ = SearchQuery();
    searched_ = false;
    total_ = 0;
    exhausted_ = true;
    hits_.clear();
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(hits_.size());
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= hits_.size())
        return {};
    const SectionHit &hit = hits_.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case ColProduct:
            return hit.productName;
        case ColForm:
            return hit.form;
        case ColSection:
            return kSectionCaptions.value(hit.section);
        case ColSnippet:
            // The tooltip keeps the snippet's own line breaks; the cell shows it on one line.
            return role == Qt::DisplayRole ? oneLine(hit.snippet) : hit.snippet;
        default:
            break;
        }
    }
    // Marks are offsets into the snippet text and are offered only for that column.
    if (role == MarksRole && index.column() == ColSnippet)
        return QVariant::fromValue(hit.marks);
    return {};
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return kColumnCaptions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SearchResultModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !exhausted_;
}

void SearchResultModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QVector<SectionHit> page;
    // The view asks again while it has room; after a failure it is not asked to.
    exhausted_ = true;
    if (!Guarded(QStringLiteral("无法读取更多检索结果:"), [&] {
            page = FullTextSearch(Module1::Db()).Page(query_, int(hits_.size()), pageSize_);
        }))
        return;
    // The hits may have changed since the count: loading ends with the first short page.
    if (page.isEmpty())
        return;
    const int first = int(hits_.size());
    // New rows follow the loaded ones: with 50 loaded and 20 arriving, rows 50 to 69 are inserted.
    beginInsertRows(QModelIndex(), first, first + int(page.size()) - 1);
    hits_ += page;
    endInsertRows();
    // Loading ends on a short page or once the known total is reached: with total_ 100 and
    // pageSize_ 50, the second page brings hits_ to 100 and stops it.
    exhausted_ = int(page.size()) < pageSize_ || (CountKnown() && int(hits_.size()) >= total_);
}

void SnippetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The copy has its text cleared so the style paints only background, selection and focus; the
    // text is then drawn below with its marks.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection, focus

    const TextRanges marks = index.data(SearchResultModel::MarksRole).value<TextRanges>();
    QList<QTextLayout::FormatRange> formats;
    // Each mark becomes a bold range with the hit colour and a black foreground, overriding the
    // pen colour chosen below.
    for (const auto &[start, length] : marks) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        range.format.setFontWeight(QFont::Bold);
        range.format.setBackground(HitColour());
        range.format.setForeground(QColor(Qt::black));
        formats << range;
    }
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The text is indented by the style's focus-frame margin plus one pixel.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QTextLayout layout(text, opt.font);
    layout.setFormats(formats);
    QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
    // A single unwrapped line that is far wider than any cell; the clip rectangle cuts off the
    // overflow.
    textOption.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();

    painter->save();
    // save and restore keep the clip and pen from leaking into other cells.
    painter->setClipRect(area);
    const bool selected = opt.state & QStyle::State_Selected;
    // Selected rows use the highlighted-text colour; the disabled palette group applies when the
    // item is not enabled.
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                      selected ? QPalette::HighlightedText : QPalette::Text));
    // Centres the line vertically: an area at top 100 with height 24 and text 16 high puts top at
    // 104.
    const qreal top = area.top() + (area.height() - layout.boundingRect().height()) / 2;
    layout.draw(painter, QPointF(area.left() + margin, top));
    painter->restore();
}

} // namespace velmora
