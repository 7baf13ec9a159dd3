#include "widgets/listmodel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace velmora {

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(entries_.size()))
        return {};
    const ListEntry &e = entries_[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return e.text;
    if (role == Qt::UserRole)
        return e.data;
    if (role == Qt::BackgroundRole && index.row() == hint_) {
        QColor c = QGuiApplication::palette().color(QPalette::Highlight);
        c.setAlpha(70); // lighter than a selection, which it is not
        return QBrush(c);
    }
    return {};
}

void ListModel::replaceAll(std::vector<ListEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    hint_ = -1;
    endResetModel();
}

void ListModel::append(const QString &text)
{
    const int row = int(entries_.size());
    beginInsertRows({}, row, row);
    entries_.push_back({text, 0, {}});
    endInsertRows();
}

void ListModel::remove(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        return;
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    if (hint_ == row)
        hint_ = -1;
    else if (hint_ > row)
        --hint_;
    endRemoveRows();
}

void ListModel::setText(int row, const QString &text)
{
    entries_.at(size_t(row)).text = text;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

} // namespace velmora

namespace velmora {

void ListModel::setHint(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        row = -1;
    if (row == hint_)
        return;
    const int before = hint_;
    hint_ = row;
    for (int r : {before, row})
        if (r >= 0) {
            const QModelIndex i = index(r);
            emit dataChanged(i, i, {Qt::BackgroundRole});
        }
}

} // namespace velmora
