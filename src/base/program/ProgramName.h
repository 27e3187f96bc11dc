#pragma once

#include <QString>

// The program's name: the title of its windows and message boxes, and its name in the
// settings store.
inline const QString ProgramName = QStringLiteral("Parlora");
