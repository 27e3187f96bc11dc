#include "mainwindow/Form1.h"

#include "mainwindow/CommandTable.h"
#include "widgets/Accessibility.h"
#include "widgets/InfoBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolBar>

void Form1::SetLanguage()
{
    // Refreshes the voice's sex and language labels in the new language.
    Combo2_Click();

    for (const Command &command : MainWindowCommands())
        action(command.name)->setText(text(command.key));

    const QList<QAction *> buttons = Toolbar1->actions();
    for (const Command &command : MainWindowCommands()) {
        if (command.toolbarSlot == 0)
            continue;
        const QString label = text(command.key);
        QAction *button = buttons.at(command.toolbarSlot - 1);
        button->setText(label);
        // Under its picture the button shows the text without its accelerator mark, cut to
        // fit, so that ten buttons stay left of the side picture; the tool tip has it whole.
        const QString plain = QString(label).remove(u'&');
        button->setIconText(Toolbar1->fontMetrics().elidedText(plain, Qt::ElideRight, 76));
        button->setToolTip(plain);
        if (QWidget *shown = Toolbar1->widgetForAction(button))
            shown->setAccessibleName(PlainCaption(label)); // not the cut text
    }

    for (const ControlText &caption : PanelTexts()) {
        QWidget *control = findChild<QWidget *>(QString::fromLatin1(caption.name));
        if (auto *frame = qobject_cast<QGroupBox *>(control))
            frame->setTitle(text(caption.key));
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(text(caption.key));
        else if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(text(caption.key));
    }

    // Entries added at the load, replaced in place later so that the selection stays.
    const auto filters = VoiceFilterKeys();
    if (Combo1->count() == 0) {
        for (const char *key : filters)
            Combo1->addItem(text(key));
    } else {
        for (int i = 0; i < int(filters.size()) && i < Combo1->count(); ++i)
            Combo1->setItemText(i, text(filters[size_t(i)]));
    }

    for (const AccessibleText &accessible : AccessibleTexts()) {
        QWidget *control = findChild<QWidget *>(QString::fromLatin1(accessible.name));
        if (accessible.nameKey)
            SetAccessibleName(control, text(accessible.nameKey));
        if (accessible.descriptionKey)
            control->setAccessibleDescription(text(accessible.descriptionKey));
    }
    ShowVoiceInformation();
}
