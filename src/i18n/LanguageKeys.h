#pragma once

#include <QStringList>

// Every key the program looks up in the language files; each shipped language file must
// hold them all.
const QStringList &AllLanguageKeys();
