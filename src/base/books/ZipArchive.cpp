/*
 * Reads a zip archive with libzip, from a file or from memory. Both openers hand the handle to
 * adopt, which keeps the archive only if checkNames accepts the entry count and every name;
 * checkNames also builds the index that open searches. open refuses encrypted parts and parts
 * whose declared size exceeds what is left of the archive's budget. It then returns a
 * ZipEntryDevice that holds a reference to the archive, so the archive must outlive it. Each
 * device read is checked against that part's compression ratio and added to the archive-wide total
 * through count.
 */
#include "books/ZipArchive.h"

#include "books/ImportLimits.h"

#include <QFile>
#include <QUrl>

#include <algorithm>

#include <zip.h>

namespace
{

// Password and encryption codes become Password, I/O codes Unreadable, memory exhaustion TooLarge,
// and any other code Damaged; libzip's message is kept as the detail.
ImportError fromZipError(zip_error_t *error)
{
    const int code = zip_error_code_zip(error);
    const QString detail = QString::fromUtf8(zip_error_strerror(error));
    switch (code) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return ImportError::of(ImportFailure::Password, detail);
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return ImportError::of(ImportFailure::Unreadable, detail);
    case ZIP_ER_MEMORY:
        return ImportError::of(ImportFailure::TooLarge, detail);
    default:
        return ImportError::of(ImportFailure::Damaged, detail);
    }
}

// Example: "OEBPS/../x.html" is refused because one segment is exactly "..", while "a..b.html"
// passes.
bool isAbsurdName(const QString &name)
{
    if (name.isEmpty() || name.toUtf8().size() > ImportLimits::kMaxNameLength ||
        name.startsWith(u'/') || name.startsWith(u'\\'))
        return true;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    for (const QStringView part : QStringView(name).split(u'/')) {
        if (part == u"..")
            return true;
    }
    return false;
}

bool hasControlCharacter(const char *name)
{
    // With a signed char, bytes from 0x80 up are negative; without the cast, every non-ASCII name
    // would count as having a control character.
    for (const char *c = name; *c; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return true;
    }
    return false;
}

} // namespace

