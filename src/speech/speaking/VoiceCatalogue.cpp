/*
 * Lists, ranks and looks up the voices of a VoiceSource, reading the source on each call. Names
 * collects the voices that pass the sex filter and gives each a rank from the Windows language
 * identifier it reports, compared with the book's language and the locale's. It then sorts them by
 * rank and collation. The slider ranges go through range, which calls three VoiceSource getters by
 * member pointer and gives up at the first failure. LanguageName turns a voice name into its index
 * and then its language code, and passes that code to the language-name lookup.
 */
#include "speaking/VoiceCatalogue.h"

#include "engine/LanguageCodes.h"
#include "engine/VoiceSource.h"
#include "text/LanguageNames.h"

#include <QCollator>

#include <algorithm>
#include <vector>

namespace
{
// The Windows language identifier of a locale, as the voices report theirs.
qint32 languageIdOf(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return LanguageCodes::lcidForLanguage("en-us"); // the C locale's texts are American
    // A locale name such as "en_GB" becomes "en-gb", the same form SetBookLanguage gives a book
    // tag.
    return LanguageCodes::lcidForLanguage(locale.name().toLower().replace(u'_', u'-').toLatin1());
}

// The language of an identifier without its country.
qint32 primaryLanguage(qint32 languageId)
{
    // The low ten bits of a Windows identifier are its primary language, so en-GB (0x0809) and
    // en-US (0x0409) both give 0x09.
    return languageId & 0x3FF;
}
} // namespace

VoiceCatalogue::VoiceCatalogue(VoiceSource &voice, const ProgramFolder &folder,
                               const QLocale &locale)
    : m_voice(voice), m_folder(folder), m_locale(locale),
      m_bookLanguage(LanguageCodes::NoLanguageId)
{
}

void VoiceCatalogue::SetBookLanguage(const QString &tag)
{
    m_bookLanguage =
        tag.isEmpty()
            ? LanguageCodes::NoLanguageId
            : LanguageCodes::lcidForLanguage(tag.toLower().replace(u'_', u'-').toLatin1());
}

QStringList VoiceCatalogue::Names(int filter, bool bookFirst)
{
    struct Entry {
        QString name;
        int rank; // the book's own, its language; the locale's own, its language; the others
    };
    const qint32 own = languageIdOf(m_locale);
    const bool known = own != LanguageCodes::NoLanguageId;
    const qint32 book = bookFirst ? m_bookLanguage : LanguageCodes::NoLanguageId;
    std::vector<Entry> entries;
    const qint32 count = m_voice.VoiceCount();
    // Voices are numbered from 1 to VoiceCount.
    for (qint32 n = 1; n <= count; ++n) {
        // Gender is read only when a filter needs it; 2 counts as male and 1 as female.
        const qint32 gender = filter == AllVoices ? 0 : m_voice.VoiceGender(n);
        const bool passes = filter == AllVoices || (filter == MaleVoices && gender == 2) ||
                            (filter == FemaleVoices && gender == 1);
        if (!passes)
            continue;
        const qint32 language = m_voice.VoiceLanguage(n);
        const bool failed = m_voice.failed();
        // With book en-GB and locale de-DE: en-GB ranks 0, en-US 1, de-DE 2, de-AT 3 and fr-FR 4.
        // Without a book, ranks 0 and 1 never occur, and a failed language read sends the voice to
        // 4.
        const int rank = !failed && book != LanguageCodes::NoLanguageId && language == book ? 0
                         : !failed && book != LanguageCodes::NoLanguageId &&
                                 primaryLanguage(language) == primaryLanguage(book)
                             ? 1
                         : !known || failed                                  ? 4
                         : language == own                                   ? 2
                         : primaryLanguage(language) == primaryLanguage(own) ? 3
                                                                             : 4;
        entries.push_back({m_voice.VoiceName(n), rank});
    }
    const QCollator collator(m_locale);
    // The stable sort keeps the source's numbering for voices with equal rank and equal collated
    // names.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return collator.compare(a.name, b.name) < 0;
    });
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        names << entry.name;
    return names;
}

qint32 VoiceCatalogue::GetVoiceIndex(const QString &name)
{
    const qint32 count = m_voice.VoiceCount();
    qint32 found = 0;
    // The loop includes 0, so a match at 0 and no match both give 0.
    for (qint32 n = 0; n <= count; ++n) {
        if (m_voice.VoiceName(n) == name)
            found = n;
    }
    return found;
}

bool VoiceCatalogue::IsMale(qint32 voice)
{
    return m_voice.VoiceGender(voice) == 2;
}

std::optional<VoiceCatalogue::SliderRange>
VoiceCatalogue::range(Getter min, Getter max, Getter value, int belowMin, int aboveMax)
{
    // The getters are read in the order minimum, maximum, value, and the first failure ends the
    // reading.
    qint32 read[3] = {};
    const Getter getters[3] = {min, max, value};
    for (int i = 0; i < 3; ++i) {
        read[i] = (m_voice.*getters[i])();
        if (m_voice.failed())
            return std::nullopt;
    }
    // The margins widen the range: speed 0 to 10 at 5 becomes {0, 11, 5}.
    return SliderRange{read[0] - belowMin, read[1] + aboveMax, read[2]};
}

std::optional<VoiceCatalogue::SliderRange> VoiceCatalogue::SpeedRange()
{
    return range(&VoiceSource::MinSpeed, &VoiceSource::MaxSpeed, &VoiceSource::Speed, 0, 1);
}

std::optional<VoiceCatalogue::SliderRange> VoiceCatalogue::VolumeRange()
{
    return range(&VoiceSource::MinVolume, &VoiceSource::MaxVolume, &VoiceSource::Volume, 0, 0);
}

std::optional<VoiceCatalogue::SliderRange> VoiceCatalogue::PitchRange()
{
    return range(&VoiceSource::MinPitch, &VoiceSource::MaxPitch, &VoiceSource::Pitch, 1, 0);
}

std::optional<QString> VoiceCatalogue::LanguageName(const QString &voiceName,
                                                    const QString &interfaceLanguage)
{
    // An unknown name gives index 0, and the language is still asked of that index.
    const qint32 code = m_voice.VoiceLanguage(GetVoiceIndex(voiceName));
    if (m_voice.failed())
        return std::nullopt;
    ErrorRecord ignored;
    return LookUpLanguageName(m_folder, interfaceLanguage, code, ignored);
}
