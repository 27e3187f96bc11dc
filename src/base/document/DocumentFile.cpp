#include "document/DocumentFile.h"

#include "errors/ErrorNumbers.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace DocumentFile
{

namespace
{
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}
} // namespace

Encoding encodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return Encoding::Utf8Bom;
    if (bytes.startsWith(kUtf16LeBom))
        return Encoding::Utf16LE;
    if (bytes.startsWith(kUtf16BeBom))
        return Encoding::Utf16BE;
    return Encoding::Windows1252;
}

LineBreak lineBreakOf(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return LineBreak::Lf;
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? LineBreak::CrLf : LineBreak::Cr;
    }
    return LineBreak::CrLf;
}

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

namespace
{
// Files move in pieces of this size: memory that is touched again costs far less than
// memory touched for the first time, so neither side of a large file is held twice.
constexpr qsizetype kPiece = 1 << 20;

// Large texts are backed by huge pages where the kernel offers them on request: a fresh
// 100 MB buffer otherwise costs tens of thousands of page faults before a byte is copied.
void adviseHugePages(void *data, qsizetype bytes)
{
    constexpr std::uintptr_t huge = 2 << 20;
    if (bytes < qsizetype(4 * huge))
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

// Writes `text` in pieces, Windows-1252 or UTF-8 as `encode` chose for the whole document.
bool writePieces(QIODevice &file, QStringView text, bool windows1252)
{
    if (!windows1252 && file.write(kUtf8Bom) != kUtf8Bom.size())
        return false;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(kPiece, text.size() - at);
        // A surrogate pair stays in one piece.
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            --length;
        const QStringView piece = text.sliced(at, length);
        const QByteArray bytes = windows1252 ? CodePage::encode(piece) : piece.toUtf8();
        if (file.write(bytes) != bytes.size())
            return false;
        at += length;
    }
    return true;
}
} // namespace

ReadResult read(const QString &path)
{
    ReadResult result;
    result.errorNumber = ErrorNumber::FileAccess;
    const QFileInfo info(path);
    if (info.isDir()) {
        result.error = StandardErrorDescription(ErrorNumber::FileAccess);
        return result;
    }
    if (!info.exists()) {
        // A missing file in an existing folder is an empty document, not an error.
        if (info.absoluteDir().exists()) {
            result.status = ReadStatus::Missing;
            result.errorNumber = ErrorNumber::None;
            return result;
        }
        result.errorNumber = ErrorNumber::PathNotFound;
        result.error = StandardErrorDescription(ErrorNumber::PathNotFound);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // The length taken at the start is what is read.
    const qint64 size = file.size();
    QByteArray piece(std::min<qint64>(size, kPiece), Qt::Uninitialized);
    qint64 done = file.read(piece.data(), piece.size());
    if (done >= 0) {
        piece.truncate(done);
        result.encoding = encodingOf(piece);
        if (result.encoding != Encoding::Windows1252) {
            // Decoded whole, so that no sequence is cut between pieces.
            QByteArray whole = piece;
            whole.resize(size);
            while (done < size) {
                const qint64 got = file.read(whole.data() + done, size - done);
                if (got <= 0)
                    break;
                done += got;
            }
            whole.truncate(done);
            result.text = decode(whole);
        } else {
            // Windows-1252 maps byte by byte: piece after piece into the one text.
            result.text.reserve(size);
            adviseHugePages(result.text.data(), size * qsizetype(sizeof(QChar)));
            result.text += CodePage::decode(piece);
            while (done < size) {
                const qint64 got = file.read(piece.data(), std::min<qint64>(size - done, kPiece));
                if (got <= 0)
                    break;
                done += got;
                result.text += CodePage::decode(QByteArrayView(piece.constData(), got));
            }
        }
    }
    if (file.error() != QFileDevice::NoError) {
        result.text.clear();
        result.error = file.errorString();
        return result;
    }
    result.status = ReadStatus::Ok;
    result.lineBreak = lineBreakOf(result.text);
    result.errorNumber = ErrorNumber::None;
    return result;
}

bool write(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    writePieces(file, text, CodePage::canEncode(text)) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

QString text(const QTextDocument &document)
{
    // Block by block into one text sized in advance: toRawText() grows its result as it goes.
    QString result;
    result.reserve(characterCount(document));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            result += QStringLiteral("\r\n");
        result += block.text();
    }
    return result;
}

QString selectedText(const QTextCursor &cursor)
{
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

qint64 characterCount(const QTextDocument &document)
{
    // characterCount() holds one separator per block, the last block's included; a
    // separator between blocks is a line break, which the file holds as two characters.
    const qint64 withSeparators = document.characterCount() - 1;
    const qint64 lineBreaks = document.blockCount() - 1;
    return withSeparators + lineBreaks;
}

} // namespace DocumentFile
