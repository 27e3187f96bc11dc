#include "mainwindow/Form1.h"

#include "books/BookFormat.h"
#include "i18n/TextLookup.h"
#include "platform/ErrorReporter.h"
#include "platform/Launcher.h"
#include "program/CommandLine.h"
#include "settings/Settings.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSplitter>

void Form1::Form_Load(const QString &commandLine)
{
    // Each step that fails records its error and the next one runs; the report at the end
    // shows the last one of this load.
    m_loadError.clear();
    Settings &settings = m_services.settings;
    TextLookup &texts = m_services.texts;

    // Other programs find the program folder here.
    settings.setProgramPath(texts.programFolder().path());
    // The file dialog's filter, built once: a later language change keeps it until the next start.
    m_fileFilter = text("textfiles") + QStringLiteral(" (*.txt)|*.txt|") + text("allfiles") +
                   QStringLiteral(" (*.*)|*.*");
    m_openFilter = openFilter();
    texts.ReadLanguageSetting(settings);
    SetLanguage();
    SetListIndexes();
    m_session.DeleteAllWaveFiles(); // left over from a run that ended by Exit
    arrangeSplitter();
    LoadControlSettings(); // after SetListIndexes: the saved states win
    LoadSideIcon();
    m_session.SetSecondVoiceControlFilename();
    if (!m_services.soundCardPresent || !m_services.soundCardPresent()) {
        m_loadError.set(ErrorNumber::None, QStringLiteral("Keine Soundkarte installiert."));
        m_services.errorReporter.showError(m_loadError);
    }
    // The command line: a text to speak, or a document to open.
    const CommandLineRequest request = ParseCommandLine(commandLine);
    if (request.kind == CommandLineRequest::Text) {
        m_document.setText(request.text);
        if (request.speak)
            GoSpeak();
    } else if (request.kind == CommandLineRequest::Document) {
        setStatusText(request.path + u' ' + text("StatusBar_Opened"));
        if (DetectBookFormat(request.path) != BookFormat::Text) {
            OpenDocument(request.path); // read while the window comes up
        } else {
            // A missing file is an empty document that Save will create.
            const DocumentFile::ReadResult read = m_document.load(request.path, true);
            if (read.status == DocumentFile::ReadStatus::Failed)
                m_loadError.set(read.errorNumber, read.error);
        }
    }
    if (m_loadError.failed())
        m_services.errorReporter.showError(m_loadError);
}

void Form1::arrangeSplitter()
{
    roSplitterBar1->addWidget(Doc);
    roSplitterBar1->addWidget(Frame2);
    roSplitterBar1->setStretchFactor(0, 1);
    roSplitterBar1->setStretchFactor(1, 0);
    const int left = Twips::px(5915);
    roSplitterBar1->setSizes(
        {left, roSplitterBar1->width() - left - roSplitterBar1->handleWidth()});
}

bool Form1::LoadControlSettings()
{
    // A stored state that fails its check ends the method; the ones before it stay applied.
    const auto restoreCheck = [this](QCheckBox *box, const SettingKey &key) {
        const std::optional<bool> checked = m_controlStates.check(key);
        if (checked)
            box->setChecked(*checked);
        return checked.has_value();
    };
    const auto restoreIndex = [this](QComboBox *list, const SettingKey &key,
                                     void (Form1::*handler)()) {
        const std::optional<int> index = m_controlStates.index(key, list->count());
        if (!index)
            return false;
        {
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(*index);
        }
        (this->*handler)();
        return true;
    };
    // The filter goes first: the voice index counts within the filtered list.
    const bool restored = restoreCheck(chkOnlyReadSelText, SettingKeys::OnlyReadSelText) &&
                          restoreCheck(chkDoSelText, SettingKeys::DoSelText) &&
                          restoreIndex(Combo1, SettingKeys::VoiceFilter, &Form1::Combo1_Click) &&
                          restoreIndex(Combo2, SettingKeys::VoiceList, &Form1::Combo2_Click);
    if (!restored)
        m_loadError = m_controlStates.error();
    return restored;
}

void Form1::SaveControlSettings()
{
    m_controlStates.write(SettingKeys::OnlyReadSelText, chkOnlyReadSelText->isChecked() ? 1 : 0);
    m_controlStates.write(SettingKeys::DoSelText, chkDoSelText->isChecked() ? 1 : 0);
    m_controlStates.write(SettingKeys::VoiceFilter, Combo1->currentIndex());
    // The place of the voice in the list as it stands without a book, which orders its
    // language's voices first only while it is open.
    m_controlStates.write(
        SettingKeys::VoiceList,
        int(m_voices.Names(Combo1->currentIndex(), false).indexOf(Combo2->currentText())));
    storeSpeechChoice();
}

void Form1::LoadSideIcon()
{
    QPixmap picture;
    if (picture.load(m_services.texts.programFolder().resource(QStringLiteral("side.gif"))))
        imgSide->setPixmap(picture);
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    CancelExport();
    SaveControlSettings();
    m_session.DeleteAllWaveFiles();
    event->accept();
}

void Form1::mnuClose_Click()
{
    // Exit ends at once: no control states are saved, leftover WAV files go at the next start.
    if (confirmDiscard()) {
        CancelExport(); // no unfinished export file is left behind
        m_services.launcher.exitNow(0);
    }
}
