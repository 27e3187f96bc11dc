#pragma once

#include <QDialog>
#include <QUrl>

class Launcher;
class QLabel;
class QPushButton;

// The error report: what `CurrentError` holds, with Ignore, Information and Abort. Its texts
// are fixed German ones, not from the language files.
class Form9 : public QDialog
{
    Q_OBJECT
public:
    explicit Form9(Launcher &launcher, QWidget *parent = nullptr);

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
    bool m_discarded = false;
    QLabel *Label1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
};
