#pragma once
// The input dialog: the user types a new value for one subject of a product,
// or picks one of the values already stored. One object per use: the caller
// sets bCreate, sComment (and sResult when changing), calls LoadAvailable,
// shows it modally, reads sResult and lResultID, and deletes it.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace velmora {

class SimpleCombo;

class frmInput : public QDialog {
    Q_OBJECT
public:
    explicit frmInput(QWidget *parent = nullptr);

    // Subject key: which stored values are offered (compared ignoring case).
    QString sComment;
    // Out: the record id of the first list entry equal to the result, 0 for a new value.
    qint32 lResultID = 0;
    // In (change mode): the current value to preselect. Out: the trimmed text, or "" on Cancel.
    QString sResult;
    // True: adding a value; false: changing one.
    bool bCreate = false;

    // Caption, prompt and list for sComment; preselects sResult in change mode.
    void LoadAvailable();

    void OKButton_Click();
    void CancelButton_Click();
    void cboInput_DblClick();

    QLabel *lblTip;
    SimpleCombo *cboInput;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void arrangeControls();
};

// Texts equal when letter case is ignored, for every alphabet Unicode folds.
bool SameIgnoringCase(const QString &a, const QString &b);

} // namespace velmora
