/*
 * Walks a window's accessibility tree the way a screen reader meets it and reports the controls it
 * could not name. Walk collects visible controls with the names NameOf gives them, and IsControl
 * decides what counts. Unnamed then lists the object names of those that lack a name or a role
 * from ControlRoles.
 */
#include "AccessibleControls.h"

#include <QAccessibleInterface>

namespace AccessibleControls
{

const QSet<QAccessible::Role> &ControlRoles()
{
    static const QSet<QAccessible::Role> roles = {
        QAccessible::PushButton,  QAccessible::CheckBox,     QAccessible::RadioButton,
        QAccessible::ComboBox,    QAccessible::Slider,       QAccessible::SpinBox,
        QAccessible::MenuItem,    QAccessible::ButtonMenu,   QAccessible::ButtonDropDown,
        QAccessible::ProgressBar, QAccessible::EditableText, QAccessible::List,
        QAccessible::ListItem,    QAccessible::StaticText,   QAccessible::Table,
        QAccessible::Cell,        QAccessible::ColumnHeader, QAccessible::RowHeader,
    };
    return roles;
}

bool IsControl(QAccessibleInterface *node)
{
    // A focusable node counts whatever its role. Static text counts only when it is focusable, so
    // plain labels are never collected.
    return node->state().focusable ||
           (ControlRoles().contains(node->role()) && node->role() != QAccessible::StaticText);
}

QString NameOf(QAccessibleInterface *node)
{
    if (node->role() != QAccessible::ComboBox)
        return node->text(QAccessible::Name).trimmed();
    // The first label relation whose source is static text wins. A combo box with no such label
    // gets an empty name.
    for (const auto &[label, relation] : node->relations(QAccessible::Label)) {
        if (label->role() == QAccessible::StaticText)
            return label->text(QAccessible::Name).trimmed();
    }
    return {};
}

void Walk(QAccessibleInterface *node, QList<Control> &controls)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        // An invisible node is skipped together with its whole subtree, because the recursion
        // below runs only after this check.
        if (!child || child->state().invisible)
            continue;
        if (IsControl(child))
            controls << Control{child, NameOf(child)};
        Walk(child, controls);
    }
}

QStringList Unnamed(QObject *window)
{
    QList<Control> controls;
    Walk(QAccessible::queryAccessibleInterface(window), controls);
    QStringList unnamed;
    for (const Control &control : controls) {
        // A focusable node whose role is outside ControlRoles is reported even when it has a name.
        if (control.name.isEmpty() || !ControlRoles().contains(control.node->role()))
            unnamed << control.node->object()->objectName();
    }
    return unnamed;
}

} // namespace AccessibleControls
