#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class TextLookup;

// The About box: logo, maker, version, legal notice and, when resources/reseller.ini asks
// for it, the distributor. A small animation runs beside OK; OK or any key closes it.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(TextLookup &texts, QWidget *parent = nullptr);

    void Form_Load();
    void Timer1_Timer();
    void Command1_Click();

    int AnimationFrame = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TextLookup &m_texts;

public:
    QFrame *Line1 = nullptr;
    QFrame *Line2 = nullptr;
    QFrame *Line3 = nullptr;
    QFrame *Line4 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image1[3] = {};
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblLicence = nullptr; // under which licence Parlora is distributed
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *lblHaendler = nullptr;
    QLabel *lblHaendlerMail = nullptr;
    QLabel *lblHaendlerURL = nullptr;
    QPushButton *Command1 = nullptr;
    QTimer *Timer1 = nullptr;
};
