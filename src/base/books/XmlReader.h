#pragma once

#include "books/ImportError.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

class QIODevice;
class QXmlStreamEntityResolver;

// QXmlStreamReader as every reader of documents uses it. It never reads anything outside the
// document (Qt resolves no external entity); a document type that declares entities of its
// own is refused, so nothing expands; elements nested beyond ImportLimits::kMaxDepth count as
// damage. The named entities of HTML (&nbsp;, &mdash; …) are known without a declaration.
class XmlReader
{
public:
    // Reads from `device` as it delivers (a part of a zip unpacking); a failure of the device
    // is the failure reported.
    explicit XmlReader(QIODevice *device);
    explicit XmlReader(const QByteArray &bytes);
    ~XmlReader();

    // The next token; false at the end of the document or at the first failure.
    bool next();
    QXmlStreamReader &stream() { return m_stream; }
    const QXmlStreamReader &stream() const { return m_stream; }
    bool isStart() const { return m_stream.isStartElement(); }
    bool isEnd() const { return m_stream.isEndElement(); }
    // The local name of the current element.
    QStringView name() const { return m_stream.name(); }
    bool is(QStringView localName) const { return m_stream.name() == localName; }
    bool is(QStringView namespaceUri, QStringView localName) const
    {
        return m_stream.name() == localName && m_stream.namespaceUri() == namespaceUri;
    }
    QString attribute(QStringView localName) const;
    QString attribute(QStringView namespaceUri, QStringView localName) const;
    // Elements open around the current token, the current one included.
    int depth() const { return m_depth; }

    // All text inside the current element, its children's too; the reader is then at its end.
    QString elementText();
    // Leaves the current element and everything in it.
    void skipElement();

    // Why reading stopped early; nothing when the document was read to its end.
    ImportError error() const;
    // True when the document itself is no well-formed XML (and not the container, a limit or
    // a declaration): a reader of HTML may try Qt's more forgiving reader instead.
    bool malformed() const;

private:
    QIODevice *m_device = nullptr;
    QXmlStreamReader m_stream;
    std::unique_ptr<QXmlStreamEntityResolver> m_entities;
    ImportError m_error;
    int m_depth = 0;
};

// The character an HTML entity name stands for; empty when it is none.
QString HtmlEntity(QStringView name);
