#pragma once
// The hits of a full-text search as a table (product, dosage form, section,
// snippet), loaded a page at a time as the view scrolls, and the delegate that
// draws a snippet with its hits marked.

#include "db/fulltext.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace velmora {

class SearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColProduct, ColForm, ColSection, ColSnippet, ColumnCount };
    // The snippet's marks (TextRanges) in the snippet column.
    static constexpr int MarksRole = Qt::UserRole + 1;
    static constexpr int kDefaultPageSize = 100;

    explicit SearchResultModel(QObject *parent = nullptr, int pageSize = kDefaultPageSize);

    // Loads the first page of the query's hits; the total is known at once when
    // that page is not full, else CountHits counts them (a count reads every hit,
    // so the window shows the first page before it counts). A failure (a bad query,
    // an unreadable database) throws and leaves the results shown before as they were.
    void Search(const SearchQuery &query);
    bool CountKnown() const { return total_ >= 0; }
    // Counts the hits of the current query when not yet known; throws on failure.
    void CountHits();
    void Clear();

    const SearchQuery &Query() const { return query_; }
    bool HasResults() const { return searched_; }
    int Total() const { return total_; } // -1 while not counted
    const SectionHit &Hit(int row) const { return hits_.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Loads the next page; a failure is shown once and ends the loading.
    void fetchMore(const QModelIndex &parent) override;

private:
    int pageSize_;
    SearchQuery query_;
    bool searched_ = false;
    int total_ = 0;
    bool exhausted_ = true; // no further page to load
    QVector<SectionHit> hits_;
};

// Draws the snippet column on one line with its marks in bold on a highlight colour.
class SnippetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The background of a marked hit, in the result list and in the section text.
QColor HitColour();

} // namespace velmora
