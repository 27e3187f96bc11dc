#pragma once

#include "novafetch/UpdateCheck.h"

#include <QWidget>

class Launcher;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TextLookup;

// The updater's window: what the check found, the notes of a new version and a button that
// opens its page in the browser.
class NovafetchWindow : public QWidget
{
    Q_OBJECT
public:
    NovafetchWindow(TextLookup &texts, Launcher &launcher, QWidget *parent = nullptr);

    void showChecking(const QString &product);
    void showOutcome(const UpdateOutcome &outcome);
    void openLink();

private:
    TextLookup &m_texts;
    Launcher &m_launcher;
    QUrl m_link;
    QLabel *m_result = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_openLink = nullptr;
    QPushButton *m_close = nullptr;
};
