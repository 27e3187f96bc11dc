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
class Form3 : public QDialog
{
    Q_OBJECT
public:
    Form3(Settings &settings, TextLookup &texts, Prompts &prompts,
          std::function<void()> applyLanguage, QWidget *parent = nullptr);

    void Form_Load();
    void Command1_Click(); // OK
    void Command2_Click(); // Cancel

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Settings &m_settings;
    TextLookup &m_texts;
    Prompts &m_prompts;
    std::function<void()> m_applyLanguage;
    QList<LanguageFileEntry> m_entries;
    bool m_closing = false;

    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
