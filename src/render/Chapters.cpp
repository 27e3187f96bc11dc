#include "Chapters.h"

#include <QFileInfo>

namespace
{

bool isBlank(const QStringList &texts)
{
    for (const QString &text : texts) {
        for (const QChar c : text) {
            if (!c.isSpace())
                return false;
        }
    }
    return true;
}

// Where the line that starts at `from` ends, and where the next begins.
qsizetype lineEnd(const QString &text, qsizetype from, qsizetype &next)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            next = i + 1 + (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 1 : 0);
            return i;
        }
    }
    next = text.size();
    return text.size();
}

} // namespace

std::vector<RenderTarget> SingleTarget(const QString &output, const QStringList &texts)
{
    return {RenderTarget{output, texts}};
}

SplitResult SplitTargets(const QString &output, const QStringList &texts,
                         const QRegularExpression &pattern)
{
    std::vector<QStringList> chapters(1);
    for (qsizetype index = 0; index < texts.size(); ++index) {
        const QString &text = texts.at(index);
        qsizetype start = 0; // of the stretch of this text not yet in a chapter
        qsizetype number = 0;
        for (qsizetype line = 0; line < text.size();) {
            qsizetype next = 0;
            const qsizetype end = lineEnd(text, line, next);
            ++number;
            const QRegularExpressionMatch match =
                pattern.match(QStringView(text).sliced(line, end - line));
            // Qt gives a match that is not valid when the matcher gave up (its stack or
            // match limit), a valid one without a match when there is none.
            if (!match.isValid())
                return {{}, index, number};
            if (match.hasMatch()) {
                if (line > start)
                    chapters.back() << text.mid(start, line - start);
                chapters.emplace_back();
                start = line;
            }
            line = next;
        }
        if (start < text.size())
            chapters.back() << (start == 0 ? text : text.mid(start));
    }
    if (isBlank(chapters.front()))
        chapters.erase(chapters.begin());
    SplitResult split;
    for (QStringList &chapter : chapters)
        split.targets.push_back(
            {NumberedPath(output, int(split.targets.size()) + 1), std::move(chapter)});
    return split;
}

QString NumberedPath(const QString &output, int number)
{
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? output : output.chopped(suffix.size() + 1);
    const QString numbered = base + QStringLiteral("-%1").arg(number, 3, 10, QChar(u'0'));
    return suffix.isEmpty() ? numbered : numbered + u'.' + suffix;
}
