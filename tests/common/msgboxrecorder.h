#pragma once
// Records every message box shown while it lives and answers from a queue.

#include "db/msgbox.h"

#include <QList>
#include <QString>

namespace velmora::test {

struct ShownMessage {
    QString prompt;
    int style = 0;
    QString title;
    int icon() const { return style & 0x70; } // vbExclamation, vbInformation, vbQuestion
};

class MsgBoxRecorder {
public:
    MsgBoxRecorder();  // installs itself as the message-box handler
    ~MsgBoxRecorder(); // puts the previous handler back

    // Answers for the next boxes, in order; when none is queued a box gets
    // its default button (OK, or Yes unless the second button is the default).
    QList<int> answers;
    QList<ShownMessage> shown;

    int count() const { return int(shown.size()); }
    const ShownMessage &last() const { return shown.last(); }
    void clear() { shown.clear(); }

    MsgBoxRecorder(const MsgBoxRecorder &) = delete;
    MsgBoxRecorder &operator=(const MsgBoxRecorder &) = delete;

private:
    MsgBoxHandler previous_;
};

} // namespace velmora::test
