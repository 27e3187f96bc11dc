#pragma once

#include "text/PronunciationRule.h"

#include <QTest>

// A rule not matching case, for the tests' tables.
inline PronunciationRule Rule(const QString &written, const QString &spoken,
                              PronunciationRule::Kind kind = PronunciationRule::Kind::Plain,
                              const QString &language = {})
{
    return {written, spoken, kind, false, language};
}

// A rule as a failed comparison shows it.
namespace QTest
{
template <> inline char *toString(const PronunciationRule &rule)
{
    return qstrdup(
        QStringLiteral("{%1 -> %2, %3%4%5}")
            .arg(rule.written, rule.spoken, KindName(rule.kind),
                 rule.matchCase ? QStringLiteral(", match case") : QString(),
                 rule.language.isEmpty() ? QString() : QStringLiteral(", ") + rule.language)
            .toUtf8()
            .constData());
}
} // namespace QTest
