/*
 * Swaps in a message-box handler that logs each box into shown and answers from the answers queue,
 * falling back to the box's default button; the destructor restores the previous handler.
 */
#include "msgboxrecorder.h"

namespace velmora::test {

MsgBoxRecorder::MsgBoxRecorder()
{
    previous_ = SetMsgBoxHandler([this](const QString &prompt, int style, const QString &title) {
        shown.append(ShownMessage{prompt, style, title});
        if (!answers.isEmpty())
            return answers.takeFirst();
        if ((style & 7) == vbYesNo)
            return int((style & vbDefaultButton2) ? vbNo : vbYes);
        return int(vbOK);
    });
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    SetMsgBoxHandler(previous_);
}

} // namespace velmora::test
