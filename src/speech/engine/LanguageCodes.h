#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace LanguageCodes
{

// Languages without a Windows language identifier report this "custom" code.
constexpr qint32 NoLanguageId = 4096;

// The Windows language identifier (LCID) for an eSpeak NG language tag such as "en-gb" or
// "pt-br"; a tag without its own entry falls back to its shorter forms ("en-gb-scotland"
// to "en-gb"), and NoLanguageId where none exists.
qint32 lcidForLanguage(QByteArrayView espeakLanguage);

} // namespace LanguageCodes
