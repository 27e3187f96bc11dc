#pragma once

#include "dialogs/ManualPage.h"
#include "errors/ErrorRecord.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

class Launcher;
class QLabel;
class QPushButton;
class TextLookup;

// The error report: an error record, with Ignore, Information and Abort. Its texts are fixed
// German ones, not from the language files. Loading it starts the system report tool of the
// program folder. Information shows the error on the manual's troubleshooting page, or on the
// web page that shareware.ini names instead.
class ErrorReportDialog : public QDialog
{
    Q_OBJECT
public:
    ErrorReportDialog(Launcher &launcher, TextLookup &texts, QWidget *parent = nullptr);

    // The error that Information looks up.
    void setError(const ErrorRecord &error) { m_error = error; }

    // True once the close box was used: this instance is done with.
    bool discarded() const { return m_discarded; }

    // The three buttons: Ignore, Information and Abort.
    void ignore();
    void showInformation();
    void abortProgram();

    // The troubleshooting page Information showed last, while it is open.
    ManualPage *manualPage() const { return m_page; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Launcher &m_launcher;
    TextLookup &m_texts;
    ErrorRecord m_error;
    QPointer<ManualPage> m_page;
    bool m_discarded = false;
    QLabel *m_message = nullptr;
    QPushButton *m_ignore = nullptr;
    QPushButton *m_information = nullptr;
    QPushButton *m_abort = nullptr;
};
