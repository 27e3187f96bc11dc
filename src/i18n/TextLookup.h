#pragma once

#include <QString>
#include <QtGlobal>

// Base name of the current language file in resources/; every look-up uses its value at
// that moment.
inline QString CurrentLanguage;

// One value from an INI file; `size` counts the terminating character the way the Windows
// reader does, so the result holds at most size - 1 characters.
QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &file, quint16 size);

// The text of `key` in the current language file, or the empty text.
QString GetLanguageString(const QString &key);
// The value of `key` in shareware.ini of the program folder, or "???".
QString GetPackageString(const QString &key);

QString LanguageFilePath(const QString &language);
