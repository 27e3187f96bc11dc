#pragma once

#include "i18n/LanguageFiles.h"

#include <functional>
#include <QDialog>

class Prompts;
class QLabel;
class QListWidget;
class QPushButton;
class Settings;
class TextLookup;

// The language chooser: every language file of resources/ by the name it gives itself. OK
// stores the choice, switches the running program to it (`applyLanguage`, the main window's
// texts) and confirms in the new language.
class LanguageDialog : public QDialog
{
    Q_OBJECT
public:
    LanguageDialog(Settings &settings, TextLookup &texts, Prompts &prompts,
                   std::function<void()> applyLanguage, QWidget *parent = nullptr);

    // OK: stores the chosen language and switches to it.
    void applyChoice();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();

    Settings &m_settings;
    TextLookup &m_texts;
    Prompts &m_prompts;
    std::function<void()> m_applyLanguage;
    QList<LanguageFileEntry> m_entries;
    bool m_closing = false;

    QLabel *m_prompt = nullptr;
    QListWidget *m_languages = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
