#pragma once

#include <QFont>
#include <QStringList>

// Tahoma where installed. The windows' fixed places are made for its narrow letters, so the
// fallback is a condensed sans-serif before the system's default.
inline QFont WindowFont(qreal points = 8.25)
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("Liberation Sans Narrow")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    return font;
}
