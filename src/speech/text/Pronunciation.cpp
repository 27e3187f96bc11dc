#include "text/Pronunciation.h"

#include "program/ProgramFolder.h"
#include "text/ListReader.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace
{

const QString kCrlfMark = QStringLiteral("%crlf");
const QString kCrlf = QStringLiteral("\r\n");

} // namespace

qsizetype MaxCorrectedLength(qsizetype textLength)
{
    return std::max<qsizetype>(qsizetype(1) << 24, 4 * textLength);
}

QString PronunciationListPath(const ProgramFolder &folder)
{
    return folder.resource(QStringLiteral("language.dat"));
}

std::shared_ptr<const PronunciationList>
PronunciationList::readAll(ListReader &reader, const QString &listName, ErrorRecord &error)
{
    auto result = std::make_shared<PronunciationList>();
    result->m_name = listName;
    std::array<ListField, 2> record;
    while (!reader.atEnd() && reader.readRecord(record.data(), 2)) {
        result->m_records.push_back(
            {LowerCased(record[0].text), LowerCased(record[1].text), reader.recordLine()});
    }
    if (reader.failed())
        error = reader.error();
    return result;
}

std::shared_ptr<const PronunciationList>
PronunciationList::read(QByteArrayView list, const QString &listName, ErrorRecord &error)
{
    ListReader reader(list, listName);
    return readAll(reader, listName, error);
}

std::shared_ptr<const PronunciationList> PronunciationList::fromFile(const QString &listPath,
                                                                     ErrorRecord &error)
{
    ListReader reader = ListReader::fromFile(listPath);
    return readAll(reader, QFileInfo(listPath).fileName(), error);
}

CorrectedText PronunciationList::correct(const QString &text, ErrorRecord &error,
                                         qsizetype maxLength) const
{
    CorrectedText result(text);
    if (m_records.empty())
        return result;
    if (maxLength < 0)
        maxLength = MaxCorrectedLength(text.size());
    result.lowerCase();
    bool mayHoldMark = true;
    bool firstMarkSearch = true;
    for (const Record &record : m_records) {
        if (!record.search.isEmpty()) {
            const qsizetype count = result.replaceAll(record.search, record.replacement, maxLength);
            if (count < 0) {
                error.set(ErrorNumber::OutOfMemory,
                          QStringLiteral("%1, line %2: the corrected text grows too long")
                              .arg(m_name)
                              .arg(record.line));
                break;
            }
            mayHoldMark = mayHoldMark || count > 0;
        }
        // Turning marks into line breaks never makes a new mark, so the text needs another
        // look only after a record has changed it.
        if (mayHoldMark) {
            if (firstMarkSearch)
                result.replaceAll(kCrlfMark, kCrlf, maxLength);
            else
                result.replaceAllAroundLastInserts(kCrlfMark, kCrlf, maxLength);
            firstMarkSearch = false;
            mayHoldMark = false;
        }
    }
    return result;
}
