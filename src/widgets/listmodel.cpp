#include "widgets/listmodel.h"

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
    return {};
}

void ListModel::replaceAll(std::vector<ListEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void ListModel::append(const QString &text)
{
    const int row = int(entries_.size());
    beginInsertRows({}, row, row);
    entries_.push_back({text, 0});
    endInsertRows();
}

void ListModel::remove(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        return;
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void ListModel::setText(int row, const QString &text)
{
    entries_.at(size_t(row)).text = text;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

} // namespace velmora
