#pragma once

#include "errors/ErrorRecord.h"
#include "platform/ErrorReporter.h"

#include <functional>
#include <QList>

// Records the error each report was shown for and returns at once, as Ignore would.
class RecordingErrorReporter : public ErrorReporter
{
public:
    QList<ErrorRecord> shown;
    // Runs while the report is "open", e.g. to look at the window behind it.
    std::function<void()> whileShown;

    void showError(const ErrorRecord &error) override
    {
        shown.append(error);
        if (whileShown)
            whileShown();
    }
};
