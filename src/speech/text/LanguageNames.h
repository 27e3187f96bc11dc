#pragma once

#include "errors/ErrorRecord.h"

#include <optional>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class ProgramFolder;

// resources/language_id.<language>.dat: the names of the voices' languages in one interface
// language.
QString LanguageIdFilePath(const ProgramFolder &folder, const QString &language);

// The name in the first record whose code is `code`. Reading stops at the first record that
// cannot be read (its first field not a 32-bit whole number, an unclosed quote, a record
// cut off by the end of the file): records after it are never looked at and `error` tells
// why. `error` is left alone when the list reads well, whether or not the code is found.
std::optional<QString> LookUpLanguageName(QByteArrayView list, const QString &listName, qint32 code,
                                          ErrorRecord &error);
// Every name of the list of `language`, in its order, as far as the list reads well.
QStringList LanguageNamesOf(const ProgramFolder &folder, const QString &language);
// The same with the list of `language` (the current interface language, as a rule); a
// missing file is an error too.
std::optional<QString> LookUpLanguageName(const ProgramFolder &folder, const QString &language,
                                          qint32 code, ErrorRecord &error);

// The name of the language of a language tag ("en-GB", "de") in `language`'s list, without
// a country when the tag names none; the tag itself where the list has none for it.
QString LanguageNameOfTag(const ProgramFolder &folder, const QString &language, const QString &tag);
