#pragma once

#include <QString>
#include <QUrl>

class TextLookup;

// Where the help commands lead: the manual, the maker's web pages and the explanation of an
// error. What a distributor may change is read from shareware.ini at the moment of use.
namespace HelpLinks
{

enum class WebPage { MoreTools, MoreVoices, BugReport };

// The host of the maker's web pages: "LinkServer" of shareware.ini when it is a plain host
// name, else the maker's own.
QString LinkServer(const TextLookup &texts);
// The page on the link server; for a bug report, "BugReport" of shareware.ini instead when it
// is a web page or a mail address (a system package names its distribution's bug tracker).
QUrl WebLink(const TextLookup &texts, WebPage page);

// The manual to print, as a full path: the one shareware.ini names for the interface
// language ("ManualFile.<language>") when that file exists, else "ManualFile", else
// "Handbuch.pdf". A bare name is a file of the data folder, beside resources/.
QString ManualPath(const TextLookup &texts);
// The whole manual as the page that Help shows in the program's own window, in the interface
// language (German where there is none), shipped in the program folder's manual/ folder.
QString ManualHtmlPage(const TextLookup &texts);

// The anchor of an error number on the manual's troubleshooting page.
QString ErrorAnchor(qint32 number);
// The manual's troubleshooting page of the interface language (German where there is none),
// shipped in manual/ of the data folder.
QString TroubleshootingPage(const TextLookup &texts);

// Where the error report's Information leads: the web address of "ErrorPage" in shareware.ini
// with the error in its query, or the troubleshooting page at the error's anchor.
struct ErrorInformation {
    QUrl url;
    bool inManual = false;
};
ErrorInformation ErrorInformationFor(const TextLookup &texts, qint32 number,
                                     const QString &description);

} // namespace HelpLinks
