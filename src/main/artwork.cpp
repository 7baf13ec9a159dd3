/*
 * Paints the program's mark with QPainter and packages it as a multi-size icon and as the banner
 * pixmap. drawMark derives every shape from the rectangle it gets, so the same code serves a
 * 16-pixel icon and the mark inside the banner. LogoPixmap then adds a fading rule and the title
 * on a transparent pixmap sized for the device pixel ratio.
 */
#include "main/artwork.h"

#include "db/msgbox.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace velmora {

namespace {

void drawMark(QPainter &p, const QRectF &r)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A rounded green square with a white cross ...
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    p.drawRoundedRect(r, r.width() * 0.18, r.height() * 0.18);
    const qreal w = r.width(), h = r.height();
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + w * 0.4, r.top() + h * 0.15, w * 0.2, h * 0.7));
    p.drawRect(QRectF(r.left() + w * 0.15, r.top() + h * 0.4, w * 0.7, h * 0.2));
    // ... and a red-and-white capsule across it.
    p.save();
    p.translate(r.center());
    // Translating first makes the rotation turn the capsule about the mark's centre rather than
    // about the pixmap's corner.
    p.rotate(-35);
    const QRectF capsule(-w * 0.36, -h * 0.11, w * 0.72, h * 0.22);
    QPainterPath path;
    path.addRoundedRect(capsule, h * 0.11, h * 0.11);
    // Clipping to the rounded outline gives the two rectangular halves their round ends.
    p.setClipPath(path);
    p.fillRect(QRectF(capsule.left(), capsule.top(), capsule.width() / 2, capsule.height()), QColor(0xd9, 0x3a, 0x3a));
    p.fillRect(QRectF(capsule.center().x(), capsule.top(), capsule.width() / 2, capsule.height()), QColor(0xf5, 0xf5, 0xf0));
    p.setClipping(false);
    // The outline is at least one pixel wide: w/48 gives about 2.6 for a 128-pixel icon (w is
    // 126), and the one-pixel floor applies below w = 48.
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), qMax<qreal>(1.0, w / 48)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

QPixmap markPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A one-pixel inset keeps antialiased edges inside the pixmap: a 16-pixel icon draws the mark
    // in 14 x 14.
    drawMark(p, QRectF(1, 1, size - 2, size - 2));
    return pm;
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(markPixmap(size));
    return icon;
}

QPixmap LogoPixmap()
{
    // 4245 x 435 twips at design: about 283 x 29 pixels at 96 dpi.
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QSize logical(283, 29);
    // Backing pixels are the logical size times dpr (566 x 58 at ratio 2), while all drawing below
    // stays in logical units.
    QPixmap pm(logical * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, logical.width(), 0);
    band.setColorAt(0, QColor(0x2e, 0x8b, 0x57));
    band.setColorAt(1, QColor(0x2e, 0x8b, 0x57, 0));
    p.fillRect(QRectF(0, logical.height() - 3, logical.width(), 3), band);
    drawMark(p, QRectF(2, 1, logical.height() - 4, logical.height() - 4));
    QFont f = p.font();
    // Integer arithmetic: 29 * 11 / 20 gives a 15-pixel font.
    f.setPixelSize(logical.height() * 11 / 20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x1f, 0x5f, 0x3b));
    p.drawText(QRectF(logical.height() + 4, 0, logical.width() - logical.height() - 4, logical.height() - 3),
               Qt::AlignVCenter | Qt::AlignLeft, kAppTitle);
    return pm;
}

} // namespace velmora
