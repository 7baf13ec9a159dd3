#include "about/about.h"

#include <QDesktopServices>

namespace velmora {

namespace {

void OpenWithDesktop(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

LinkOpener &CurrentOpener()
{
    static LinkOpener opener = OpenWithDesktop;
    return opener;
}

} // namespace

void OpenLink(const QString &address)
{
    // fromUserInput accepts web addresses, "Mailto:" links (the scheme is
    // case-insensitive and becomes "mailto") and local file paths alike.
    CurrentOpener()(QUrl::fromUserInput(address.trimmed()));
}

LinkOpener SetLinkOpener(LinkOpener opener)
{
    LinkOpener previous = CurrentOpener();
    CurrentOpener() = opener ? std::move(opener) : LinkOpener(OpenWithDesktop);
    return previous;
}

} // namespace velmora
