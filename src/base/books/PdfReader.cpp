#include "books/BookReaders.h"

#include "books/ImportProgress.h"
#include "books/TextBuilder.h"
#include "books/XmlReader.h"

#include <QHash>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>

#include <poppler-qt6.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{

// A line's box in points; floats, as a book has tens of thousands of lines.
struct Box {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    static Box of(const QRectF &rect)
    {
        return {float(rect.left()), float(rect.top()), float(rect.right()), float(rect.bottom())};
    }
    Box united(const Box &other) const
    {
        return {std::min(x1, other.x1), std::min(y1, other.y1), std::max(x2, other.x2),
                std::max(y2, other.y2)};
    }
    double left() const { return x1; }
    double top() const { return y1; }
    double bottom() const { return y2; }
    double width() const { return x2 - x1; }
    double height() const { return y2 - y1; }
};

// The lines of one page, held until every page is read (running heads are known only then):
// their texts one after another in UTF-8, which is half of Qt's UTF-16 for most books.
struct PageLines {
    struct Line {
        int from; // in `text`, a page's bytes
        int size;
        Box box;
        bool dropped = false;
    };
    QByteArray text;
    QList<Line> lines;
    double height = 0;
    qsizetype characters = 0; // in UTF-16

    QString textOf(const Line &line) const
    {
        return QString::fromUtf8(text.constData() + line.from, line.size);
    }
};

// Where a paragraph starts: on its page, and in the text.
struct Paragraph {
    int page;
    double bottom; // of its first line
    qsizetype position;
};

// Letters joined into one glyph as their letters; soft hyphens gone.
QString withoutLigatures(QString text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        if (c == 0xAD) {
            text.remove(i, 1);
        } else if (c >= 0xFB00 && c <= 0xFB06) {
            static const char16_t *const letters[] = {u"ff",  u"fi", u"fl", u"ffi",
                                                      u"ffl", u"st", u"st"};
            text.replace(i, 1, QString::fromUtf16(letters[c - 0xFB00]));
        }
    }
    return text;
}

PageLines pageLines(const Poppler::Page &page)
{
    PageLines result;
    result.height = page.pageSizeF().height();
    QString line;
    Box box;
    bool first = true;
    const auto end = [&] {
        if (!line.trimmed().isEmpty()) {
            const QByteArray bytes = line.toUtf8();
            result.lines.append({int(result.text.size()), int(bytes.size()), box});
            result.text += bytes;
            result.characters += line.size();
        }
        line.clear();
        first = true;
    };
    // Poppler's boxes (a rectangle for every character) live only while this page is read.
    for (const std::unique_ptr<Poppler::TextBox> &word : page.textList()) {
        line += withoutLigatures(word->text());
        const Box wordBox = Box::of(word->boundingBox());
        box = first ? wordBox : box.united(wordBox);
        first = false;
        if (!word->nextWord())
            end();
        else if (word->hasSpaceAfter())
            line += u' ';
    }
    end();
    result.text.squeeze();
    result.lines.squeeze();
    return result;
}

// A line's text with every run of digits one "#" and no blanks: page numbers and running
// heads compare equal from page to page. A roman page number is "#" too.
QString runningKey(const QString &text)
{
    QString key;
    bool digits = false;
    for (const QChar c : text) {
        if (c.isDigit()) {
            if (!digits)
                key += u'#';
            digits = true;
            continue;
        }
        digits = false;
        if (!c.isSpace())
            key += c.toLower();
    }
    static const QSet<QChar> roman = {u'i', u'v', u'x', u'l', u'c'};
    if (!key.isEmpty() &&
        std::all_of(key.begin(), key.end(), [](QChar c) { return roman.contains(c); }))
        return QStringLiteral("#");
    return key;
}

// Drops the lines that stand at the top or the foot of most pages (running heads, page
// numbers): the first and last two lines of a page within its outer sixth.
void dropRunningLines(std::vector<PageLines> &pages)
{
    const int count = int(pages.size());
    if (count < 2)
        return;
    const int needed = std::max(2, int(std::ceil(count * 0.4)));
    QHash<QString, QSet<int>> top, bottom;
    auto candidates = [&](int page, auto &&visit) {
        const PageLines &lines = pages[size_t(page)];
        const double height = lines.height;
        const qsizetype size = lines.lines.size();
        for (qsizetype i = 0; i < size; ++i) {
            const Box &box = lines.lines[i].box;
            const bool first = i < 2 && box.top() < height / 6;
            const bool last = i >= size - 2 && box.bottom() > height * 5 / 6;
            if (first || last)
                visit(i, first, runningKey(lines.textOf(lines.lines[i])));
        }
    };
    for (int page = 0; page < count; ++page) {
        candidates(page, [&](qsizetype, bool first, const QString &key) {
            (first ? top : bottom)[key].insert(page);
        });
    }
    for (int page = 0; page < count; ++page) {
        candidates(page, [&](qsizetype i, bool first, const QString &key) {
            // The first page has a title, not a running head: only its page number goes.
            if ((first ? top : bottom).value(key).size() >= needed &&
                (page > 0 || key.contains(u'#')))
                pages[size_t(page)].lines[i].dropped = true;
        });
    }
}

