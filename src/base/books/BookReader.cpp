/*
 * BookSource names a document and either reads it from its path or holds its bytes, so readers get
 * the whole content through readAll, or an archive through openZip, without knowing where it came
 * from. ReaderFor maps each BookFormat to its reader, and Unknown to UnknownZipReader.
 */
#include "books/BookReader.h"

#include "books/BookReaders.h"
#include "books/ImportLimits.h"
#include "books/ZipArchive.h"

#include <QFile>

BookSource BookSource::file(const QString &path)
{
    BookSource source;
    source.m_name = path;
    return source;
}

BookSource BookSource::bytes(QByteArray bytes, const QString &name)
{
    BookSource source;
    source.m_name = name;
    source.m_bytes = std::move(bytes);
    source.m_inMemory = true;
    return source;
}

std::optional<QByteArray> BookSource::readAll(ImportError &error) const
{
    // Bytes held in memory are returned without the size limit check below.
    if (m_inMemory)
        return m_bytes;
    QFile file(m_name);
    if (!file.open(QIODevice::ReadOnly)) {
        error = ImportError::of(ImportFailure::Unreadable, file.errorString());
        return std::nullopt;
    }
    // The size is checked before reading, so a file over kMaxWholeFile is refused without being
    // loaded.
    if (file.size() > ImportLimits::kMaxWholeFile) {
        error = ImportError::of(ImportFailure::TooLarge);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever was read before an error; this check turns such partial content
    // into Unreadable.
    if (file.error() != QFileDevice::NoError) {
        error = ImportError::of(ImportFailure::Unreadable, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

std::unique_ptr<ZipArchive> BookSource::openZip(ImportError &error) const
{
    // The archive is opened from the held bytes or from the path, as the source was made.
    return m_inMemory ? ZipArchive::openBytes(m_bytes, error) : ZipArchive::openFile(m_name, error);
}

std::unique_ptr<BookReader> ReaderFor(BookFormat format)
{
    switch (format) {
    case BookFormat::Text:
        return std::make_unique<TextReader>();
    case BookFormat::Markdown:
        return std::make_unique<MarkdownReader>();
    case BookFormat::Html:
        return std::make_unique<HtmlReader>();
    case BookFormat::Epub:
        return std::make_unique<EpubReader>();
    case BookFormat::Pdf:
        return std::make_unique<PdfReader>();
    case BookFormat::Docx:
        return std::make_unique<DocxReader>();
    case BookFormat::Odt:
        return std::make_unique<OdtReader>();
    case BookFormat::Fb2:
        return std::make_unique<Fb2Reader>();
    case BookFormat::Unknown:
        break;
    }
    // Unknown, and any value outside the enum, gets UnknownZipReader.
    return std::make_unique<UnknownZipReader>();
}
