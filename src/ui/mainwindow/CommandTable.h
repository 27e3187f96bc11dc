#pragma once

#include <QKeyCombination>
#include <QStringList>

#include <span>

class MainWindow;

// One entry of the main window's menu bar: a top-level menu or a command in one. The table
// creates the menus and the toolbar, names each action, gives it its shortcut and its text
// (applyLanguage), binds it to its handler, and lists the language keys the window uses.
struct Command {
    const char *name;                  // objectName of the action (and of the menu for a menu)
    const char *key;                   // language key of its text
    const char *menu;                  // the menu it is in; nullptr for a top-level menu
    QKeyCombination shortcut;          // Qt::Key_unknown for none
    void (MainWindow::*handler)();     // nullptr: a menu, or a command still to come (disabled)
    bool separatorBefore = false;      // a separator line above it in its menu
    int toolbarSlot = 0;               // its toolbar button, 1 to 10; 0 for none
    const char *icon = nullptr;        // the toolbar button's picture
    const char *initialText = nullptr; // the toolbar button's text before applyLanguage
};

// The menu bar from left to right, each menu followed by its entries from top to bottom.
std::span<const Command> MainWindowCommands();

// A control of the properties panel whose caption comes from the language file.
struct ControlText {
    const char *name; // objectName
    const char *key;
};
std::span<const ControlText> PanelTexts();
// The three entries of the sex filter, in their order.
std::span<const char *const> VoiceFilterKeys();

// What a screen reader says for a control: its name where no visible caption names it (a
// slider is named by its caption), and what it is for. nullptr for none.
struct AccessibleText {
    const char *name; // objectName
    const char *nameKey;
    const char *descriptionKey;
};
std::span<const AccessibleText> AccessibleTexts();

// Every language key the program looks up: the tables' and the messages'.
QStringList UsedLanguageKeys();
