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
    // A long list reads its next rows when the view scrolls to its end.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Reads more rows of a long list (inserted before entries added since
    // the fill); false when none came.
    bool readMore(int count);
    void readTo(int count); // until count entries are held or the list is whole
    // Reads rows before the first one held (a list that starts at an entry),
    // inserted at the top; false when none came.
    bool readBefore(int count);
    bool readAllBefore(); // false when none came
    void readAll();
    // The first entry that matches: the rows held, then rows read on until
    // one matches. A list that starts at an entry reads the rows before it first.
    int find(const IListControl::Match &match);
    // An entry that matches, for matches only one entry can meet (an id): the
    // rows held are looked at before any rows are read.
    int findAny(const IListControl::Match &match);

    const ListRows &rows() const { return rows_; }
    void replaceAll(ListRows rows); // one model reset
    void append(const QString &text);
    void remove(int row);
    void setText(int row, const QString &text);
    void setEntryData(int row, qint32 data) { rows_.setData(row, data); }

    // The entry type-ahead points at: shown highlighted, not selected; -1 for none.
    int hint() const { return hint_; }
    void setHint(int row);

private:
    bool insertBefore(const ListRows &more);

    ListRows rows_;
    int hint_ = -1;
};

} // namespace velmora
