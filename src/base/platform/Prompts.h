#pragma once

#include <QFlags>
#include <QString>

class QWidget;

// Every modal question and file dialog of the program goes through this seam, so that
// tests can answer them with a script instead of waiting on a real dialog. The icons and
// buttons carry the values of QMessageBox's, which the real dialogs pass on as they are.
class Prompts
{
public:
    enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };
    enum Button {
        NoButton = 0,
        Ok = 0x00000400,
        Yes = 0x00004000,
        No = 0x00010000,
        Cancel = 0x00400000,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    virtual ~Prompts() = default;

    virtual Button message(QWidget *parent, Icon icon, const QString &title, const QString &text,
                           Buttons buttons) = 0;
    // Both return the chosen path, or the empty text when the user cancelled.
    // `filter` is in the program's "Name (*.ext)|*.ext|..." form.
    virtual QString openFileName(QWidget *parent, const QString &filter,
                                 const QString &initialPath) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &filter,
                                 const QString &initialPath) = 0;
    // The save dialog that also tells which entry of its filter the user left chosen:
    // `entry` (from 0) is chosen when it opens and holds the choice afterwards. Where the
    // dialog cannot tell, the plain save dialog, with `entry` as it was.
    virtual QString saveFileNameAndType(QWidget *parent, const QString &filter,
                                        const QString &initialPath, int &entry);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Prompts::Buttons)

// "Text (*.txt)|*.txt|All (*.*)|*.*" -> "Text (*.txt);;All (*)"
QString ToQtFileFilter(const QString &filter);
