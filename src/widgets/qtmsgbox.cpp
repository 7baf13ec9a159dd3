/*
 * Shows MsgBox prompts as modal QMessageBox dialogs over the active window and turns the button
 * pressed into a vb result. InstallQtMsgBox registers this function as the MsgBox handler.
 */
#include "widgets/qtmsgbox.h"
#include "db/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace velmora {

static int showQtMsgBox(const QString &prompt, int style, const QString &title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(prompt);
    // The bits under 0x70 choose the icon; any other value there shows none.
    switch (style & 0x70) {
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // vbDefaultButton2 makes No the default, and Esc presses No, so anything but Yes returns vbNo.
    if ((style & 0x0F) == vbYesNo) {
        QPushButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton((style & vbDefaultButton2) ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? vbYes : vbNo;
    }
    // Every other button style gets one OK button, which is both default and Esc, so the result is
    // always vbOK.
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return vbOK;
}

void InstallQtMsgBox()
{
    SetMsgBoxHandler(showQtMsgBox);
}

} // namespace velmora