bool isBullet(QChar c)
{
    return c == QChar(0x2022) || c == QChar(0x25E6) || c == QChar(0x25AA) || c == QChar(0x2023) ||
           c == QChar(0x25CF) || c == QChar(0x25A0) || c == QChar(0x2043) || c == QChar(0x2219);
}

// The line without a bullet at its start; `listItem` says whether it had one.
QString withoutBullet(const QString &text, bool &listItem)
{
    const QString trimmed = text.trimmed();
    listItem = !trimmed.isEmpty() && isBullet(trimmed[0]);
    return listItem ? trimmed.mid(1).trimmed() : trimmed;
}

bool endsSentence(const QString &text)
{
    static const QString ends = QStringLiteral(".!?:;\"”’»)]");
    return !text.isEmpty() && ends.contains(text.back());
}

// Appends a line to a paragraph: a word hyphenated at the line's end is joined again.
void join(QString &paragraph, const QString &line)
{
    if (paragraph.isEmpty()) {
        paragraph = line;
        return;
    }
    const QChar last = paragraph.back();
    const bool hyphen = last == u'-' || last == QChar(0x2010);
    if (hyphen && paragraph.size() >= 2 && paragraph[paragraph.size() - 2].isLetter() &&
        !line.isEmpty()) {
        if (line[0].isLower())
            paragraph.chop(1); // "exam-" "ple" is one word
        paragraph += line;
        return;
    }
    paragraph += u' ';
    paragraph += line;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Joins the lines into paragraphs and puts them into `builder`, each page let go as soon as
// it is in, so that the text is not held twice.
QList<Paragraph> writeParagraphs(std::vector<PageLines> &pages, TextBuilder &builder)
{
    QList<double> heights, widths;
    for (const PageLines &page : pages) {
        for (const PageLines::Line &line : page.lines) {
            if (!line.dropped) {
                heights << line.box.height();
                widths << line.box.width();
            }
        }
    }
    const double height = std::max(median(heights), 1.0);
    const double width = median(widths);
    heights = widths = QList<double>();

    // The dots that lead from an entry of a table of contents to its page.
    static const QRegularExpression leaders(QStringLiteral(R"((?: ?\.){4,} ?)"));
    QList<Paragraph> paragraphs;
    QString current;
    bool listItem = false;
    const auto flush = [&] {
        if (current.contains(QStringLiteral(". .")) || current.contains(QStringLiteral("....")))
            current.replace(leaders, QStringLiteral(" "));
        builder.text(current);
        builder.endBlock(listItem ? TextBuilder::Kind::Line : TextBuilder::Kind::Paragraph);
        if (!paragraphs.isEmpty())
            paragraphs.back().position = builder.lastBlockStart();
        current.clear();
    };
    struct Previous {
        Box box;
        int page;
    };
    std::optional<Previous> previous; // its geometry; the text is in `current`
    bool pendingBullet = false;
    for (size_t number = 0; number < pages.size(); ++number) {
        PageLines &page = pages[number];
        const int pageNumber = int(number);
        for (const PageLines::Line &line : std::as_const(page.lines)) {
            if (line.dropped)
                continue;
            bool bullet = false;
            const QString text = withoutBullet(page.textOf(line), bullet);
            if (bullet && text.isEmpty()) { // a bullet standing alone before its item
                pendingBullet = true;
                previous = Previous{line.box, pageNumber};
                continue;
            }
            bool start = paragraphs.isEmpty() || bullet || pendingBullet;
            if (!start && previous) {
                const bool samePage = previous->page == pageNumber;
                const bool down = samePage && line.box.top() > previous->box.top() - height / 2;
                if (down) {
                    const double gap = line.box.top() - previous->box.bottom();
                    const bool indented = line.box.left() > previous->box.left() + height;
                    const bool shortEnd =
                        endsSentence(current) && previous->box.width() < width * 0.75;
                    // A heading's lines are larger than the text's after it.
                    const double sizes =
                        std::max(line.box.height(), previous->box.height()) /
                        std::max(std::min(line.box.height(), previous->box.height()), 1.0);
                    start = gap > height * 0.7 || indented || shortEnd || sizes > 1.25;
                } else {
                    // Another column or page: the sentence may run on.
                    start = endsSentence(current) || text.isEmpty() || !text[0].isLower();
                }
            }
            if (start) {
                if (!paragraphs.isEmpty())
                    flush();
                paragraphs.append({pageNumber, line.box.bottom(), 0});
                listItem = bullet || pendingBullet;
            }
            join(current, text);
            pendingBullet = false;
            previous = Previous{line.box, pageNumber};
        }
        page = PageLines();
    }
    if (!paragraphs.isEmpty())
        flush();
    return paragraphs;
}

struct OutlineEntry {
    QString title;
    int page; // from 0
    double top;
    int level;
};

void collectOutline(const QVector<Poppler::OutlineItem> &items, int level,
                    const QList<double> &heights, QList<OutlineEntry> &entries)
{
    for (const Poppler::OutlineItem &item : items) {
        const auto destination = item.destination();
        if (destination && destination->pageNumber() >= 1 &&
            destination->pageNumber() <= heights.size()) {
            const int page = destination->pageNumber() - 1;
            const double top = destination->isChangeTop() ? destination->top() * heights[page] : 0;
            entries.append({item.name().simplified(), page, top, level});
        }
        if (level < 2 && item.hasChildren())
            collectOutline(item.children(), level + 1, heights, entries);
    }
}

QString xmpLanguage(const QString &metadata)
{
    if (metadata.isEmpty())
        return QString();
    XmlReader reader(metadata.toUtf8());
    bool language = false;
    while (reader.next()) {
        if (reader.isStart() && reader.is(u"language"))
            language = true;
        else if (reader.isEnd() && reader.is(u"language"))
            language = false;
        else if (language && reader.isStart() && reader.is(u"li"))
            return reader.elementText().simplified();
    }
    return QString();
}

void silent(const QString &, const QVariant &) {}

std::unique_ptr<Poppler::Document> load(const BookSource &source)
{
    return source.inMemory() ? Poppler::Document::loadFromData(source.memory())
                             : Poppler::Document::load(source.path());
}

// The lines of every page, read on `threads` threads, each with a document of its own:
// Poppler's objects are not to be shared between threads. False when cancelled.
bool readPages(Poppler::Document &document, const BookSource &source, int threads,
               std::vector<PageLines> &pages, ImportProgress &progress)
{
    const int count = int(pages.size());
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    const auto work = [&](Poppler::Document &pdf, bool reports, int most) {
        for (int taken = 0; taken < most; ++taken) {
            const int i = next++;
            if (i >= count || progress.cancelled())
                return;
            if (const std::unique_ptr<Poppler::Page> page = pdf.page(i))
                pages[size_t(i)] = pageLines(*page);
            ++done;
            if (reports)
                progress.advance(done, count);
        }
    };
    // The first page alone: Poppler sets up state shared by all documents (colour management)
    // at its first page, unguarded.
    work(document, true, 1);
    const int helpers = count < 8 ? 0 : threads - 1;
    std::vector<std::thread> helping;
    for (int i = 0; i < helpers; ++i) {
        helping.emplace_back([&] {
            if (const std::unique_ptr<Poppler::Document> copy = load(source))
                work(*copy, false, count);
        });
    }
    work(document, true, count);
    for (std::thread &thread : helping)
        thread.join();
    progress.advance(count, count);
    return !progress.cancelled();
}

} // namespace

