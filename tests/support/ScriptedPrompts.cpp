/*
 * Stands in for message boxes and file dialogs with answers queued in advance. Each prompt method
 * builds an `Asked` and passes it to `next`. `next` records it, takes the oldest queued answer,
 * and checks that the answer's kind matches. A missing or mismatched answer fails the running test
 * through `QTest::qFail`, and the caller then returns Cancel or an empty path. Answers must
 * therefore be queued in the exact order the code under test asks.
 */
#include "ScriptedPrompts.h"

#include <QTest>

namespace
{
const char *kindName(ScriptedPrompts::Kind kind)
{
    switch (kind) {
    case ScriptedPrompts::Kind::Message:
        return "message box";
    case ScriptedPrompts::Kind::Open:
        return "open dialog";
    case ScriptedPrompts::Kind::Save:
        return "save dialog";
    }
    return "?";
}
} // namespace

ScriptedPrompts::~ScriptedPrompts() = default;

void ScriptedPrompts::answerMessage(Prompts::Button button)
{
    m_answers.append({Kind::Message, button, {}});
}

void ScriptedPrompts::answerOpen(const QString &path)
{
    m_answers.append({Kind::Open, Prompts::NoButton, path});
}

void ScriptedPrompts::answerSave(const QString &path, int entry)
{
    m_answers.append({Kind::Save, Prompts::NoButton, path, entry});
}

QList<ScriptedPrompts::Asked> ScriptedPrompts::takeAsked()
{
    QList<Asked> asked;
    // Swapping returns the record and leaves `m_asked` empty.
    asked.swap(m_asked);
    return asked;
}

bool ScriptedPrompts::next(Kind kind, const Asked &asked, Answer &answer)
{
    // The question is recorded before any check, so unscripted questions also appear in `asked`.
    m_asked.append(asked);
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unscripted %1: \"%2\"")
                                    .arg(QLatin1String(kindName(kind)), asked.text)),
                     __FILE__, __LINE__);
        return false;
    }
    // The answer is removed even when its kind does not match, so one mismatch also shifts every
    // later answer.
    answer = m_answers.takeFirst();
    if (answer.kind != kind) {
        QTest::qFail(qPrintable(QStringLiteral("asked a %1 (\"%2\") where a %3 was scripted")
                                    .arg(QLatin1String(kindName(kind)), asked.text,
                                         QLatin1String(kindName(answer.kind)))),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

Prompts::Button ScriptedPrompts::message(QWidget *, Prompts::Icon icon, const QString &title,
                                         const QString &text, Prompts::Buttons buttons)
{
    Answer answer;
    if (!next(Kind::Message, {Kind::Message, icon, title, text, buttons, {}, {}}, answer))
        return Prompts::Cancel;
    return answer.button;
}

QString ScriptedPrompts::openFileName(QWidget *, const QString &filter, const QString &initialPath)
{
    Answer answer;
    if (!next(Kind::Open, {Kind::Open, Prompts::NoIcon, {}, {}, {}, filter, initialPath}, answer))
        return {};
    return answer.path;
}

QString ScriptedPrompts::saveFileName(QWidget *, const QString &filter, const QString &initialPath)
{
    Answer answer;
    if (!next(Kind::Save, {Kind::Save, Prompts::NoIcon, {}, {}, {}, filter, initialPath}, answer))
        return {};
    return answer.path;
}

QString ScriptedPrompts::saveFileNameAndType(QWidget *, const QString &filter,
                                             const QString &initialPath, int &entry)
{
    Answer answer;
    if (!next(Kind::Save, {Kind::Save, Prompts::NoIcon, {}, {}, {}, filter, initialPath, entry},
              answer))
        return {};
    // The caller's entry changes only when the script chose one and the dialog was not cancelled;
    // with -1 or an empty path it keeps the value it opened with.
    if (answer.entry >= 0 && !answer.path.isEmpty())
        entry = answer.entry;
    return answer.path;
}
