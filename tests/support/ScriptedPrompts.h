#pragma once

#include "platform/Prompts.h"

#include <QList>
#include <QString>

// Answers message boxes and file dialogs from a script, in order, and records every
// question. A question the script did not expect, or of another kind than the next answer,
// fails the running test and is answered with Cancel or the empty path.
class ScriptedPrompts : public Prompts
{
public:
    enum class Kind { Message, Open, Save };

    struct Asked {
        Kind kind;
        Prompts::Icon icon = Prompts::NoIcon;
        QString title;
        QString text;
        Prompts::Buttons buttons;
        QString filter;
        QString initialPath;
        int entry = -1; // the filter entry chosen when the save dialog opened
    };

    ~ScriptedPrompts() override;

    void answerMessage(Prompts::Button button);
    // The empty path stands for a cancelled dialog.
    void answerOpen(const QString &path);
    // `entry`: the filter entry the user leaves chosen (-1: the one the dialog opened with).
    void answerSave(const QString &path, int entry = -1);

    QList<Asked> asked() const { return m_asked; }
    QList<Asked> takeAsked();
    int pending() const { return int(m_answers.size()); }

    Prompts::Button message(QWidget *parent, Prompts::Icon icon, const QString &title,
                            const QString &text, Prompts::Buttons buttons) override;
    QString openFileName(QWidget *parent, const QString &filter,
                         const QString &initialPath) override;
    QString saveFileName(QWidget *parent, const QString &filter,
                         const QString &initialPath) override;
    QString saveFileNameAndType(QWidget *parent, const QString &filter, const QString &initialPath,
                                int &entry) override;

private:
    struct Answer {
        Kind kind;
        Prompts::Button button = Prompts::Cancel;
        QString path;
        int entry = -1;
    };
    // The next answer if it is of `kind`; otherwise fails the test.
    bool next(Kind kind, const Asked &asked, Answer &answer);

    QList<Answer> m_answers;
    QList<Asked> m_asked;
};
