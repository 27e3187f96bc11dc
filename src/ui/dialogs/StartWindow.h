#pragma once

#include <functional>
#include <QWidget>

class QLabel;
class QTimer;
class Settings;
class TextLookup;

// The start-up window: logo, version and a small animation while the start delay runs,
// then it loads and shows the main window once and closes itself.
class StartWindow : public QWidget
{
    Q_OBJECT
public:
    // `loadMainWindow` creates the main window and runs its load step.
    StartWindow(Settings &settings, TextLookup &texts, std::function<QWidget *()> loadMainWindow,
                QWidget *parent = nullptr);

    void load();
    void onAnimationTick();
    // The start delay is over: the main window is loaded and shown.
    void onStartDelayOver();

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
    int m_animationFrame = 0;

    QLabel *m_animation[3] = {};
    QLabel *m_loading = nullptr;
    QLabel *m_licence = nullptr;
    QLabel *m_version = nullptr;
    QTimer *m_animationTimer = nullptr;
    QTimer *m_handOverTimer = nullptr;
};
