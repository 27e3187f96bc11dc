#pragma once

#include "program/ProgramFolder.h"

#include <QString>

// The distributor block of the About box, from reseller.ini (resources/ of the program folder,
// or the installed distributor folder), section [reseller].
// Only a "showinfo" of exactly "true" shows it; each value is cut to 255 characters.
struct ResellerInfo {
    bool show = false;
    QString name;
    QString mail;
    QString url;
};

ResellerInfo ReadResellerInfo(const ProgramFolder &folder);
