#include "mainwindow/VoicePanel.h"

#include "i18n/TextLookup.h"
#include "mainwindow/CommandTable.h"
#include "speaking/VoiceCatalogue.h"
#include "text/LanguageNames.h"
#include "widgets/InfoBox.h"
#include "widgets/Twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

using Twips::place;

namespace
{

template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

VoicePanel::VoicePanel(VoiceCatalogue &voices, TextLookup &texts, QWidget *parent)
    : QGroupBox(parent), m_voices(voices), m_texts(texts)
{
    setObjectName(QStringLiteral("Frame2"));

    m_sexFilter = named(new QComboBox(this), "Combo1");
    m_sexFilter->setGeometry(place(120, 240, 2415, 315));
    connect(m_sexFilter, &QComboBox::activated, this, [this] { onSexFilterChosen(); });
    m_voiceList = named(new QComboBox(this), "Combo2");
    m_voiceList->setGeometry(place(120, 600, 2415, 315));
    connect(m_voiceList, &QComboBox::activated, this, [this] { onVoiceChosen(); });

    // Reached by Tab after the voice list: what the labels on it show, read as one text.
    m_voiceInformation = named(new InfoBox(this), "Shape1");
    m_voiceInformation->setGeometry(place(120, 1080, 2415, 855));
    auto *strip = named(new QFrame(this), "Shape2");
    strip->setGeometry(place(120, 1080, 2415, 255));
    strip->setAutoFillBackground(true);
    QPalette dark = strip->palette();
    dark.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
    strip->setPalette(dark);

    m_informationTitle = named(new QLabel(this), "Label4");
    m_informationTitle->setGeometry(place(140, 1110, 2295, 255));
    QPalette white = m_informationTitle->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_informationTitle->setPalette(white);
    m_languageCaption = named(new QLabel(this), "Label5");
    m_languageCaption->setGeometry(place(145, 1350, 975, 255));
    m_language = named(new QLabel(this), "lblLanguage");
    m_language->setGeometry(place(1320, 1350, 1215, 255));
    // A long language name goes on over lines of its own: see layoutVoiceInformation.
    m_language->setWordWrap(true);
    m_language->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sexCaption = named(new QLabel(this), "Label6");
    m_sexCaption->setGeometry(place(150, 1560, 855, 255));
    m_sex = named(new QLabel(this), "lblSex");
    m_sex->setGeometry(place(1320, 1560, 1095, 255));

    m_divider = named(new QFrame(this), "Shape3");
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Sunken);
    m_divider->setGeometry(place(120, 1875, 2415, 60));

    const auto labelAndSlider = [this](const char *labelName, const char *sliderName, int top) {
        auto *label = named(new QLabel(this), labelName);
        label->setGeometry(place(120, top, 2535, 375));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *slider = named(new QSlider(Qt::Horizontal, this), sliderName);
        slider->setGeometry(place(120, top + 240, 2415, 375));
        label->setBuddy(slider); // its caption names it for screen readers
        connect(slider, &QSlider::valueChanged, this,
                [this] { Q_EMIT valuesChanged(speed(), volume(), pitch()); });
        return slider;
    };
    m_speed = labelAndSlider("Label1", "Slider1", 2280);
    m_volume = labelAndSlider("Label2", "Slider2", 2880);
    m_pitch = labelAndSlider("Label3", "Slider3", 3480);
}

QString VoicePanel::text(const char *key) const
{
    return m_texts.GetLanguageString(QString::fromLatin1(key));
}

QString VoicePanel::voiceName() const
{
    return m_voiceList->currentText();
}

int VoicePanel::speed() const
{
    return m_speed->value();
}

int VoicePanel::volume() const
{
    return m_volume->value();
}

int VoicePanel::pitch() const
{
    return m_pitch->value();
}

int VoicePanel::sexFilterIndex() const
{
    return m_sexFilter->currentIndex();
}

int VoicePanel::sexFilterCount() const
{
    return m_sexFilter->count();
}

int VoicePanel::voiceIndex() const
{
    return m_voiceList->currentIndex();
}

int VoicePanel::voiceCount() const
{
    return m_voiceList->count();
}

void VoicePanel::chooseSexFilter(int index)
{
    {
        const QSignalBlocker quiet(m_sexFilter);
        m_sexFilter->setCurrentIndex(index);
    }
    onSexFilterChosen();
}

void VoicePanel::chooseVoice(int index)
{
    {
        const QSignalBlocker quiet(m_voiceList);
        m_voiceList->setCurrentIndex(index);
    }
    onVoiceChosen();
}

void VoicePanel::relistVoices()
{
    const QString chosen = m_voiceList->currentText();
    const QSignalBlocker quiet(m_voiceList);
    m_voiceList->clear();
    m_voiceList->addItems(m_voices.Names(m_sexFilter->currentIndex()));
    m_voiceList->setCurrentIndex(std::max(0, m_voiceList->findText(chosen, Qt::MatchExactly)));
}

int VoicePanel::voiceIndexWithoutBook() const
{
    return int(m_voices.Names(m_sexFilter->currentIndex(), false).indexOf(voiceName()));
}

void VoicePanel::onSexFilterChosen()
{
    m_voiceList->clear();
    m_voiceList->addItems(m_voices.Names(m_sexFilter->currentIndex()));
    if (m_voiceList->count() == 0)
        return; // nothing to select: the current voice stays
    chooseVoice(0);
}

