/*
 * Stores a pronunciation list as two files in one folder. The records file holds comma-separated
 * written and spoken pairs read with ListReader. A JSON rules file holds each rule the records
 * file cannot express, tagged with how many records precede it. Write splits a list into the two
 * files with RecordsFileBytes and RulesFileBytes. Read loads the records and then puts the JSON
 * rules back at their places through Merge, keeping the first failure. Fingerprint hashes both
 * files, and PronunciationListPlace prefers the user's folder over the shipped one once it holds a
 * records file.
 */
#include "text/PronunciationFiles.h"

#include "platform/CodePage.h"
#include "program/ProgramFolder.h"
#include "text/ListReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace PronunciationFiles
{

namespace
{

const QString kRecordsFile = QString::fromUtf16(RecordsFile);
const QString kRulesFile = QString::fromUtf16(RulesFile);

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// How a field is written so that ListReader reads it back as it is: in quotes, unless it
// holds a quote itself, which only an unquoted field can (and then it may hold no comma,
// no blank at either end, and cannot be read as a number).
bool fieldFits(const QString &field)
{
    // A field must survive the code page and stay on one line, and a NUL would make ListReader
    // reject the whole file.
    if (!CodePage::canEncode(field) || field.contains(u'\r') || field.contains(u'\n') ||
        field.contains(QChar(0)))
        return false;
    if (!field.contains(u'"'))
        return true;
    // A field without a quote is written quoted and reads back exactly. One with a quote is
    // written bare, so it must not start with a quote, which would open a quoted field. It also
    // may hold no comma and no blank at either end, since the reader splits on commas and drops
    // end blanks.
    return !field.startsWith(u'"') && !field.contains(u',') && !isBlank(field.front()) &&
           !isBlank(field.back());
}

QByteArray fieldBytes(const QString &field)
{
    if (field.contains(u'"'))
        return CodePage::encode(field);
    return '"' + CodePage::encode(field) + '"';
}

QByteArray readWhole(const QString &path, bool &missing, QString &why)
{
    QFile file(path);
    missing = !QFileInfo::exists(path);
    if (missing)
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return {};
    }
    // One byte past MaxBytes marks a file as too large. The bytes are still returned, so callers
    // must check `why` before using them.
    QByteArray bytes = file.read(ListReader::MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        why = file.errorString();
    else if (bytes.size() > ListReader::MaxBytes)
        why = QStringLiteral("the file is too large");
    return bytes;
}

void fail(ErrorRecord &error, qint32 number, const QString &description)
{
    // The first failure is the one to mend first.
    if (!error.failed())
        error.set(number, description);
}

// `after` is the number of records-file records that come before the rule.
struct Extra {
    qsizetype after;
    PronunciationRule rule;
};

std::vector<Extra> readRules(QByteArrayView bytes, ErrorRecord &error)
{
    std::vector<Extra> extras;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(QStringLiteral("rules")).isArray()) {
        fail(error, ErrorNumber::BadFileFormat,
             parse.error != QJsonParseError::NoError
                 ? QStringLiteral("%1, character %2: %3")
                       .arg(kRulesFile)
                       .arg(parse.offset)
                       .arg(parse.errorString())
                 : QStringLiteral("%1: no list of rules").arg(kRulesFile));
        return extras;
    }
    const QJsonArray rules = document.object().value(QStringLiteral("rules")).toArray();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        // An entry that is not an object reads as an empty one and is reported like a missing
        // written form. A bad entry is skipped, but the entries after it are still read.
        const QJsonObject entry = rules.at(i).toObject();
        PronunciationRule rule;
        const QJsonValue written = entry.value(QStringLiteral("written"));
        const QString kind = entry.value(QStringLiteral("kind")).toString();
        if (!written.isString() || !KindFromName(kind, rule.kind)) {
            fail(error, ErrorNumber::BadFileFormat,
                 QStringLiteral("%1, entry %2: no written form, or a kind unknown here ('%3')")
                     .arg(kRulesFile)
                     .arg(i + 1)
                     .arg(kind));
            continue;
        }
        rule.written = written.toString();
        // A missing spoken form or language reads as empty text, and a missing matchCase reads as
        // false.
        rule.spoken = entry.value(QStringLiteral("spoken")).toString();
        rule.matchCase = entry.value(QStringLiteral("matchCase")).toBool();
        rule.language = entry.value(QStringLiteral("language")).toString();
        const double after = entry.value(QStringLiteral("after")).toDouble();
        // `after` is clamped to the range 0 to 1e15 before the cast, and fractions are cut off, so
        // 2.7 places the rule after two records.
        extras.push_back({qsizetype(std::clamp(after, 0.0, 1e15)), std::move(rule)});
    }
    return extras;
}

} // namespace

