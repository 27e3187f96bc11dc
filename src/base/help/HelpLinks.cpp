#include "help/HelpLinks.h"

#include "i18n/TextLookup.h"
#include "program/ProgramName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

// This host is used when the LinkServer setting is absent or is not a bare host name.
const QString kMakerLinkServer = QStringLiteral("www.quenlow.com");
const QString kMissing = QStringLiteral("???");
const QString kManualFallback = QStringLiteral("Handbuch.pdf");
const QString kTroubleshootingFile = QStringLiteral("errors.html");
const QString kManualPageFile = QStringLiteral("manual.html");
const QString kManualLanguageFallback = QStringLiteral("deutsch");

// A value of shareware.ini, or the empty text when it is missing.
QString PackageValue(const TextLookup &texts, const QString &key)
{
    const QString value = texts.GetPackageString(key).trimmed();
    return value == kMissing ? QString() : value;
}

// A bare name is a file of the data folder, where the manuals are.
QString InDataFolder(const TextLookup &texts, const QString &name)
{
    return QDir::cleanPath(QDir(texts.programFolder().data()).absoluteFilePath(name));
}

bool IsPlainHost(const QString &host)
{
    // Rejecting whitespace, slashes, ':', '@', '?', '#', '%' and brackets leaves no room for a
    // port, user info, path or query, so the value can only be a host.
    static const QRegularExpression forbidden(QStringLiteral("[\\s/\\\\:@?#%\\[\\]]"));
    if (host.isEmpty() || host.contains(forbidden))
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

// "BugReport" of shareware.ini when it is a web page or a mail address, else an empty URL.
QUrl DistributorBugPage(const TextLookup &texts)
{
    const QUrl url(PackageValue(texts, QStringLiteral("BugReport")), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
    // A "mailto:" with no address has an empty path and is refused.
    const bool mail = scheme == u"mailto" && !url.path().isEmpty();
    return url.isValid() && (web || mail) ? url : QUrl();
}

} // namespace

namespace HelpLinks
{

QString LinkServer(const TextLookup &texts)
{
    const QString host = PackageValue(texts, QStringLiteral("LinkServer"));
    return IsPlainHost(host) ? host : kMakerLinkServer;
}

QUrl WebLink(const TextLookup &texts, WebPage page)
{
    QString path;
    switch (page) {
    case WebPage::MoreTools:
        path = QStringLiteral("/parlora/getmoretools/");
        break;
    case WebPage::MoreVoices:
        path = QStringLiteral("/parlora/getmorevoices/");
        break;
    case WebPage::BugReport:
        // A valid distributor page replaces the server's bug path entirely.
        if (const QUrl own = DistributorBugPage(texts); !own.isEmpty())
            return own;
        path = QStringLiteral("/submit_bug/");
        break;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(LinkServer(texts));
    url.setPath(path);
    return url;
}

QString ManualPath(const TextLookup &texts)
{
    // With the language "english" the key is "ManualFile.english". An empty language is skipped
    // below, because it would give the bare key "ManualFile.".
    const QString own =
        PackageValue(texts, QStringLiteral("ManualFile.") + texts.CurrentLanguage());
    if (!own.isEmpty() && !texts.CurrentLanguage().isEmpty()) {
        const QString path = InDataFolder(texts, own);
        // The language-specific manual is used only if that file exists; otherwise the generic
        // setting decides.
        if (QFileInfo(path).isFile())
            return path;
    }
    // Exactly "???" or empty: the fallback. Blanks around it were dropped by the reader.
    const QString value = texts.GetPackageString(QStringLiteral("ManualFile"));
    // The generic value is not checked for existence, so the returned path may name a missing
    // file.
    return InDataFolder(texts, value == kMissing || value.isEmpty() ? kManualFallback : value);
}

QString ErrorAnchor(qint32 number)
{
    // For example, 76 gives "error-76".
    return QStringLiteral("error-") + QString::number(number);
}

namespace
{
// A page of the manual/ folder in the interface language, else the German one.
QString ShippedPage(const TextLookup &texts, const QString &file)
{
    const QDir manual(texts.programFolder().data() + QStringLiteral("/manual"));
    const QString language = texts.CurrentLanguage();
    // Folders are named after the language files; a language name may differ in letter case.
    const QStringList folders = manual.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        // The comparison ignores case, so the language "English" matches a folder "english", but
        // only if the page exists there.
        if (!language.isEmpty() && folder.compare(language, Qt::CaseInsensitive) == 0 &&
            QFileInfo(manual.filePath(folder + u'/' + file)).isFile())
            return manual.filePath(folder + u'/' + file);
    }
    // The fallback folder's path is returned without checking that the page exists.
    return manual.filePath(kManualLanguageFallback + u'/' + file);
}
} // namespace

QString TroubleshootingPage(const TextLookup &texts)
{
    return ShippedPage(texts, kTroubleshootingFile);
}

QString ManualHtmlPage(const TextLookup &texts)
{
    return ShippedPage(texts, kManualPageFile);
}

ErrorInformation ErrorInformationFor(const TextLookup &texts, qint32 number,
                                     const QString &description)
{
    const QUrl page(PackageValue(texts, QStringLiteral("ErrorPage")), QUrl::StrictMode);
    const bool web = page.isValid() && !page.host().isEmpty() &&
                     (page.scheme() == u"https" || page.scheme() == u"http");
    if (web) {
        // The fragment is removed so that the appended parameters stay part of the query.
        QString address = page.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
        address += page.hasQuery() ? u'&' : u'?';
        address += QStringLiteral("n=") + QString::number(number) + QStringLiteral("&desc=") +
                   QString::fromLatin1(QUrl::toPercentEncoding(description)) +
                   QStringLiteral("&p=") + ProgramName;
        // The second member is false for a web page and true for the local page below.
        return {QUrl(address, QUrl::StrictMode), false};
    }
    QUrl url = QUrl::fromLocalFile(TroubleshootingPage(texts));
    // For error 76 this gives the local file URL with the fragment "#error-76".
    url.setFragment(ErrorAnchor(number));
    return {url, true};
}

} // namespace HelpLinks
