/*
 * Splits code-page text into comma-separated fields for the list files, tracking the position, the
 * line and whether the last field ended a line. fromFile and the constructor load and check the
 * bytes. readRecord calls readField once per field, and readField uses the skip helpers and
 * PlainNumberText to fill each ListField. The first failure is stored through fail(), and every
 * later read then returns false.
 */
#include "text/ListReader.h"

#include "platform/CodePage.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace
{

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Accepts an optional sign, digits, and an optional dot followed by digits, and nothing else. At
// least one digit is needed on some side of the dot, so ".", "+" and the empty text give empty.
// For example, "-007.50" gives "-7.5", and "-0.0" gives "0" because the minus is only put back on
// non-zero text.
QString PlainNumberText(QStringView field)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) {
        negative = field[i] == u'-';
        ++i;
    }
    const qsizetype intStart = i;
    while (i < field.size() && isDigit(field[i]))
        ++i;
    QStringView intPart = field.sliced(intStart, i - intStart);
    QStringView fraction;
    if (i < field.size() && field[i] == u'.') {
        const qsizetype fracStart = ++i;
        while (i < field.size() && isDigit(field[i]))
            ++i;
        fraction = field.sliced(fracStart, i - fracStart);
    }
    if (i != field.size() || (intPart.isEmpty() && fraction.isEmpty()))
        return QString();

    while (intPart.size() > 1 && intPart.front() == u'0')
        intPart = intPart.sliced(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);

    QString text;
    if (intPart.isEmpty())
        text = QStringLiteral("0");
    else
        text = intPart.toString();
    if (!fraction.isEmpty())
        text += u'.' + fraction.toString();
    if (negative && text != u"0")
        text.prepend(u'-');
    return text;
}

ListReader::ListReader(QByteArrayView bytes, const QString &name) : m_name(name)
{
    // The size check runs first. On either failure m_text stays empty, and every read reports this
    // error.
    if (bytes.size() > MaxBytes) {
        fail(ErrorNumber::FileAccess, QStringLiteral("the file is too large"));
        return;
    }
    // Text files never hold NUL; anything else read as records would be noise.
    if (bytes.contains('\0')) {
        fail(ErrorNumber::BadFileFormat, QStringLiteral("not a text file"));
        return;
    }
    m_text = CodePage::decode(bytes);
}

ListReader ListReader::fromFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    const QFileInfo info(path);
    ListReader reader;
    reader.m_name = name;
    if (!info.exists()) {
        // These errors are set directly rather than through fail(), so their messages carry no
        // line number.
        reader.m_error.set(ErrorNumber::FileNotFound, name + QStringLiteral(": file not found"));
        return reader;
    }
    // A pipe or a device there could hold the speak for ever.
    if (info.isDir() || !RegularFile::OpenForReading(file, path, nullptr)) {
        reader.m_error.set(ErrorNumber::FileAccess, name + QStringLiteral(": cannot be read"));
        return reader;
    }
    // Reading one byte more than MaxBytes lets the constructor tell an oversized file from one of
    // exactly MaxBytes.
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        reader.m_error.set(ErrorNumber::FileAccess, name + QStringLiteral(": cannot be read"));
        return reader;
    }
    return ListReader(bytes, name);
}

void ListReader::fail(qint32 number, const QString &what, int line)
{
    if (failed())
        return;
    m_error.set(number, m_name + QStringLiteral(", line ") + QString::number(line ? line : m_line) +
                            QStringLiteral(": ") + what);
}

void ListReader::skipBlanks()
{
    while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
        ++m_pos;
}

bool ListReader::atLineEnd() const
{
    return m_pos < m_text.size() && isLineEnd(m_text[m_pos]);
}

void ListReader::skipLineEnd()
{
    // Precondition: m_pos is at a line end. CR LF counts as one line end, so m_line goes up once.
    if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
        ++m_pos;
    ++m_pos;
    ++m_line;
}

bool ListReader::atEnd()
{
    // Returns false on failure, so a loop that checks atEnd and then calls readRecord still
    // reaches the read, which reports the stored error.
    if (failed())
        return false;
    qsizetype pos = m_pos;
    while (pos < m_text.size() && (isBlank(m_text[pos]) || isLineEnd(m_text[pos])))
        ++pos;
    return pos == m_text.size();
}

bool ListReader::readField(ListField &field)
{
    field = ListField();
    if (failed())
        return false;
    for (;;) {
        skipBlanks();
        // Blank lines are skipped only when the last field ended a line. After a comma, a line end
        // is read as an empty field, so "a," followed by a newline yields "a" and "".
        if (!(m_atLineStart && atLineEnd()))
            break;
        skipLineEnd();
    }
    m_fieldLine = m_line;
    if (m_pos == m_text.size()) {
        fail(ErrorNumber::PastEnd, QStringLiteral("input past the end of the file"));
        return false;
    }

    if (m_text[m_pos] == u'"') {
        qsizetype close = m_pos + 1;
        // The scan also stops at a line end, so an unpaired quote is reported on its own line
        // instead of swallowing the lines after it.
        while (close < m_text.size() && m_text[close] != u'"' && !isLineEnd(m_text[close]))
            ++close;
        if (close == m_text.size() || m_text[close] != u'"') {
            fail(ErrorNumber::BadFileFormat, QStringLiteral("a quoted field is not closed"));
            return false;
        }
        field.text = m_text.sliced(m_pos + 1, close - m_pos - 1);
        field.quoted = true;
        m_pos = close + 1;
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos])) {
            fail(ErrorNumber::BadFileFormat, QStringLiteral("text after a closing quote"));
            return false;
        }
    } else {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
            ++m_pos;
        qsizetype end = m_pos;
        while (end > start && isBlank(m_text[end - 1]))
            --end;
        const QStringView raw = QStringView(m_text).sliced(start, end - start);
        const QString number = PlainNumberText(raw);
        field.number = !number.isEmpty();
        field.text = field.number ? number : raw.toString();
    }

    if (m_pos < m_text.size() && m_text[m_pos] == u',') {
        ++m_pos;
        m_atLineStart = false;
    } else {
        // At the end of the text there is no line end to consume, yet m_atLineStart is still set
        // as if one had been read.
        if (atLineEnd())
            skipLineEnd();
        m_atLineStart = true;
    }
    return true;
}

bool ListReader::readRecord(ListField *fields, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!readField(fields[i]))
            return false;
        // The record's line is the line of its first field, taken after any blank lines skipped
        // before it.
        if (i == 0)
            m_recordLine = m_fieldLine;
    }
    return true;
}
