/*
 * Builds the program settings dialog with three check boxes and a subtitle format list. load puts
 * the current settings into these controls and replaces every built-in German caption with its
 * text from the language files. store writes the check boxes back as "1" or "0" text every time OK
 * is pressed. It writes the subtitle format only when the chosen extension differs from the stored
 * one, then closes with accept.
 */
#include "dialogs/ProgramSettingsDialog.h"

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

// Sets the object name and returns the same widget, so a control can be created and named in one
// expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

Qt::CheckState stateOf(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

// Settings keep these options as text: "1" when the box is checked, "0" when it is not.
QString textOf(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

ProgramSettingsDialog::ProgramSettingsDialog(Settings &settings, TextLookup &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_settings(settings), m_texts(texts)
{
    setObjectName(QStringLiteral("Form4"));
    setFont(WindowFont());
    setFixedSize(px(5070), px(3030));

    // These German captions are visible only until load, which the constructor calls below and
    // which replaces each of them with the language-file text.
    m_description = named(new QLabel(QStringLiteral("Hier ist es möglich einige technische "
                                                    "Einstellungen zu verändern."),
                                     this),
                          "Label1");
    m_description->setGeometry(place(120, 120, 4815, 435));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_asyncExport = named(new QCheckBox(QStringLiteral("Ansynchrone WAV Daten verarbeitung"), this),
                          "chkAnsynchronProgressing");
    m_asyncExport->setGeometry(place(120, 660, 4815, 255));
    m_hideSecondFile = named(new QCheckBox(QStringLiteral("2. Datenspur verstecken"), this),
                             "chkHideSecondWAVData");
    m_hideSecondFile->setGeometry(place(120, 960, 4815, 255));
    m_correctSpeech =
        named(new QCheckBox(QStringLiteral("Sprachkorrektur für eingedeutschte Wörter"), this),
              "chkCorrectSpeech");
    m_correctSpeech->setGeometry(place(120, 1260, 4815, 255));
    // The subtitles asked for once, for every export; the formats keep their own names.
    m_subtitlesLabel =
        named(new QLabel(QStringLiteral("Untertitel zum Export:"), this), "lblSubtitles");
    m_subtitlesLabel->setGeometry(place(120, 1620, 4815, 255));
    m_subtitles = named(new QComboBox(this), "cboSubtitles");
    m_subtitles->setGeometry(place(120, 1905, 2760, 330));
    m_subtitlesLabel->setBuddy(m_subtitles);
    // Index 0 means no subtitles: it carries no data, and load sets its text.
    m_subtitles->addItem(QString());
    for (const SubtitleFormat format :
         {SubtitleFormat::Srt, SubtitleFormat::Vtt, SubtitleFormat::Lrc})
        m_subtitles->addItem(SubtitleFormatTitle(format), SubtitleExtension(format));

    m_ok = named(new QPushButton(QStringLiteral("OK"), this), "Command1");
    m_ok->setGeometry(place(2280, 2400, 1215, 375));
    m_ok->setDefault(true);
    m_cancel = named(new QPushButton(QStringLiteral("Abbrechen"), this), "Command2");
    m_cancel->setGeometry(place(3720, 2400, 1215, 375));
    connect(m_ok, &QPushButton::clicked, this, &ProgramSettingsDialog::store);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    load();
}

void ProgramSettingsDialog::load()
{
    // The window has no icon, and a single space leaves the title bar without text.
    setWindowIcon(QIcon());
    setWindowTitle(QStringLiteral(" ")); // no text in the title bar
    const auto text = [this](const char *key) {
        return m_texts.GetLanguageString(QString::fromLatin1(key));
    };
    m_description->setText(text("Form4_description"));
    // The title bar has no text; screen readers announce the command that opened the dialog.
    setAccessibleName(PlainCaption(text("mnuProgramSettings")));
    setAccessibleDescription(m_description->text());
    m_asyncExport->setText(text("Form4_chkAnsynchronProgressing"));
    m_hideSecondFile->setText(text("Form4_chkHideSecondWAVData"));
    m_correctSpeech->setText(text("Form4_chkCorrectSpeech"));
    m_subtitlesLabel->setText(text("Form4_lblSubtitles"));
    m_subtitles->setItemText(0, text("Form4_SubtitlesNone"));
    m_ok->setText(text("command1"));
    m_cancel->setText(text("command2"));

    // Each box as the program reads its value (Settings::isOn).
    m_asyncExport->setCheckState(stateOf(m_settings.asyncExport()));
    m_correctSpeech->setCheckState(stateOf(m_settings.correctSpeech()));
    m_hideSecondFile->setCheckState(stateOf(m_settings.hideSecondWavData()));
    const auto subtitles = m_settings.exportSubtitles();
    // findData gives -1 for an extension that is not in the list, which leaves the box with no
    // current item; no stored format selects index 0.
    m_subtitles->setCurrentIndex(subtitles ? m_subtitles->findData(SubtitleExtension(*subtitles))
                                           : 0);
}

void ProgramSettingsDialog::store()
{
    // The three options are written on every OK, changed or not.
    m_settings.setValue(SettingKeys::CorrectSpeech, textOf(m_correctSpeech));
    m_settings.setValue(SettingKeys::HideSecondWavData, textOf(m_hideSecondFile));
    m_settings.setValue(SettingKeys::AsyncExport, textOf(m_asyncExport));
    // Index 0 has no data, so it yields the empty text, which is what is stored for no subtitles.
    const QString subtitles = m_subtitles->currentData().toString();
    const auto stored = m_settings.exportSubtitles();
    // Example: with Srt stored and the box still on Srt, both sides are Srt's extension and
    // nothing is written. Switching to index 0 writes the empty text instead.
    if (subtitles != (stored ? SubtitleExtension(*stored) : QString()))
        m_settings.setValue(SettingKeys::ExportSubtitles, subtitles);
    accept();
}
