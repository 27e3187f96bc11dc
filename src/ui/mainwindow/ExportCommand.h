#pragma once

#include "mainwindow/MainWindowServices.h"

#include <functional>
#include <QPointer>
#include <QString>

class Document;
class ExportProgressDialog;
class QWidget;
class SpeakingSession;
class SpeechExporter;

// The main window's Export command: asks for the sound file and its format, renders the
// speech into it through SpeechExporter while the window stays usable, shows the progress
// window when it takes a while, and reports how it ended. It remembers the name it was last
// given for the next export's dialog, while the document keeps the file it had then.
class ExportCommand
{
public:
    // `window` owns the dialogs; `speak` speaks as the window's Speak command does (a
    // synchronous export records that speech); `showStatus` puts the text of a language key
    // into the window's status bar.
    ExportCommand(const MainWindowServices &services, Document &document, SpeakingSession &session,
                  QWidget &window, std::function<void()> speak,
                  std::function<void(const char *key)> showStatus);

    // Runs one export to its end. While one runs, a second request brings its progress
    // window forward.
    void run();
    // Ends a running export, leaving no file.
    void cancel();
    // A synchronous export is speaking into its file: the window's speech waits for it.
    bool rendering() const;
    // The next export's dialog starts from the document's own file name.
    void forgetName() { m_lastExportName.clear(); }

private:
    QString text(const char *key) const;

    const MainWindowServices &m_services;
    Document &m_document;
    SpeakingSession &m_session;
    QWidget &m_window;
    std::function<void()> m_speak;
    std::function<void(const char *key)> m_showStatus;
    QPointer<SpeechExporter> m_exporter;
    QPointer<ExportProgressDialog> m_progress;
    QString m_lastExportName;
    QString m_documentNameAtExport;
};
