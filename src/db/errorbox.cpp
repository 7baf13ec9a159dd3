/*
 * Shows a caught exception to the user as a single OK message with the exclamation icon, any
 * context first.
 */
#include "errorbox.h"

#include "engine.h"
#include "msgbox.h"

namespace velmora {

void ShowError(const std::exception &e, const QString &context)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    const QString text = db ? db->description() : QString::fromUtf8(e.what());
    // The context and the exception's text are joined by a CRLF line break.
    MsgBox(context.isEmpty() ? text : context + QStringLiteral("\r\n") + text, vbOKOnly | vbExclamation);
}

} // namespace velmora
