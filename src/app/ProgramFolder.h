#pragma once

#include <QString>

// The folder of the running executable, links resolved, without a trailing separator.
// Data files live in its resources/ folder.
QString ProgramFolder();
QString ResourcesFolder();

// Tests point the program at a folder of their own.
void SetProgramFolderOverride(const QString &folder);
