#include "mainwindow/WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

WindowKeys::WindowKeys(QWidget &window, QWidget &editor, std::function<void()> onF4,
                       std::function<void(bool next)> moveFocus)
    : QObject(&window), m_window(window), m_editor(editor), m_onF4(std::move(onF4)),
      m_moveFocus(std::move(moveFocus))
{
}

bool WindowKeys::ownsWindow(const QWindow *window) const
{
    // The window of a widget of this one, or of a popup opened from one (a list's drop-down).
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window)
            continue;
        for (const QWidget *w = top; w; w = w->parentWidget()) {
            if (w == &m_window)
                return true;
        }
        return false;
    }
    return false;
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // A press reaches the window it was typed in exactly once, before any control sees
        // it; the focused control then handles it as usual.
        if (watched->isWindowType()) {
            // Whatever Shift, Ctrl or Alt.
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F4 && ownsWindow(static_cast<QWindow *>(watched)))
                m_onF4();
        } else if (watched == &m_editor) {
            // Tab types a tab into the text; Ctrl+Tab and Ctrl+Shift+Tab leave it, so that
            // the keyboard reaches the other controls.
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                key->modifiers().testFlag(Qt::ControlModifier)) {
                m_moveFocus(key->key() == Qt::Key_Tab);
                return true;
            }
        }
        break;
    case QEvent::ShortcutOverride:
        // The text box claims Ctrl+X, Ctrl+C and Ctrl+V for itself: the window's commands
        // come first, wherever the focus is.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == &m_window &&
            isCommandShortcut(*static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowKeys::isCommandShortcut(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    return std::any_of(m_commands.begin(), m_commands.end(), [&](const QAction *a) {
        return a->isEnabled() && a->shortcut() == pressed;
    });
}
