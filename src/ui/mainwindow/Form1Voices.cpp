#include "mainwindow/Form1.h"

#include "i18n/TextLookup.h"
#include "widgets/InfoBox.h"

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
    Combo2->addItems(m_voices.Names(Combo1->currentIndex()));
    if (Combo2->count() == 0)
        return; // nothing to select: the current voice stays
    {
        const QSignalBlocker quiet(Combo2);
        Combo2->setCurrentIndex(0);
    }
    Combo2_Click();
}

void Form1::Combo2_Click()
{
    if (Combo2->currentIndex() < 0)
        return;
    const QString name = Combo2->currentText();
    const qint32 voice = m_voices.GetVoiceIndex(name);
    m_session.SelectVoice(voice);
    lblSex->setText(text(m_voices.IsMale(voice) ? "male" : "female"));

    // A slider whose values cannot be read stays as it is. The new values are the voice's, not
    // the user's: the speech being heard keeps its own.
    const auto apply = [](QSlider *slider, std::optional<VoiceCatalogue::SliderRange> range) {
        if (!range)
            return;
        const QSignalBlocker quiet(slider);
        slider->setRange(range->minimum, range->maximum);
        slider->setValue(range->value);
    };
    apply(Slider1, m_voices.SpeedRange());
    apply(Slider2, m_voices.VolumeRange());
    apply(Slider3, m_voices.PitchRange());

    GetLanguage(name);
    ShowVoiceInformation();
}

void Form1::GetLanguage(const QString &voiceName)
{
    // A failing step leaves the previous language on show; voice selection carries on.
    if (const auto language = m_voices.LanguageName(voiceName, m_services.texts.CurrentLanguage()))
        lblLanguage->setText(*language);
}

void Form1::ShowVoiceInformation()
{
    Shape1->setAccessibleName(Label4->text());
    QStringList lines;
    for (const auto &[caption, value] :
         {std::pair{Label5, lblLanguage}, std::pair{Label6, lblSex}}) {
        if (!value->text().isEmpty())
            lines << caption->text() + u' ' + value->text();
    }
    Shape1->setAccessibleDescription(lines.join(QStringLiteral(", ")));
}
