#pragma once

#include "platform/ErrorReporter.h"

class Form9;
class Launcher;
class TextLookup;

// The real report: one Form9 for the whole run, shown modally. Ignore keeps it loaded; the
// close box discards it, so the next report loads a new one.
class Form9Reporter : public ErrorReporter
{
public:
    Form9Reporter(Launcher &launcher, TextLookup &texts);
    ~Form9Reporter() override;
    void showError(const ErrorRecord &error) override;

private:
    Launcher &m_launcher;
    TextLookup &m_texts;
    Form9 *m_form = nullptr;
};
