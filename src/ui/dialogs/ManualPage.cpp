#include "dialogs/ManualPage.h"

#include "i18n/TextLookup.h"

#include <QFileInfo>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QVBoxLayout>

namespace
{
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
    setAttribute(Qt::WA_DeleteOnClose);
    txtPage = new QTextBrowser(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setOpenExternalLinks(true);
    txtPage->setAccessibleName(texts.GetLanguageString(QStringLiteral("acc_manual")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtPage);
    resize(640, 560);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void ManualPage::showPage(const QUrl &url)
{
    QUrl page = url;
    page.setFragment(QString());
    const QString file = page.toLocalFile();
    if (!QFileInfo(file).isFile()) {
        // Only the error report opens pages here, and its texts are German.
        txtPage->setPlainText(QStringLiteral("Die Seite \"%1\" des Handbuchs fehlt. Bitte "
                                             "installieren Sie Parlora neu.")
                                  .arg(file));
        setWindowTitle(QStringLiteral("Parlora"));
        m_anchor.clear();
        return;
    }
    txtPage->setSource(page, QTextDocument::HtmlResource);
    setWindowTitle(txtPage->documentTitle().isEmpty() ? QStringLiteral("Parlora")
                                                      : txtPage->documentTitle());
    m_anchor = url.fragment();
    if (!m_anchor.isEmpty() && !HasAnchor(*txtPage->document(), m_anchor))
        m_anchor = QStringLiteral("error-other");
    if (!HasAnchor(*txtPage->document(), m_anchor))
        m_anchor.clear();
    if (m_anchor.isEmpty())
        txtPage->moveCursor(QTextCursor::Start);
    else
        txtPage->scrollToAnchor(m_anchor);
}
