#pragma once

#include "platform/ErrorReporter.h"

class ErrorReportDialog;
class Launcher;
class TextLookup;

// The real report: one ErrorReportDialog for the whole run, shown modally. Ignore keeps it loaded;
// the close box discards it, so the next report loads a new one.
class DialogErrorReporter : public ErrorReporter
{
public:
    DialogErrorReporter(Launcher &launcher, TextLookup &texts);
    ~DialogErrorReporter() override;
    void showError(const ErrorRecord &error) override;

private:
    Launcher &m_launcher;
    TextLookup &m_texts;
    ErrorReportDialog *m_dialog = nullptr;
};
