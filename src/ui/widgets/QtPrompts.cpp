/*
 * Carries out the Prompts calls with a Qt message box and Qt file dialogs, turning the program's
 * filter text into Qt's form first.
 */
#include "widgets/QtPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

Prompts::Button QtPrompts::message(QWidget *parent, Icon icon, const QString &title,
                                   const QString &text, Buttons buttons)
{
    // The casts read Prompts' icon and button values as QMessageBox's own, so both enums must keep
    // the same numbers.
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text,
                    QMessageBox::StandardButtons(buttons.toInt()), parent);
    return static_cast<Button>(box.exec());
}

QString QtPrompts::openFileName(QWidget *parent, const QString &filter, const QString &initialPath)
{
    return QFileDialog::getOpenFileName(parent, QString(), initialPath, ToQtFileFilter(filter));
}

QString QtPrompts::saveFileName(QWidget *parent, const QString &filter, const QString &initialPath)
{
    // Qt's save dialog confirms overwriting an existing file by default.
    return QFileDialog::getSaveFileName(parent, QString(), initialPath, ToQtFileFilter(filter));
}

QString QtPrompts::saveFileNameAndType(QWidget *parent, const QString &filter,
                                       const QString &initialPath, int &entry)
{
    // With entries "A;;B" and entry 1, B is preselected. An out-of-range entry preselects an empty
    // string.
    const QStringList entries = ToQtFileFilter(filter).split(QStringLiteral(";;"));
    QString chosen = entries.value(entry);
    const QString path =
        QFileDialog::getSaveFileName(parent, QString(), initialPath, entries.join(u";;"), &chosen);
    // On cancel, or when the returned filter is not one of the entries, `entry` keeps its old
    // value.
    if (!path.isEmpty() && entries.contains(chosen))
        entry = int(entries.indexOf(chosen));
    return path;
}
