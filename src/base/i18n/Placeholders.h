#pragma once

#include <QString>
#include <QStringList>

// A language text with its placeholders %1, %2 … filled in. A text that lacks %1 gets the
// first argument behind it, so that a translation that dropped it still names the detail.
inline QString FillPlaceholders(QString text, const QStringList &arguments)
{
    if (arguments.isEmpty())
        return text;
    if (!text.contains(QStringLiteral("%1")))
        return text.isEmpty() ? arguments.first() : text + u' ' + arguments.first();
    // From the highest number down, so that %1 does not eat the start of %10.
    for (qsizetype i = arguments.size(); i >= 1; --i)
        text.replace(u'%' + QString::number(i), arguments.at(i - 1));
    return text;
}
