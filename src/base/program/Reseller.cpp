/*
 * Reads the [reseller] block from whichever reseller.ini distributorFile picks. The other keys are
 * read only when "showinfo" is exactly "true", letter case included.
 */
#include "program/Reseller.h"

#include "i18n/TextLookup.h"

ResellerInfo ReadResellerInfo(const ProgramFolder &folder)
{
    const QString file = folder.distributorFile(QStringLiteral("resources/reseller.ini"));
    const auto read = [&file](const char *key) {
        return ReadIniString(QStringLiteral("reseller"), QString::fromLatin1(key), QString(), file,
                             256);
    };
    ResellerInfo info;
    info.show = read("showinfo") == u"true";
    if (!info.show)
        return info;
    info.name = read("name");
    info.mail = read("mail");
    info.url = read("URL");
    return info;
}
