#pragma once
// The one place where a failure caught by an event handler becomes a message
// for the user: its description, one OK button, the exclamation icon and the
// application title.

#include <QString>
#include <exception>
#include <utility>

namespace velmora {

// A DbError shows its Chinese description; any other exception its what() text, read as UTF-8.
// A context, when given, says first what could not be done.
void ShowError(const std::exception &e, const QString &context = QString());

// Runs a handler's work; a failure it throws is shown once and false returned.
template <typename Work>
bool Guarded(const QString &context, Work &&work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception &e) {
        ShowError(e, context);
        return false;
    }
}

template <typename Work>
bool Guarded(Work &&work)
{
    return Guarded(QString(), std::forward<Work>(work));
}

} // namespace velmora
