/*
 * Keeps the edited text in a QTextDocument it owns, together with the file name, encoding and
 * line-break style that a save needs. Every content change, whether typed or caused by
 * setPlainText, marks the document modified and emits changed. setText, load, clear and importBook
 * replace the whole text. All but setText end in markClean, which undoes the modified flag their
 * own replacement just set. Reading, encoding and per-line breaks go through DocumentFile. An
 * imported book's chapters are held as cursors, so they move with later edits.
 */
#include "document/Document.h"

#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>

Document::Document(QObject *parent) : QObject(parent), m_text(new QTextDocument(this))
{
    // This also fires during setPlainText, so any replacement leaves the document modified until
    // markClean runs after it.
    connect(m_text, &QTextDocument::contentsChanged, this, [this] {
        setModified(true);
        Q_EMIT changed();
    });
}

Document::~Document() = default;

QString Document::text() const
{
    return DocumentFile::text(*m_text);
}

void Document::setText(const QString &text)
{
    // The book is dropped even when the early return below is taken, so text set this way is never
    // tied to a book.
    forgetBook();
    // No replaced is emitted here, and the modified state stays as it was.
    if (text.isEmpty() && m_text->isEmpty())
        return;
    m_text->setPlainText(text);
    Q_EMIT replaced();
}

void Document::forgetBook()
{
    m_importedFrom.clear();
    m_bookTitle.clear();
    m_bookAuthor.clear();
    m_bookLanguage.clear();
    m_chapters.clear();
}

void Document::importBook(const Book &book, const QString &source)
{
    // Set before the text, so that whoever hears of the new text finds its book.
    forgetBook();
    m_text->setPlainText(book.text);
    m_importedFrom = QFileInfo(source).absoluteFilePath();
    m_bookTitle = book.title;
    m_bookAuthor = book.author;
    m_bookLanguage = book.language;
    for (const Chapter &chapter : book.chapters) {
        QTextCursor at(m_text);
        // The last valid cursor position is characterCount() - 1, because the count includes the
        // final block's separator. For "abc" the count is 4, so a chapter at 10 lands at 3 and one
        // at -2 lands at 0.
        at.setPosition(
            int(std::clamp<qsizetype>(chapter.position, 0, m_text->characterCount() - 1)));
        m_chapters.append({chapter.title, chapter.level, at});
    }
    // With no file name, a save has to be given a path.
    m_fileName.clear();
    m_encoding = DocumentFile::Encoding::Utf8;
    m_lineBreak = DocumentFile::LineBreak::Lf;
    markClean();
    Q_EMIT replaced();
}

QList<Chapter> Document::chapters() const
{
    QList<Chapter> chapters;
    // The position is read from the cursor now, so it reflects every edit since the import.
    for (const ChapterMark &mark : m_chapters)
        chapters.append({mark.title, mark.at.position(), mark.level});
    return chapters;
}

QString Document::fileText() const
{
    return DocumentFile::fileText(*m_text, m_lineBreak);
}

qint64 Document::characterCount() const
{
    return DocumentFile::characterCount(*m_text);
}

void Document::setModified(bool modified)
{
    // modifiedChanged fires only on a real transition.
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void Document::markClean()
{
    setModified(false);
}

void Document::clear()
{
    m_fileName.clear();
    m_encoding = DocumentFile::Encoding::Utf8;
    m_lineBreak = DocumentFile::LineBreak::Lf;
    setText(QString());
    markClean();
}

DocumentFile::ReadResult Document::load(const QString &path, bool missingIsEmpty)
{
    const DocumentFile::ReadResult read = DocumentFile::read(path);
    const bool usable = read.status == DocumentFile::ReadStatus::Ok ||
                        (missingIsEmpty && read.status == DocumentFile::ReadStatus::Missing);
    if (!usable)
        return read;
    setText(read.text);
    // This must follow setText, because it sets user states on the blocks that setPlainText just
    // created.
    DocumentFile::keepLineBreaks(*m_text, read.text, read.lineBreak);
    m_fileName = QFileInfo(path).absoluteFilePath();
    m_encoding = read.encoding;
    m_lineBreak = read.lineBreak;
    // This comes last because setText, through the contentsChanged handler, has already set
    // modified to true.
    markClean();
    return read;
}

bool Document::save(const QString &path, QString *error)
{
    const QString content = fileText();
    // This may turn Windows-1252 into UTF-8. m_encoding takes the result only after the write
    // succeeds, and m_lineBreak is kept as it was.
    const DocumentFile::Encoding encoding = DocumentFile::savedEncoding(content, m_encoding);
    if (!DocumentFile::write(path, content, encoding, error))
        return false;
    m_encoding = encoding;
    m_fileName = QFileInfo(path).absoluteFilePath();
    markClean();
    return true;
}
