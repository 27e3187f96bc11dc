/*
 * A fixed-size language chooser, built and filled at construction. Form_Load takes its labels from
 * the current language and lists the entries from ListLanguageFiles in m_entries order, so each
 * list row indexes m_entries. OK maps the selected entry to a language, stores it in the settings,
 * switches TextLookup, calls applyLanguage and confirms the change. Cancel and the close box
 * reject without storing anything, and Esc is swallowed.
 */
#include "dialogs/Form3.h"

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

Form3::Form3(Settings &settings, TextLookup &texts, Prompts &prompts,
             std::function<void()> applyLanguage, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_settings(settings), m_texts(texts), m_prompts(prompts),
      m_applyLanguage(std::move(applyLanguage))
{
    setObjectName(QStringLiteral("Form3"));
    setFixedSize(px(3630), px(2475));
    setFont(WindowFont());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(place(120, 120, 3375, 735));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // Label1's mnemonic, if its text has one, moves focus to the list.
    Label1->setBuddy(List1);
    List1->setGeometry(place(120, 720, 3375, 1230));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting stays off, so row numbers keep matching the m_entries order.
    List1->setSortingEnabled(false);
    // A name may be very long or hold control characters: one line each, cut at the edge.
    List1->setTextElideMode(Qt::ElideRight);
    List1->setWordWrap(false);
    List1->setUniformItemSizes(true);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(place(600, 2040, 1095, 375));
    Command1->setDefault(true);
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(place(1800, 2040, 1095, 375));
    // Cancel never becomes the default button, so Enter goes to OK even while Cancel has focus.
    Command2->setAutoDefault(false);
    setTabOrder(List1, Command1);
    setTabOrder(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
    // A double click confirms the entry as OK does; Enter reaches OK as the default button.
    connect(List1, &QListWidget::itemDoubleClicked, this, &Form3::Command1_Click);

    Form_Load();
}

void Form3::Form_Load()
{
    Label1->setText(m_texts.GetLanguageString(QStringLiteral("choselanguage")));
    // A list view takes no name from its label: the label's text names it for screen readers.
    List1->setAccessibleName(Label1->text());
    Command1->setText(m_texts.GetLanguageString(QStringLiteral("command1")));
    Command2->setText(m_texts.GetLanguageString(QStringLiteral("command2")));
    setWindowTitle(m_texts.GetLanguageString(QStringLiteral("form3_caption")));

    m_entries = ListLanguageFiles(m_texts.programFolder());
    List1->clear();
    for (const LanguageFileEntry &entry : m_entries) {
        // Line breaks and other control characters would make one entry look like several.
        QString shown = entry.name;
        for (QChar &c : shown) {
            if (c.category() == QChar::Other_Control)
                c = QChar(0xfffd);
        }
        List1->addItem(shown);
    }
    // No row starts selected, so OK without a choice keeps the current language.
    List1->setCurrentRow(-1, QItemSelectionModel::Clear);
}

void Form3::Command1_Click()
{
    // Both a double click and a click reach this slot; once OK has started, later calls do
    // nothing.
    if (m_closing)
        return;
    m_closing = true;
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    if (selected.isEmpty()) {
        // Nothing chosen: the current language stays.
        accept();
        return;
    }
    // The selected row indexes m_entries directly, because the list was filled in that order and
    // is never sorted.
    const LanguageFileEntry &entry = m_entries.at(List1->row(selected.first()));
    const QString language = LanguageForEntry(m_texts.programFolder(), entry);
    m_settings.setLanguage(language);
    // Settings come first, then TextLookup, then applyLanguage, so the program and the notice
    // below already use the new language.
    m_texts.SetCurrentLanguage(language);
    if (m_applyLanguage)
        m_applyLanguage();
    // Looked up after SetCurrentLanguage, so the notice appears in the language just chosen.
    m_prompts.message(this, Prompts::Information, ProgramName,
                      m_texts.GetLanguageString(QStringLiteral("notification_languagechange")),
                      Prompts::Ok);
    accept();
}

void Form3::Command2_Click()
{
    reject();
}

void Form3::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return; // no cancel button
    QDialog::keyPressEvent(event);
}

void Form3::showEvent(QShowEvent *event)
{
    // Centred on the available part of the current screen each time the dialog is shown.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
