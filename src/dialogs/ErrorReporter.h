#pragma once

class Launcher;
class Form9;

// Shows the error report for what `CurrentError` holds and returns when the user has
// ignored it. Behind a seam so that windows under test never wait on a modal dialog.
class ErrorReporter
{
public:
    virtual ~ErrorReporter() = default;
    virtual void showError() = 0;
};

// The real report: one Form9 for the whole run, shown modally. Ignore keeps it loaded;
// the close box discards it, so the next report loads a new one.
class Form9Reporter : public ErrorReporter
{
public:
    explicit Form9Reporter(Launcher &launcher);
    ~Form9Reporter() override;
    void showError() override;

private:
    Launcher &m_launcher;
    Form9 *m_form = nullptr;
};
