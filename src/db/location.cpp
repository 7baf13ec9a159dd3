/*
 * Shows a server URI with its passwords removed and lists those passwords, so they can be kept out
 * of messages. Both rest on SplitUri, which separates the scheme, the credentials with their
 * trailing '@', and the rest, and on a query parameter counting as a password when its decoded,
 * trimmed name is "password" in any letter case. Callers check IsServerLocation first, so file
 * paths pass unchanged.
 */
#include "location.h"

#include "engine.h"

#include <QUrl>

namespace velmora {

namespace {

// A server URI split where its secrets may stand: "scheme://", the
// credentials before '@' (libpq takes them up to the first '@' unless a '/'
// comes first), and the rest (host, database and '?' parameters).
struct UriParts {
    QString scheme, credentials, rest;
};

UriParts SplitUri(const QString &uri)
{
    const int start = int(uri.indexOf(QLatin1String("://"))) + 3;
    int end = start;
    while (end < uri.size() && uri[end] != QLatin1Char('@') && uri[end] != QLatin1Char('/'))
        ++end;
    if (end == uri.size() || uri[end] != QLatin1Char('@'))
        return {uri.left(start), {}, uri.mid(start)};
    return {uri.left(start), uri.mid(start, end + 1 - start), uri.mid(end + 1)};
}

QString Decoded(const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

bool IsPasswordParameter(const QString &parameter)
{
    // A name such as " Password" or "%70assword" counts as a password parameter.
    return Decoded(parameter.section(QLatin1Char('='), 0, 0)).trimmed().compare(QLatin1String("password"),
                                                                                Qt::CaseInsensitive) == 0;
}

// The passwords a URI holds, as written and percent-decoded.
QStringList PasswordsIn(const QString &uri)
{
    const UriParts parts = SplitUri(uri);
    QStringList found;
    const int colon = int(parts.credentials.indexOf(QLatin1Char(':')));
    if (colon >= 0)
        found << parts.credentials.mid(colon + 1).chopped(1);
    const int query = int(parts.rest.indexOf(QLatin1Char('?')));
    if (query >= 0)
        for (const QString &parameter : parts.rest.mid(query + 1).split(QLatin1Char('&')))
            if (IsPasswordParameter(parameter))
                found << parameter.section(QLatin1Char('='), 1);
    QStringList all;
    for (const QString &password : found)
        all << password << Decoded(password);
    all.removeAll(QString());
    all.removeDuplicates();
    return all;
}

} // namespace

QString ShownLocation(const QString &location)
{
    if (!IsServerLocation(location))
        return location;
    const UriParts parts = SplitUri(location);
    QString credentials = parts.credentials;
    const int colon = int(credentials.indexOf(QLatin1Char(':')));
    // Only the user name is kept: "bob:pw@" becomes "bob@".
    if (colon >= 0)
        credentials = credentials.left(colon) + QLatin1Char('@');
    QString rest = parts.rest;
    const int query = int(rest.indexOf(QLatin1Char('?')));
    if (query >= 0) {
        QStringList kept;
        for (const QString &parameter : rest.mid(query + 1).split(QLatin1Char('&')))
            if (!IsPasswordParameter(parameter))
                kept << parameter;
        rest = rest.left(query);
        // When every parameter was a password, the '?' goes too.
        if (!kept.isEmpty())
            rest += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    }
    return parts.scheme + credentials + rest;
}

QStringList PasswordsInLocation(const QString &location)
{
    return IsServerLocation(location) ? PasswordsIn(location) : QStringList();
}

} // namespace velmora
