#pragma once

#include <QtGlobal>

// Every error number the program reports, in the run-time error numbering the error report
// shows and the manual's troubleshooting page lists. Descriptions that go with a number
// alone come from StandardErrorDescription().
namespace ErrorNumber
{
// The report's own notice that there is no sound device carries no number.
constexpr qint32 None = 0;
constexpr qint32 InvalidCall = 5; // invalid procedure call or argument (no such voice)
constexpr qint32 Overflow = 6;
constexpr qint32 OutOfMemory = 7; // the pronunciation list would blow the text up
constexpr qint32 TypeMismatch = 13;
constexpr qint32 FileNotFound = 53;
constexpr qint32 PastEnd = 62; // a list record ends with the file
constexpr qint32 FileAccess = 75;
constexpr qint32 PathNotFound = 76;
constexpr qint32 BadFileFormat = 321; // binary list, unclosed quote, text after a quote
constexpr qint32 InvalidPropertyValue = 380;
constexpr qint32 NoEngine = 429; // the speech engine could not be started
constexpr qint32 NoDevice = 1001;
constexpr qint32 EngineFailed = 1002;
constexpr qint32 DeviceFailed = 1003;
constexpr qint32 VoiceNotLoaded = 1005;
constexpr qint32 RuleTooSlow = 1006; // a pronunciation rule ran into its bound
} // namespace ErrorNumber

class QString;

// The fixed description of a number whose record carries no text of its own ("Overflow"),
// or the empty text.
QString StandardErrorDescription(qint32 number);
