/*
 * Declares a Prompts implementation with four overrides: message takes an icon, title, text and
 * buttons and returns a Button, the three file calls each return a path, and saveFileNameAndType
 * also takes entry by non-const reference.
 */
#pragma once

#include "platform/Prompts.h"

// The real dialogs: QMessageBox and QFileDialog.
class QtPrompts : public Prompts
{
public:
    Button message(QWidget *parent, Icon icon, const QString &title, const QString &text,
                   Buttons buttons) override;
    QString openFileName(QWidget *parent, const QString &filter,
                         const QString &initialPath) override;
    QString saveFileName(QWidget *parent, const QString &filter,
                         const QString &initialPath) override;
    QString saveFileNameAndType(QWidget *parent, const QString &filter, const QString &initialPath,
                                int &entry) override;
};
