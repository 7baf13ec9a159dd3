#pragma once
// List-control adapters: a QComboBox or a QListView behind IListControl.
// The model holds the entries; setting the index by code runs the click
// handler at once, as a user's pick does (Qt alone would stay silent when the
// index does not change, or when it is set with signals blocked).

#include "db/listcontrol.h"
#include "widgets/listmodel.h"

#include <QPointer>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QListView;

namespace velmora {

using ClickHandler = std::function<void()>;

// Shared bookkeeping of the adapters over a ListModel.
class ModelListControl : public IListControl {
public:
    explicit ModelListControl(ListModel *model);

    void Clear() override;
    void AddItem(const QString &text) override;
    int NewIndex() const override { return newIndex_; }
    qint32 ItemData(int index) const override;
    void SetItemData(int index, qint32 data) override;
    QString List(int index) const override;
    void SetList(int index, const QString &text) override;
    int ListCount() const override;
    // Shows the entry as selected (no Qt signal) and runs the click handler.
    void SetListIndex(int index) final;
    void RemoveItem(int index) override;
    // A long list shows its first rows; its fill leaves NewIndex -1 (no entry added).
    void ReplaceRows(ListRows rows) override;
    int FindIf(const Match &match) const override;
    int FindOnly(const Match &match) const override;
    bool IsEmpty() const override;
    const ListRows *Rows() const override { return &model_->rows(); }

    void setOnClick(ClickHandler h) { onClick_ = std::move(h); }
    ListModel *model() const { return model_; }

protected:
    // Shows index i as selected without emitting signals.
    virtual void showIndex(int i) = 0;
    void click() const
    {
        if (onClick_)
            onClick_();
    }

    // Whether index is an entry, reading a long list on up to it.
    bool has(int index) const;

    ListModel *model_;
    int newIndex_ = -1;
    ClickHandler onClick_;
};

// A drop-down list or drop-down combo box.
class ComboList : public ModelListControl {
public:
    explicit ComboList(QComboBox *combo);
    int ListIndex() const override;
    QString Text() const override;
    void SetText(const QString &text) override;
    QComboBox *widget() const { return combo_; }

protected:
    void showIndex(int i) override;

private:
    QComboBox *combo_;
    bool typed_ = false; // the user has typed over the entry shown: nothing is selected
};

// Selection helpers for the views over a ListModel (list box and simple combo).
int selectedRow(const QAbstractItemView *view);
void showSelectedRow(QAbstractItemView *view, const ListModel *model, int row); // emits no signals

// A list box.
class ListBoxList : public ModelListControl {
public:
    explicit ListBoxList(QListView *view);
    int ListIndex() const override;
    QString Text() const override;
    void SetText(const QString &) override {}
    QListView *widget() const { return view_; }

protected:
    void showIndex(int i) override;

private:
    QListView *view_;
};

} // namespace velmora
