#include "document/DocumentFile.h"

#include "errors/ErrorNumbers.h"
#include "platform/CodePage.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace DocumentFile
{

namespace
{
const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

// Files move in pieces of this size: memory that is touched again costs far less than
// memory touched for the first time, so neither side of a large file is held twice.
constexpr qsizetype kPiece = 1 << 20;

// The encoding a byte-order mark at the start of `bytes` names.
std::optional<Encoding> markedEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return Encoding::Utf8Bom;
    if (bytes.startsWith(kUtf16LeBom))
        return Encoding::Utf16LE;
    if (bytes.startsWith(kUtf16BeBom))
        return Encoding::Utf16BE;
    return std::nullopt;
}

QByteArray markOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Bom:
        return kUtf8Bom;
    case Encoding::Utf16LE:
        return kUtf16LeBom;
    case Encoding::Utf16BE:
        return kUtf16BeBom;
    case Encoding::Utf8:
    case Encoding::Windows1252:
        break;
    }
    return QByteArray();
}

QStringConverter::Encoding converterOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case Encoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

// True when `tail`, the last bytes read so far, stops inside a UTF-8 sequence.
bool endsInsideSequence(QByteArrayView tail)
{
    const qsizetype size = tail.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(tail[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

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

// Writes `text` in pieces in `encoding`, its mark first.
bool writePieces(QIODevice &file, QStringView text, Encoding encoding)
{
    const QByteArray mark = markOf(encoding);
    if (!mark.isEmpty() && file.write(mark) != mark.size())
        return false;
    QStringEncoder encoder(converterOf(encoding));
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(kPiece, text.size() - at);
        // A surrogate pair stays in one piece.
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            --length;
        const QStringView piece = text.sliced(at, length);
        const QByteArray bytes =
            encoding == Encoding::Windows1252 ? CodePage::encode(piece) : encoder.encode(piece);
        if (file.write(bytes) != bytes.size())
            return false;
        at += length;
    }
    return true;
}

// Reads `file` from its start as Windows-1252, piece after piece into `text`.
bool readWindows1252(QFile &file, qint64 size, QString &text)
{
    if (!file.seek(0))
        return false;
    text.clear();
    text.reserve(size);
    adviseHugePages(text.data(), size * qsizetype(sizeof(QChar)));
    QByteArray piece(std::min<qint64>(size, kPiece), Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 got = file.read(piece.data(), std::min<qint64>(size - done, kPiece));
        if (got <= 0)
            break;
        done += got;
        text += CodePage::decode(QByteArrayView(piece.constData(), got));
    }
    return file.error() == QFileDevice::NoError;
}

// Reads `file` as UTF-8 into `text`, the first `skip` bytes (a mark) left out. False when
// the bytes are no valid UTF-8 or the file fails; `text` then holds nothing useful.
bool readUtf8(QFile &file, qint64 size, qint64 skip, QString &text)
{
    if (!file.seek(skip))
        return false;
    // A UTF-8 text never has more UTF-16 units than bytes: one buffer, filled in place.
    text = QString(qsizetype(size - skip), Qt::Uninitialized);
    adviseHugePages(text.data(), text.size() * qsizetype(sizeof(QChar)));
    QChar *out = text.data();
    QStringDecoder decoder(QStringConverter::Utf8); // keeps a sequence cut between pieces
    QByteArray piece(std::min<qint64>(size - skip, kPiece), Qt::Uninitialized);
    QByteArray tail;
    for (qint64 done = skip; done < size;) {
        const qint64 got = file.read(piece.data(), std::min<qint64>(size - done, kPiece));
        if (got <= 0)
            break;
        done += got;
        const QByteArrayView bytes(piece.constData(), got);
        out = decoder.appendToBuffer(out, bytes);
        if (decoder.hasError())
            return false;
        tail = (tail + bytes.last(std::min<qint64>(got, 4)).toByteArray()).right(4);
    }
    if (file.error() != QFileDevice::NoError || endsInsideSequence(tail))
        return false;
    text.truncate(out - text.constData());
    return true;
}
} // namespace

Encoding encodingOf(QByteArrayView bytes)
{
    if (const auto marked = markedEncoding(bytes))
        return *marked;
    QStringDecoder decoder(QStringConverter::Utf8);
    [[maybe_unused]] const QString decoded = decoder.decode(bytes); // decodes when taken
    return decoder.hasError() ||
                   endsInsideSequence(bytes.last(std::min<qsizetype>(4, bytes.size())))
               ? Encoding::Windows1252
               : Encoding::Utf8;
}

LineBreak lineBreakOf(QStringView text, LineBreak none)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return LineBreak::Lf;
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? LineBreak::CrLf : LineBreak::Cr;
    }
    return none;
}

LineBreak defaultLineBreak(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? LineBreak::Lf : LineBreak::CrLf;
}

QStringView lineBreakText(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::Lf:
        return u"\n";
    case LineBreak::Cr:
        return u"\r";
    case LineBreak::CrLf:
        break;
    }
    return u"\r\n";
}

