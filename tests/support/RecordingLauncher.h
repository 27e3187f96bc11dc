#pragma once

#include "platform/Launcher.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Records what would have been started, opened or ended, and does none of it.
class RecordingLauncher : public Launcher
{
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    QList<Start> starts;
    QList<QUrl> urls;
    QList<int> exits;
    // What startDetached and openUrl report back.
    bool startSucceeds = true;
    QString startError = QStringLiteral("No such file or directory");
    bool openSucceeds = true;

    StartResult startDetached(const QString &program, const QStringList &arguments) override
    {
        starts.append({program, arguments});
        return {startSucceeds, startSucceeds ? QString() : startError};
    }
    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return openSucceeds;
    }
    void exitNow(int code) override { exits.append(code); }
};
