#pragma once
// The program's own pictures, drawn in code so they stay sharp at any DPI.

#include <QIcon>
#include <QPixmap>

namespace velmora {

// The program's mark as an icon (16 to 128 pixels): a white cross on a
// rounded green square, with a red-and-white capsule across it.
QIcon AppIcon();

// The banner above the mode options (Picture1): the mark, the program's
// title and a fading green rule.
QPixmap LogoPixmap();

} // namespace velmora
