/*
 * Builds the language chooser and fills it from the language files found in the program folder,
 * keeping m_entries in the same order as the list rows. applyChoice maps the selected row back to
 * its entry and stores that language in the settings. It then switches the lookup to the new
 * language, lets the caller refresh its own texts, and confirms the change in the new language.
 * The dialog opens with no row selected, so OK without a choice leaves the language as it was.
 */
#include "dialogs/LanguageDialog.h"

#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "settings/Settings.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

using Twips::place;
using Twips::px;

LanguageDialog::LanguageDialog(Settings &settings, TextLookup &texts, Prompts &prompts,
                               std::function<void()> applyLanguage, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_settings(settings), m_texts(texts), m_prompts(prompts),
      m_applyLanguage(std::move(applyLanguage))
{
    setObjectName(QStringLiteral("Form3"));
    setFixedSize(px(3630), px(2475));
    setFont(WindowFont());

    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("Label1"));
    m_prompt->setGeometry(place(120, 120, 3375, 735));
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_languages = new QListWidget(this);
    m_languages->setObjectName(QStringLiteral("List1"));
    // The label's mnemonic moves focus to the list.
    m_prompt->setBuddy(m_languages);
    m_languages->setGeometry(place(120, 720, 3375, 1230));
    m_languages->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting stays off, so each row number is still the index of its entry in m_entries, which
    // applyChoice relies on.
    m_languages->setSortingEnabled(false);
    // A name may be very long or hold control characters: one line each, cut at the edge.
    m_languages->setTextElideMode(Qt::ElideRight);
    m_languages->setWordWrap(false);
    m_languages->setUniformItemSizes(true);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setGeometry(place(600, 2040, 1095, 375));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    m_cancel->setGeometry(place(1800, 2040, 1095, 375));
    // Only OK reacts to Enter; Cancel is never made the default button when it gets focus.
    m_cancel->setAutoDefault(false);
    setTabOrder(m_languages, m_ok);
    setTabOrder(m_ok, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &LanguageDialog::applyChoice);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click confirms the entry as OK does; Enter reaches OK as the default button.
    connect(m_languages, &QListWidget::itemDoubleClicked, this, &LanguageDialog::applyChoice);

    load();
}

void LanguageDialog::load()
{
    m_prompt->setText(m_texts.GetLanguageString(QStringLiteral("choselanguage")));
    // A list view takes no name from its label: the label's text names it for screen readers.
    m_languages->setAccessibleName(m_prompt->text());
    m_ok->setText(m_texts.GetLanguageString(QStringLiteral("command1")));
    m_cancel->setText(m_texts.GetLanguageString(QStringLiteral("command2")));
    setWindowTitle(m_texts.GetLanguageString(QStringLiteral("form3_caption")));

    // The entries are read again on every load, and the rows below are added in exactly this
    // order.
    m_entries = ListLanguageFiles(m_texts.programFolder());
    m_languages->clear();
    for (const LanguageFileEntry &entry : m_entries) {
        // Line breaks and other control characters would make one entry look like several.
        QString shown = entry.name;
        for (QChar &c : shown) {
            if (c.category() == QChar::Other_Control)
                c = QChar(0xfffd);
        }
        m_languages->addItem(shown);
    }
    // No row is current or selected at the start, so the language is only changed when the user
    // picks one.
    m_languages->setCurrentRow(-1, QItemSelectionModel::Clear);
}

void LanguageDialog::applyChoice()
{
    if (m_closing)
        return;
    // This is set once and never cleared, so a second trigger, such as a double click after OK,
    // cannot store the choice or show the confirmation again.
    m_closing = true;
    const QList<QListWidgetItem *> selected = m_languages->selectedItems();
    if (selected.isEmpty()) {
        // Nothing chosen: the current language stays.
        accept();
        return;
    }
    // The list is unsorted and was filled in entry order, so the selected item's row indexes
    // m_entries directly.
    const LanguageFileEntry &entry = m_entries.at(m_languages->row(selected.first()));
    const QString language = LanguageForEntry(m_texts.programFolder(), entry);
    m_settings.setLanguage(language);
    // The language is stored before the lookup switches, so the notification text fetched below is
    // already in the new language.
    m_texts.SetCurrentLanguage(language);
    if (m_applyLanguage)
        m_applyLanguage();
    m_prompts.message(this, Prompts::Information, ProgramName,
                      m_texts.GetLanguageString(QStringLiteral("notification_languagechange")),
                      Prompts::Ok);
    accept();
}

void LanguageDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc is swallowed, so the dialog does not close on it; Cancel and the close box still close
    // it.
    if (event->key() == Qt::Key_Escape)
        return; // no cancel button
    QDialog::keyPressEvent(event);
}

void LanguageDialog::showEvent(QShowEvent *event)
{
    // The dialog is centred on the screen's available area each time it is shown. For example, an
    // area of 1920×1040 puts the dialog's centre at (960, 520).
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
