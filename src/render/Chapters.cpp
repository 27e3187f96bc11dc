/*
 * Turns texts read for a render run into the chapters and output files of that run. SingleTarget,
 * MarkedTarget and NumberedTargets place chapters into one file or into a numbered file each.
 * SplitChapters makes chapters by matching each line against a pattern, while OwnChapters and
 * ChapterTargets cut each book at the stretches ChapterStretches gives. A split can stop early and
 * report the line whose match the pattern could not decide.
 */
#include "Chapters.h"

#include "books/ChapterFiles.h"

namespace
{

// True for an empty list or for texts of whitespace only.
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
            // A CR LF pair counts as one break; a lone CR or LF also ends a line.
            next = i + 1 + (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 1 : 0);
            return i;
        }
    }
    next = text.size();
    return text.size();
}

QString headingTitle(QStringView line)
{
    // simplified() collapses inner whitespace, so "##  Part   One " gives "Part One".
    QString title = line.toString().simplified();
    while (title.startsWith(u'#'))
        title.remove(0, 1);
    return title.trimmed();
}

} // namespace

std::vector<RenderTarget> SingleTarget(const QString &output,
                                       const std::vector<RenderInput> &inputs)
{
    RenderTarget target{output, {}};
    for (const RenderInput &input : inputs)
        target.chapters.push_back({input.name, {input.text}});
    return {std::move(target)};
}

ChapterSplit SplitChapters(const std::vector<RenderInput> &inputs,
                           const QRegularExpression &pattern)
{
    // Starts with the chapter before the first match, titled by the first input; it is dropped at
    // the end when blank.
    std::vector<RenderChapter> chapters(1);
    if (!inputs.empty())
        chapters.front().title = inputs.front().name;
    for (qsizetype index = 0; index < qsizetype(inputs.size()); ++index) {
        const QString &text = inputs[size_t(index)].text;
        qsizetype start = 0; // of the stretch of this text not yet in a chapter
        qsizetype number = 0;
        // line is the start of the current line, number its count from 1 within this input.
        for (qsizetype line = 0; line < text.size();) {
            qsizetype next = 0;
            const qsizetype end = lineEnd(text, line, next);
            ++number;
            const QStringView heading = QStringView(text).sliced(line, end - line);
            const QRegularExpressionMatch match = pattern.match(heading);
            // Qt gives a match that is not valid when the matcher gave up (its stack or
            // match limit), a valid one without a match when there is none.
            if (!match.isValid())
                return {{}, index, number};
            if (match.hasMatch()) {
                if (line > start)
                    chapters.back().texts << text.mid(start, line - start);
                chapters.push_back({headingTitle(heading), {}});
                start = line;
            }
            line = next;
        }
        // The rest belongs to the last chapter opened, which is also where the next input's text
        // before its first match goes; a text without any match is added whole.
        if (start < text.size())
            chapters.back().texts << (start == 0 ? text : text.mid(start));
    }
    if (isBlank(chapters.front().texts))
        chapters.erase(chapters.begin());
    return {std::move(chapters)};
}

std::vector<RenderTarget> NumberedTargets(const QString &output,
                                          std::vector<RenderChapter> chapters)
{
    std::vector<RenderTarget> targets;
    const int total = int(chapters.size());
    for (RenderChapter &chapter : chapters) {
        const int number = int(targets.size()) + 1;
        // Each target holds one chapter, numbered from 1 with the total: three chapters give
        // tracks 1/3, 2/3 and 3/3.
        targets.push_back({NumberedPath(output, number), {std::move(chapter)}, number, total});
    }
    return targets;
}

std::vector<RenderTarget> MarkedTarget(const QString &output, std::vector<RenderChapter> chapters)
{
    return {RenderTarget{output, std::move(chapters)}};
}

std::vector<RenderChapter> OwnChapters(const std::vector<RenderInput> &inputs)
{
    std::vector<RenderChapter> chapters;
    for (const RenderInput &input : inputs) {
        // A stretch without a title is named by its input.
        for (const ChapterStretch &stretch : ChapterStretches(input.text, input.chapters))
            chapters.push_back({stretch.title.isEmpty() ? input.name : stretch.title,
                                {input.text.mid(stretch.start, stretch.end - stretch.start)}});
    }
    return chapters;
}

std::vector<RenderTarget> ChapterTargets(const QString &output,
                                         const std::vector<RenderInput> &inputs)
{
    std::vector<RenderTarget> targets;
    for (const RenderInput &input : inputs) {
        for (const ChapterStretch &stretch : ChapterStretches(input.text, input.chapters)) {
            const int number = int(targets.size()) + 1;
            targets.push_back({ChapterFileName(output, number, stretch.title),
                               {{stretch.title.isEmpty() ? input.name : stretch.title,
                                 {input.text.mid(stretch.start, stretch.end - stretch.start)}}},
                               number});
        }
    }
    // The total is known only once every input has been cut, so it is filled in afterwards.
    for (RenderTarget &target : targets)
        target.trackTotal = int(targets.size());
    return targets;
}
