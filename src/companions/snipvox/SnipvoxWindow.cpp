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

    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setReadOnly(true);
    txtText->setAccessibleName(texts.GetLanguageString(QStringLiteral("acc_snipvox_text")));
    txtText->setAccessibleDescription(
        texts.GetLanguageString(QStringLiteral("acc_Doc_description")));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    const auto button = [this, &texts](const char *name, const char *key) {
        auto *b = new QPushButton(texts.GetLanguageString(QString::fromLatin1(key)), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdSpeak = button("cmdSpeak", "snipvox_speak");
    cmdPause = button("cmdPause", "snipvox_pause");
    cmdStop = button("cmdStop", "snipvox_stop");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSpeak);
    buttons->addWidget(cmdPause);
    buttons->addWidget(cmdStop);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtText, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    resize(420, 220);

    connect(cmdSpeak, &QPushButton::clicked, &m_session, &SnipvoxSession::SpeakClipboard);
    connect(cmdPause, &QPushButton::clicked, &m_session, &SnipvoxSession::Pause);
    connect(cmdStop, &QPushButton::clicked, &m_session, &SnipvoxSession::Stop);
    connect(&m_session, &SnipvoxSession::textChanged, txtText, &QPlainTextEdit::setPlainText);
    connect(&m_session, &SnipvoxSession::statusChanged, lblStatus, &QLabel::setText);
    txtText->setPlainText(m_session.text());
    lblStatus->setText(m_session.status());
}

void SnipvoxWindow::markWord(qint32 byteOffset)
{
    const QString text = m_session.text();
    const qsizetype start = byteOffset / 2;
    if (byteOffset < 0 || start >= text.size())
        return;
    qsizetype end = start;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    // The box counts a line break as one position, the text may hold CR LF.
    const auto position = [&text](qsizetype offset) {
        return int(offset - text.left(offset).count(QStringLiteral("\r\n")));
    };
    QTextCursor cursor(txtText->document());
    cursor.setPosition(position(start));
    cursor.setPosition(position(end), QTextCursor::KeepAnchor);
    txtText->setTextCursor(cursor);
}
