#include "document/Document.h"

#include <QFileInfo>
#include <QTextDocument>

Document::Document(QObject *parent) : QObject(parent), m_text(new QTextDocument(this))
{
    connect(m_text, &QTextDocument::contentsChanged, this, [this] {
        setModified(true);
        Q_EMIT changed();
    });
}

Document::~Document() = default;

QString Document::text() const
{
    return DocumentFile::text(*m_text);
}

void Document::setText(const QString &text)
{
    if (text.isEmpty() && m_text->isEmpty())
        return;
    m_text->setPlainText(text);
    Q_EMIT replaced();
}

QString Document::fileText() const
{
    return DocumentFile::fileText(*m_text, m_lineBreak);
}

qint64 Document::characterCount() const
{
    return DocumentFile::characterCount(*m_text);
}

void Document::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void Document::markClean()
{
    setModified(false);
}

void Document::clear()
{
    m_fileName.clear();
    m_encoding = DocumentFile::Encoding::Utf8;
    m_lineBreak = DocumentFile::LineBreak::Lf;
    setText(QString());
    markClean();
}

DocumentFile::ReadResult Document::load(const QString &path, bool missingIsEmpty)
{
    const DocumentFile::ReadResult read = DocumentFile::read(path);
    const bool usable = read.status == DocumentFile::ReadStatus::Ok ||
                        (missingIsEmpty && read.status == DocumentFile::ReadStatus::Missing);
    if (!usable)
        return read;
    setText(read.text);
    DocumentFile::keepLineBreaks(*m_text, read.text, read.lineBreak);
    m_fileName = QFileInfo(path).absoluteFilePath();
    m_encoding = read.encoding;
    m_lineBreak = read.lineBreak;
    markClean();
    return read;
}

bool Document::save(const QString &path, QString *error)
{
    const QString content = fileText();
    const DocumentFile::Encoding encoding = DocumentFile::savedEncoding(content, m_encoding);
    if (!DocumentFile::write(path, content, encoding, error))
        return false;
    m_encoding = encoding;
    m_fileName = QFileInfo(path).absoluteFilePath();
    markClean();
    return true;
}
