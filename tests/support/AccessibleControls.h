#pragma once

#include <QAccessible>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QAccessibleInterface;
class QObject;

// Controls as a screen reader meets them.
namespace AccessibleControls
{

struct Control {
    QAccessibleInterface *node;
    QString name;
};

// The roles a screen reader announces as something to read or use.
const QSet<QAccessible::Role> &ControlRoles();
// Something to focus or to use, not a label.
bool IsControl(QAccessibleInterface *node);
// Its name as a screen reader says it: Qt on Linux gives a list box its current entry as name,
// and screen readers name it by the label that labels it instead.
QString NameOf(QAccessibleInterface *node);
// Every control on show below `node`, depth first.
void Walk(QAccessibleInterface *node, QList<Control> &controls);
// The controls of `window` without a name or without a role of a control, by object name.
QStringList Unnamed(QObject *window);

} // namespace AccessibleControls
