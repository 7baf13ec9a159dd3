#pragma once
// The program's own pictures, drawn in code so they stay sharp at any DPI.

#include <QIcon>
#include <QPixmap>

namespace velmora {

// Window icon: a green capsule on a white cross.
QIcon AppIcon();

// The banner above the mode options: icon and program name.
QPixmap LogoPixmap();

} // namespace velmora
