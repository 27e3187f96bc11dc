#pragma once

#include "books/Book.h"
#include "document/DocumentFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTextCursor>

class QTextDocument;

// The document the user edits: its text (the main window's text box shows and edits it), the
// file it belongs to, how that file was encoded and which line breaks it had, and whether it
// changed since it was last read or saved.
class Document : public QObject
{
    Q_OBJECT
public:
    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    QTextDocument *textDocument() const { return m_text; }

    // The text with CR LF line breaks, exactly as it stands.
    QString text() const;
    // The text with the line breaks of its file, as a save writes it: each line that was not
    // edited keeps its own.
    QString fileText() const;
    // Like the text box: an empty text on an empty document is no change.
    void setText(const QString &text);
    // Characters, a line break counting two (CR LF), from the document's own counters.
    qint64 characterCount() const;

    QString fileName() const { return m_fileName; }
    DocumentFile::Encoding encoding() const { return m_encoding; }
    DocumentFile::LineBreak lineBreak() const { return m_lineBreak; }

    bool isModified() const { return m_modified; }
    void markClean();

    // An empty document without a file.
    void clear();
    // Reads `path` and, when that worked, takes its text and `path` as the file name, clean.
    // A missing file counts as an empty document that a save will create when `missingIsEmpty`
    // says so, else as a failure; a failure leaves the document as it was.
    DocumentFile::ReadResult load(const QString &path, bool missingIsEmpty);
    // Takes the text of a book read from `source`: the document has no file of its own (a
    // save asks for one, and never writes into the book), is clean, and follows the book's
    // chapters through every edit.
    void importBook(const Book &book, const QString &source);
    // The book the text was read from; empty for a text file or a new document.
    QString importedFrom() const { return m_importedFrom; }
    QString bookTitle() const { return m_bookTitle; }
    QString bookAuthor() const { return m_bookAuthor; }
    QString bookLanguage() const { return m_bookLanguage; }
    // The chapters where they now stand in the text.
    QList<Chapter> chapters() const;

    // Writes the text to `path` (atomically), in the encoding and with the line breaks it was
    // read with, and takes it as the file name, clean. A Windows-1252 text that gained a
    // character Windows-1252 lacks is written as UTF-8 and stays UTF-8 from then on. A failure
    // leaves the file name, the encoding and the modified state as they were; `error` says why.
    bool save(const QString &path, QString *error = nullptr);

Q_SIGNALS:
    // Every change of the text: the document-change update.
    void changed();
    // The whole text was replaced (setText, load, clear): views go back to its start.
    void replaced();
    void modifiedChanged(bool modified);

private:
    void setModified(bool modified);
    void forgetBook();

    QTextDocument *m_text;
    QString m_fileName;
    // A new document: this platform's text file.
    DocumentFile::Encoding m_encoding = DocumentFile::Encoding::Utf8;
    DocumentFile::LineBreak m_lineBreak = DocumentFile::LineBreak::Lf;
    bool m_modified = false;
    // The book the text came from, and its chapters as cursors that move with the edits.
    QString m_importedFrom;
    QString m_bookTitle;
    QString m_bookAuthor;
    QString m_bookLanguage;
    struct ChapterMark {
        QString title;
        int level;
        QTextCursor at;
    };
    QList<ChapterMark> m_chapters;
};