bool FitsRecordsFile(const PronunciationRule &rule)
{
    return rule.isRecord() && fieldFits(rule.written) && fieldFits(rule.spoken);
}

QByteArray RecordsFileBytes(const PronunciationRules &rules)
{
    QByteArray bytes;
    for (const PronunciationRule &rule : rules) {
        if (FitsRecordsFile(rule))
            bytes += fieldBytes(rule.written) + ',' + fieldBytes(rule.spoken) + "\r\n";
    }
    return bytes;
}

QByteArray RulesFileBytes(const PronunciationRules &rules)
{
    QJsonArray entries;
    qsizetype records = 0;
    for (const PronunciationRule &rule : rules) {
        if (FitsRecordsFile(rule)) {
            ++records;
            continue;
        }
        QJsonObject entry;
        // `after` counts the records written so far, so each rule reads back at the same place.
        // For [record A, word rule W, record B], W gets after 1, and Merge puts it between A and
        // B.
        entry.insert(QStringLiteral("after"), double(records));
        entry.insert(QStringLiteral("written"), rule.written);
        entry.insert(QStringLiteral("spoken"), rule.spoken);
        entry.insert(QStringLiteral("kind"), KindName(rule.kind));
        entry.insert(QStringLiteral("matchCase"), rule.matchCase);
        entry.insert(QStringLiteral("language"), rule.language);
        entries.append(entry);
    }
    QJsonObject root;
    root.insert(QStringLiteral("about"),
                QStringLiteral("Parlora's pronunciation rules beside language.dat. Each comes "
                               "after as many records of language.dat as \"after\" says; kind "
                               "is plain, word or regex."));
    root.insert(QStringLiteral("rules"), entries);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace
{

PronunciationRules readRecords(ListReader &reader, ErrorRecord &error, std::vector<int> *lines)
{
    PronunciationRules rules;
    std::array<ListField, 2> record;
    // The other rule fields keep their defaults. Records read before a failure are kept, and the
    // failure is copied into `error`.
    while (!reader.atEnd() && reader.readRecord(record.data(), 2)) {
        PronunciationRule rule;
        rule.written = record[0].text;
        rule.spoken = record[1].text;
        rules.push_back(std::move(rule));
        if (lines)
            lines->push_back(reader.recordLine());
    }
    if (reader.failed())
        error = reader.error();
    return rules;
}

} // namespace

PronunciationRules ReadRecords(QByteArrayView bytes, const QString &name, ErrorRecord &error,
                               std::vector<int> *lines)
{
    ListReader reader(bytes, name);
    return readRecords(reader, error, lines);
}

PronunciationRules ReadRecordsFile(const QString &path, ErrorRecord &error, std::vector<int> *lines)
{
    ListReader reader = ListReader::fromFile(path);
    return readRecords(reader, error, lines);
}

PronunciationRules Merge(PronunciationRules records, QByteArrayView rulesFile, ErrorRecord &error,
                         std::vector<int> *lines)
{
    std::vector<Extra> extras = readRules(rulesFile, error);
    // This branch is also taken when the rules file failed to parse, so the records and lines come
    // back unchanged.
    if (extras.empty())
        return records;
    // Rules after more records than there are (language.dat was shortened by hand) go last.
    std::stable_sort(extras.begin(), extras.end(),
                     [](const Extra &a, const Extra &b) { return a.after < b.after; });
    PronunciationRules merged;
    merged.reserve(records.size() + extras.size());
    std::vector<int> mergedLines;
    std::size_t next = 0;
    for (std::size_t i = 0; i <= records.size(); ++i) {
        while (next < extras.size() &&
               (extras[next].after <= qsizetype(i) || i == records.size())) {
            merged.push_back(std::move(extras[next++].rule));
            mergedLines.push_back(0);
        }
        if (i < records.size()) {
            merged.push_back(std::move(records[i]));
            mergedLines.push_back(lines && i < lines->size() ? (*lines)[i] : 0);
        }
    }
    if (lines)
        lines->swap(mergedLines);
    return merged;
}

PronunciationRules Read(const QString &folder, ErrorRecord &error, std::vector<int> *lines)
{
    // A failure while reading the records file stays the reported one, since fail() keeps the
    // first failure.
    PronunciationRules records = ReadRecordsFile(folder + u'/' + kRecordsFile, error, lines);
    bool missing = false;
    QString why;
    const QByteArray rulesBytes = readWhole(folder + u'/' + kRulesFile, missing, why);
    // A missing rules file is not an error: the list is then the records alone.
    if (missing)
        return records;
    if (!why.isEmpty()) {
        fail(error, ErrorNumber::FileAccess,
             QStringLiteral("%1: cannot be read: %2").arg(kRulesFile, why));
        return records;
    }
    return Merge(std::move(records), rulesBytes, error, lines);
}

bool Write(const QString &folder, const PronunciationRules &rules, QString &why)
{
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("%1: the folder cannot be made").arg(folder);
        return false;
    }
    const std::array<std::pair<QString, QByteArray>, 2> files = {{
        {kRulesFile, RulesFileBytes(rules)},
        {kRecordsFile, RecordsFileBytes(rules)},
    }};
    // Both are written before either replaces the file before it.
    std::array<std::unique_ptr<QSaveFile>, 2> saves;
    // Each QSaveFile writes to a temporary file. Returning before commit leaves both existing
    // files as they were, because an uncommitted QSaveFile discards its temporary file.
    for (std::size_t i = 0; i < files.size(); ++i) {
        saves[i] = std::make_unique<QSaveFile>(folder + u'/' + files[i].first);
        if (!saves[i]->open(QIODevice::WriteOnly) ||
            saves[i]->write(files[i].second) != files[i].second.size()) {
            why = QStringLiteral("%1: %2").arg(saves[i]->fileName(), saves[i]->errorString());
            return false;
        }
    }
    // Commits run in array order, so the rules file is replaced before the records file.
    for (auto &save : saves) {
        if (!save->commit()) {
            why = QStringLiteral("%1: %2").arg(save->fileName(), save->errorString());
            return false;
        }
    }
    return true;
}

