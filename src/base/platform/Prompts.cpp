/*
 * Holds the default save dialog with type and the filter conversion. The default dialog falls back
 * to the plain save dialog and leaves `entry` untouched. The conversion turns "name|patterns"
 * pairs into Qt's ";;"-joined entries.
 */
#include "platform/Prompts.h"

#include <QRegularExpression>
#include <QStringList>

QString Prompts::saveFileNameAndType(QWidget *parent, const QString &filter,
                                     const QString &initialPath, int &)
{
    return saveFileName(parent, filter, initialPath);
}

QString ToQtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Pairs are taken two parts at a time, and a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            if (p == u"*.*")
                p = QStringLiteral("*"); // Qt's "*.*" would miss names without a dot
        }
        QString name = parts[i].trimmed();
        static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
        // The name's own "(...)" is cut so that the patterns appended next do not show twice.
        name.remove(trailingPatterns);
        entries << QStringLiteral("%1 (%2)").arg(name, patterns.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}
