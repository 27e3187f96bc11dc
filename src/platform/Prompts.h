#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every modal question and file dialog of the program goes through this seam, so that
// tests can answer them with a script instead of waiting on a real dialog.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                                const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons) = 0;
    // Both return the chosen path, or the empty text when the user cancelled.
    // `filter` is in the program's "Name (*.ext)|*.ext|..." form.
    virtual QString openFileName(QWidget *parent, const QString &filter,
                                 const QString &initialPath) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &filter,
                                 const QString &initialPath) = 0;
};

// The real dialogs.
class QtPrompts : public Prompts {
public:
    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    QString openFileName(QWidget *parent, const QString &filter,
                         const QString &initialPath) override;
    QString saveFileName(QWidget *parent, const QString &filter,
                         const QString &initialPath) override;
};

// "Text (*.txt)|*.txt|All (*.*)|*.*" -> "Text (*.txt);;All (*)"
QString ToQtFileFilter(const QString &filter);