QByteArray Fingerprint(const QString &folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &name : {kRecordsFile, kRulesFile}) {
        bool missing = false;
        QString why;
        const QByteArray bytes = readWhole(folder + u'/' + name, missing, why);
        // A missing file is hashed as a fixed text, and a NUL follows each file, so the presence
        // and content of both files feed the result. Read errors are not reported here.
        hash.addData(missing ? QByteArrayView("missing") : QByteArrayView(bytes));
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result();
}

} // namespace PronunciationFiles

PronunciationListPlace::PronunciationListPlace(QString shippedFolder, QString userFolder)
    : m_shipped(std::move(shippedFolder)), m_user(std::move(userFolder))
{
}

PronunciationListPlace PronunciationListPlace::of(const ProgramFolder &folder)
{
    // The user folder is a program subfolder of the platform's writable generic data location.
    return PronunciationListPlace(
        folder.resources(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QStringLiteral("/Parlora"));
}

bool PronunciationListPlace::isUsersOwn() const
{
    // Only a records file makes the user folder count; a rules file there on its own does not. The
    // check runs again on every call.
    return !m_user.isEmpty() &&
           QFileInfo::exists(m_user + u'/' + QString::fromUtf16(PronunciationFiles::RecordsFile));
}

QString PronunciationListPlace::folder() const
{
    return isUsersOwn() ? m_user : m_shipped;
}
