/*
 * Writes title, artist, album, track, language, comment and chapter tags into a finished sound
 * file through TagLib, choosing the tag kind by format: ID3v2.4 frames for MP3, Vorbis comments
 * for Ogg Vorbis, Opus and FLAC, and RIFF INFO for WAV. Each file is checked to be valid before
 * tagging. Each field the helpers touch is replaced or removed, so tagging the same file again
 * does not stack old values. A failure returns false with its reason in the optional error string.
 */
#include "export/SoundTags.h"

#include "program/ProgramVersion.h"

#include <QFile>
#include <QLocale>

#include <taglib/chapterframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace
{

TagLib::String text(const QString &value)
{
    // Goes through UTF-8 so characters outside Latin-1 reach the tag intact.
    return TagLib::String(value.toStdString(), TagLib::String::UTF8);
}

QString trackText(const SoundTags &tags)
{
    // A track of 0 or below gives empty text, which removes the frame or field; track 3 of 12
    // gives "3/12", and track 3 with no total gives "3".
    if (tags.track <= 0)
        return {};
    return tags.trackTotal > 0 ? QStringLiteral("%1/%2").arg(tags.track).arg(tags.trackTotal)
                               : QString::number(tags.track);
}

// "en-gb" -> "en-GB": the form Vorbis comments and RIFF INFO are given in.
QString languageCode(const QString &tag)
{
    // Empty parts are dropped, so " en--gb " becomes "en-GB". Only two-letter subtags are
    // uppercased, so "zh-Hant" keeps its case. An empty tag gives an empty string, which removes
    // the field.
    QStringList parts = tag.trimmed().split(u'-', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 2)
            parts[i] = parts[i].toUpper();
    }
    if (!parts.isEmpty())
        parts[0] = parts[0].toLower();
    return parts.join(u'-');
}

QString chapterTime(qint64 ms)
{
    // Hours are not wrapped. For example, 3 723 004 ms gives 01:02:03.004.
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3'600'000, 2, 10, QChar(u'0'))
        .arg(ms / 60'000 % 60, 2, 10, QChar(u'0'))
        .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
        .arg(ms % 1000, 3, 10, QChar(u'0'));
}

void setTextFrame(TagLib::ID3v2::Tag &tag, const char *id, const QString &value)
{
    // Old frames with this id go first, so an empty value leaves none and a new value never sits
    // beside an earlier one.
    tag.removeFrames(id);
    if (value.isEmpty())
        return;
    // The tag owns each frame passed to addFrame.
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    frame->setText(text(value));
    tag.addFrame(frame);
}

void tagMp3(TagLib::ID3v2::Tag &tag, const SoundTags &tags)
{
    setTextFrame(tag, "TIT2", tags.title);
    setTextFrame(tag, "TPE1", tags.artist);
    setTextFrame(tag, "TALB", tags.album);
    setTextFrame(tag, "TRCK", trackText(tags));
    // TLAN takes a three-letter ISO 639-2 code, so this uses Iso639Part2 rather than languageCode.
    setTextFrame(tag, "TLAN", Iso639Part2(tags.language));
    tag.removeFrames("COMM");
    if (!tags.comment.isEmpty()) {
        auto *comment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
        comment->setLanguage("eng");
        comment->setText(text(tags.comment));
        tag.addFrame(comment);
    }
    // Old chapter frames and the table of contents are dropped before new ones are added, so a
    // shorter list leaves no stale chapters.
    tag.removeFrames("CHAP");
    tag.removeFrames("CTOC");
    if (tags.chapters.empty())
        return;
    TagLib::ByteVectorList children;
    for (size_t i = 0; i < tags.chapters.size(); ++i) {
        const ChapterMark &chapter = tags.chapters[i];
        // Element ids run chp1, chp2, and so on. The same ids are collected in children so the
        // table of contents names every chapter.
        const TagLib::ByteVector id =
            TagLib::ByteVector(QStringLiteral("chp%1").arg(i + 1).toLatin1().constData());
        TagLib::ID3v2::FrameList embedded;
        auto *name = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
        name->setText(text(chapter.title));
        embedded.append(name);
        // No byte offsets: players go by the times.
        tag.addFrame(new TagLib::ID3v2::ChapterFrame(id, unsigned(chapter.startMs),
                                                     unsigned(chapter.endMs), 0xFFFFFFFF,
                                                     0xFFFFFFFF, embedded));
        children.append(id);
    }
    // A single top-level, ordered table of contents lists the chapters in the order of
    // tags.chapters.
    auto *toc = new TagLib::ID3v2::TableOfContentsFrame("toc", children);
    toc->setIsTopLevel(true);
    toc->setIsOrdered(true);
    tag.addFrame(toc);
}

