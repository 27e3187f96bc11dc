#pragma once

#include "program/ProgramFolder.h"

#include <functional>
#include <QObject>
#include <QString>

class Settings;
class SpeechControl;
class TextLookup;

// Reads the clipboard aloud with the voice, speed, volume and pitch last chosen in the main
// window. Says so aloud when the clipboard holds no text.
class SnipvoxSession : public QObject
{
    Q_OBJECT
public:
    SnipvoxSession(SpeechControl &voice, Settings &settings, TextLookup &texts,
                   std::function<QString()> clipboardText, QObject *parent = nullptr);

    // Stops what is spoken and speaks the clipboard as it is now.
    void SpeakClipboard();
    // Toggles pause and resume.
    void Pause();
    void Stop();

    bool paused() const { return m_paused; }
    // What is read, and what the window's status line says.
    QString text() const { return m_text; }
    QString status() const { return m_status; }

Q_SIGNALS:
    void textChanged(const QString &text);
    void statusChanged(const QString &status);

private:
    void applyChoice();
    void setStatus(const QString &status);
    QString languageText(const char *key, const QString &detail = QString()) const;

    SpeechControl &m_voice;
    Settings &m_settings;
    TextLookup &m_texts;
    std::function<QString()> m_clipboardText;
    QString m_text;
    QString m_status;
    QString m_speakingStatus;
    bool m_paused = false;
};
