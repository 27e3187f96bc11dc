/*
 * Keeps Qt's own translations matched to the interface language. The constructor registers apply()
 * as the language listener of the TextLookup and runs it once. After that, every language change
 * removes the old translator and installs the one for the new Qt locale. The locale comes from the
 * language file's "QtLocale" entry or, if the file names none, from a fixed German-or-English
 * rule.
 */
#include "i18n/QtTranslations.h"

#include "i18n/TextLookup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString QtLocaleFor(const QString &language, const QString &languageFile)
{
    // With size 64 the name is cut to 63 characters and then trimmed, so a value made only of
    // blanks counts as no name.
    const QString named = ReadIniString(QStringLiteral("information"), QStringLiteral("QtLocale"),
                                        QString(), languageFile, 64)
                              .trimmed();
    return named.isEmpty() ? UnnamedQtLocale(language) : named;
}

QString UnnamedQtLocale(const QString &language)
{
    // Only "deutsch", in any letter case, gives "de". Every other name, including an empty one,
    // gives "en".
    return language.compare(u"deutsch", Qt::CaseInsensitive) == 0 ? QStringLiteral("de")
                                                                  : QStringLiteral("en");
}

QtTranslations::QtTranslations(TextLookup &texts, const QString &folder)
    : m_texts(texts),
      m_folder(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder)
{
    // The listener is registered before the first apply, so a language change that happens later
    // is never missed.
    m_texts.setLanguageListener([this] { apply(); });
    apply();
}

QtTranslations::~QtTranslations()
{
    // The listener is cleared first so that the TextLookup, which lives on, never calls apply() on
    // a destroyed object. The translator is removed from the application before the unique_ptr
    // deletes it.
    m_texts.setLanguageListener(nullptr);
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void QtTranslations::apply()
{
    const QString language = m_texts.CurrentLanguage();
    // Named by the file the look-up has read already.
    const QString named = m_texts.NamedQtLocale();
    const QString locale = named.isEmpty() ? UnnamedQtLocale(language) : named;
    // When the locale is unchanged, apply does nothing. Because m_locale is set before the load is
    // attempted, a locale whose translation failed to load is not tried again until the locale
    // changes.
    if (locale == m_locale)
        return;
    m_locale = locale;
    if (m_translator) {
        // The old translator is taken out of the application before it is deleted, so Qt never
        // keeps a pointer to a freed translator.
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // "qt_de" takes the translations of every Qt module along; English needs none, and a
    // locale without translations leaves Qt's texts English.
    auto translator = std::make_unique<QTranslator>();
    // QTranslator::load builds the name "qt" + "_" + locale and looks in m_folder. A file that is
    // missing, or that loads but holds nothing, is never installed: the local unique_ptr deletes
    // it at the end of scope and translated() stays false.
    if (translator->load(QLocale(locale), QStringLiteral("qt"), QStringLiteral("_"), m_folder) &&
        !translator->isEmpty() && QCoreApplication::installTranslator(translator.get()))
        m_translator = std::move(translator);
}
