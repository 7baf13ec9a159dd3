#pragma once
// The entries of a list control (text + item data) as a Qt model, shared by
// combo boxes, list boxes and the simple combo.

#include "db/listcontrol.h"
#include <QAbstractListModel>
#include <vector>

namespace velmora {

class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const std::vector<ListEntry> &entries() const { return entries_; }
    void replaceAll(std::vector<ListEntry> entries); // one model reset
    void append(const QString &text);
    void remove(int row);
    void setText(int row, const QString &text);
    void setEntryData(int row, qint32 data) { entries_.at(size_t(row)).data = data; }

    // The entry type-ahead points at: shown highlighted, not selected; -1 for none.
    int hint() const { return hint_; }
    void setHint(int row);

private:
    std::vector<ListEntry> entries_;
    int hint_ = -1;
};

} // namespace velmora
