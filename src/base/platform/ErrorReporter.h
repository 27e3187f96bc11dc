#pragma once

struct ErrorRecord;

// Shows the error report for `error` and returns when the user has ignored it. Behind a seam
// so that windows under test never wait on a modal dialog.
class ErrorReporter
{
public:
    virtual ~ErrorReporter() = default;
    virtual void showError(const ErrorRecord &error) = 0;
};
