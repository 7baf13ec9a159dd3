#pragma once
// The windows are designed in twips (1/1440 inch). Twips converts a design
// size for the screen a widget is on, rounded to the nearest pixel
// (15 twips per pixel at 96 dpi).

#include <QWidget>

namespace velmora {

inline int Twips(const QWidget *w, int twips)
{
    return qRound(twips * w->logicalDpiX() / 1440.0);
}

} // namespace velmora
