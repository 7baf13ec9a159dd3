#include "widgets/listmodel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace velmora {

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return rows_.text(index.row()).toString();
    if (role == Qt::UserRole)
        return rows_.data(index.row());
    if (role == Qt::BackgroundRole && index.row() == hint_) {
        QColor c = QGuiApplication::palette().color(QPalette::Highlight);
        c.setAlpha(70); // lighter than a selection, which it is not
        return QBrush(c);
    }
    return {};
}

void ListModel::replaceAll(ListRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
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
    if (row < 0 || row >= rows_.size())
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
