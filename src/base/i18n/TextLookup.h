#pragma once

#include "program/ProgramFolder.h"

#include <functional>
#include <QString>
#include <QtGlobal>

class Settings;

// One value from an INI file; `size` counts the terminating character the way the Windows
// reader does, so the result holds at most size - 1 characters.
QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &file, quint16 size);

// The interface texts: owns the current language, the base name of the language file in
// resources/ that every look-up reads at that moment. There is no cache, so a change of
// language or an edit of the file applies to the next look-up.
class TextLookup
{
public:
    explicit TextLookup(const ProgramFolder &folder) : m_folder(folder) {}

    QString CurrentLanguage() const { return m_language; }
    void SetCurrentLanguage(const QString &language);
    // Takes the stored "data"/"language" as the current language.
    void ReadLanguageSetting(Settings &settings);
    // Called after every change of the current language (Qt's own texts follow it).
    void setLanguageListener(std::function<void()> listener) { m_listener = std::move(listener); }

    // The text of `key` in the current language file, or the empty text.
    QString GetLanguageString(const QString &key) const;
    // The value of `key` in the distributor's shareware.ini, or "???".
    QString GetPackageString(const QString &key) const;

    QString LanguageFilePath(const QString &language) const;
    const ProgramFolder &programFolder() const { return m_folder; }

private:
    ProgramFolder m_folder;
    QString m_language;
    std::function<void()> m_listener;
};
