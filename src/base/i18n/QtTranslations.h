#pragma once

#include <memory>
#include <QString>

class QTranslator;
class TextLookup;

// The Qt locale of an interface language: the one its language file names in its
// [information] section ("QtLocale=de"), else German for "deutsch" and English otherwise.
QString QtLocaleFor(const QString &language, const QString &languageFile);
// The Qt locale of a language whose file names none.
QString UnnamedQtLocale(const QString &language);

// Qt's own texts (file dialogs, the text box's context menu, message-box buttons, key names)
// in the interface language: the Qt translations of its locale, installed while it is the
// current language of `texts` and switched whenever that changes.
class QtTranslations
{
public:
    // `folder` holds Qt's translation files; by default those Qt was installed with.
    explicit QtTranslations(TextLookup &texts, const QString &folder = QString());
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // The Qt locale now in use.
    QString locale() const { return m_locale; }
    // True when Qt's texts come from a translation (not for English, Qt's own language).
    bool translated() const { return m_translator != nullptr; }

private:
    void apply();

    TextLookup &m_texts;
    QString m_folder;
    QString m_locale;
    std::unique_ptr<QTranslator> m_translator;
};
