#include "mainwindow/MainWindow.h"

#include "books/BookFormat.h"
#include "i18n/TextLookup.h"
#include "mainwindow/BookCommands.h"
#include "mainwindow/VoicePanel.h"
#include "platform/ErrorReporter.h"
#include "platform/Launcher.h"
#include "platform/SoundCheck.h"
#include "program/CommandLine.h"
#include "settings/Settings.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSplitter>

void MainWindow::load(const QString &commandLine)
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
    m_openFilter = m_books->openFilter();
    texts.ReadLanguageSetting(settings);
    applyLanguage();
    tellIncompleteLanguage();
    m_voicePanel->chooseSexFilter(0); // the first voice of all
    m_voicePanel->chooseVoice(0);
    m_session.DeleteAllWaveFiles(); // left over from a run that ended by Exit
    arrangeSplitter();
    restoreControlStates(); // after the first voice: the saved states win
    loadSidePicture();
    m_session.SetSecondVoiceControlFilename();
    // Known by now as a rule (asked since the start-up window opened); a sound server that
    // has not answered yet is reported on, when it does, and the load goes on meanwhile.
    m_loading = true;
    m_services.soundCheck.whenAnswered(this, [this](bool present) {
        if (present)
            return;
        ErrorRecord noSound;
        noSound.set(ErrorNumber::None, QStringLiteral("Keine Soundkarte installiert."));
        if (m_loading)
            m_loadError = noSound; // the report replaces the errors before it
        report(noSound);
    });
    // The command line: a text to speak, or a document to open.
    const CommandLineRequest request = ParseCommandLine(commandLine);
    if (request.kind == CommandLineRequest::Text) {
        m_document.setText(request.text);
        if (request.speak)
            speak();
    } else if (request.kind == CommandLineRequest::Document && QFile::exists(request.path) &&
               openSubtitles(request.path, true)) {
        showStatus([this, path = request.path] { return path + u' ' + text("StatusBar_Opened"); });
    } else if (request.kind == CommandLineRequest::Document) {
        showStatus([this, path = request.path] { return path + u' ' + text("StatusBar_Opened"); });
        if (DetectBookFormat(request.path) != BookFormat::Text) {
            m_books->open(request.path); // read while the window comes up
        } else {
            // A missing file is an empty document that Save will create.
            const DocumentFile::ReadResult read = m_document.load(request.path, true);
            if (read.status == DocumentFile::ReadStatus::Failed)
                m_loadError.set(read.errorNumber, read.error);
        }
    }
    m_loading = false;
    if (m_loadError.failed())
        report(m_loadError);
}

void MainWindow::arrangeSplitter()
{
    m_splitter->addWidget(m_editor);
    m_splitter->addWidget(m_voicePanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    const int left = Twips::px(5915);
    m_splitter->setSizes({left, m_splitter->width() - left - m_splitter->handleWidth()});
}

bool MainWindow::restoreControlStates()
{
    // A stored state that fails its check ends the method; the ones before it stay applied.
    const auto restoreCheck = [this](QCheckBox *box, const SettingKey &key) {
        const std::optional<bool> checked = m_controlStates.check(key);
        if (checked)
            box->setChecked(*checked);
        return checked.has_value();
    };
    const auto restoreIndex = [this](const SettingKey &key, int count, const auto &choose) {
        const std::optional<int> index = m_controlStates.index(key, count);
        if (index)
            choose(*index);
        return index.has_value();
    };
    VoicePanel &panel = *m_voicePanel;
    // The filter goes first: the voice index counts within the filtered list.
    const bool restored = restoreCheck(m_readSelectionOnly, SettingKeys::OnlyReadSelText) &&
                          restoreCheck(m_markSpokenWord, SettingKeys::DoSelText) &&
                          restoreIndex(SettingKeys::VoiceFilter, panel.sexFilterCount(),
                                       [&panel](int index) { panel.chooseSexFilter(index); }) &&
                          restoreIndex(SettingKeys::VoiceList, panel.voiceCount(),
                                       [&panel](int index) { panel.chooseVoice(index); });
    if (!restored)
        m_loadError = m_controlStates.error();
    return restored;
}

void MainWindow::storeControlStates()
{
    m_controlStates.write(SettingKeys::OnlyReadSelText, m_readSelectionOnly->isChecked() ? 1 : 0);
    m_controlStates.write(SettingKeys::DoSelText, m_markSpokenWord->isChecked() ? 1 : 0);
    m_controlStates.write(SettingKeys::VoiceFilter, m_voicePanel->sexFilterIndex());
    // Where the voice stands in the list without a book, which orders its language's voices
    // first only while it is open.
    m_controlStates.write(SettingKeys::VoiceList, m_voicePanel->voiceIndexWithoutBook());
    storeSpeechChoice();
}

void MainWindow::loadSidePicture()
{
    QPixmap picture;
    if (picture.load(m_services.texts.programFolder().resource(QStringLiteral("side.gif"))))
        m_sidePicture->setPixmap(picture);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    cancelExport();
    storeControlStates();
    m_session.DeleteAllWaveFiles();
    event->accept();
}

void MainWindow::exitProgram()
{
    // Exit ends at once: no control states are saved, leftover WAV files go at the next start.
    if (confirmDiscard()) {
        cancelExport(); // no unfinished export file is left behind
        m_services.launcher.exitNow(0);
    }
}
