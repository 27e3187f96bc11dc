/*
 * Wraps QXmlStreamReader so that every token passes through next(), which counts element depth,
 * refuses documents whose DTD declares entities, and keeps the first failure in m_error. HTML's
 * named entities come from one table built on first use; the stream reaches it through an
 * HtmlEntities resolver, and callers reach it through HtmlEntity. elementText and skipElement use
 * the depth that next() keeps to find where the current element ends, so they must be called on
 * that element's start.
 */
#include "books/XmlReader.h"

#include "books/ImportLimits.h"
#include "books/ZipArchive.h"

#include <QHash>
#include <QXmlStreamEntityResolver>

namespace
{

// The Latin-1 entities of HTML from U+00A0 on, in order.
const char *const kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Covers names outside the run of kLatin1Names, where a name's position cannot give its character.
struct Named {
    const char *name;
    char16_t character;
};
const Named kOtherNames[] = {
    {"OElig", 0x152},   {"oelig", 0x153},  {"Scaron", 0x160},  {"scaron", 0x161},
    {"Yuml", 0x178},    {"fnof", 0x192},   {"circ", 0x2C6},    {"tilde", 0x2DC},
    {"ensp", 0x2002},   {"emsp", 0x2003},  {"thinsp", 0x2009}, {"zwnj", 0x200C},
    {"zwj", 0x200D},    {"lrm", 0x200E},   {"rlm", 0x200F},    {"ndash", 0x2013},
    {"mdash", 0x2014},  {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D}, {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022},  {"hellip", 0x2026}, {"permil", 0x2030},
    {"prime", 0x2032},  {"Prime", 0x2033}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
    {"oline", 0x203E},  {"euro", 0x20AC},  {"trade", 0x2122},  {"larr", 0x2190},
    {"rarr", 0x2192},   {"minus", 0x2212}, {"le", 0x2264},     {"ge", 0x2265},
    {"ne", 0x2260},     {"infin", 0x221E}, {"alpha", 0x3B1},   {"beta", 0x3B2},
    {"gamma", 0x3B3},   {"delta", 0x3B4},  {"pi", 0x3C0},      {"mu", 0x3BC},
    {"quot", u'"'},     {"amp", u'&'},     {"lt", u'<'},       {"gt", u'>'},
    {"apos", u'\''},
};

// Built once, on the first call, by a function-local static. A name's position in kLatin1Names
// gives its character through code++: the first name maps to U+00A0, the second to U+00A1, and so
// on.
const QHash<QString, QString> &entityTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> names;
        char16_t code = 0xA0;
        for (const char *name : kLatin1Names)
            names.insert(QLatin1String(name), QString(QChar(code++)));
        for (const Named &named : kOtherNames)
            names.insert(QLatin1String(named.name), QString(QChar(named.character)));
        return names;
    }();
    return table;
}

// Lets the stream resolve entities that no DTD declares, such as &nbsp; in an XHTML page.
class HtmlEntities : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override { return HtmlEntity(name); }
};

} // namespace

// QHash::value returns a default QString for an unknown name, which is the empty result callers
// get.
QString HtmlEntity(QStringView name)
{
    return entityTable().value(name.toString());
}

XmlReader::XmlReader(QIODevice *device)
    : m_device(device), m_stream(device), m_entities(std::make_unique<HtmlEntities>())
{
    m_stream.setEntityResolver(m_entities.get());
    // Namespace processing makes name() the local name and fills namespaceUri(), which is() and
    // the two-argument attribute() compare.
    m_stream.setNamespaceProcessing(true);
}

XmlReader::XmlReader(const QByteArray &bytes)
    : m_stream(bytes), m_entities(std::make_unique<HtmlEntities>())
{
    m_stream.setEntityResolver(m_entities.get());
    m_stream.setNamespaceProcessing(true);
}

XmlReader::~XmlReader()
{
    // Members are destroyed in reverse order, so m_entities goes before m_stream; clearing the
    // pointer first keeps the stream from holding a destroyed resolver.
    m_stream.setEntityResolver(nullptr);
}

bool XmlReader::next()
{
    // Failures are sticky: after the first one, every call returns false without reading, so
    // error() keeps the first cause.
    if (m_error.failed() || m_stream.atEnd())
        return false;
    switch (m_stream.readNext()) {
    case QXmlStreamReader::StartElement:
        // The depth is raised before the check, so it includes the element just opened.
        if (++m_depth > ImportLimits::kMaxDepth) {
            m_error = ImportError::of(
                ImportFailure::Damaged,
                QStringLiteral("elements nested more than %1 deep").arg(ImportLimits::kMaxDepth));
            return false;
        }
        return true;
    case QXmlStreamReader::EndElement:
        --m_depth;
        return true;
    case QXmlStreamReader::DTD:
        // A document type that declares any entity refuses the whole document, even if the entity
        // is never used.
        if (!m_stream.entityDeclarations().isEmpty()) {
            m_error = ImportError::of(ImportFailure::Declarations);
            return false;
        }
        return true;
    case QXmlStreamReader::Invalid:
        // A ZipEntryDevice that stops on a limit or a checksum shows up here as a generic parse
        // error, so the device's own error is kept instead. With the byte-array constructor
        // m_device is null, and the cast yields null.
        if (const auto *part = dynamic_cast<const ZipEntryDevice *>(m_device);
            part && part->error().failed()) {
            m_error = part->error();
        } else {
            m_error = ImportError::of(ImportFailure::Damaged, QStringLiteral("line %1: %2")
                                                                  .arg(m_stream.lineNumber())
                                                                  .arg(m_stream.errorString()));
        }
        return false;
    case QXmlStreamReader::EndDocument:
        return false;
    default:
        return true;
    }
}

QString XmlReader::attribute(QStringView localName) const
{
    // Matches the first attribute with this local name in any namespace; returns a null QString
    // when there is none.
    for (const QXmlStreamAttribute &attribute : m_stream.attributes()) {
        if (attribute.name() == localName)
            return attribute.value().toString();
    }
    return QString();
}

QString XmlReader::attribute(QStringView namespaceUri, QStringView localName) const
{
    for (const QXmlStreamAttribute &attribute : m_stream.attributes()) {
        if (attribute.name() == localName && attribute.namespaceUri() == namespaceUri)
            return attribute.value().toString();
    }
    return QString();
}

QString XmlReader::elementText()
{
    QString text;
    // Example: called on <p> at depth 3, a child <b> raises the depth to 4 and its end brings it
    // back to 3, which does not stop the loop. The end of <p> brings it to 2, below 3, and stops.
    const int depth = m_depth;
    while (next()) {
        if (m_stream.isCharacters())
            text += m_stream.text();
        else if (isEnd() && m_depth < depth)
            break;
    }
    return text;
}

void XmlReader::skipElement()
{
    // Uses the same depth test as elementText and drops every token; a failure in next() also ends
    // it.
    const int depth = m_depth;
    while (next()) {
        if (isEnd() && m_depth < depth)
            break;
    }
}

ImportError XmlReader::error() const
{
    return m_error;
}

bool XmlReader::malformed() const
{
    // The depth limit also records Damaged but leaves the stream without an error; the extra depth
    // test excludes it anyway.
    return m_error.failure == ImportFailure::Damaged && m_stream.hasError() &&
           !(m_depth > ImportLimits::kMaxDepth);
}
