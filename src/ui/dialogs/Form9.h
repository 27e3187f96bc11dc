#pragma once

#include "errors/ErrorRecord.h"
#include "program/ProgramFolder.h"

#include <QDialog>
#include <QUrl>

class Launcher;
class QLabel;
class QPushButton;

// The error report: an error record, with Ignore, Information and Abort. Its texts are fixed
// German ones, not from the language files. Loading it starts the system report tool of the
// program folder.
class Form9 : public QDialog
{
    Q_OBJECT
public:
    Form9(Launcher &launcher, const ProgramFolder &folder, QWidget *parent = nullptr);

    // The error that Information looks up.
    void setError(const ErrorRecord &error) { m_error = error; }

    // True once the close box was used: this instance is done with.
    bool discarded() const { return m_discarded; }

    void Command1_Click(); // Ignore
    void Command2_Click(); // Information
    void Command3_Click(); // Abort

    // The knowledge-base page for an error.
    static QUrl InformationUrl(qint32 number, const QString &description);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Launcher &m_launcher;
    ErrorRecord m_error;
    bool m_discarded = false;
    QLabel *Label1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
};
