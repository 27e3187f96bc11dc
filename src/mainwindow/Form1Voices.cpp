#include "mainwindow/Form1.h"

#include "export/TempWaveFiles.h"
#include "i18n/TextLookup.h"
#include "speech/LanguageNames.h"
#include "speech/SpeechControl.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

void Form1::SetListIndexes()
{
    {
        const QSignalBlocker quiet(Combo1);
        Combo1->setCurrentIndex(0);
    }
    Combo1_Click();
    {
        const QSignalBlocker quiet(Combo2);
        Combo2->setCurrentIndex(0);
    }
    Combo2_Click();
}

void Form1::Combo1_Click()
{
    Combo2->clear();
    const qint32 count = Voice.VoiceCount();
    const int filter = Combo1->currentIndex();
    for (qint32 n = 1; n <= count; ++n) {
        const qint32 gender = filter == 0 ? 0 : Voice.VoiceGender(n);
        const bool passes =
            filter == 0 || (filter == 1 && gender == 2) || (filter == 2 && gender == 1);
        if (passes)
            Combo2->addItem(Voice.VoiceName(n));
    }
    if (Combo2->count() == 0)
        return; // nothing to select: the current voice stays
    {
        const QSignalBlocker quiet(Combo2);
        Combo2->setCurrentIndex(0);
    }
    Combo2_Click();
}

qint32 Form1::GetVoiceIndex(const QString &name)
{
    const qint32 count = Voice.VoiceCount();
    qint32 found = 0;
    for (qint32 n = 0; n <= count; ++n) {
        if (Voice.VoiceName(n) == name)
            found = n;
    }
    return found;
}

void Form1::Combo2_Click()
{
    if (Combo2->currentIndex() < 0)
        return;
    // Each step stands on its own: a failing one is skipped, the next one runs, and
    // nothing is recorded.
    const QString name = Combo2->currentText();
    const qint32 voice = GetVoiceIndex(name);
    Voice.SetCurrentVoice(voice);
    Voice2.SetCurrentVoice(voice);
    Voice2.SelectVoice(voice);

    lblSex->setText(GetLanguageString(Voice.VoiceGender(voice) == 2 ? QStringLiteral("male")
                                                                     : QStringLiteral("female")));

    // Each slider takes the current voice's limits; speed reaches one above its maximum
    // and pitch one below its minimum. A slider whose values cannot be read stays as it is.
    using Getter = qint32 (SpeechControl::*)();
    const auto applyRange = [this](QSlider *slider, Getter min, Getter max, Getter value,
                                   qint32 belowMin, qint32 aboveMax) {
        qint32 read[3] = {};
        const Getter getters[3] = {min, max, value};
        for (int i = 0; i < 3; ++i) {
            read[i] = (Voice.*getters[i])();
            if (Voice.failed())
                return;
        }
        slider->setRange(read[0] - belowMin, read[1] + aboveMax);
        slider->setValue(read[2]);
    };
    applyRange(Slider1, &SpeechControl::MinSpeed, &SpeechControl::MaxSpeed, &SpeechControl::Speed,
               0, 1);
    applyRange(Slider2, &SpeechControl::MinVolume, &SpeechControl::MaxVolume,
               &SpeechControl::Volume, 0, 0);
    applyRange(Slider3, &SpeechControl::MinPitch, &SpeechControl::MaxPitch, &SpeechControl::Pitch,
               1, 0);

    GetLanguage(name);
}

void Form1::GetLanguage(const QString &voiceName)
{
    const qint32 code = Voice.VoiceLanguage(GetVoiceIndex(voiceName));
    if (Voice.failed())
        return;
    // A missing list, an unreadable record or a code without a record leaves the previous
    // language on show; voice selection carries on.
    ErrorRecord error;
    if (const auto language = LookUpLanguageName(CurrentLanguage, code, error))
        lblLanguage->setText(*language);
}

void Form1::DeleteAllWaveFiles()
{
    ::DeleteAllWaveFiles();
}

void Form1::SetSecondVoiceControlFilename()
{
    // Errors of this step are ignored.
    ::SetSecondVoiceControlFilename(Voice2, TempWaveNumber);
}
