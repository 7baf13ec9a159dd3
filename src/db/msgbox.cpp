/*
 * Sends every message box through one handler kept in a function-local static. When no handler is
 * installed, the message goes to stderr and the box answers as if its default button had been
 * pressed.
 */
#include "msgbox.h"

#include <cstdio>

namespace velmora {

const QString kAppTitle = QStringLiteral("Qorvin药品信息管理");

namespace {

MsgBoxHandler &currentHandler()
{
    static MsgBoxHandler handler;
    return handler;
}

// The button a box answers with when nobody presses one.
int defaultButton(int style)
{
    // The low three bits pick the buttons. For example, vbYesNo | vbDefaultButton2 is 260; 260 & 7
    // is 4, so the answer is vbNo. Every other set of buttons answers vbOK.
    if ((style & 7) == vbYesNo)
        return (style & vbDefaultButton2) ? vbNo : vbYes;
    return vbOK;
}

int writeToStderr(const QString &prompt, int style, const QString &title)
{
    const QByteArray line = (title + QStringLiteral(": ") + prompt).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return defaultButton(style);
}

} // namespace

int MsgBox(const QString &prompt, int style, const QString &title)
{
    const MsgBoxHandler &handler = currentHandler();
    if (handler)
        return handler(prompt, style, title);
    return writeToStderr(prompt, style, title);
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler)
{
    MsgBoxHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

} // namespace velmora
