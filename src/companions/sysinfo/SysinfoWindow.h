#pragma once

#include <QWidget>

class Prompts;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TextLookup;

// The system report in a window, to copy or save for a bug report.
class SysinfoWindow : public QWidget
{
    Q_OBJECT
public:
    SysinfoWindow(const QString &report, TextLookup &texts, Prompts &prompts,
                  QWidget *parent = nullptr);

    void cmdCopy_Click();
    void cmdSave_Click();

private:
    QString text(const char *key, const QString &detail = QString()) const;

    QString m_report;
    TextLookup &m_texts;
    Prompts &m_prompts;
    QLabel *lblDescription = nullptr;
    QPlainTextEdit *txtReport = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *cmdCopy = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
};
