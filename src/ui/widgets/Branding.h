#pragma once

#include <QString>

// The maker's lines that the start-up window and the About box both show.
namespace Branding
{
inline const QString Company = QStringLiteral("Quenlow Software");
inline const QString Copyright = QStringLiteral("© 2026 Quenlow Software");
inline const QString Slogan = QStringLiteral("Ihr Text hat eine Stimme.");
} // namespace Branding
