#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;

// Document files: Windows-1252 when every character has a form there, otherwise UTF-8 with
// a byte-order mark, so that no character is lost. Line breaks are CR LF.
namespace DocumentFile
{

enum class ReadStatus { Ok, Missing, Failed };

// How a file's text was encoded.
enum class Encoding { Windows1252, Utf8Bom, Utf16LE, Utf16BE };
// The line breaks a file had: those of its first line break.
enum class LineBreak { CrLf, Lf, Cr };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    QString text;
    Encoding encoding = Encoding::Windows1252;
    LineBreak lineBreak = LineBreak::CrLf; // also where the file had none
    qint32 errorNumber = 0;                // for the error record
    QString error;
};

// The encoding a byte-order mark at the start of `bytes` names; Windows-1252 without one.
Encoding encodingOf(QByteArrayView bytes);
// The line breaks of the first line break in `text`; CR LF when it has none.
LineBreak lineBreakOf(QStringView text);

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
