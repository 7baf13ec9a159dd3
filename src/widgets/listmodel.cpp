/*
 * Presents a ListRows as a flat Qt list model and keeps attached views in step while rows are read
 * lazily, added, removed or replaced. Rows are read on when a view scrolls to the end (fetchMore),
 * through readTo and readAll, and during searches. Rows read from before the held ones are
 * inserted at the top. Each change sits between the matching begin and end calls, and hint_ is
 * shifted or cleared on every insertion at the top, removal or reset, so it keeps naming the same
 * entry.
 */
#include "widgets/listmodel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace velmora {

int ListModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has children, which keeps the model a flat list.
    return parent.isValid() ? 0 : rows_.size();
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    // A row past those held yields an empty variant, so a stale index shows nothing.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return rows_.text(index.row()).toString();
    if (role == Qt::UserRole)
        return rows_.data(index.row());
    // Only the type-ahead row gets a background: the palette highlight at alpha 70 of 255.
    if (role == Qt::BackgroundRole && index.row() == hint_) {
        QColor c = QGuiApplication::palette().color(QPalette::Highlight);
        c.setAlpha(70); // lighter than a selection, which it is not
        return QBrush(c);
    }
    return {};
}

namespace {
constexpr int kScrollBatch = 500;  // rows read when the view reaches the end of those read
constexpr int kSearchBatch = 20000; // rows read at a time while a search reads on
} // namespace

bool ListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && rows_.hasMore();
}

void ListModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        readMore(kScrollBatch);
}

// The inserted range starts at the old size. For example, with 300 held and 500 read, rows 300 to
// 799 are announced.
bool ListModel::readMore(int count)
{
    const ListRows more = rows_.readMore(count);
    if (more.empty())
        return false;
    const int at = rows_.size();
    beginInsertRows({}, at, at + more.size() - 1);
    rows_.insertRead(more);
    endInsertRows();
    return true;
}

void ListModel::readTo(int count)
{
    // Each pass asks for the shortfall but at least kScrollBatch. With 100 held and count 120, it
    // reads 500, not 20. It stops once readMore returns false.
    while (rows_.size() < count && readMore(std::max(count - rows_.size(), kScrollBatch))) {
    }
}

bool ListModel::readBefore(int count)
{
    return insertBefore(rows_.readBefore(count));
}

bool ListModel::insertBefore(const ListRows &more)
{
    if (more.empty())
        return false;
    beginInsertRows({}, 0, more.size() - 1);
    rows_.insertBefore(more);
    // The hint moves with its entry, for example from 3 to 503 after 500 rows come in. This
    // happens before endInsertRows, so views repainting on the signal see the new row.
    if (hint_ >= 0)
        hint_ += more.size();
    endInsertRows();
    return true;
}

// Every row before those held, in one insertion.
bool ListModel::readAllBefore()
{
    return insertBefore(rows_.readAllBefore());
}

void ListModel::readAll()
{
    readAllBefore();
    while (readMore(kSearchBatch)) {
    }
}

int ListModel::find(const IListControl::Match &match)
{
    // With every earlier row in place, row 0 is the list's first entry, so the first match found
    // is the first in the list.
    readAllBefore();
    return findAny(match);
}

int ListModel::findAny(const IListControl::Match &match)
{
    int found = FindRow(rows_, match);
    // Each batch read on is searched from its first new row, so rows already checked are not
    // scanned again.
    while (found < 0 && rows_.hasMore()) {
        const int from = rows_.size();
        if (!readMore(kSearchBatch))
            break;
        found = FindRow(rows_, match, from);
    }
    if (found < 0 && rows_.hasBefore()) {
        const int held = rows_.size();
        readAllBefore();
        // rows_.size() minus held is the count just put at the top (for example 1300 - 1000 =
        // 300), so only those new rows bound this search.
        found = FindRow(rows_, match, 0, rows_.size() - held);
    }
    return found;
}

void ListModel::replaceAll(ListRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    // The old hint row may no longer exist after the swap, so the hint is dropped.
    hint_ = -1;
    endResetModel();
}

void ListModel::append(const QString &text)
{
    const int row = rows_.size();
    beginInsertRows({}, row, row);
    rows_.append(text);
    endInsertRows();
}

void ListModel::remove(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.remove(row);
    // Removing the hint row clears the hint; removing a row above it moves it up by one.
    if (hint_ == row)
        hint_ = -1;
    else if (hint_ > row)
        --hint_;
    endRemoveRows();
}

void ListModel::setText(int row, const QString &text)
{
    rows_.setText(row, text);
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

} // namespace velmora

namespace velmora {

void ListModel::setHint(int row)
{
    // An out-of-range row means no hint, and an unchanged hint emits nothing.
    if (row < 0 || row >= rows_.size())
        row = -1;
    if (row == hint_)
        return;
    const int before = hint_;
    hint_ = row;
    // Both the old and new rows repaint their background only. For example, going from 4 to 9
    // emits for rows 4 and 9, and a -1 on either side is skipped.
    for (int r : {before, row})
        if (r >= 0) {
            const QModelIndex i = index(r);
            emit dataChanged(i, i, {Qt::BackgroundRole});
        }
}

} // namespace velmora