QString decode(QByteArrayView bytes)
{
    const Encoding encoding = encodingOf(bytes);
    switch (encoding) {
    case Encoding::Windows1252:
        return CodePage::decode(bytes);
    case Encoding::Utf8:
        return QString::fromUtf8(bytes);
    default:
        return QStringDecoder(converterOf(encoding), QStringConverter::Flag::Stateless)
            .decode(bytes.sliced(markOf(encoding).size()));
    }
}

Encoding savedEncoding(QStringView text, Encoding wanted)
{
    if (wanted == Encoding::Windows1252 && !CodePage::canEncode(text))
        return Encoding::Utf8;
    return wanted;
}

QByteArray encode(QStringView text, Encoding encoding)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePieces(buffer, text, encoding);
    return buffer.data();
}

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
    // A pipe or a device is no document: it could keep the window waiting for ever.
    QFile file(path);
    if (!RegularFile::OpenForReading(file, path, &result.error))
        return result;
    // The length taken at the start is what is read.
    const qint64 size = file.size();
    QByteArray start(std::min<qint64>(size, 4), Qt::Uninitialized);
    const qint64 got = file.read(start.data(), start.size());
    start.truncate(std::max<qint64>(got, 0));
    const std::optional<Encoding> marked = markedEncoding(start);
    bool ok = got >= 0;
    if (ok && marked && *marked != Encoding::Utf8Bom) {
        // UTF-16: decoded whole, so that no pair is cut between pieces.
        const qint64 skip = markOf(*marked).size();
        ok = file.seek(skip);
        const QByteArray bytes = ok ? file.read(size - skip) : QByteArray();
        result.encoding = *marked;
        result.text =
            QStringDecoder(converterOf(*marked), QStringConverter::Flag::Stateless).decode(bytes);
    } else if (ok) {
        const qint64 skip = marked ? kUtf8Bom.size() : 0;
        result.encoding = marked ? Encoding::Utf8Bom : Encoding::Utf8;
        // A mark names UTF-8 whatever follows; without one, invalid UTF-8 is Windows-1252.
        if (!readUtf8(file, size, skip, result.text) && !marked) {
            result.encoding = Encoding::Windows1252;
            ok = readWindows1252(file, size, result.text);
        }
    }
    if (!ok || file.error() != QFileDevice::NoError) {
        result.text.clear();
        result.error = file.errorString();
        return result;
    }
    result.status = ReadStatus::Ok;
    result.lineBreak = lineBreakOf(result.text, defaultLineBreak(result.encoding));
    result.errorNumber = ErrorNumber::None;
    return result;
}

bool write(const QString &path, QStringView text, Encoding encoding, QString *error)
{
    QSaveFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) && writePieces(file, text, encoding) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

QString text(const QTextDocument &document, QStringView lineBreak)
{
    // Block by block into one text sized in advance: toRawText() grows its result as it goes.
    QString result;
    result.reserve(characterCount(document));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            result += lineBreak;
        result += block.text();
    }
    return result;
}

namespace
{
// What the text box takes as the end of a line, in the order of its block user states.
constexpr std::array<std::u16string_view, 6> kSeparators = {u"\r\n",   u"\n",     u"\r",
                                                            u"\u2029", u"\uFDD0", u"\uFDD1"};

int separatorCode(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return 0;
    case LineBreak::Lf:
        return 1;
    case LineBreak::Cr:
        return 2;
    }
    return 0;
}

// The separator that starts at `text[at]`, or -1.
int separatorAt(QStringView text, qsizetype at)
{
    switch (text[at].unicode()) {
    case u'\r':
        return at + 1 < text.size() && text[at + 1] == u'\n' ? 0 : 2;
    case u'\n':
        return 1;
    case 0x2029:
        return 3;
    case 0xFDD0:
        return 4;
    case 0xFDD1:
        return 5;
    default:
        return -1;
    }
}
} // namespace

void keepLineBreaks(QTextDocument &document, QStringView text, LineBreak lineBreak)
{
    // Most files have one kind of break: then no line carries its own.
    const int usual = separatorCode(lineBreak);
    std::vector<std::pair<int, int>> own; // block number, separator
    int block = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const int code = separatorAt(text, at);
        if (code < 0)
            continue;
        ++block;
        if (code != usual)
            own.emplace_back(block, code);
        at += qsizetype(kSeparators[size_t(code)].size()) - 1;
    }
    for (const auto &[number, code] : own) {
        QTextBlock line = document.findBlockByNumber(number);
        if (line.isValid())
            line.setUserState(code);
    }
}

QString fileText(const QTextDocument &document, LineBreak lineBreak)
{
    const QStringView usual = lineBreakText(lineBreak);
    QString result;
    result.reserve(characterCount(document));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            const int code = block.userState();
            if (code >= 0 && code < int(kSeparators.size()))
                result += QStringView(kSeparators[size_t(code)]);
            else
                result += usual;
        }
        result += block.text();
    }
    return result;
}

QString selectedText(const QTextCursor &cursor, QStringView lineBreak)
{
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, lineBreak.toString());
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