void tagXiph(TagLib::Ogg::XiphComment &comment, const SoundTags &tags)
{
    const auto set = [&comment](const char *key, const QString &value) {
        comment.removeFields(key);
        if (!value.isEmpty())
            comment.addField(key, text(value));
    };
    set("TITLE", tags.title);
    set("ARTIST", tags.artist);
    set("ALBUM", tags.album);
    set("TRACKNUMBER", tags.track > 0 ? QString::number(tags.track) : QString());
    set("TRACKTOTAL",
        tags.track > 0 && tags.trackTotal > 0 ? QString::number(tags.trackTotal) : QString());
    set("LANGUAGE", languageCode(tags.language));
    set("COMMENT", tags.comment);
    // Marks of an earlier run go, whatever their number.
    TagLib::StringList old;
    // Keys are collected first and removed afterwards, so the map is not changed while it is being
    // walked.
    for (const auto &field : comment.fieldListMap()) {
        if (field.first.startsWith("CHAPTER"))
            old.append(field.first);
    }
    for (const TagLib::String &key : old)
        comment.removeFields(key);
    // At most kMostChapterMarks chapters are written, with only their start times. Keys are
    // zero-padded to three digits, as in CHAPTER001 and CHAPTER001NAME.
    const size_t count = std::min<size_t>(tags.chapters.size(), kMostChapterMarks);
    for (size_t i = 0; i < count; ++i) {
        const QString key = QStringLiteral("CHAPTER%1").arg(i + 1, 3, 10, QChar(u'0'));
        comment.addField(text(key), text(chapterTime(tags.chapters[i].startMs)));
        comment.addField(text(key + QStringLiteral("NAME")), text(tags.chapters[i].title));
    }
}

void tagWav(TagLib::RIFF::Info::Tag &info, const SoundTags &tags)
{
    const auto set = [&info](const char *id, const QString &value) {
        // An empty value removes the field; any other value replaces its text.
        if (value.isEmpty())
            info.removeField(id);
        else
            info.setFieldText(id, text(value));
    };
    set("INAM", tags.title);
    set("IART", tags.artist);
    set("IPRD", tags.album);
    set("IPRT", trackText(tags));
    set("ILNG", languageCode(tags.language));
    set("ICMT", tags.comment);
    set("ISFT", QStringLiteral("Parlora %1").arg(ProgramVersion::Text()));
}

// Always returns false, so each failure path is a single return; error may be null.
bool failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool WriteSoundTags(const QString &path, SoundFormat format, const SoundTags &tags, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const QString unreadable = QStringLiteral("The tags could not be written: the file is not a "
                                              "sound file TagLib can read.");
    const QString unsaved = QStringLiteral("The tags could not be written into the file.");
    switch (format) {
    case SoundFormat::Mp3: {
        // Passing false skips reading the audio properties, which tagging does not need.
        TagLib::MPEG::File file(name.constData(), false);
        // TagLib takes any file for MP3: one without an MPEG frame is not one.
        if (!file.isValid() || file.firstFrameOffset() < 0)
            return failed(error, unreadable);
        tagMp3(*file.ID3v2Tag(true), tags);
        // StripOthers removes every tag kind except the ID3v2.4 tag being saved.
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4) ||
               failed(error, unsaved);
    }
    case SoundFormat::OggVorbis: {
        TagLib::Ogg::Vorbis::File file(name.constData(), false);
        if (!file.isValid() || !file.tag())
            return failed(error, unreadable);
        tagXiph(*file.tag(), tags);
        return file.save() || failed(error, unsaved);
    }
    case SoundFormat::Opus: {
        TagLib::Ogg::Opus::File file(name.constData(), false);
        if (!file.isValid() || !file.tag())
            return failed(error, unreadable);
        tagXiph(*file.tag(), tags);
        return file.save() || failed(error, unsaved);
    }
    case SoundFormat::Flac: {
        TagLib::FLAC::File file(name.constData(), false);
        if (!file.isValid())
            return failed(error, unreadable);
        // Passing true has TagLib create a Vorbis comment block when the FLAC file has none.
        tagXiph(*file.xiphComment(true), tags);
        return file.save() || failed(error, unsaved);
    }
    case SoundFormat::Wav:
        break;
    }
    // TagLib takes any file for RIFF: look at the header first.
    QFile raw(path);
    // A file that cannot be opened gives an empty header, which then fails the RIFF check as
    // unreadable.
    const QByteArray header = raw.open(QIODevice::ReadOnly) ? raw.read(12) : QByteArray();
    raw.close();
    // RF64 is tested before the RIFF check so the error names the size instead of calling the file
    // unreadable.
    if (header.startsWith("RF64"))
        return failed(error, QStringLiteral("The tags could not be written: a WAV file of 4 GiB "
                                            "or more (RF64) keeps none."));
    if (!header.startsWith("RIFF") || header.mid(8, 4) != "WAVE")
        return failed(error, unreadable);
    TagLib::RIFF::WAV::File file(name.constData(), false);
    if (!file.isValid())
        return failed(error, unreadable);
    tagWav(*file.InfoTag(), tags);
    // Only the INFO chunk is saved, and no other tags are stripped.
    return file.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripNone) ||
           failed(error, unsaved);
}

bool SoundFormatKeepsChapters(SoundFormat format)
{
    // Only WAV is excluded, which matches tagWav writing no chapters.
    return format != SoundFormat::Wav;
}

QString SoundComment(const QString &voice)
{
    const QString program = QStringLiteral("Parlora %1").arg(ProgramVersion::Text());
    // The voice appears in brackets only when one is given.
    return voice.isEmpty() ? QStringLiteral("Spoken by %1").arg(program)
                           : QStringLiteral("Spoken by %1 (%2)").arg(program, voice);
}

QString Iso639Part2(const QString &languageTag)
{
    // Only the primary subtag counts. Three letters pass unchanged, and two letters are mapped
    // through QLocale, so "de-AT" becomes "deu". Anything else, or a code QLocale does not know,
    // gives an empty string, which removes the TLAN frame.
    const QString primary = languageTag.trimmed().section(u'-', 0, 0).toLower();
    if (primary.size() == 3)
        return primary;
    if (primary.size() != 2)
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(primary, QLocale::ISO639Part1);
    if (language == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToCode(language, QLocale::ISO639Part2T);
}
