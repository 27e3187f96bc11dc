/*
 * Helpers for the names screen readers announce: one sets a control's name, giving a list box a
 * hidden buddy label, and one turns menu text into a plain caption.
 */
#include "widgets/Accessibility.h"

#include <QComboBox>
#include <QLabel>

void SetAccessibleName(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
    if (!qobject_cast<QComboBox *>(control) || !control->parentWidget())
        return;
    // The label is named after the control plus "Name", for example "Combo2Name". It is searched
    // among direct children only, so repeated calls reuse it.
    const QString labelName = control->objectName() + QStringLiteral("Name");
    auto *label =
        control->parentWidget()->findChild<QLabel *>(labelName, Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(control->parentWidget());
        label->setObjectName(labelName);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(control);
        label->hide();
    }
    label->setText(name);
}

QString PlainCaption(const QString &menuText)
{
    QString plain;
    // A lone ampersand at the very end is kept.
    for (qsizetype i = 0; i < menuText.size(); ++i) {
        if (menuText.at(i) == u'&' && i + 1 < menuText.size())
            ++i; // "&&" stands for one ampersand
        plain += menuText.at(i);
    }
    plain = plain.trimmed();
    // Strips trailing dots and ellipses, so "Save as…" gives "Save as".
    while (plain.endsWith(u'.') || plain.endsWith(u'\u2026'))
        plain.chop(1);
    return plain.trimmed();
}
