#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class TextLookup;

// A page of the manual shipped with the program, shown at an anchor. Desktop openers drop
// the anchor of a local file's address, so the program shows such a page itself.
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

private:
    QTextBrowser *m_browser = nullptr;
    QString m_anchor;
};
