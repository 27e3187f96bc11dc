/*
 * Puts the current language's strings on the main window's menus, toolbar buttons, group box,
 * voice filter list, check boxes and labels. Each text is looked up by a key through
 * GetLanguageString, most of them from tables walked in one loop.
 */
#include "mainwindow/Form1.h"

#include "i18n/TextLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace
{
// Takes a Latin-1 key, so the tables below can hold plain string literals.
QString text(const char *key)
{
    return GetLanguageString(QString::fromLatin1(key));
}
} // namespace

void Form1::SetLanguage()
{
    // Refreshes the voice's sex and language labels in the new language.
    Combo2_Click();

    const std::pair<QAction *, const char *> menuTexts[] = {
        {mnuClose, "mnuClose"},
        {mnuFile->menuAction(), "mnuFile"},
        {mnuNew, "mnuNew"},
        {mnuOpen, "mnuOpen"},
        {mnuSave, "mnuSave"},
        {mnuSaveAs, "mnuSaveAs"},
        {mnuExport, "mnuExport"},
        {mnuEdit->menuAction(), "mnuEdit"},
        {mnuCopy, "mnuCopy"},
        {mnuCut, "mnuCut"},
        {mnuDelete, "mnuDelete"},
        {mnuPaste, "mnuPaste"},
        {mnuLanguageSettings, "mnuLanguageSetting"},
        {mnuProgramSettings, "mnuProgramSettings"},
        {mnuAction->menuAction(), "mnuAction"},
        {mnuSpeak, "mnuSpeak"},
        {mnuStop, "mnuStop"},
        {mnuPause, "mnuPause"},
        {mnuSnipvox, "mnuSnipvox"},
        {mnuGetMoreTools, "mnuGetMoreTools"},
        {mnuTools->menuAction(), "mnuTools"},
        {mnuHelp, "mnuHelp"},
        {mnuAboutnHelp->menuAction(), "mnuAboutnHelp"},
        {mnuAbout, "mnuAbout"},
        {mnuSearchForUpdates, "mnuSearchForUpdates"},
        {mnuGetMoreVoices, "mnuGetMoreVoices"},
        {mnuSubmitBugReport, "mnuSubmitBugReport"},
    };
    for (const auto &[action, key] : menuTexts)
        action->setText(text(key));

    // Indexes count from 1 over Toolbar1's actions, separators included; the toolbar must hold at
    // least ten actions for at() to be valid.
    const std::pair<int, const char *> buttonTexts[] = {
        {1, "mnuNew"},  {2, "mnuOpen"},  {3, "mnuSave"},    {5, "mnuSpeak"},
        {6, "mnuStop"}, {7, "mnuPause"}, {10, "mnuExport"},
    };
    const QList<QAction *> buttons = Toolbar1->actions();
    for (const auto &[index, key] : buttonTexts) {
        const QString label = text(key);
        QAction *button = buttons.at(index - 1);
        button->setText(label);
        // Under its picture the button shows the text without its accelerator mark, cut to
        // fit, so that ten buttons stay left of the side picture; the tool tip has it whole.
        const QString plain = QString(label).remove(u'&');
        // 76 is a width in pixels measured with the toolbar's font; a longer text ends in an
        // ellipsis.
        button->setIconText(Toolbar1->fontMetrics().elidedText(plain, Qt::ElideRight, 76));
        button->setToolTip(plain);
    }

    Frame2->setTitle(text("frmProperty"));

    // Order matters: Combo1_Click treats index 0 as all voices, 1 as male (gender 2) and 2 as
    // female (gender 1).
    const QString filters[3] = {text("Voices_All"), text("Voices_Male"), text("Voices_Female")};
    // Filled on the first call; later calls rename the items in place, so the chosen filter stays
    // selected.
    if (Combo1->count() == 0) {
        for (const QString &f : filters)
            Combo1->addItem(f);
    } else {
        for (int i = 0; i < 3 && i < Combo1->count(); ++i)
            Combo1->setItemText(i, filters[i]);
    }

    chkOnlyReadSelText->setText(text("OnlyReadSelText"));
    chkDoSelText->setText(text("DoSelText"));
    Label1->setText(text("label1"));
    Label2->setText(text("label2"));
    Label3->setText(text("label3"));
    Label4->setText(text("label4"));
    Label5->setText(text("label5"));
    Label6->setText(text("label6"));
}
