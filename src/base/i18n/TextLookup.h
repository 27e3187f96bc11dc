#pragma once

#include "program/ProgramFolder.h"

#include <functional>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class Settings;

// One value from an INI file; `size` counts the terminating character the way the Windows
// reader does, so the result holds at most size - 1 characters.
QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &file, quint16 size);

// The language used where nothing else can be: its texts are built into the program.
inline const QString kBuiltInLanguage = QStringLiteral("deutsch");

// True when `language` can name a language file: a plain file name of the resources folder,
// no path.
bool IsLanguageName(const QString &language);

// The interface texts: owns the current language, the base name of its language file in
// resources/. The file is read once, when its language becomes current (so an edit of it
// applies at the next change of language); a text it lacks comes from the German texts built
// into the program.
class TextLookup
{
public:
    // `system` is the locale that picks the language when none is stored.
    explicit TextLookup(const ProgramFolder &folder, const QLocale &system = QLocale::system());

    QString CurrentLanguage() const { return m_language; }
    // Makes `language` current and reads its file, also when it was current already. A name
    // that is no plain file name takes the built-in language instead.
    void SetCurrentLanguage(const QString &language);
    // Takes the stored "data"/"language"; with none stored, the language file whose locale
    // is the system's, else the built-in language. Reads nothing when that is current.
    void ReadLanguageSetting(Settings &settings);
    // Called after every change of the current language (Qt's own texts follow it).
    void setLanguageListener(std::function<void()> listener) { m_listener = std::move(listener); }

    // The text of `key` in the current language file; a key the file lacks (or whose value is
    // "???") gives the built-in German text, one the program does not know the empty text.
    QString GetLanguageString(const QString &key) const;
    // The keys of the built-in texts that the current language file lacks, in their order.
    const QStringList &MissingKeys() const { return m_missing; }
    // The Qt locale the current language file names ("QtLocale" of [information]), or empty.
    QString NamedQtLocale() const { return m_qtLocale; }
    // The value of `key` in the distributor's shareware.ini, or "???".
    QString GetPackageString(const QString &key) const;

    QString LanguageFilePath(const QString &language) const;
    const ProgramFolder &programFolder() const { return m_folder; }

private:
    void readLanguageFile();
    QString languageForLocale() const;

    ProgramFolder m_folder;
    QLocale m_system;
    QString m_language;
    QHash<QString, QString> m_texts; // by key in lower case
    QStringList m_missing;
    QString m_qtLocale;
    bool m_read = false;
    std::function<void()> m_listener;
};
