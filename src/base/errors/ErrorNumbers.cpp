/*
 * Maps the few error numbers that have a fixed English description to that text.
 */
#include "errors/ErrorNumbers.h"

#include <QString>

QString StandardErrorDescription(qint32 number)
{
    switch (number) {
    case ErrorNumber::Overflow:
        return QStringLiteral("Overflow");
    case ErrorNumber::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case ErrorNumber::FileAccess:
        return QStringLiteral("Path/File access error");
    case ErrorNumber::PathNotFound:
        return QStringLiteral("Path not found");
    case ErrorNumber::InvalidPropertyValue:
        return QStringLiteral("Invalid property value");
    // Any other number, None included, yields an empty string, so the caller must supply its own
    // text.
    default:
        return QString();
    }
}
