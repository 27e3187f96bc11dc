#pragma once

#include "errors/ErrorRecord.h"
#include "text/PronunciationFiles.h"
#include "text/PronunciationRule.h"

#include <QByteArray>
#include <QString>

// One opening of the pronunciation list for editing: the rules as read, where they came from
// and what the files held then, so that saving can tell a change that someone else made in
// the meantime. Saving always writes the user's own list; the shipped one is never changed.
class PronunciationListEditing
{
public:
    explicit PronunciationListEditing(PronunciationListPlace place);

    const PronunciationRules &rules() const { return m_rules; }
    // Why the list could not be read whole (the rules before the fault are there).
    const ErrorRecord &readError() const { return m_readError; }
    bool readWhole() const { return !m_readError.failed(); }
    // Where the list was read from, and whether that is the user's own.
    QString folder() const { return m_folder; }
    bool isUsersOwn() const { return m_usersOwn; }
    QString saveFolder() const { return m_place.userFolder(); }

    // The list's files now differ from what was read, or another list took its place.
    bool changedMeanwhile() const;
    // Writes `rules` as the user's own list and takes it as the one read; false and `why`
    // when it could not be written (nothing is then changed).
    bool save(const PronunciationRules &rules, QString &why);

    // `text` as a voice of `language` would speak it with `rules`: corrected a piece at a time,
    // as the speech engine cuts it. A rule stopped for taking too long is named in `error`.
    static QString Try(const PronunciationRules &rules, const QString &text,
                       const QString &language, ErrorRecord &error);

private:
    void read();

    PronunciationListPlace m_place;
    QString m_folder;
    bool m_usersOwn = false;
    QByteArray m_fingerprint;
    PronunciationRules m_rules;
    ErrorRecord m_readError;
};
