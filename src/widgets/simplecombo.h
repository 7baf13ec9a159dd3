#pragma once
// A "simple" combo: an edit field with its list always open below it. The
// list is a one-column table without headers or grid: rows of one fixed
// height need no layout pass over every row when an entry comes or goes,
// which a list view makes on each change of a list of a million names.
// Picking an entry puts its text into the edit field and runs the click
// handler; typing in the field leaves nothing selected, and brings the first
// entry whose text or pinyin code begins with the typed text to the top of the
// list, highlighted but not selected (type-ahead); Down then picks it.

#include "widgets/listcontrols.h"
#include <QWidget>

class QLineEdit;
class QTableView;

namespace velmora {

class SimpleCombo : public QWidget, public ModelListControl {
    Q_OBJECT
public:
    explicit SimpleCombo(QWidget *parent = nullptr);

    int ListIndex() const override;
    QString Text() const override;
    void SetText(const QString &text) override;
    // Emptying the list empties the edit field too.
    void Clear() override;
    void ReplaceRows(ListRows rows) override;

    void setOnDblClick(ClickHandler h) { onDblClick_ = std::move(h); }
    // The entry type-ahead points at, -1 for none.
    int TypeAheadIndex() const { return model_->hint(); }
    QLineEdit *edit() const { return edit_; }
    QTableView *view() const { return view_; }

protected:
    void showIndex(int i) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick(int row);
    void typeAhead(const QString &typed);

    QLineEdit *edit_;
    QTableView *view_;
    ClickHandler onDblClick_;
};

} // namespace velmora
