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
class Form9 : public QDialog
{
    Q_OBJECT
public:
    Form9(Launcher &launcher, TextLookup &texts, QWidget *parent = nullptr);

    // The error that Information looks up.
    void setError(const ErrorRecord &error) { m_error = error; }

    // True once the close box was used: this instance is done with.
    bool discarded() const { return m_discarded; }

    void Command1_Click(); // Ignore
    void Command2_Click(); // Information
    void Command3_Click(); // Abort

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
    QLabel *Label1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
};
