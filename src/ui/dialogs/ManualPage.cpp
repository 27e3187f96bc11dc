/*
 * Shows one page of the shipped manual in a separate window that deletes itself when closed.
 * showPage loads the local file without its fragment and then looks for the requested anchor in
 * the loaded document. If the anchor is missing it falls back to "error-other", and if that is
 * missing too, to the top of the page. The optional print button runs whatever callback
 * setPrintButton last gave it.
 */
#include "dialogs/ManualPage.h"

#include "i18n/TextLookup.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QVBoxLayout>

namespace
{
// Walks every fragment of every block and compares the fragment's anchor names with the one
// sought. An empty document has no blocks to check, so the result is false.
bool HasAnchor(const QTextDocument &document, const QString &anchor)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return true;
        }
    }
    return false;
}
} // namespace

ManualPage::ManualPage(TextLookup &texts, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmManualPage"));
    // Closing the window destroys it; a QPointer holding it, such as Form9's, then becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtPage"));
    // A link in the page to somewhere else opens in the desktop's own handler, not in this
    // browser.
    m_browser->setOpenExternalLinks(true);
    m_browser->setAccessibleName(texts.GetLanguageString(QStringLiteral("acc_manual")));
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("cmdPdf"));
    // The button stays hidden until setPrintButton gives it something to run.
    m_print->hide();
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_openPrintable)
            m_openPrintable();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 6);
    buttons->addStretch();
    buttons->addWidget(m_print);
    layout->addLayout(buttons);
    resize(640, 560);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void ManualPage::setPrintButton(const QString &caption, std::function<void()> open)
{
    m_print->setText(caption);
    m_openPrintable = std::move(open);
    // Passing an empty function hides the button again.
    m_print->setVisible(m_openPrintable != nullptr);
}

void ManualPage::showPage(const QUrl &url)
{
    QUrl page = url;
    // The fragment is removed so that toLocalFile yields only the path and the whole page loads;
    // the anchor is handled after loading.
    page.setFragment(QString());
    const QString file = page.toLocalFile();
    if (!QFileInfo(file).isFile()) {
        // Only the error report opens pages here, and its texts are German.
        m_browser->setPlainText(QStringLiteral("Die Seite \"%1\" des Handbuchs fehlt. Bitte "
                                               "installieren Sie Parlora neu.")
                                    .arg(file));
        setWindowTitle(QStringLiteral("Parlora"));
        // With no page loaded, shownAnchor reports the top.
        m_anchor.clear();
        return;
    }
    m_browser->setSource(page, QTextDocument::HtmlResource);
    setWindowTitle(m_browser->documentTitle().isEmpty() ? QStringLiteral("Parlora")
                                                        : m_browser->documentTitle());
    // Example of the fallback: "#error-42" missing from the page becomes "error-other", and if
    // that is missing as well, the anchor is cleared and the page shows its top. An empty fragment
    // also ends up at the top.
    m_anchor = url.fragment();
    if (!m_anchor.isEmpty() && !HasAnchor(*m_browser->document(), m_anchor))
        m_anchor = QStringLiteral("error-other");
    if (!HasAnchor(*m_browser->document(), m_anchor))
        m_anchor.clear();
    if (m_anchor.isEmpty())
        m_browser->moveCursor(QTextCursor::Start);
    else
        m_browser->scrollToAnchor(m_anchor);
}
