#pragma once

#include "platform/Launcher.h"
#include "platform/Prompts.h"

// The seams of a window measured without a user: every question answered No, nothing started.

class NoPrompts : public Prompts
{
public:
    Button message(QWidget *, Icon, const QString &, const QString &, Buttons) override
    {
        return No;
    }
    QString openFileName(QWidget *, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &) override { return {}; }
};

class NoLauncher : public Launcher
{
public:
    StartResult startDetached(const QString &, const QStringList &) override { return {}; }
    bool openUrl(const QUrl &) override { return false; }
    void exitNow(int) override {}
};
