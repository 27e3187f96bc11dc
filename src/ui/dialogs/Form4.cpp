/*
 * The program-settings dialog. The constructor builds the widgets with German texts, and Form_Load
 * then replaces them with language texts and loads the three check boxes and the subtitle choice
 * from Settings. The subtitle combo holds an empty entry for none first, then one entry for each
 * format, whose item data is that format's extension. Command1 writes each check box as "1" or
 * "0", writes the subtitle extension only if it changed, and accepts; Command2 rejects without
 * writing anything.
 */
#include "dialogs/Form4.h"

#include "i18n/TextLookup.h"
#include "settings/Settings.h"
#include "subtitles/Subtitles.h"
#include "widgets/Accessibility.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using Twips::place;
using Twips::px;

namespace
{

// Sets the object name and returns the same widget, so creating and naming fit in one expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A stored text checks its box only when it is "1"; anything else ("0", or a value edited by
// hand) leaves it unchecked.
Qt::CheckState stateOf(const QString &stored)
{
    return stored == u"1" ? Qt::Checked : Qt::Unchecked;
}

// Writes the form that stateOf reads back: a checked box stores "1", so the saved setting reloads
// unchanged.
QString textOf(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

Form4::Form4(Settings &settings, TextLookup &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_settings(settings), m_texts(texts)
{
    setObjectName(QStringLiteral("Form4"));
    setFont(WindowFont());
    setFixedSize(px(5070), px(3030));

    Label1 = named(new QLabel(QStringLiteral("Hier ist es möglich einige technische "
                                             "Einstellungen zu verändern."),
                              this),
                   "Label1");
    Label1->setGeometry(place(120, 120, 4815, 435));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chkAnsynchronProgressing =
        named(new QCheckBox(QStringLiteral("Ansynchrone WAV Daten verarbeitung"), this),
              "chkAnsynchronProgressing");
    chkAnsynchronProgressing->setGeometry(place(120, 660, 4815, 255));
    chkHideSecondWAVData = named(new QCheckBox(QStringLiteral("2. Datenspur verstecken"), this),
                                 "chkHideSecondWAVData");
    chkHideSecondWAVData->setGeometry(place(120, 960, 4815, 255));
    chkCorrectSpeech =
        named(new QCheckBox(QStringLiteral("Sprachkorrektur für eingedeutschte Wörter"), this),
              "chkCorrectSpeech");
    chkCorrectSpeech->setGeometry(place(120, 1260, 4815, 255));
    // The subtitles asked for once, for every export; the formats keep their own names.
    lblSubtitles =
        named(new QLabel(QStringLiteral("Untertitel zum Export:"), this), "lblSubtitles");
    lblSubtitles->setGeometry(place(120, 1620, 4815, 255));
    cboSubtitles = named(new QComboBox(this), "cboSubtitles");
    cboSubtitles->setGeometry(place(120, 1905, 2760, 330));
    lblSubtitles->setBuddy(cboSubtitles);
    // Index 0 is the none entry. It has no item data, so currentData().toString() gives an empty
    // text; its label is set in Form_Load.
    cboSubtitles->addItem(QString());
    for (const SubtitleFormat format :
         {SubtitleFormat::Srt, SubtitleFormat::Vtt, SubtitleFormat::Lrc})
        cboSubtitles->addItem(SubtitleFormatTitle(format), SubtitleExtension(format));

    Command1 = named(new QPushButton(QStringLiteral("OK"), this), "Command1");
    Command1->setGeometry(place(2280, 2400, 1215, 375));
    Command1->setDefault(true);
    Command2 = named(new QPushButton(QStringLiteral("Abbrechen"), this), "Command2");
    Command2->setGeometry(place(3720, 2400, 1215, 375));
    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form4::Command2_Click);

    Form_Load();
}

void Form4::Form_Load()
{
    setWindowIcon(QIcon());
    setWindowTitle(QStringLiteral(" ")); // no text in the title bar
    const auto text = [this](const char *key) {
        return m_texts.GetLanguageString(QString::fromLatin1(key));
    };
    Label1->setText(text("Form4_description"));
    // The title bar has no text; screen readers announce the command that opened the dialog.
    setAccessibleName(PlainCaption(text("mnuProgramSettings")));
    setAccessibleDescription(Label1->text());
    chkAnsynchronProgressing->setText(text("Form4_chkAnsynchronProgressing"));
    chkHideSecondWAVData->setText(text("Form4_chkHideSecondWAVData"));
    chkCorrectSpeech->setText(text("Form4_chkCorrectSpeech"));
    lblSubtitles->setText(text("Form4_lblSubtitles"));
    cboSubtitles->setItemText(0, text("Form4_SubtitlesNone"));
    Command1->setText(text("command1"));
    Command2->setText(text("command2"));

    // Any stored value other than "1", such as one edited by hand, loads as unchecked and is saved
    // back as "0" by OK.
    chkAnsynchronProgressing->setCheckState(stateOf(m_settings.value(SettingKeys::AsyncExport)));
    chkCorrectSpeech->setCheckState(stateOf(m_settings.value(SettingKeys::CorrectSpeech)));
    chkHideSecondWAVData->setCheckState(stateOf(m_settings.value(SettingKeys::HideSecondWavData)));
    // A stored format selects the entry whose data is its extension, and none selects index 0.
    // findData returns -1 for an extension not in the list, which leaves the combo with no current
    // item.
    const auto subtitles = m_settings.exportSubtitles();
    cboSubtitles->setCurrentIndex(subtitles ? cboSubtitles->findData(SubtitleExtension(*subtitles))
                                            : 0);
}

void Form4::Command1_Click()
{
    m_settings.setValue(SettingKeys::CorrectSpeech, textOf(chkCorrectSpeech));
    m_settings.setValue(SettingKeys::HideSecondWavData, textOf(chkHideSecondWAVData));
    m_settings.setValue(SettingKeys::AsyncExport, textOf(chkAnsynchronProgressing));
    // The none entry and an unselected combo both give an empty text here.
    const QString subtitles = cboSubtitles->currentData().toString();
    const auto stored = m_settings.exportSubtitles();
    // Compared with the stored extension so that an unchanged choice writes nothing: Srt stored
    // and still chosen leaves the setting alone, while choosing none over Srt stores an empty
    // text.
    if (subtitles != (stored ? SubtitleExtension(*stored) : QString()))
        m_settings.setValue(SettingKeys::ExportSubtitles, subtitles);
    accept();
}

void Form4::Command2_Click()
{
    // Closes without writing, so changes to the check boxes and the combo go no further than the
    // widgets.
    reject();
}
