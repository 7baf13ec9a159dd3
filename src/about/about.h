#pragma once
// About box, help window and external links.

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace velmora {

// Shows the About box modally over parent; the box is built afresh for each
// opening and deleted once it has closed.
void ShowAbout(QWidget *parent);

// Opens the program's help document in the help window (modeless; an open
// help window is raised and reused).
void ShowHelp(QWidget *parent);

// Hands an address (web page, "Mailto:" link or file) to the desktop.
// The result is not examined; the desktop reports its own problems.
void OpenLink(const QString &address);

// The function OpenLink hands its URL to. The default opens it with
// QDesktopServices; tests install their own to see the address.
using LinkOpener = std::function<void(const QUrl &)>;

// Installs an opener and returns the previous one; an empty opener restores
// the default.
LinkOpener SetLinkOpener(LinkOpener opener);

} // namespace velmora
