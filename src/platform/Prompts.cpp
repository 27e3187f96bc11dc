/*
 * Shows real message boxes and file dialogs, turning the program's "|"-separated filter into Qt's
 * ";;"-separated form first.
 */
#include "platform/Prompts.h"

#include <QFileDialog>
#include <QRegularExpression>

QString ToQtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Walks name/pattern pairs; a name left without its pattern part at the end is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            if (p == u"*.*")
                p = QStringLiteral("*"); // Qt's "*.*" would miss names without a dot
        }
        QString name = parts[i].trimmed();
        // Removes a trailing "(...)" from the name so the patterns are listed once: "Text (*.txt)"
        // with "*.txt;*.text" becomes "Text (*.txt *.text)".
        static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
        name.remove(trailingPatterns);
        entries << QStringLiteral("%1 (%2)").arg(name, patterns.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}

QMessageBox::StandardButton QtPrompts::message(QWidget *parent, QMessageBox::Icon icon,
                                               const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // exec() returns the value of the standard button clicked, hence the cast.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString QtPrompts::openFileName(QWidget *parent, const QString &filter,
                                const QString &initialPath)
{
    return QFileDialog::getOpenFileName(parent, QString(), initialPath, ToQtFileFilter(filter));
}

QString QtPrompts::saveFileName(QWidget *parent, const QString &filter,
                                const QString &initialPath)
{
    // Qt's save dialog confirms overwriting an existing file by default.
    return QFileDialog::getSaveFileName(parent, QString(), initialPath, ToQtFileFilter(filter));
}
