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
class Form4 : public QDialog
{
    Q_OBJECT
public:
    Form4(Settings &settings, TextLookup &texts, QWidget *parent = nullptr);

    void Form_Load();
    void Command1_Click(); // OK
    void Command2_Click(); // Cancel

private:
    Settings &m_settings;
    TextLookup &m_texts;
    QLabel *Label1 = nullptr;
    QCheckBox *chkAnsynchronProgressing = nullptr;
    QCheckBox *chkHideSecondWAVData = nullptr;
    QCheckBox *chkCorrectSpeech = nullptr;
    QLabel *lblSubtitles = nullptr;
    QComboBox *cboSubtitles = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};
