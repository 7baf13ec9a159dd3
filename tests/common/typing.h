#pragma once
// Typing into an edit field as a user does: ASCII by key presses, any other
// character committed by an input method, as Chinese is typed.

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace velmora::test {

inline void TypeText(QLineEdit *edit, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(edit, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QCoreApplication::sendEvent(edit, &commit);
        }
    }
}

} // namespace velmora::test
