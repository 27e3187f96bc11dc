#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;

// Document files. A file is read as the encoding its byte-order mark names, else as UTF-8 when
// its bytes are valid UTF-8 (plain ASCII is), else as Windows-1252 (files from Windows). It is
// saved in the encoding and with the line breaks it was read with, so that opening and saving
// gives the same bytes; a new document is UTF-8 without a mark, with LF line breaks.
namespace DocumentFile
{

enum class ReadStatus { Ok, Missing, Failed };

// How a file's text was encoded.
enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };
// The line breaks a file had: those of its first line break.
enum class LineBreak { CrLf, Lf, Cr };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    QString text;
    Encoding encoding = Encoding::Utf8;
    LineBreak lineBreak = LineBreak::Lf;
    qint32 errorNumber = 0; // for the error record
    QString error;
};

// The encoding of `bytes` by the rule above.
Encoding encodingOf(QByteArrayView bytes);
// The line breaks of the first line break in `text`; `none` when it has none.
LineBreak lineBreakOf(QStringView text, LineBreak none);
// Where a file has no line break to follow: LF for a plain UTF-8 file, CR LF for the forms
// that come from Windows.
LineBreak defaultLineBreak(Encoding encoding);
QStringView lineBreakText(LineBreak lineBreak);

QString decode(QByteArrayView bytes);
// The encoding a text is saved in when `wanted` was asked for: Windows-1252 only when every
// character has a form there, else UTF-8 without a mark, so that nothing is lost.
Encoding savedEncoding(QStringView text, Encoding wanted);
// The bytes of `text` in `encoding`, mark included; characters Windows-1252 lacks become "?".
QByteArray encode(QStringView text, Encoding encoding);

ReadResult read(const QString &path);
// Writes `text` as it stands in `encoding` beside the target and replaces the target only when
// everything was written, so a failed save leaves the old file as it was.
bool write(const QString &path, QStringView text, Encoding encoding, QString *error = nullptr);

// The text of a document with `lineBreak` between its lines, exactly as it stands (no
// characters replaced).
QString text(const QTextDocument &document, QStringView lineBreak = u"\r\n");

// Each line keeps the break it had in its file: the text box turns CR LF, LF, CR and U+2029
// alike into a new line, so a line whose break differs from the file's first one carries its
// own (in its block's user state). A line made by an edit has none and takes `lineBreak`.
void keepLineBreaks(QTextDocument &document, QStringView text, LineBreak lineBreak);
// The text as a save writes it: each line's own break, else `lineBreak`.
QString fileText(const QTextDocument &document, LineBreak lineBreak);
// The selected text of `cursor`, with `lineBreak` between its lines.
QString selectedText(const QTextCursor &cursor, QStringView lineBreak = u"\r\n");
// Characters of the document, a line break counting two (CR LF), from the document's own
// counters: no copy of the text.
qint64 characterCount(const QTextDocument &document);

} // namespace DocumentFile
