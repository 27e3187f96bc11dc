#pragma once

#include <functional>
#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class TextLookup;

// A page of the manual shipped with the program, shown at an anchor. Desktop openers drop
// the anchor of a local file's address, and need a viewer for the PDF, so the program shows
// its manual itself.
class ManualPage : public QWidget
{
    Q_OBJECT
public:
    explicit ManualPage(TextLookup &texts, QWidget *parent = nullptr);

    // `url` is a local file with the anchor to show as its fragment. An anchor the page lacks
    // shows its "error-other" section, or its top.
    void showPage(const QUrl &url);
    // The anchor the page was scrolled to, the empty text for its top.
    QString shownAnchor() const { return m_anchor; }
    // A button below the page (`cmdPdf`) that runs `open`: the manual as a PDF, for printing.
    void setPrintButton(const QString &caption, std::function<void()> open);

private:
    QTextBrowser *m_browser = nullptr;
    QPushButton *m_print = nullptr;
    std::function<void()> m_openPrintable;
    QString m_anchor;
};
