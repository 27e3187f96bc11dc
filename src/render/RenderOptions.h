#pragma once

#include "subtitles/Subtitles.h"

#include <QString>
#include <QStringList>

#include <optional>

// What parlora-render was asked to do, read from its arguments.
struct RenderOptions {
    QStringList inputs; // "-" for standard input
    QString output;     // "-" for standard output
    QString voice;      // empty: the first the window lists
    std::optional<int> rate;
    std::optional<int> pitch;
    std::optional<int> volume;
    bool correction = true;
    bool listVoices = false;
    QString split; // a pattern, or empty
    bool chapters = false;
    bool chapterMarks = false;
    std::optional<SubtitleFormat> subtitles;
    // Empty: from the inputs.
    QString title;
    QString artist;
    QString album;
    int jobs = 0; // processes that speak a long text at once; 0: one per usable processor
    bool help = false;
    bool version = false;

    // The options of `arguments` (the program's name first); nothing, and `error` set, when
    // they are not a valid use.
    static constexpr int kMaxJobs = 256;

    static std::optional<RenderOptions> parse(const QStringList &arguments, QString &error);
};

// Whether `input` is a subtitle file (SRT or WebVTT), spoken at its cues' times.
bool IsSubtitleInput(const QString &input);

// The text of --help.
QString RenderUsage();
