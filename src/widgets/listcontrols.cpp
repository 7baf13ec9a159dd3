#include "widgets/listcontrols.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>

namespace velmora {

ModelListControl::ModelListControl(ListModel *model) : model_(model)
{
    // Rows read in before those held (a list that starts at an entry) move
    // the entry added last down.
    QObject::connect(model_, &QAbstractItemModel::rowsInserted, model_, [this](const QModelIndex &, int first, int last) {
        if (newIndex_ >= first)
            newIndex_ += last - first + 1;
    });
}

bool ModelListControl::has(int index) const
{
    if (index < 0)
        return false;
    model_->readTo(index + 1);
    return index < model_->rowCount();
}

void ModelListControl::Clear()
{
    model_->replaceAll(ListRows());
    newIndex_ = -1;
    showIndex(-1);
}

void ModelListControl::AddItem(const QString &text)
{
    const int keep = ListIndex();
    newIndex_ = -1;
    model_->append(text);
    newIndex_ = model_->rowCount() - 1;
    showIndex(keep); // adding never selects (Qt would select the first entry)
}

qint32 ModelListControl::ItemData(int index) const
{
    if (!has(index))
        return 0;
    return model_->rows().data(index);
}

void ModelListControl::SetItemData(int index, qint32 data)
{
    if (has(index))
        model_->setEntryData(index, data);
}

QString ModelListControl::List(int index) const
{
    if (!has(index))
        return {};
    return model_->rows().text(index).toString();
}

void ModelListControl::SetList(int index, const QString &text)
{
    if (!has(index))
        return;
    model_->setText(index, text);
    if (index == ListIndex())
        showIndex(index); // an edit field shows the selected entry's new text
}

int ModelListControl::ListCount() const
{
    model_->readAll();
    return model_->rowCount();
}

bool ModelListControl::IsEmpty() const
{
    return !has(0);
}

void ModelListControl::SetListIndex(int index)
{
    has(index); // a long list reads on up to the entry
    showIndex(index);
    click();
}

void ModelListControl::RemoveItem(int index)
{
    if (!has(index))
        return;
    const int sel = ListIndex();
    model_->remove(index);
    // The selection is gone when its entry is removed; later entries shift up.
    showIndex(sel == index ? -1 : (sel > index ? sel - 1 : sel));
    newIndex_ = -1;
}

void ModelListControl::ReplaceRows(ListRows rows)
{
    newIndex_ = -1;
    const bool whole = rows.complete();
    model_->replaceAll(std::move(rows));
    newIndex_ = whole ? model_->rowCount() - 1 : -1;
    showIndex(-1);
}

int ModelListControl::FindIf(const Match &match) const
{
    return model_->find(match);
}

int ModelListControl::FindOnly(const Match &match) const
{
    return model_->findAny(match);
}

// ---- ComboList ----

ComboList::ComboList(QComboBox *combo) : ModelListControl(new ListModel(combo)), combo_(combo)
{
    combo_->setModel(model_);
    combo_->setCurrentIndex(-1);
    QObject::connect(combo_, qOverload<int>(&QComboBox::activated), combo_, [this](int) {
        typed_ = false;
        click();
    });
    // In an editable combo, text the user types selects nothing (as in the
    // simple combo): commands then do not act on the entry the text replaced.
    if (QLineEdit *edit = combo_->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, combo_, [this] { typed_ = true; });
}

int ComboList::ListIndex() const
{
    return typed_ ? -1 : combo_->currentIndex();
}

void ComboList::showIndex(int i)
{
    typed_ = false;
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(has(i) ? i : -1);
    if (i < 0 && combo_->isEditable())
        combo_->setEditText(QString());
}

QString ComboList::Text() const
{
    return combo_->currentText();
}

void ComboList::SetText(const QString &text)
{
    if (combo_->isEditable()) {
        combo_->setEditText(text);
        return;
    }
    // A drop-down list can only show one of its entries.
    const int i = combo_->findText(text, Qt::MatchExactly);
    if (i >= 0)
        showIndex(i);
}

// ---- ListBoxList ----

ListBoxList::ListBoxList(QListView *view) : ModelListControl(new ListModel(view)), view_(view)
{
    view_->setModel(model_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(view_, &QListView::clicked, view_, [this](const QModelIndex &) { click(); });
}

int selectedRow(const QAbstractItemView *view)
{
    const QModelIndexList sel = view->selectionModel()->selectedIndexes();
    return sel.isEmpty() ? -1 : sel.first().row();
}

void showSelectedRow(QAbstractItemView *view, const ListModel *model, int row)
{
    QItemSelectionModel *sm = view->selectionModel();
    const QSignalBlocker block(sm);
    if (row < 0 || row >= model->rowCount()) {
        sm->clear();
        return;
    }
    const QModelIndex idx = model->index(row);
    sm->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(idx);
    view->viewport()->update();
}

int ListBoxList::ListIndex() const
{
    return selectedRow(view_);
}

void ListBoxList::showIndex(int i)
{
    showSelectedRow(view_, model_, i);
}

QString ListBoxList::Text() const
{
    return List(ListIndex());
}

} // namespace velmora
