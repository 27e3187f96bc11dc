#pragma once

#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;

// Document files: Windows-1252 when every character has a form there, otherwise UTF-8 with
// a byte-order mark, so that no character is lost. Line breaks are CR LF.
namespace DocumentFile
{

enum class ReadStatus { Ok, Missing, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    QString text;
    qint32 errorNumber = 0; // for the error record
    QString error;
};

// UTF-8 and UTF-16 files with a byte-order mark are decoded as such, every other file as
// Windows-1252.
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

ReadResult read(const QString &path);
// Writes beside the target and replaces it only when everything was written, so a failed
// save leaves the old file as it was.
bool write(const QString &path, const QString &text, QString *error = nullptr);

// The text of a document with CR LF line breaks, exactly as it stands (no characters
// replaced).
QString text(const QTextDocument &document);
// The selected text of `cursor`, with CR LF line breaks as in text().
QString selectedText(const QTextCursor &cursor);
// Characters of the document, a line break counting two (CR LF), from the document's own
// counters: no copy of the text.
qint64 characterCount(const QTextDocument &document);

} // namespace DocumentFile