ZipEntryDevice::ZipEntryDevice(ZipArchive &archive, zip_file *file, qint64 stored)
    : m_archive(archive), m_file(file), m_stored(stored)
{
    // Unbuffered keeps QIODevice from reading ahead, so each read reaches readData and is counted
    // when it happens.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ZipEntryDevice::~ZipEntryDevice()
{
    zip_fclose(m_file);
}

qint64 ZipEntryDevice::readData(char *data, qint64 maxSize)
{
    if (m_error.failed())
        return -1;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
    if (got < 0) {
        m_error = fromZipError(zip_file_get_error(m_file));
        return -1;
    }
    m_unpacked += got;
    // Both conditions must hold, so the floor lets small parts through whatever their ratio. A
    // stored size of 0 counts as 1 so the bound never becomes zero. When the ratio test fails,
    // count is skipped, and those bytes are not added to the archive total.
    const bool ratio = m_unpacked > ImportLimits::kRatioFloor &&
                       m_unpacked > ImportLimits::kMaxRatio * std::max<qint64>(m_stored, 1);
    if (ratio || !m_archive.count(got)) {
        m_error = ImportError::of(ImportFailure::Unpacks);
        return -1;
    }
    return got;
}

ZipArchive::ZipArchive(zip *archive) : m_zip(archive), m_limit(ImportLimits::kMaxUnpacked) {}

ZipArchive::~ZipArchive()
{
    // zip_discard closes the handle without writing anything back.
    zip_discard(m_zip);
}

std::unique_ptr<ZipArchive> ZipArchive::openFile(const QString &path, ImportError &error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_init_with_code(&zipError, code);
        error = fromZipError(&zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    return adopt(archive, error);
}

std::unique_ptr<ZipArchive> ZipArchive::openBytes(const QByteArray &bytes, ImportError &error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zipError);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &zipError) : nullptr;
    if (!archive) {
        // When zip_open_from_source fails, freeing the source is left to the caller.
        if (source)
            zip_source_free(source);
        error = fromZipError(&zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    return adopt(archive, error);
}

std::unique_ptr<ZipArchive> ZipArchive::adopt(zip *archive, ImportError &error)
{
    // If checkNames fails, `opened` is destroyed on return, which discards the handle.
    std::unique_ptr<ZipArchive> opened(new ZipArchive(archive));
    if (!opened->checkNames(error))
        return nullptr;
    return opened;
}

bool ZipArchive::checkNames(ImportError &error)
{
    const zip_int64_t entries = zip_get_num_entries(m_zip, 0);
    if (entries < 0 || entries > ImportLimits::kMaxEntries) {
        error = ImportError::of(ImportFailure::Unpacks,
                                QStringLiteral("%1 parts").arg(qlonglong(entries)));
        return false;
    }
    m_names.reserve(qsizetype(entries));
    for (zip_int64_t i = 0; i < entries; ++i) {
        // A null guessed name becomes an empty QString, which isAbsurdName refuses.
        const char *guessed = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = guessed ? QString::fromUtf8(guessed) : QString();
        // Control characters are looked for in the stored bytes: the guess takes them for
        // pictures of code page 437.
        const char *raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (isAbsurdName(name) || !raw || hasControlCharacter(raw)) {
            // Shows at most 80 characters, with control characters replaced by '?'.
            QString shown = name.left(80);
            for (QChar &c : shown) {
                if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                    c = u'?';
            }
            error = ImportError::of(ImportFailure::EntryNames, shown);
            return false;
        }
        m_names << name;
        m_index.insert(name, quint64(i)); // the last of equal names, as unzip keeps it
    }
    return true;
}

bool ZipArchive::count(qint64 bytes)
{
    // The total keeps growing past the limit, so every later call returns false.
    m_unpacked += bytes;
    return m_unpacked <= m_limit;
}

std::unique_ptr<ZipEntryDevice> ZipArchive::open(const QString &name, ImportError &error)
{
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd()) {
        error = ImportError::of(ImportFailure::Damaged, QStringLiteral("%1 is missing").arg(name));
        return nullptr;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, *found, 0, &stat) != 0) {
        error = fromZipError(zip_get_error(m_zip));
        return nullptr;
    }
    // Encrypted parts are refused here, before anything is unpacked.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        error = ImportError::of(ImportFailure::Password, name);
        return nullptr;
    }
    // The declared size is checked first; what really unpacks is counted as it comes.
    if ((stat.valid & ZIP_STAT_SIZE) &&
        stat.size > zip_uint64_t(std::max<qint64>(m_limit - m_unpacked, 0))) {
        error = ImportError::of(ImportFailure::Unpacks, name);
        return nullptr;
    }
    zip_file_t *file = zip_fopen_index(m_zip, *found, 0);
    if (!file) {
        error = fromZipError(zip_get_error(m_zip));
        return nullptr;
    }
    // If libzip does not report the compressed size, 0 is passed on.
    const qint64 stored = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
    return std::make_unique<ZipEntryDevice>(*this, file, stored);
}

std::optional<QByteArray> ZipArchive::read(const QString &name, ImportError &error)
{
    const std::unique_ptr<ZipEntryDevice> device = open(name, error);
    if (!device)
        return std::nullopt;
    QByteArray bytes;
    // Reads in 16384-byte pieces until the device returns 0.
    char piece[1 << 14];
    for (;;) {
        const qint64 got = device->read(piece, sizeof piece);
        if (got < 0) {
            error = device->error();
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.append(piece, got);
    }
}

QString ResolvePartName(const QString &base, const QString &href, QString *fragment)
{
    const qsizetype hash = href.indexOf(u'#');
    if (fragment)
        *fragment = hash < 0 ? QString() : QUrl::fromPercentEncoding(href.mid(hash + 1).toUtf8());
    // The path is decoded before it is split, so an encoded slash becomes a folder separator.
    const QString path = QUrl::fromPercentEncoding((hash < 0 ? href : href.left(hash)).toUtf8());
    // An href that is only a fragment, such as "#note", points into the same part.
    if (path.isEmpty())
        return base;
    QStringList parts;
    if (!path.startsWith(u'/')) {
        const qsizetype slash = base.lastIndexOf(u'/');
        if (slash >= 0)
            parts = base.left(slash).split(u'/', Qt::SkipEmptyParts);
    }
    // Example: base "OEBPS/text/ch1.xhtml" with href "../images/a%20b.png#x" starts from [OEBPS,
    // text]. The ".." drops text, giving "OEBPS/images/a b.png" with fragment "x".
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // Surplus ".." segments stop at the root.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return parts.join(u'/');
}
