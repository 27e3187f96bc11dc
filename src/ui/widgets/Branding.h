#pragma once

#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QPalette>
#include <QString>
#include <QWidget>

// The maker's lines that the start-up window and the About box both show.
namespace Branding
{
inline const QString Company = QStringLiteral("Quenlow Software");
inline const QString Copyright = QStringLiteral("© 2026 Quenlow Software");
inline const QString Slogan = QStringLiteral("Ihr Text hat eine Stimme.");

// The white box both are drawn in, its size and font.
inline void ShapeBox(QWidget &box)
{
    box.setFixedSize(Twips::px(6855), Twips::px(3495));
    box.setAutoFillBackground(true);
    QPalette white = box.palette();
    white.setColor(QPalette::Window, Qt::white);
    box.setPalette(white);
    box.setFont(WindowFont());
}
} // namespace Branding
