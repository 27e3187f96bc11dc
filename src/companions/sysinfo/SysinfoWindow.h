/*
 * The report window takes a fixed report text at construction and offers to copy it or save it to
 * a file.
 */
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

    void copyReport();
    void saveReport();

private:
    QString text(const char *key, const QString &detail = QString()) const;

    QString m_report;
    // The texts and prompts are held by reference, so both must outlive the window.
    TextLookup &m_texts;
    Prompts &m_prompts;
    QLabel *m_description = nullptr;
    QPlainTextEdit *m_reportView = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};
