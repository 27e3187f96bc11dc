/*
 * Builds test documents as byte arrays. Zip packs named parts through libzip into an in-memory
 * archive. Epub, Docx and Odt each put their fixed container files around the caller's XML
 * fragments before passing everything to Zip. Pdf writes numbered objects through PdfWriter, which
 * lets a number be reserved before its body is known, so cross-references can be filled in later;
 * finish then lays out the objects, the cross-reference table and the trailer. Write stores a
 * result on disk and aborts the test program if that fails.
 */
#include "BookFixtures.h"

#include <QCryptographicHash>
#include <QFile>

#include <zip.h>

namespace BookFixtures
{

QByteArray Zip(const Parts &parts, const QString &encrypted)
{
    zip_error_t error;
    zip_error_init(&error);
    // A growable memory source that starts empty; zip_close writes the whole archive into it.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The extra reference stops zip_close from freeing the buffer, so its bytes can still be read
    // back afterwards; zip_source_free below drops that reference.
    zip_source_keep(buffer);
    // ZIP_TRUNCATE starts an empty archive in the buffer.
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        qFatal("zip: %s", zip_error_strerror(&error));
    for (const auto &[name, content] : parts) {
        // The flag 0 leaves freeing the content to the caller. The parts stay alive in the caller
        // through zip_close, which is where the archive is actually written.
        zip_source_t *part =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), part, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            qFatal("zip: %s: %s", qPrintable(name.left(40)), zip_strerror(archive));
        // Only a part named exactly mimetype is stored uncompressed; every other part keeps
        // libzip's default method.
        if (name == u"mimetype")
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // The part whose name equals `encrypted` gets AES-256 encryption with a fixed password.
        if (name == encrypted)
            zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "secret");
    }
    // Every failure, including one while encrypting, aborts the test program through qFatal.
    if (zip_close(archive) != 0)
        qFatal("zip: %s", zip_strerror(archive));
    QByteArray bytes;
    zip_source_open(buffer);
    char piece[4096];
    zip_int64_t got = 0;
    // Reads back in 4096-byte pieces until zip_source_read returns 0 at the end or a negative
    // value on error.
    while ((got = zip_source_read(buffer, piece, sizeof piece)) > 0)
        bytes.append(piece, got);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

QByteArray Xhtml(const QByteArray &body, const QByteArray &head)
{
    // Neither `head` nor `body` is escaped, so both must already be well-formed XHTML; `head`
    // follows a fixed title.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n<head><title>Page</title>" +
           head + "</head>\n<body>" + body + "</body></html>\n";
}

QByteArray Epub(const Parts &pages, const QByteArray &nav, const QByteArray &metadata,
                const QByteArray &ncx, const Parts &extra)
{
    QByteArray manifest, spine;
    int number = 0;
    for (const auto &[name, content] : pages) {
        // Pages get the ids page1, page2 and so on in their order, and the spine refers to them in
        // the same order, so the reading order is the order of `pages`.
        const QByteArray id = "page" + QByteArray::number(++number);
        // The href is relative to OEBPS, the folder of the package document; the same name gets
        // the OEBPS/ prefix when the part is added to the zip below.
        manifest += "<item id=\"" + id + "\" href=\"" + name.toUtf8() +
                    "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"" + id + "\"/>\n";
    }
    // The nav and ncx manifest items use fixed names that match the parts OEBPS/nav.xhtml and
    // OEBPS/toc.ncx added below.
    if (!nav.isEmpty())
        manifest += "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
                    "properties=\"nav\"/>\n";
    if (!ncx.isEmpty())
        manifest += "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n";
    // The spine names the ncx item as its toc only when an NCX is given, so it never points at an
    // item the manifest lacks.
    const QByteArray opf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                           "unique-identifier=\"id\">\n"
                           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n" +
                           metadata + "</metadata>\n<manifest>\n" + manifest +
                           "</manifest>\n<spine" + (ncx.isEmpty() ? "" : " toc=\"ncx\"") + ">\n" +
                           spine + "</spine>\n</package>\n";
    // The mimetype part goes first, and the container file points at OEBPS/content.opf, where the
    // package document is placed.
    Parts parts = {{QStringLiteral("mimetype"), "application/epub+zip"},
                   {QStringLiteral("META-INF/container.xml"),
                    "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
                    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                    "<rootfile full-path=\"OEBPS/content.opf\" "
                    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n"},
                   {QStringLiteral("OEBPS/content.opf"), opf}};
    if (!nav.isEmpty())
        parts.append({QStringLiteral("OEBPS/nav.xhtml"), nav});
    if (!ncx.isEmpty())
        parts.append({QStringLiteral("OEBPS/toc.ncx"), ncx});
    for (const auto &[name, content] : pages)
        parts.append({QStringLiteral("OEBPS/") + name, content});
    // Extra parts keep their names as given, without the OEBPS/ prefix, and come after every page.
    parts += extra;
    return Zip(parts);
}

QByteArray Docx(const QByteArray &body, const QByteArray &styles, const QByteArray &footnotes,
                const QByteArray &core)
{
    const QByteArray w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const QByteArray relationships =
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // All seven parts are always written, even when the arguments are empty. The relationships use
    // the fixed ids r1 and r2, and footnotes.xml always starts with the separator footnote of id
    // -1, ahead of the caller's footnotes.
    return Zip({
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships " + relationships +
             "><Relationship Id=\"r1\" Type=\"" + type +
             "officeDocument\" Target=\"word/document.xml\"/><Relationship Id=\"r2\" "
             "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
             "core-properties\" Target=\"docProps/core.xml\"/></Relationships>"},
        {QStringLiteral("word/_rels/document.xml.rels"),
         "<?xml version=\"1.0\"?><Relationships " + relationships +
             "><Relationship Id=\"r1\" Type=\"" + type +
             "styles\" Target=\"styles.xml\"/><Relationship Id=\"r2\" Type=\"" + type +
             "footnotes\" Target=\"footnotes.xml\"/></Relationships>"},
        {QStringLiteral("word/document.xml"),
         "<?xml version=\"1.0\"?><w:document " + w + "><w:body>" + body + "</w:body></w:document>"},
        {QStringLiteral("word/styles.xml"),
         "<?xml version=\"1.0\"?><w:styles " + w + ">" + styles + "</w:styles>"},
        {QStringLiteral("word/footnotes.xml"),
         "<?xml version=\"1.0\"?><w:footnotes " + w +
             "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r>"
             "</w:p></w:footnote>" +
             footnotes + "</w:footnotes>"},
        {QStringLiteral("docProps/core.xml"),
         "<?xml version=\"1.0\"?><cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
             core + "</cp:coreProperties>"},
    });
}

