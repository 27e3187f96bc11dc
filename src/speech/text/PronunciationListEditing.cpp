/*
 * Holds one editing session of the pronunciation list. Construction reads the folder the place
 * names now, and records that folder, whether it is the user's own, a fingerprint of both files,
 * the rules and any read error. changedMeanwhile compares the current place and fingerprint with
 * what was recorded. save writes to the user folder and then reads again, so later checks compare
 * against the saved files. Try uses none of this state.
 */
#include "text/PronunciationListEditing.h"

#include "engine/TextPieces.h"
#include "text/Pronunciation.h"

PronunciationListEditing::PronunciationListEditing(PronunciationListPlace place)
    : m_place(std::move(place))
{
    read();
}

void PronunciationListEditing::read()
{
    m_folder = m_place.folder();
    m_usersOwn = m_place.isUsersOwn();
    // The fingerprint first: a change while reading then shows as one.
    m_fingerprint = PronunciationFiles::Fingerprint(m_folder);
    m_readError.clear();
    m_rules = PronunciationFiles::Read(m_folder, m_readError);
}

bool PronunciationListEditing::changedMeanwhile() const
{
    // True also when the place now names another folder than the one read, even if that old
    // folder's files are unchanged.
    return m_place.folder() != m_folder ||
           PronunciationFiles::Fingerprint(m_folder) != m_fingerprint;
}

bool PronunciationListEditing::save(const PronunciationRules &rules, QString &why)
{
    if (!PronunciationFiles::Write(m_place.userFolder(), rules, why))
        return false;
    // Reading back, rather than keeping `rules`, takes the fingerprint of what was just written
    // and the folder the place names now.
    read();
    return true;
}

QString PronunciationListEditing::Try(const PronunciationRules &rules, const QString &text,
                                      const QString &language, ErrorRecord &error)
{
    const auto list = PronunciationList::fromRules(rules);
    // No rules: the text comes back as given, without being cut into pieces.
    if (list->isEmpty())
        return text;
    CorrectionRun run{language, {}};
    QString spoken;
    // One CorrectionRun is shared by every piece, and each piece ends where TextPieces::next says,
    // as in speech.
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = TextPieces::next(text, start).end;
        spoken += list->correct(text.sliced(start, end - start), run, error).text();
        start = end;
    }
    return spoken;
}
