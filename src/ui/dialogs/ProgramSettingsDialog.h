#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class Settings;
class TextLookup;

// The program settings: the three technical options and the subtitles written with each
// export, read from the settings when the dialog loads and written back only by OK (the
// subtitles only when they were changed).
class ProgramSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    ProgramSettingsDialog(Settings &settings, TextLookup &texts, QWidget *parent = nullptr);

    // OK: writes the options back and closes.
    void store();

private:
    void load();

    Settings &m_settings;
    TextLookup &m_texts;
    QLabel *m_description = nullptr;
    QCheckBox *m_asyncExport = nullptr;
    QCheckBox *m_hideSecondFile = nullptr;
    QCheckBox *m_correctSpeech = nullptr;
    QLabel *m_subtitlesLabel = nullptr;
    QComboBox *m_subtitles = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
