#pragma once

#include <QStringList>

// The language keys looked up outside the main window's control tables: messages, status
// texts, dialogs. Together with the keys of those tables they are every key the program
// uses, and each shipped language file must hold them all.
const QStringList &MessageLanguageKeys();
