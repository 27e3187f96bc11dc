/*
 * Turns an EPUB archive into a Book. read() refuses archives with DRM, finds the package document
 * through the container file and reads the metadata, manifest and reading order from it. It takes
 * the table of contents from the navigation document, or else from the NCX. Each page of the
 * reading order is read in turn into one TextBuilder that is told which anchors to record. The
 * table-of-contents targets are then looked up in those anchors to place the chapters, and the
 * builder's headings are used when no entry lands.
 */
#include "books/BookReaders.h"

#include "books/ImportProgress.h"
#include "books/RichTextWalker.h"
#include "books/TextBuilder.h"
#include "books/XhtmlWalker.h"
#include "books/XmlReader.h"
#include "books/ZipArchive.h"
#include "document/DocumentFile.h"

#include <QHash>
#include <QSet>
#include <QTextDocument>

#include <algorithm>

namespace
{

const QString kContainer = QStringLiteral("META-INF/container.xml");
const QString kEncryption = QStringLiteral("META-INF/encryption.xml");
const QString kRights = QStringLiteral("META-INF/rights.xml");
const QString kOps = QStringLiteral("http://www.idpf.org/2007/ops");

struct ManifestItem {
    QString path; // in the archive
    QString mediaType;
    QString properties;
};

struct Package {
    QString title;
    QStringList creators;
    QString language;
    QHash<QString, ManifestItem> manifest;
    QStringList spine; // archive paths in reading order
    QString ncx;       // archive path of the NCX, or empty
    QString nav;       // archive path of the navigation document, or empty
};

struct TocEntry {
    QString title;
    QString target; // archive path, "#" and fragment when there is one
    int level;
};

// href is resolved against the part that holds it, and any fragment is put back after "#", giving
// the form that anchors and table-of-contents targets share.
QString targetOf(const QString &base, const QString &href)
{
    QString fragment;
    const QString path = ResolvePartName(base, href, &fragment);
    return fragment.isEmpty() ? path : path + u'#' + fragment;
}

std::optional<QString> packagePath(ZipArchive &zip, ImportError &error)
{
    if (zip.contains(kContainer)) {
        const auto bytes = zip.read(kContainer, error);
        if (!bytes)
            return std::nullopt;
        XmlReader reader(*bytes);
        while (reader.next()) {
            // The first rootfile that has a path and a package media type, or none, wins; its path
            // is resolved from the archive root.
            if (reader.isStart() && reader.is(u"rootfile")) {
                const QString path = reader.attribute(u"full-path");
                const QString type = reader.attribute(u"media-type");
                if (!path.isEmpty() && (type.isEmpty() || type == u"application/oebps-package+xml"))
                    return ResolvePartName(QString(), path);
            }
        }
        // A broken container fails the import. A missing one, or one that names no package, falls
        // back to the first name zip.names() lists that ends in ".opf" in any case.
        if (reader.error().failed()) {
            error = reader.error();
            return std::nullopt;
        }
    }
    // A book without its container file: the first package document in it.
    for (const QString &name : zip.names()) {
        if (name.endsWith(QStringLiteral(".opf"), Qt::CaseInsensitive))
            return name;
    }
    error = ImportError::of(ImportFailure::Damaged, QStringLiteral("no package document"));
    return std::nullopt;
}

// True when a part that is no font is encrypted: fonts are obscured by many books that carry
// no DRM.
bool encrypted(ZipArchive &zip, ImportError &error)
{
    // A rights file alone counts as DRM.
    if (zip.contains(kRights))
        return true;
    if (!zip.contains(kEncryption))
        return false;
    const auto bytes = zip.read(kEncryption, error);
    if (!bytes)
        return false;
    XmlReader reader(*bytes);
    QString algorithm;
    while (reader.next()) {
        if (!reader.isStart())
            continue;
        if (reader.is(u"EncryptionMethod")) {
            // Each CipherReference is judged by the EncryptionMethod seen last before it.
            algorithm = reader.attribute(u"Algorithm");
        } else if (reader.is(u"CipherReference")) {
            const bool font = algorithm == u"http://www.idpf.org/2008/embedding" ||
                              algorithm == u"http://ns.adobe.com/pdf/enc#RC";
            if (!font)
                return true;
        }
    }
    // A parse error is passed back through error while the book counts as unencrypted; read()
    // checks error right after.
    error = reader.error();
    return false;
}

bool readPackage(ZipArchive &zip, const QString &path, Package &package, ImportError &error)
{
    const auto bytes = zip.read(path, error);
    if (!bytes)
        return false;
    XmlReader reader(*bytes);
    QStringList spineIds;
    QString tocId;
    while (reader.next()) {
        if (!reader.isStart())
            continue;
        const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
        if (reader.is(dc, u"title") && package.title.isEmpty()) {
            package.title = reader.elementText().simplified();
        } else if (reader.is(dc, u"creator")) {
            const QString creator = reader.elementText().simplified();
            if (!creator.isEmpty())
                package.creators << creator;
        } else if (reader.is(dc, u"language") && package.language.isEmpty()) {
            package.language = reader.elementText().simplified();
        } else if (reader.is(u"item")) {
            // Hrefs are resolved against the package path, so manifest, spine and nav paths are
            // all archive paths.
            const QString id = reader.attribute(u"id");
            ManifestItem item{ResolvePartName(path, reader.attribute(u"href")),
                              reader.attribute(u"media-type"), reader.attribute(u"properties")};
            if (item.properties.split(u' ').contains(QStringLiteral("nav")))
                package.nav = item.path;
            package.manifest.insert(id, item);
        } else if (reader.is(u"spine")) {
            tocId = reader.attribute(u"toc");
        } else if (reader.is(u"itemref")) {
            spineIds << reader.attribute(u"idref");
        }
    }
    if (reader.error().failed()) {
        error = reader.error();
        return false;
    }
    // Spine ids are looked up once the whole manifest is known; unknown ids and repeats of a page
    // are dropped, so each page is read once.
    for (const QString &id : spineIds) {
        const auto item = package.manifest.constFind(id);
        if (item != package.manifest.constEnd() && !package.spine.contains(item->path))
            package.spine << item->path;
    }
    // The NCX is the item that the spine's toc attribute names; failing that, any item of the NCX
    // media type, and the last one the loop meets wins.
    if (const auto ncx = package.manifest.constFind(tocId); ncx != package.manifest.constEnd())
        package.ncx = ncx->path;
    if (package.ncx.isEmpty()) {
        for (const ManifestItem &item : std::as_const(package.manifest)) {
            if (item.mediaType == u"application/x-dtbncx+xml")
                package.ncx = item.path;
        }
    }
    if (package.spine.isEmpty()) {
        error =
            ImportError::of(ImportFailure::Damaged, QStringLiteral("the reading order is empty"));
        return false;
    }
    return true;
}

// The entries of the navigation document's table of contents, levels 1 and 2.
QList<TocEntry> navEntries(ZipArchive &zip, const QString &path)
{
    QList<TocEntry> entries;
    ImportError error;
    const auto bytes = zip.read(path, error);
    if (!bytes)
        return entries;
    XmlReader reader(*bytes);
    int navDepth = 0;    // inside the toc's <nav>: its depth
    int lists = 0;       // <ol> open inside it
    bool sawToc = false; // a nav typed "toc" came: no untyped one is taken after it
    while (reader.next()) {
        // A nav whose epub:type or role holds "toc" is taken and replaces whatever an untyped nav
        // gave. An untyped nav is taken only while nothing has been gathered, and no nav is taken
        // after a toc nav.
        if (reader.isStart() && reader.is(u"nav") && navDepth == 0 && !sawToc) {
            const QString type = reader.attribute(kOps, u"type") + u' ' + reader.attribute(u"role");
            const bool toc = type.contains(QStringLiteral("toc"));
            if (toc || entries.isEmpty()) {
                if (toc) {
                    sawToc = true;
                    entries.clear();
                }
                navDepth = reader.depth();
                lists = 0;
            }
        } else if (navDepth > 0 && reader.isStart() && reader.is(u"ol")) {
            ++lists;
        } else if (navDepth > 0 && reader.isEnd() && reader.is(u"ol")) {
            --lists;
        } else if (navDepth > 0 && reader.isStart() && reader.is(u"a")) {
            const QString href = reader.attribute(u"href");
            const QString title = reader.elementText().simplified();
            // lists gives the level: a link in ol > li > ol is level 2, one inside a third ol is
            // skipped, and one before any ol is level 1.
            if (!href.isEmpty() && lists <= 2)
                entries.append({title, targetOf(path, href), std::max(lists, 1)});
        } else if (navDepth > 0 && reader.isEnd() && reader.depth() < navDepth) {
            // An end tag above the nav's depth leaves the nav; later navs may then be taken under
            // the rules above.
            navDepth = 0;
        }
    }
    return entries;
}

QList<TocEntry> ncxEntries(ZipArchive &zip, const QString &path)
{
    QList<TocEntry> entries;
    ImportError error;
    const auto bytes = zip.read(path, error);
    if (!bytes)
        return entries;
    XmlReader reader(*bytes);
    // Each navPoint pushes onto open, but only those at levels 1 and 2 get an entry, filled from
    // their first text and first content. Deeper ones push -1, so their text never reaches an
    // ancestor's entry.
    int level = 0;
    QList<qsizetype> open; // the entry of each navPoint open, -1 when it has none
    while (reader.next()) {
        if (reader.isStart() && reader.is(u"navPoint")) {
            ++level;
            open.append(-1);
            if (level <= 2) {
                open.back() = entries.size();
                entries.append({QString(), QString(), level});
            }
        } else if (reader.isEnd() && reader.is(u"navPoint")) {
            --level;
            if (!open.isEmpty())
                open.removeLast();
        } else if (reader.isStart() && reader.is(u"text") && !open.isEmpty() && open.back() >= 0 &&
                   entries[open.back()].title.isEmpty()) {
            entries[open.back()].title = reader.elementText().simplified();
        } else if (reader.isStart() && reader.is(u"content") && !open.isEmpty() &&
                   open.back() >= 0 && entries[open.back()].target.isEmpty()) {
            entries[open.back()].target = targetOf(path, reader.attribute(u"src"));
        }
    }
    // Entries with no target are dropped; untitled ones are kept here and left out in read().
    entries.removeIf([](const TocEntry &entry) { return entry.target.isEmpty(); });
    return entries;
}

bool isPage(const ManifestItem &item)
{
    // An item with no media type is read as a page too.
    return item.mediaType == u"application/xhtml+xml" || item.mediaType == u"text/html" ||
           item.mediaType.isEmpty();
}

// One page of the reading order into `builder`; a page that is no well-formed XML is read by
// Qt's HTML reader instead (its anchors then lead to its start).
ImportError readPage(ZipArchive &zip, const QString &path, TextBuilder &builder)
{
    // The mark lets rollback discard what the XML walk already wrote when the page turns out
    // malformed, before the page is read a second time.
    const TextBuilder::Mark mark = builder.mark();
    ImportError error;
    {
        // The inner scope closes the device and reader before the page is read again as bytes.
        const auto device = zip.open(path, error);
        if (!device)
            return error;
        XmlReader reader(device.get());
        error = WalkXhtml(reader, builder, path);
        // Any outcome other than malformed XML, error or none, is the page's result.
        if (!reader.malformed())
            return error;
    }
    builder.rollback(mark);
    error = ImportError();
    const auto bytes = zip.read(path, error);
    if (!bytes)
        return error;
    QTextDocument document;
    PrepareForReading(document);
    document.setHtml(DocumentFile::decode(*bytes));
    builder.anchor(path);
    WalkRichText(document, builder);
    return ImportError();
}

} // namespace