QByteArray Odt(const QByteArray &text, const QByteArray &meta)
{
    const QByteArray namespaces =
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
    // The mimetype part comes first and Zip stores it uncompressed. content.xml and meta.xml share
    // the namespace declarations above.
    return Zip({
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
        {QStringLiteral("content.xml"),
         "<?xml version=\"1.0\"?><office:document-content " + namespaces +
             "><office:body><office:text>" + text +
             "</office:text></office:body></office:document-content>"},
        {QStringLiteral("meta.xml"), "<?xml version=\"1.0\"?><office:document-meta " + namespaces +
                                         "><office:meta>" + meta +
                                         "</office:meta></office:document-meta>"},
    });
}

namespace
{

// Makes a PDF literal string by putting a backslash before each parenthesis and backslash: a(b
// becomes (a\(b). All other bytes pass through unchanged.
QByteArray pdfString(const QByteArray &text)
{
    QByteArray escaped = "(";
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped + ')';
}

// The key schedule permutes 0 to 255 using the key bytes in a cycle; each data byte is then XORed
// with the next keystream byte, so one call both encrypts and decrypts.
QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = char(data[n] ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

QByteArray padded(const QByteArray &password)
{
    static const QByteArray pad =
        QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    // The password is followed by the fixed padding and cut to 32 bytes, so a longer password
    // keeps only its first 32 bytes.
    return (password + pad).left(32);
}

QByteArray md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// Holds object bodies by number: object n lives at index n-1, so numbers start at 1 and follow the
// order of the reserve calls.
class PdfWriter
{
public:
    // Reserves an object number.
    int reserve()
    {
        // The empty placeholder keeps the slot until set fills it.
        m_objects.append(QByteArray());
        return int(m_objects.size());
    }
    void set(int number, const QByteArray &body) { m_objects[number - 1] = body; }
    int add(const QByteArray &body)
    {
        const int number = reserve();
        set(number, body);
        return number;
    }
    QByteArray finish(int root, int info, const QByteArray &trailerExtra)
    {
        QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        QList<qsizetype> offsets;
        for (qsizetype i = 0; i < m_objects.size(); ++i) {
            // Each object's byte offset is recorded before the object is written, for the
            // cross-reference table.
            offsets << out.size();
            out += QByteArray::number(i + 1) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        // The table covers objects 0 to n, where entry 0 is the free head with generation 65535,
        // so Size is one more than the object count.
        out += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1) + " /Root " +
               QByteArray::number(root) + " 0 R /Info " + QByteArray::number(info) + " 0 R " +
               trailerExtra + ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

private:
    QList<QByteArray> m_objects;
};

QByteArray ref(int number)
{
    return QByteArray::number(number) + " 0 R";
}

// Writes the outline items `items` under `parent`; returns their object numbers.
QList<int> writeOutline(PdfWriter &pdf, const QList<PdfOutline> &items, int parent,
                        const QList<int> &pages)
{
    // Every sibling's number is reserved before any body is written, so Prev and Next can refer to
    // neighbours. Children get their numbers later, after all their parent's siblings.
    QList<int> numbers;
    for (qsizetype i = 0; i < items.size(); ++i)
        numbers << pdf.reserve();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PdfOutline &item = items[i];
        // item.page indexes `pages` from 0. The top is flipped to PDF's bottom-up coordinates, so
        // a top of 100 becomes 692 on the 792-point page.
        QByteArray body = "<< /Title " + pdfString(item.title) + " /Parent " + ref(parent) +
                          " /Dest [" + ref(pages[item.page]) + " /XYZ 0 " +
                          QByteArray::number(792 - item.top) + " 0]";
        if (i > 0)
            body += " /Prev " + ref(numbers[i - 1]);
        if (i + 1 < items.size())
            body += " /Next " + ref(numbers[i + 1]);
        if (!item.children.isEmpty()) {
            const QList<int> children = writeOutline(pdf, item.children, numbers[i], pages);
            // Count is the number of direct children only.
            body += " /First " + ref(children.first()) + " /Last " + ref(children.last()) +
                    " /Count " + QByteArray::number(children.size());
        }
        pdf.set(numbers[i], body + " >>");
    }
    return numbers;
}

} // namespace

QByteArray Pdf(const QList<PdfPage> &pages, const QList<PdfOutline> &outline,
               const QByteArray &title, const QByteArray &userPassword)
{
    PdfWriter pdf;
    // The catalog and page tree are reserved first, which makes them objects 1 and 2; their bodies
    // need page and outline numbers that only come later.
    const int catalog = pdf.reserve();
    const int tree = pdf.reserve();
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                             "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding "
                             "/Differences [31 /fi 173 /sfthyphen] >> >>");
    QList<int> pageNumbers;
    for (const PdfPage &page : pages) {
        QByteArray content;
        for (const PdfText &text : page.texts) {
            // Text y is measured from the top, so 792 - y gives PDF's bottom-up baseline: a y of
            // 72 puts the text at 720.
            content += "BT /F1 " + QByteArray::number(text.size) + " Tf " +
                       QByteArray::number(text.x) + ' ' + QByteArray::number(792 - text.y) +
                       " Td " + pdfString(text.text) + " Tj ET\n";
        }
        // The picture is a dark grey rectangle inset 72 points from each edge of the page, drawn
        // after the texts.
        if (page.picture)
            content += "0.2 0.2 0.2 rg 72 72 468 648 re f\n";
        // Length is the exact byte count of the content, which ends with a newline before
        // endstream.
        const int stream = pdf.add("<< /Length " + QByteArray::number(content.size()) +
                                   " >>\nstream\n" + content + "endstream");
        pageNumbers << pdf.add("<< /Type /Page /Parent " + ref(tree) +
                               " /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + ref(font) +
                               " >> >> /Contents " + ref(stream) + " >>");
    }
    QByteArray kids;
    for (const int page : pageNumbers)
        kids += ref(page) + ' ';
    // The page tree is filled in only now, once every page number is known.
    pdf.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                      QByteArray::number(pageNumbers.size()) + " >>");
    QByteArray catalogBody = "<< /Type /Catalog /Pages " + ref(tree);
    if (!outline.isEmpty()) {
        // The outline root is reserved before its items so that they can name it as their parent.
        const int root = pdf.reserve();
        const QList<int> top = writeOutline(pdf, outline, root, pageNumbers);
        pdf.set(root, "<< /Type /Outlines /First " + ref(top.first()) + " /Last " +
                          ref(top.last()) + " /Count " + QByteArray::number(top.size()) + " >>");
        catalogBody += " /Outlines " + ref(root);
    }
    pdf.set(catalog, catalogBody + " >>");
    const int info = pdf.add("<< /Title " + pdfString(title) + " >>");

    QByteArray trailer;
    if (!userPassword.isEmpty()) {
        // The standard security handler, revision 2: enough for a reader to ask for the
        // password (the content itself stays as it is).
        const QByteArray id = md5("parlora");
        // O is the padded user password encrypted with the first 5 bytes (40 bits) of the MD5 of
        // the padded word owner.
        const QByteArray owner = rc4(md5(padded("owner")).left(5), padded(userPassword));
        const qint32 permissions = -44;
        QByteArray p(4, 0);
        // The permissions go in as four bytes, least significant first.
        for (int i = 0; i < 4; ++i)
            p[i] = char((permissions >> (8 * i)) & 0xFF);
        // The file key is the first 5 bytes of the MD5 of the padded password, O, the permission
        // bytes and the file identifier, hashed in that order.
        const QByteArray key = md5(padded(userPassword) + owner + p + id).left(5);
        // U is the padding encrypted with the file key; a reader recomputes it to check a typed
        // password.
        const QByteArray user = rc4(key, padded(QByteArray()));
        const int encrypt =
            pdf.add("<< /Filter /Standard /V 1 /R 2 /O <" + owner.toHex() + "> /U <" +
                    user.toHex() + "> /P " + QByteArray::number(permissions) + " >>");
        // The same fixed identifier is given twice as the ID pair, matching the one hashed into
        // the key.
        trailer = "/Encrypt " + ref(encrypt) + " /ID [<" + id.toHex() + "> <" + id.toHex() + ">] ";
    }
    return pdf.finish(catalog, info, trailer);
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed open or a short write aborts the test program through qFatal.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace BookFixtures
