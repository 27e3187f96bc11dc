/*
 * Reads the render tool's command line into RenderOptions, checks how the options combine, and
 * builds the usage text. parse registers each option with QCommandLineParser, lets the help,
 * version and voice-list requests through without further checks, then reads the values and
 * reports the first rule broken as one message in error. The limits named in the usage text come
 * from SpeechVoice's constants, and the subtitle rule uses IsSubtitleInput.
 */
#include "RenderOptions.h"

#include "engine/SpeechVoice.h"
#include "export/SoundFormat.h"
#include "export/SoundTags.h"
#include "subtitles/SubtitleReader.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>

namespace
{

// Reads an optional whole-number option: unset gives nullopt and leaves error alone; a value that
// is not a whole number gives nullopt and writes the message into error, replacing any earlier
// one. Example: "--rate fast" gives "--rate takes a whole number, not 'fast'".
std::optional<int> number(const QCommandLineParser &parser, const QString &name, QString &error)
{
    if (!parser.isSet(name))
        return std::nullopt;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok)
        error = QStringLiteral("--%1 takes a whole number, not '%2'").arg(name, parser.value(name));
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::optional<RenderOptions> RenderOptions::parse(const QStringList &arguments, QString &error)
{
    QCommandLineParser parser;
    // In this mode a single dash before a word reads as a long option, so -output FILE works as
    // --output FILE; one-letter forms such as -o and -j stay as they are.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // An option given a value name takes a value; one without is a flag. Descriptions stay empty,
    // as RenderUsage writes the help text itself.
    const auto option = [&parser](const QStringList &names, const QString &value = QString()) {
        parser.addOption(QCommandLineOption(names, QString(), value));
    };
    option({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("FILE"));
    option({QStringLiteral("voice")}, QStringLiteral("NAME"));
    option({QStringLiteral("rate")}, QStringLiteral("WPM"));
    option({QStringLiteral("pitch")}, QStringLiteral("N"));
    option({QStringLiteral("volume")}, QStringLiteral("N"));
    option({QStringLiteral("split")}, QStringLiteral("REGEX"));
    option({QStringLiteral("chapters")});
    option({QStringLiteral("chapter-marks")});
    option({QStringLiteral("subtitles")}, QStringLiteral("FORMAT"));
    option({QStringLiteral("title")}, QStringLiteral("TEXT"));
    option({QStringLiteral("artist")}, QStringLiteral("TEXT"));
    option({QStringLiteral("album")}, QStringLiteral("TEXT"));
    // -j and --jobs name the same option; value and isSet accept either name.
    option({QStringLiteral("j"), QStringLiteral("jobs")}, QStringLiteral("N"));
    option({QStringLiteral("no-correction")});
    option({QStringLiteral("list-voices")});
    option({QStringLiteral("h"), QStringLiteral("help")});
    option({QStringLiteral("version")});
    // Unknown options and a missing value stop here with the parser's own message.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    RenderOptions options;
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    options.listVoices = parser.isSet(QStringLiteral("list-voices"));
    // Help, version and the voice list need no input or output, so every check below is skipped
    // for them.
    if (options.help || options.version || options.listVoices)
        return options;

    options.inputs = parser.positionalArguments();
    options.output = parser.value(QStringLiteral("output"));
    options.voice = parser.value(QStringLiteral("voice"));
    // Correction is on unless --no-correction is given.
    options.correction = !parser.isSet(QStringLiteral("no-correction"));
    options.split = parser.value(QStringLiteral("split"));
    options.chapters = parser.isSet(QStringLiteral("chapters"));
    options.chapterMarks = parser.isSet(QStringLiteral("chapter-marks"));
    options.title = parser.value(QStringLiteral("title"));
    options.artist = parser.value(QStringLiteral("artist"));
    options.album = parser.value(QStringLiteral("album"));
    // An unknown subtitle format sets error but reading goes on; a later number error may replace
    // the message, and either way the function fails at the check below.
    if (parser.isSet(QStringLiteral("subtitles"))) {
        const QString name = parser.value(QStringLiteral("subtitles"));
        options.subtitles = SubtitleFormatNamed(name);
        if (!options.subtitles)
            error = QStringLiteral("--subtitles takes srt, vtt or lrc, not '%1'").arg(name);
    }
    // Each stays nullopt when not given.
    options.rate = number(parser, QStringLiteral("rate"), error);
    options.pitch = number(parser, QStringLiteral("pitch"), error);
    options.volume = number(parser, QStringLiteral("volume"), error);
    const auto jobs = number(parser, QStringLiteral("jobs"), error);
    if (!error.isEmpty())
        return std::nullopt;
    // The range is checked only once --jobs parsed as a number; 0 and values above kMaxJobs are
    // refused.
    if (jobs && (*jobs < 1 || *jobs > kMaxJobs)) {
        error = QStringLiteral("--jobs must be from 1 to %1, not %2").arg(kMaxJobs).arg(*jobs);
        return std::nullopt;
    }
    // 0 stands for jobs not given; a valid value is never 0, as the range starts at 1.
    options.jobs = jobs.value_or(0);
    // The checks run in order and only the first that fails sets the message, so a command line
    // breaking several rules reports the earliest. An output extension with no known format counts
    // as WAV in the chapter-marks rule and is refused, and any subtitle input demands a single
    // input without split, chapters or chapter marks.
    if (options.inputs.isEmpty())
        error = QStringLiteral("no text file to speak");
    else if (options.output.isEmpty())
        error = QStringLiteral("no output file (-o FILE, or -o - for standard output)");
    else if (parser.isSet(QStringLiteral("split")) && options.split.isEmpty())
        error = QStringLiteral("--split takes a pattern");
    else if (!options.split.isEmpty() && options.output == u"-")
        error = QStringLiteral("--split needs an output file to number, not standard output");
    else if (options.chapters && !options.split.isEmpty())
        error = QStringLiteral("--chapters and --split cut in two ways: take one");
    else if (options.chapters && options.chapterMarks)
        error = QStringLiteral("--chapters writes a file per chapter, --chapter-marks one file "
                               "with them marked: take one");
    else if (options.chapters && options.output == u"-")
        error = QStringLiteral("--chapters needs an output file to number, not standard output");
    else if (options.subtitles && options.output == u"-")
        error = QStringLiteral("--subtitles needs an output file to write beside, not standard "
                               "output");
    else if (options.chapterMarks && options.output == u"-")
        error = QStringLiteral("--chapter-marks needs an output file, not standard output");
    else if (options.chapterMarks &&
             !SoundFormatKeepsChapters(SoundFormatForExtension(QFileInfo(options.output).suffix())
                                           .value_or(SoundFormat::Wav)))
        error = QStringLiteral("--chapter-marks: WAV keeps no chapter marks (mp3, ogg, opus or "
                               "flac do)");
    else if (std::any_of(options.inputs.begin(), options.inputs.end(), IsSubtitleInput) &&
             (options.inputs.size() > 1 || !options.split.isEmpty() || options.chapterMarks ||
              options.chapters))
        error = QStringLiteral("a subtitle file is spoken alone, without --split, --chapters "
                               "or --chapter-marks");
    // error may have been set by the chain above; empty means every rule held.
    if (!error.isEmpty())
        return std::nullopt;
    return options;
}

bool IsSubtitleInput(const QString &input)
{
    // Standard input ("-") is never taken for a subtitle file; otherwise the path alone decides.
    return input != u"-" && SubtitleReader::formatOfPath(input).has_value();
}

// Each .arg() fills the lowest placeholder left, %1 to %9 in order: speed minimum, maximum plus
// one and default, then pitch minimum minus one, maximum and default, then volume minimum, maximum
// and default.
QString RenderUsage()
{
    using Values = SpeechVoice;
    // The sliders of the window reach one above the fastest speed and one below the lowest
    // pitch.
    return QStringLiteral(
               "Usage: parlora-render [options] INPUT... -o OUTPUT\n"
               "Speaks documents into a sound file with the voices of Parlora.\n"
               "\n"
               "INPUT is a text file, an EPUB, PDF, HTML, DOCX, ODT, FB2 or Markdown file\n"
               "(read as Parlora opens it, its kind told by its content), or - for standard\n"
               "input; several are spoken one after another. A subtitle file (.srt, .vtt) is\n"
               "spoken alone, each cue at its time, a cue that would run into the next up to\n"
               "one and a half times faster; cues that still run over and what of the file\n"
               "cannot be read are listed on standard error. The extension of OUTPUT picks\n"
               "the format: .wav, .mp3, .ogg, .opus or .flac; -o - writes WAV to standard\n"
               "output.\n"
               "\n"
               "Options:\n"
               "  -o, --output FILE  the sound file to write\n"
               "  --voice NAME       a voice as Parlora lists it (see --list-voices), or an\n"
               "                     eSpeak NG language tag such as de or en-gb; without it,\n"
               "                     a voice of the book's language when it names one\n"
               "  --rate WPM         speed in words per minute, %1 to %2 (default %3)\n"
               "  --pitch N          pitch, %4 to %5 (default %6)\n"
               "  --volume N         volume, %7 to %8 (default %9)\n"
               "  --no-correction    speak the words as written, without the pronunciation "
               "list\n"
               "  --chapters         one file per chapter of the book: OUTPUT-001 Title.ext,\n"
               "                     OUTPUT-002 Title.ext, ...\n"
               "  --split REGEX      a line matching REGEX starts a new file: OUTPUT-001.ext,\n"
               "                     OUTPUT-002.ext, ... (chapters, named by that line)\n"
               "  --chapter-marks    one file with its chapters marked, as players show them:\n"
               "                     those of --split, else a book's own, else one for each\n"
               "                     INPUT (not WAV)\n"
               "  --subtitles FORMAT also write subtitles beside OUTPUT: srt, vtt or lrc\n"
               "                     (a cue per sentence; one file for each file written)\n"
               "  --title TEXT       the title in the file's tags (default: the book's title,\n"
               "                     else the first INPUT's name; with --split or --chapters\n"
               "                     the album, each file named by its chapter)\n"
               "  --artist TEXT      the artist (default: the book's author)\n"
               "  --album TEXT       the album (default: the book's title)\n"
               "  -j, --jobs N       speak a long text in N processes at once (default: one\n"
               "                     per processor); the sound is the same for every N\n"
               "  --list-voices      list the voices: name, sex and language tag, one a line\n"
               "  -h, --help         show this help\n"
               "  --version          show the version\n"
               "\n"
               "Exit status: 0 when everything was spoken, 1 when a file failed (the others\n"
               "are still spoken), 2 when the options are wrong.\n")
        .arg(Values::kMinSpeed)
        .arg(Values::kMaxSpeed + 1)
        .arg(Values::kDefaultSpeed)
        .arg(Values::kMinPitch - 1)
        .arg(Values::kMaxPitch)
        .arg(Values::kDefaultPitch)
        .arg(Values::kMinVolume)
        .arg(Values::kMaxVolume)
        .arg(Values::kDefaultVolume);
}
