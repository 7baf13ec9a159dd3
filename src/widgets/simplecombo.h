#pragma once
// A "simple" combo: an edit field with its list always open below it.
// Picking an entry puts its text into the edit field and runs the click
// handler; typing in the field leaves nothing selected.

#include "widgets/listcontrols.h"
#include <QWidget>

class QLineEdit;
class QListView;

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
    void ReplaceAll(std::vector<ListEntry> entries) override;

    void setOnDblClick(ClickHandler h) { onDblClick_ = std::move(h); }
    QLineEdit *edit() const { return edit_; }
    QListView *view() const { return view_; }

protected:
    void showIndex(int i) override;

private:
    void pick(int row);

    QLineEdit *edit_;
    QListView *view_;
    ClickHandler onDblClick_;
};

} // namespace velmora
