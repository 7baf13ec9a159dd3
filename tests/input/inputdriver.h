#pragma once
// Drives the real, modal input dialog from a test.

#include "input/frminput.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace velmora::test {

// Runs answer on the modal frmInput once it is open; a dialog the answer left
// open is closed so the test fails instead of hanging.
inline void WhenInputOpens(std::function<void(frmInput *)> answer, bool &leftOpen)
{
    leftOpen = false;
    QTimer::singleShot(0, [answer, &leftOpen] {
        auto *dlg = qobject_cast<frmInput *>(QApplication::activeModalWidget());
        QVERIFY2(dlg, "no input dialog is open");
        answer(dlg);
        if (dlg->isVisible()) {
            leftOpen = true;
            dlg->reject();
        }
    });
}

} // namespace velmora::test
