#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class SnipvoxSession;
class TextLookup;

// The clipboard reader's small window: what is read, with the spoken word marked, a status
// line, and Speak, Pause and Stop.
class SnipvoxWindow : public QWidget
{
    Q_OBJECT
public:
    SnipvoxWindow(SnipvoxSession &session, TextLookup &texts, QWidget *parent = nullptr);

    // Marks the word at `byteOffset` (twice its UTF-16 offset) of the text read.
    void markWord(qint32 byteOffset);

private:
    SnipvoxSession &m_session;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_speak = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_stop = nullptr;
};
