#pragma once

#include <functional>
#include <QWidget>

class QLabel;
class QTimer;
class Settings;
class TextLookup;

// The start-up window: logo, version and a small animation while the start delay runs,
// then it loads and shows the main window once and closes itself.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    // `loadMainWindow` creates the main window and runs its load step.
    Form2(Settings &settings, TextLookup &texts, std::function<QWidget *()> loadMainWindow,
          QWidget *parent = nullptr);

    void Form_Load();
    void Timer1_Timer(); // animation
    void Timer2_Timer(); // hand-over

    int AnimationFrame = 0;

    // The "startdelay" setting as a timer interval: a whole number from 1 to 65535,
    // otherwise 2000.
    static int StartDelay(const QString &setting);

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Settings &m_settings;
    TextLookup &m_texts;
    std::function<QWidget *()> m_loadMainWindow;
    bool m_handingOver = false;

public:
    QLabel *Image2 = nullptr;
    QLabel *Image1[3] = {};
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
};
