#pragma once

#include "errors/ErrorRecord.h"
#include "text/PronunciationRule.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class ProgramFolder;

// The pronunciation list is two files in one folder:
// - "language.dat", the records every Parlora reads (plain rules that ignore case and apply
//   to every voice), in the format it always had: Windows-1252, "written,spoken" per line;
// - "language.rules.json", the other rules (and records that language.dat cannot hold), each
//   with the number of records that come before it, so that an older Parlora still finds
//   its records and the order of the whole list is kept.
namespace PronunciationFiles
{

inline constexpr char16_t RecordsFile[] = u"language.dat";
inline constexpr char16_t RulesFile[] = u"language.rules.json";

// Whether language.dat can hold `rule` so that it reads back the same.
bool FitsRecordsFile(const PronunciationRule &rule);

// The two files' contents for `rules`.
QByteArray RecordsFileBytes(const PronunciationRules &rules);
QByteArray RulesFileBytes(const PronunciationRules &rules);

// The records of language.dat's contents (`name` for error descriptions) up to the first
// failure, which goes into `error` (left alone otherwise); `lines` gets the line of each.
PronunciationRules ReadRecords(QByteArrayView bytes, const QString &name, ErrorRecord &error,
                               std::vector<int> *lines = nullptr);
// The same from the file at `path`.
PronunciationRules ReadRecordsFile(const QString &path, ErrorRecord &error,
                                   std::vector<int> *lines = nullptr);
// The records and the rules file's contents merged into one list, in order; a rules file that
// cannot be read, or a rule in it that makes no sense, goes into `error` and is left out.
// `lines`, when given, holds the records' lines and gets the merged list's (0 for rules of
// the other file).
PronunciationRules Merge(PronunciationRules records, QByteArrayView rulesFile, ErrorRecord &error,
                         std::vector<int> *lines = nullptr);

// The list of `folder`: a missing language.dat is an error, a missing rules file is not.
PronunciationRules Read(const QString &folder, ErrorRecord &error,
                        std::vector<int> *lines = nullptr);
// Writes both files of `folder` (made when missing), each beside itself and then renamed
// over it; false and `why` when one could not be written.
bool Write(const QString &folder, const PronunciationRules &rules, QString &why);

// What both files hold now, to notice a change made meanwhile by someone else.
QByteArray Fingerprint(const QString &folder);

} // namespace PronunciationFiles

// Where the pronunciation list is: the user's own once there is one (in the user's data
// folder, where the editor writes it), else the one in the program folder's resources.
class PronunciationListPlace
{
public:
    PronunciationListPlace(QString shippedFolder, QString userFolder);
    // The program folder's resources and $XDG_DATA_HOME/Parlora.
    static PronunciationListPlace of(const ProgramFolder &folder);

    // The folder the list is read from now.
    QString folder() const;
    bool isUsersOwn() const;
    QString userFolder() const { return m_user; }
    QString shippedFolder() const { return m_shipped; }

private:
    QString m_shipped;
    QString m_user;
};
