#pragma once

#include "program/ProgramFolder.h"

#include <QList>
#include <QString>

// The language files of resources/: every *.ini whose [information] "IsLanguageFile" reads
// "true" in any letter case, listed by the "LanguageName" it gives itself.
struct LanguageFileEntry {
    QString name;     // "LanguageName", at most 255 characters
    QString baseName; // the file's name without ".ini"
};

QList<LanguageFileEntry> ListLanguageFiles(const ProgramFolder &folder);

// The language to store for a chosen entry: the base name of the language file whose name is
// the entry's name without regard to letter case, else the file the entry came from (a
// "LanguageName" that names no file would leave every text empty).
QString LanguageForEntry(const ProgramFolder &folder, const LanguageFileEntry &entry);
