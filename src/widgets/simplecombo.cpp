#include "widgets/simplecombo.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QScrollBar>
#include <QTimer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace velmora {

namespace {

constexpr int kRowsAbove = 500; // rows read when the view reaches the top of a list's rows held

// The list of a simple combo. Only the user's own moves in it are picks: a
// key that moves the current row reports it, while the current row Qt sets
// itself (on focus, or when an entry is removed) is no pick.
class PickList : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void(int)> onKeyPick;

    // A list that starts at an entry reads the rows before it as the view
    // reaches its top; the rows shown stay where they are.
    void readAbove(int count)
    {
        auto *list = static_cast<ListModel *>(model());
        const int before = list->rowCount();
        if (count > 0 ? !list->readBefore(count) : !list->readAllBefore())
            return;
        const int added = list->rowCount() - before;
        updateGeometries();
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(bar->value() + (verticalScrollMode() == ScrollPerPixel ? added * rowHeight(0) : added));
    }

protected:
    void verticalScrollbarValueChanged(int value) override
    {
        QTableView::verticalScrollbarValueChanged(value);
        // Later, so that a scroll to the selected entry made at once (after a
        // fill) reads nothing.
        if (value == verticalScrollBar()->minimum() && static_cast<ListModel *>(model())->rows().hasBefore())
            QTimer::singleShot(0, this, [this] {
                if (verticalScrollBar()->value() == verticalScrollBar()->minimum())
                    readAbove(kRowsAbove);
            });
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        // Moving up from the first rows held reads the rows before them; Home
        // (to the first entry) reads them all.
        const bool homeOrEnd = (e->key() == Qt::Key_Home || e->key() == Qt::Key_End) && e->modifiers() == Qt::NoModifier;
        if (static_cast<ListModel *>(model())->rows().hasBefore()) {
            const int key = e->key();
            if (key == Qt::Key_Home)
                readAbove(0);
            else if ((key == Qt::Key_Up || key == Qt::Key_PageUp) && currentIndex().row() <= kRowsAbove / 2)
                readAbove(kRowsAbove);
        }
        const QModelIndex before = currentIndex();
        if (homeOrEnd) {
            // Home and End go to the first and last entry, as in any list (a
            // table would go to the row's first and last column).
            QKeyEvent listKey(e->type(), e->key(), Qt::ControlModifier, e->text(), e->isAutoRepeat(), e->count());
            QTableView::keyPressEvent(&listKey);
            e->setAccepted(listKey.isAccepted());
        } else {
            QTableView::keyPressEvent(e);
        }
        const QModelIndex now = currentIndex();
        if (now.isValid() && now != before && onKeyPick)
            onKeyPick(now.row());
    }
    void showEvent(QShowEvent *e) override
    {
        // The selected (or type-ahead) entry, set while the list was hidden,
        // is scrolled to now that the list has its size.
        QTableView::showEvent(e);
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    }
    void focusInEvent(QFocusEvent *e) override
    {
        // Focus alone selects nothing (Qt would make the first entry current
        // and select it); the first key then moves to an entry and picks it.
        const bool hadSelection = selectionModel()->hasSelection();
        QTableView::focusInEvent(e);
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
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setTabKeyNavigation(false); // Tab leaves the list, as from any list
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->horizontalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 2);

    // A pick by mouse or keyboard in the list.
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex &i) { pick(i.row()); });
    connect(view_, &QTableView::activated, this, [this](const QModelIndex &i) { pick(i.row()); });
    static_cast<PickList *>(view_)->onKeyPick = [this](int row) { pick(row); };
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex &) {
        if (onDblClick_)
            onDblClick_();
    });
    // Typing leaves nothing selected, and points type-ahead at an entry.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString &typed) {
        {
            const QSignalBlocker block(view_->selectionModel());
            view_->selectionModel()->clear();
        }
        typeAhead(typed);
    });
    edit_->installEventFilter(this);
}

void SimpleCombo::typeAhead(const QString &typed)
{
    const int row = model_->find(TypeAheadMatch(typed));
    model_->setHint(row);
    if (row < 0)
        return;
    // The list's current row follows (no selection), so keys in the list go on from there.
    const QModelIndex idx = model_->index(row);
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    view_->scrollTo(idx, QAbstractItemView::PositionAtTop);
}

bool SimpleCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress && model_->hint() >= 0) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            pick(model_->hint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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
    model_->setHint(-1);
    // Laid out for its rows first (after a fill Qt does it later), so the
    // scroll to the entry is not cut short by the scroll bar's old range.
    if (i >= 0 && view_->isVisible())
        view_->doItemsLayout();
    showSelectedRow(view_, model_, i);
    // The edit field shows the selected entry's text.
    const int shown = ListIndex();
    if (shown >= 0)
        edit_->setText(List(shown));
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

void SimpleCombo::ReplaceRows(ListRows rows)
{
    ModelListControl::ReplaceRows(std::move(rows));
    edit_->clear();
}

void SimpleCombo::SetText(const QString &text)
{
    edit_->setText(text);
}

} // namespace velmora