ImportResult EpubReader::read(const BookSource &source, ImportProgress &progress)
{
    ImportError error;
    const std::unique_ptr<ZipArchive> zip = source.openZip(error);
    if (!zip)
        return ImportResult::failure(error);
    // DRM is checked before anything else is read; a failed read of the encryption file shows only
    // in error, which is checked next.
    if (encrypted(*zip, error))
        return ImportResult::failure(ImportFailure::Drm);
    if (error.failed())
        return ImportResult::failure(error);
    const auto opf = packagePath(*zip, error);
    if (!opf)
        return ImportResult::failure(error);
    Package package;
    if (!readPackage(*zip, *opf, package, error))
        return ImportResult::failure(error);

    QList<TocEntry> toc;
    if (!package.nav.isEmpty())
        toc = navEntries(*zip, package.nav);
    if (toc.isEmpty() && !package.ncx.isEmpty())
        toc = ncxEntries(*zip, package.ncx);
    // Anchors are recorded for every table-of-contents target and every page path; the page paths
    // let a target whose fragment is never met fall back to its page.
    QSet<QString> wanted;
    for (const TocEntry &entry : std::as_const(toc))
        wanted.insert(entry.target);
    for (const QString &page : std::as_const(package.spine))
        wanted.insert(page);

    // The pointers into package.manifest stay valid because the manifest is not changed after
    // this.
    QHash<QString, const ManifestItem *> byPath;
    for (const ManifestItem &item : std::as_const(package.manifest))
        byPath.insert(item.path, &item);
    TextBuilder builder;
    builder.setWantedAnchors(std::move(wanted));
    const qsizetype pages = package.spine.size();
    for (qsizetype i = 0; i < pages; ++i) {
        // Progress is reported before each page, and a false return means the import was
        // cancelled.
        if (!progress.advance(i, pages))
            return ImportResult::failure(ImportFailure::Cancelled);
        const QString &path = package.spine[i];
        const ManifestItem *item = byPath.value(path);
        // A spine page missing from the manifest, not HTML, or absent from the archive is skipped
        // rather than failed.
        if (!item || !isPage(*item) || !zip->contains(path))
            continue;
        const ImportError failed = readPage(*zip, path, builder);
        if (failed.failed())
            return ImportResult::failure(failed);
        builder.flushNotes(); // a page of the reading order is a chapter, or part of one
    }
    progress.advance(pages, pages);

    ImportResult result;
    Book &book = result.book;
    book.format = BookFormat::Epub;
    book.text = builder.take();
    book.title = package.title;
    book.author = package.creators.join(QStringLiteral(", "));
    book.language = package.language;
    const QHash<QString, qsizetype> &anchors = builder.anchors();
    for (const TocEntry &entry : std::as_const(toc)) {
        // Example: with no anchor "s3" met, the target "text/c2.xhtml#s3" falls back to the anchor
        // recorded for "text/c2.xhtml".
        auto at = anchors.constFind(entry.target);
        if (at == anchors.constEnd()) // an anchor not met: the start of its page
            at = anchors.constFind(entry.target.section(u'#', 0, 0));
        // Positions are clamped to the text's length, and untitled entries are left out.
        if (at != anchors.constEnd() && !entry.title.isEmpty())
            book.chapters.append({entry.title, std::min(*at, book.text.size()), entry.level});
    }
    // The sort puts chapters in text order while keeping table-of-contents order among equal
    // positions.
    std::stable_sort(book.chapters.begin(), book.chapters.end(),
                     [](const Chapter &a, const Chapter &b) { return a.position < b.position; });
    // When no table-of-contents entry is placed, the headings the builder saw become the chapters.
    if (book.chapters.isEmpty())
        book.chapters = ChaptersOfHeadings(builder.headings());
    if (book.text.trimmed().isEmpty())
        return ImportResult::failure(ImportFailure::NoText);
    return result;
}
