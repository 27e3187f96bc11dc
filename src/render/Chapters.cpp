#include "Chapters.h"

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

std::vector<RenderTarget> SplitTargets(const QString &output, const QStringList &texts,
                                       const QRegularExpression &pattern)
{
    std::vector<QStringList> chapters(1);
    for (const QString &text : texts) {
        qsizetype start = 0; // of the stretch of this text not yet in a chapter
        for (qsizetype line = 0; line < text.size();) {
            qsizetype next = 0;
            const qsizetype end = lineEnd(text, line, next);
            if (pattern.match(QStringView(text).sliced(line, end - line)).hasMatch()) {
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
    std::vector<RenderTarget> targets;
    for (QStringList &chapter : chapters)
        targets.push_back({NumberedPath(output, int(targets.size()) + 1), std::move(chapter)});
    return targets;
}

std::vector<RenderTarget> ChapterTargets(const QString &output, const QList<Book> &books)
{
    std::vector<RenderTarget> targets;
    for (const Book &book : books) {
        for (const ChapterStretch &stretch : ChapterStretches(book.text, book.chapters)) {
            const int number = int(targets.size()) + 1;
            targets.push_back({ChapterFileName(output, number, stretch.title),
                               {book.text.mid(stretch.start, stretch.end - stretch.start)}});
        }
    }
    return targets;
}
