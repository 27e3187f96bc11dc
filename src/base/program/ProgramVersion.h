#pragma once

#include <QString>

// The program's version, from the build: major, minor and revision.
namespace ProgramVersion
{
constexpr int Major = PARLORA_VERSION_MAJOR;
constexpr int Minor = PARLORA_VERSION_MINOR;
constexpr int Revision = PARLORA_VERSION_PATCH;

// "1.3.2": how the About box writes it.
inline QString Text(int major = Major, int minor = Minor, int revision = Revision)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

// "1.32": how the updater is told it, the revision directly behind the minor number.
inline QString UpdaterText(int major = Major, int minor = Minor, int revision = Revision)
{
    return QStringLiteral("%1.%2%3").arg(major).arg(minor).arg(revision);
}
} // namespace ProgramVersion
