#pragma once

#include "program/ProgramFolder.h"

#include <optional>
#include <QLocale>
#include <QString>
#include <QStringList>

class VoiceSource;

// The voices of a speech output as the main window offers them: filtered by sex, found by
// name, with the facts the window shows and the slider ranges of the current voice. Reads the
// output at every call; nothing is cached.
class VoiceCatalogue
{
public:
    // The entries of the sex filter, in their order.
    enum Filter { AllVoices = 0, MaleVoices = 1, FemaleVoices = 2 };

    struct SliderRange {
        int minimum = 0;
        int maximum = 0;
        int value = 0;
        friend bool operator==(const SliderRange &, const SliderRange &) = default;
    };

    // `locale` is the system's: its language's voices come first.
    VoiceCatalogue(VoiceSource &voice, const ProgramFolder &folder,
                   const QLocale &locale = QLocale::system());

    // The names of the voices that pass `filter`: first those of the open book's language
    // (its own country's before the others) unless `bookFirst` says no, then those of the
    // locale's language likewise, then the rest, each part ordered by name in the locale's
    // collation. Without a book the same voices give the same order, so a stored index keeps
    // meaning the same voice on this machine.
    QStringList Names(int filter, bool bookFirst = true);
    // The language of the open book, a tag such as "en-GB"; empty for none.
    void SetBookLanguage(const QString &tag);
    // The number of the voice called `name`: the last one of that name, 0 for none.
    qint32 GetVoiceIndex(const QString &name);
    bool IsMale(qint32 voice);

    // The current voice's ranges; speed reaches one above its maximum and pitch one below its
    // minimum. Nothing when the output cannot tell them.
    std::optional<SliderRange> SpeedRange();
    std::optional<SliderRange> VolumeRange();
    std::optional<SliderRange> PitchRange();

    // The name of the language of the voice called `voiceName` in `interfaceLanguage`'s list.
    // Nothing when the output, the list or a record in it fails, or the code is not listed.
    std::optional<QString> LanguageName(const QString &voiceName, const QString &interfaceLanguage);

private:
    using Getter = qint32 (VoiceSource::*)();
    std::optional<SliderRange> range(Getter min, Getter max, Getter value, int belowMin,
                                     int aboveMax);

    VoiceSource &m_voice;
    ProgramFolder m_folder;
    QLocale m_locale;
    qint32 m_bookLanguage;
};
