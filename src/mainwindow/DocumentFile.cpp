/*
 * Converts document files between bytes and text and reads and writes them for the document
 * window. decode picks an encoding from a leading mark and otherwise hands the bytes to CodePage.
 * encode prefers CodePage and otherwise writes UTF-8 led by the same mark decode checks first, so
 * such a file reads back as the same text. read and write add file access, and text and
 * characterCount measure a QTextDocument with line breaks counted as CR LF.
 */
#include "mainwindow/DocumentFile.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

namespace DocumentFile {

namespace {
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}
} // namespace

// Each mark is sliced off before decoding, so it never reaches the text; bytes with no mark, an
// empty array included, go to CodePage::decode.
QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith(kUtf16LeBom))
        return decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith(kUtf16BeBom))
        return decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    return CodePage::decode(bytes);
}

QByteArray encode(const QString &text)
{
    if (CodePage::canEncode(text))
        return CodePage::encode(text);
    return kUtf8Bom + text.toUtf8();
}

ReadResult read(const QString &path)
{
    ReadResult result;
    const QFileInfo info(path);
    // Every failure below keeps 75 except the missing-folder case, and both success paths reset it
    // to 0; status stays Failed, ReadResult's default, until a success path sets it.
    result.errorNumber = 75;
    if (info.isDir()) {
        result.error = QStringLiteral("Path/File access error");
        return result;
    }
    if (!info.exists()) {
        // A missing file in an existing folder is an empty document, not an error.
        if (info.absoluteDir().exists()) {
            result.status = ReadStatus::Missing;
            result.errorNumber = 0;
            return result;
        }
        result.errorNumber = 76;
        result.error = QStringLiteral("Path not found");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.status = ReadStatus::Ok;
    result.errorNumber = 0;
    result.text = decode(bytes);
    return result;
}

bool write(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = encode(text);
    // commit runs only after every byte was written; a failed open or a short write leaves the
    // save uncommitted.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                    file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

QString text(const QTextDocument &document)
{
    QString raw = document.toRawText();
    // toRawText keeps the break between blocks as QChar::ParagraphSeparator, so blocks "ab" and
    // "cd" give "ab\r\ncd".
    raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return raw;
}

qint64 characterCount(const QTextDocument &document)
{
    // characterCount() holds one separator per block, the last block's included; a
    // separator between blocks is a line break, which the file holds as two characters.
    const qint64 withSeparators = document.characterCount() - 1;
    // For blocks "ab" and "cd": characterCount is 6, withSeparators 5, one line break, result 6,
    // the length of "ab\r\ncd"; an empty document gives 1 - 1 + 0 = 0.
    const qint64 lineBreaks = document.blockCount() - 1;
    return withSeparators + lineBreaks;
}

} // namespace DocumentFile