ImportResult PdfReader::read(const BookSource &source, ImportProgress &progress)
{
    // Poppler's complaints about a damaged file would go to standard error.
    static std::once_flag quiet;
    std::call_once(quiet, [] { Poppler::setDebugErrorFunction(silent, QVariant()); });

    std::unique_ptr<Poppler::Document> document = load(source);
    if (!document)
        return ImportResult::failure(ImportFailure::Damaged);
    if (document->isLocked())
        return ImportResult::failure(ImportFailure::Password);

    const int count = document->numPages();
    if (count <= 0)
        return ImportResult::failure(ImportFailure::NoText);
    std::vector<PageLines> pages(static_cast<size_t>(count));
    if (!readPages(*document, source, m_threads, pages, progress))
        return ImportResult::failure(ImportFailure::Cancelled);
    qsizetype characters = 0;
    QList<double> heights;
    heights.reserve(count);
    for (const PageLines &page : pages) {
        characters += page.characters;
        heights << page.height;
    }
    if (characters == 0)
        return ImportResult::failure(ImportFailure::NoTextLayer);

    ImportResult result;
    Book &book = result.book;
    book.format = BookFormat::Pdf;
    book.title = document->info(QStringLiteral("Title")).simplified();
    book.author = document->info(QStringLiteral("Author")).simplified();
    book.language = xmpLanguage(document->metadata());
    QList<OutlineEntry> outline;
    collectOutline(document->outline(), 1, heights, outline);
    // Poppler's caches go before the text is built beside the pages' lines.
    document.reset();
#ifdef __GLIBC__
    malloc_trim(0); // what Poppler let go is given back, not kept beside the text
#endif

    dropRunningLines(pages);
    TextBuilder builder;
    builder.reserve(characters + characters / 16);
    const QList<Paragraph> paragraphs = writeParagraphs(pages, builder);
    book.text = builder.take();

    for (const OutlineEntry &entry : std::as_const(outline)) {
        // The first paragraph not wholly above the destination (which may point into the
        // heading's line), else the first after its page.
        const auto found = std::find_if(
            paragraphs.cbegin(), paragraphs.cend(), [&entry](const Paragraph &paragraph) {
                return paragraph.page > entry.page ||
                       (paragraph.page == entry.page && paragraph.bottom > entry.top);
            });
        if (found != paragraphs.cend() && !entry.title.isEmpty())
            book.chapters.append({entry.title, found->position, entry.level});
    }
    std::stable_sort(book.chapters.begin(), book.chapters.end(),
                     [](const Chapter &a, const Chapter &b) { return a.position < b.position; });
    return result;
}

int PdfReader::DefaultThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 2);
}
