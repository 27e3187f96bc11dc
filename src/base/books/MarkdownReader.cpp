#include "books/BookReaders.h"

#include "books/ImportProgress.h"
#include "books/RichTextWalker.h"
#include "books/TextBuilder.h"
#include "document/DocumentFile.h"

#include <QRegularExpression>
#include <QTextDocument>

namespace
{

// A block of "key: value" lines between "---" lines at the very start, as many Markdown
// tools write title, author and language; taken out of the text.
void takeFrontMatter(QString &text, Book &book)
{
    if (!text.startsWith(QStringLiteral("---\n")) && !text.startsWith(QStringLiteral("---\r\n")))
        return;
    const qsizetype end =
        text.indexOf(QRegularExpression(QStringLiteral("\\n(---|\\.\\.\\.)\\r?\\n")), 3);
    if (end < 0)
        return;
    for (const QString &line : text.mid(4, end - 4).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString key = line.left(colon).trimmed().toLower();
        QString value = line.mid(colon + 1).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (key == u"title")
            book.title = value;
        else if (key == u"author")
            book.author = value;
        else if (key == u"lang" || key == u"language")
            book.language = value;
    }
    text.remove(0, text.indexOf(u'\n', end + 1) + 1);
}

// Footnotes, which Qt's reader does not know: their marks go, their texts stay where they
// are written (mostly at the end) without the "[^1]:" before them.
void takeFootnoteMarks(QString &text)
{
    static const QRegularExpression definition(
        QStringLiteral(R"((?m)^ {0,3}\[\^[^\]\s]+\]:[ \t]*)"));
    static const QRegularExpression mark(QStringLiteral(R"(\[\^[^\]\s]+\])"));
    text.replace(definition, QString());
    text.replace(mark, QString());
}

} // namespace

ImportResult MarkdownReader::read(const BookSource &source, ImportProgress &progress)
{
    ImportError error;
    const std::optional<QByteArray> bytes = source.readAll(error);
    if (!bytes)
        return ImportResult::failure(error);
    progress.advance(0, 1);
    ImportResult result;
    Book &book = result.book;
    book.format = BookFormat::Markdown;
    QString text = DocumentFile::decode(*bytes);
    takeFrontMatter(text, book);
    takeFootnoteMarks(text);
    QTextDocument document;
    PrepareForReading(document);
    document.setMarkdown(text);
    if (progress.cancelled())
        return ImportResult::failure(ImportFailure::Cancelled);
    TextBuilder builder;
    WalkRichText(document, builder);
    progress.advance(1, 1);
    book.text = builder.take();
    book.chapters = ChaptersOfHeadings(builder.headings());
    return result;
}
