#pragma once
// The font of the About box's title and links: 宋体 (SimSun) where it is
// installed, else the Chinese fonts Linux desktops carry.

#include <QFont>

namespace velmora {

inline QFont SongFont(qreal pointSize)
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSizeF(pointSize);
    return f;
}

} // namespace velmora
