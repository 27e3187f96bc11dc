#pragma once

#include <QGroupBox>
#include <QString>

class InfoBox;
class QComboBox;
class QFrame;
class QLabel;
class QSlider;
class TextLookup;
class VoiceCatalogue;

// The main window's voice panel: the sex filter, the voice list, the information on the
// chosen voice and the sliders for speed, volume and pitch. Choosing a voice says
// `voiceChosen` and then sets the sliders to that voice's ranges and values, which the voice
// reports once it is selected: the window selects it on that signal, before the panel reads
// them. Moving a slider says `valuesChanged`. Its captions are set by name from the window's
// text table; its controls keep their names as objectName.
class VoicePanel : public QGroupBox
{
    Q_OBJECT
public:
    VoicePanel(VoiceCatalogue &voices, TextLookup &texts, QWidget *parent = nullptr);

    QString voiceName() const;
    int speed() const;
    int volume() const;
    int pitch() const;

    // The entries chosen in the filter and in the voice list (stored at the close), and how
    // many there are.
    int sexFilterIndex() const;
    int sexFilterCount() const;
    int voiceIndex() const;
    int voiceCount() const;
    // Chooses an entry as the user does, `index` -1 for none.
    void chooseSexFilter(int index);
    void chooseVoice(int index);
    // The voice list anew in the catalogue's order (an open book's language first), the voice
    // chosen still chosen and nothing said: the user's choice is not changed by it.
    void relistVoices();
    // The place of the chosen voice in the list as it stands without a book, as stored: the
    // same voice at the next start.
    int voiceIndexWithoutBook() const;

    void onSexFilterChosen();
    void onVoiceChosen();
    // The filter's entries, the voice's sex and language and the voice information in the
    // current interface language, once the captions are.
    void applyLanguage();

Q_SIGNALS:
    void voiceChosen(qint32 voice);
    void valuesChanged(int speed, int volume, int pitch);

private:
    void showLanguageOf(const QString &voiceName);
    // The voice information box as one text for screen readers.
    void updateVoiceInformation();
    // Its size for the longest language name of the interface language, and the place of
    // each line for the name on show.
    void measureVoiceInformation();
    void layoutVoiceInformation();
    int linesOf(const QString &languageName) const;
    int sexTop(int languageLines) const;
    int boxBottom(int languageLines) const;
    QString text(const char *key) const;

    VoiceCatalogue &m_voices;
    TextLookup &m_texts;
    QComboBox *m_sexFilter = nullptr;
    QComboBox *m_voiceList = nullptr;
    InfoBox *m_voiceInformation = nullptr;
    QLabel *m_informationTitle = nullptr;
    QLabel *m_languageCaption = nullptr;
    QLabel *m_language = nullptr;
    QLabel *m_sexCaption = nullptr;
    QLabel *m_sex = nullptr;
    QFrame *m_divider = nullptr;
    int m_languageLines = 1; // of the longest language name
    QSlider *m_speed = nullptr;
    QSlider *m_volume = nullptr;
    QSlider *m_pitch = nullptr;
};