void VoicePanel::onVoiceChosen()
{
    if (m_voiceList->currentIndex() < 0)
        return;
    const QString name = m_voiceList->currentText();
    const qint32 voice = m_voices.GetVoiceIndex(name);
    Q_EMIT voiceChosen(voice);
    m_sex->setText(text(m_voices.IsMale(voice) ? "male" : "female"));

    // A slider whose values cannot be read stays as it is. The new values are the voice's, not
    // the user's: the speech being heard keeps its own.
    const auto apply = [](QSlider *slider, std::optional<VoiceCatalogue::SliderRange> range) {
        if (!range)
            return;
        const QSignalBlocker quiet(slider);
        slider->setRange(range->minimum, range->maximum);
        slider->setValue(range->value);
    };
    apply(m_speed, m_voices.SpeedRange());
    apply(m_volume, m_voices.VolumeRange());
    apply(m_pitch, m_voices.PitchRange());

    showLanguageOf(name);
    layoutVoiceInformation();
    updateVoiceInformation();
}

void VoicePanel::showLanguageOf(const QString &voiceName)
{
    // A failing step leaves the previous language on show; voice selection carries on.
    if (const auto language = m_voices.LanguageName(voiceName, m_texts.CurrentLanguage()))
        m_language->setText(*language);
}

void VoicePanel::applyLanguage()
{
    // Refreshes the voice's sex and language labels in the new language.
    onVoiceChosen();
    // Entries added at the load, replaced in place later so that the selection stays.
    const auto filters = VoiceFilterKeys();
    if (m_sexFilter->count() == 0) {
        for (const char *key : filters)
            m_sexFilter->addItem(text(key));
    } else {
        for (int i = 0; i < int(filters.size()) && i < m_sexFilter->count(); ++i)
            m_sexFilter->setItemText(i, text(filters[size_t(i)]));
    }
    measureVoiceInformation();
    layoutVoiceInformation();
    updateVoiceInformation();
}

int VoicePanel::linesOf(const QString &name) const
{
    const QFontMetrics metrics(m_language->font());
    const QRect needed = metrics.boundingRect(
        QRect(0, 0, m_language->width(), 100 * metrics.height()), Qt::TextWordWrap, name);
    return std::max(1, (needed.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing());
}

void VoicePanel::measureVoiceInformation()
{
    // The values start right of the wider caption, and a long language name takes several
    // lines: the box is as high as the longest name of the interface language needs, so that
    // it stays the same from voice to voice, down to the speed's caption at most.
    const QFontMetrics metrics(m_language->font());
    const int captions = std::max(metrics.horizontalAdvance(m_languageCaption->text()),
                                  metrics.horizontalAdvance(m_sexCaption->text()));
    const int left = m_languageCaption->x() + captions + metrics.averageCharWidth();
    const int right = m_voiceInformation->geometry().right() - 1;
    m_language->setGeometry(left, m_language->y(), std::max(right - left, captions),
                            m_language->height());
    m_sex->setGeometry(left, m_sex->y(), m_language->width(), m_sex->height());

    int lines = 1;
    for (const QString &name : LanguageNamesOf(m_texts.programFolder(), m_texts.CurrentLanguage()))
        lines = std::max(lines, linesOf(name));
    // No further than the speed's caption above its slider.
    const int lowest = m_speed->y() - Twips::px(2520 - 2280) - 1;
    while (lines > 1 && boxBottom(lines) > lowest)
        --lines;
    m_languageLines = lines;
}

int VoicePanel::boxBottom(int languageLines) const
{
    // As first laid out, or just below the sex line's text with the divider under it.
    const int text = (m_sex->height() + QFontMetrics(m_sex->font()).lineSpacing()) / 2;
    return std::max(Twips::px(1080 + 855), sexTop(languageLines) + text + m_divider->height() + 1);
}

int VoicePanel::sexTop(int languageLines) const
{
    // One line below the language as the box was first laid out, and one more per line of it.
    const int first = m_languageCaption->y() + Twips::px(1560 - 1350);
    return first + (languageLines - 1) * QFontMetrics(m_language->font()).lineSpacing();
}

void VoicePanel::layoutVoiceInformation()
{
    const QFontMetrics metrics(m_language->font());
    const int line = metrics.lineSpacing();
    // The value's text on the caption's line: captions centre their one line in their height.
    const int languageTop = m_languageCaption->y() + (m_languageCaption->height() - line) / 2;
    const int lines = std::min(linesOf(m_language->text()), m_languageLines);
    m_language->setGeometry(m_language->x(), languageTop, m_language->width(), lines * line + 1);
    m_sexCaption->move(m_sexCaption->x(), sexTop(lines));
    m_sex->move(m_sex->x(), sexTop(lines));

    const int bottom = boxBottom(m_languageLines);
    m_voiceInformation->resize(m_voiceInformation->width(), bottom - m_voiceInformation->y());
    m_divider->move(m_divider->x(), bottom - m_divider->height());
}

void VoicePanel::updateVoiceInformation()
{
    m_voiceInformation->setAccessibleName(m_informationTitle->text());
    QStringList lines;
    for (const auto &[caption, value] :
         {std::pair{m_languageCaption, m_language}, std::pair{m_sexCaption, m_sex}}) {
        if (!value->text().isEmpty())
            lines << caption->text() + u' ' + value->text();
    }
    m_voiceInformation->setAccessibleDescription(lines.join(QStringLiteral(", ")));
}
