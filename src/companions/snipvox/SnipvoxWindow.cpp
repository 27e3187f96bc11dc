/*
 * The clipboard reader's window keeps no text of its own and mirrors the session through its
 * signals. The buttons call the session's Speak, Pause and Stop, and textChanged and statusChanged
 * refill the text box and the status label. markWord selects the word being spoken, using the
 * offsets that the speech control reports against the session's current text.
 */
#include "snipvox/SnipvoxWindow.h"

#include "i18n/TextLookup.h"
#include "snipvox/SnipvoxSession.h"
#include "widgets/WindowFont.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

SnipvoxWindow::SnipvoxWindow(SnipvoxSession &session, TextLookup &texts, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmSnipvox"));
    setWindowTitle(texts.GetLanguageString(QStringLiteral("snipvox_caption")));
    setWindowIcon(QIcon(QStringLiteral(":/images/parlora.png")));
    setFont(WindowFont(9));

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtText"));
    m_text->setReadOnly(true);
    m_text->setAccessibleName(texts.GetLanguageString(QStringLiteral("acc_snipvox_text")));
    m_text->setAccessibleDescription(
        texts.GetLanguageString(QStringLiteral("acc_Doc_description")));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    const auto button = [this, &texts](const char *name, const char *key) {
        auto *b = new QPushButton(texts.GetLanguageString(QString::fromLatin1(key)), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_speak = button("cmdSpeak", "snipvox_speak");
    m_pause = button("cmdPause", "snipvox_pause");
    m_stop = button("cmdStop", "snipvox_stop");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_speak);
    buttons->addWidget(m_pause);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    // The widgets and the button row are parented to the window through the layouts, so they are
    // deleted with it.
    resize(420, 220);

    connect(m_speak, &QPushButton::clicked, &m_session, &SnipvoxSession::SpeakClipboard);
    connect(m_pause, &QPushButton::clicked, &m_session, &SnipvoxSession::Pause);
    connect(m_stop, &QPushButton::clicked, &m_session, &SnipvoxSession::Stop);
    connect(&m_session, &SnipvoxSession::textChanged, m_text, &QPlainTextEdit::setPlainText);
    connect(&m_session, &SnipvoxSession::statusChanged, m_status, &QLabel::setText);
    // The signals only carry later changes, so whatever the session already holds is copied in
    // once here.
    m_text->setPlainText(m_session.text());
    m_status->setText(m_session.status());
}

void SnipvoxWindow::markWord(qint32 byteOffset)
{
    const QString text = m_session.text();
    // Halving turns the byte offset into a UTF-16 index, so byteOffset 10 gives index 5. The
    // negative check is kept apart because -1 / 2 is 0 in C++ and would otherwise mark the first
    // word.
    const qsizetype start = byteOffset / 2;
    if (byteOffset < 0 || start >= text.size())
        return;
    qsizetype end = start;
    // The word runs up to the next whitespace or the end of the text, so at index 5 of "Hello
    // world" it covers "world", positions 6 to 11.
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    // The box counts a line break as one position, the text may hold CR LF.
    const auto position = [&text](qsizetype offset) {
        // For "a\r\nbc" at offset 3 ('b'), the left part holds one CR LF, so the box position is
        // 2.
        return int(offset - text.left(offset).count(QStringLiteral("\r\n")));
    };
    QTextCursor cursor(m_text->document());
    cursor.setPosition(position(start));
    cursor.setPosition(position(end), QTextCursor::KeepAnchor);
    m_text->setTextCursor(cursor);
}
