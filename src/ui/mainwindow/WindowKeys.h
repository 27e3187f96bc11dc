#pragma once

#include <functional>
#include <QList>
#include <QObject>

class QAction;
class QKeyEvent;
class QWidget;
class QWindow;

// The keys the main window takes before its controls do, watched on the whole application:
// F4 in the window or a popup of its controls (the list's drop-down), Ctrl+Tab and
// Ctrl+Shift+Tab out of the text box, and the commands' shortcuts ahead of the text box's own
// Ctrl+X, Ctrl+C and Ctrl+V.
class WindowKeys : public QObject
{
public:
    // `moveFocus` moves the focus to the next control (true) or the one before.
    WindowKeys(QWidget &window, QWidget &editor, std::function<void()> onF4,
               std::function<void(bool next)> moveFocus);

    // A command whose shortcut comes first while it is enabled.
    void addCommand(QAction *command) { m_commands << command; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True for the main window's own window and the popups of its controls.
    bool ownsWindow(const QWindow *window) const;
    // True when `key` is the shortcut of one of the enabled commands.
    bool isCommandShortcut(const QKeyEvent &key) const;

    QWidget &m_window;
    QWidget &m_editor;
    std::function<void()> m_onF4;
    std::function<void(bool next)> m_moveFocus;
    QList<QAction *> m_commands;
};
