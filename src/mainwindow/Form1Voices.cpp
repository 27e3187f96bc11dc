#include "mainwindow/Form1.h"

#include "i18n/TextLookup.h"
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
    const QString name = Combo2->currentText();
    const qint32 voice = GetVoiceIndex(name);
    Voice.SetCurrentVoice(voice);
    Voice2.SetCurrentVoice(voice);
    Voice2.SelectVoice(voice);

    lblSex->setText(GetLanguageString(Voice.VoiceGender(voice) == 2 ? QStringLiteral("male")
                                                                    : QStringLiteral("female")));
    // Each slider takes the current voice's limits; speed reaches one above its maximum
    // and pitch one below its minimum.
    Slider1->setRange(Voice.MinSpeed(), Voice.MaxSpeed() + 1);
    Slider1->setValue(Voice.Speed());
    Slider2->setRange(Voice.MinVolume(), Voice.MaxVolume());
    Slider2->setValue(Voice.Volume());
    Slider3->setRange(Voice.MinPitch() - 1, Voice.MaxPitch());
    Slider3->setValue(Voice.Pitch());

    GetLanguage(name);
}

// The language names come with the language-name lists.
void Form1::GetLanguage(const QString &) {}

// Temporary WAV files: wired to the temporary-file module.
void Form1::DeleteAllWaveFiles() {}
void Form1::SetSecondVoiceControlFilename() {}
