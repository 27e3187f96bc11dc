#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class TextLookup;

// The About box: logo, maker, version, legal notice and, when resources/reseller.ini asks
// for it, the distributor. A small animation runs beside OK; OK or any key closes it.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(TextLookup &texts, QWidget *parent = nullptr);

    void onAnimationTick();
    // OK, or any key.
    void dismiss();

    // The animation picture the next tick shows.
    int animationFrame() const { return m_animationFrame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();

    TextLookup &m_texts;
    int m_animationFrame = 0;

    QLabel *m_animation[3] = {};
    QLabel *m_licence = nullptr;
    QLabel *m_licenceTerms = nullptr; // under which licence Parlora is distributed
    QLabel *m_distributorHeading = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_distributor = nullptr;
    QLabel *m_distributorMail = nullptr;
    QLabel *m_distributorUrl = nullptr;
    QPushButton *m_ok = nullptr;
    QTimer *m_animationTimer = nullptr;
};
