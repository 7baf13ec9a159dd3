#include "widgets/simplecombo.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace velmora {

namespace {

// The list of a simple combo. Only the user's own moves in it are picks: a
// key that moves the current row reports it, while the current row Qt sets
// itself (on focus, or when an entry is removed) is no pick.
class PickList : public QListView {
public:
    using QListView::QListView;
    std::function<void(int)> onKeyPick;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const QModelIndex before = currentIndex();
        QListView::keyPressEvent(e);
        const QModelIndex now = currentIndex();
        if (now.isValid() && now != before && onKeyPick)
            onKeyPick(now.row());
    }
    void focusInEvent(QFocusEvent *e) override
    {
        // Focus alone selects nothing (Qt would make the first entry current
        // and select it); the first key then moves to an entry and picks it.
        const bool hadSelection = selectionModel()->hasSelection();
        QListView::focusInEvent(e);
        if (!hadSelection) {
            const QSignalBlocker block(selectionModel());
            selectionModel()->clear();
            viewport()->update();
        }
    }
};

} // namespace

SimpleCombo::SimpleCombo(QWidget *parent)
    : QWidget(parent), ModelListControl(new ListModel(this)), edit_(new QLineEdit(this)), view_(new PickList(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(view_, 1);
    setFocusProxy(edit_);

    view_->setModel(model_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setUniformItemSizes(true); // long lists lay out without measuring every row

    // A pick by mouse or keyboard in the list.
    connect(view_, &QListView::clicked, this, [this](const QModelIndex &i) { pick(i.row()); });
    connect(view_, &QListView::activated, this, [this](const QModelIndex &i) { pick(i.row()); });
    static_cast<PickList *>(view_)->onKeyPick = [this](int row) { pick(row); };
    connect(view_, &QListView::doubleClicked, this, [this](const QModelIndex &) {
        if (onDblClick_)
            onDblClick_();
    });
    // Typing leaves nothing selected.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString &) {
        const QSignalBlocker block(view_->selectionModel());
        view_->selectionModel()->clear();
    });
}

void SimpleCombo::pick(int row)
{
    if (row == ListIndex() && edit_->text() == List(row))
        return; // the same pick reported twice (click and current change)
    showIndex(row);
    click();
}

int SimpleCombo::ListIndex() const
{
    return selectedRow(view_);
}

void SimpleCombo::showIndex(int i)
{
    showSelectedRow(view_, model_, i);
    if (i >= 0 && i < ListCount())
        edit_->setText(List(i));
}

QString SimpleCombo::Text() const
{
    return edit_->text();
}

void SimpleCombo::Clear()
{
    ModelListControl::Clear();
    edit_->clear();
}

void SimpleCombo::ReplaceAll(std::vector<ListEntry> entries)
{
    ModelListControl::ReplaceAll(std::move(entries));
    edit_->clear();
}

void SimpleCombo::SetText(const QString &text)
{
    edit_->setText(text);
}

} // namespace velmora
