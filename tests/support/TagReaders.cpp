/*
 * Reads a sound file's tags and chapters into a Read twice over: once through TagLib, by the tag
 * kind each format carries, and once through the ffprobe program's JSON output. Both fill the same
 * lower-case field names. ByTagLib maps ID3v2.4 frames of MP3, Vorbis comments of Ogg Vorbis, Opus
 * and FLAC (shared through readXiph) and RIFF INFO chunks of WAV onto those names, while ByFfprobe
 * lowercases whatever keys ffprobe reports. When the tag is missing or ffprobe fails, error is set
 * and the fields and chapters read up to that point are kept.
 */
#include "TagReaders.h"

#include "ChildProgram.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <taglib/chapterframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace TagReaders
{

namespace
{

QString qt(const TagLib::String &s)
{
    // Passing true to to8Bit asks TagLib for UTF-8, which fromStdString expects.
    return QString::fromStdString(s.to8Bit(true));
}

// "00:01:02.345" in milliseconds.
qint64 chapterMs(const QString &time)
{
    // Anything without exactly three colon-separated parts gives -1. "00:01:02.345" gives
    // (0*3600+1*60)*1000 + llround(2.345*1000) = 62345.
    const QStringList hms = time.split(u':');
    if (hms.size() != 3)
        return -1;
    return qint64((hms[0].toLongLong() * 3600 + hms[1].toLongLong() * 60) * 1000 +
                  std::llround(hms[2].toDouble() * 1000));
}

void readXiph(TagLib::Ogg::XiphComment *comment, Read &read)
{
    if (!comment) {
        read.error = QStringLiteral("no Vorbis comment");
        return;
    }
    const auto &map = comment->fieldListMap();
    const auto field = [&map](const char *key) {
        const auto it = map.find(key);
        // A missing key and a key with no values both give an empty string; of several values only
        // the first is used.
        return it == map.end() || it->second.isEmpty() ? QString() : qt(it->second.front());
    };
    read.fields[QStringLiteral("title")] = field("TITLE");
    read.fields[QStringLiteral("artist")] = field("ARTIST");
    read.fields[QStringLiteral("album")] = field("ALBUM");
    const QString total = field("TRACKTOTAL");
    // "3" and a total of "12" give "3/12"; a total without a number gives "/12".
    read.fields[QStringLiteral("track")] =
        field("TRACKNUMBER") + (total.isEmpty() ? QString() : u'/' + total);
    read.fields[QStringLiteral("language")] = field("LANGUAGE");
    read.fields[QStringLiteral("comment")] = field("COMMENT");
    for (int i = 1;; ++i) {
        // Tries CHAPTER001, CHAPTER002 and so on, zero-padded to three digits, and stops at the
        // first number without a start, so a gap ends the list.
        const QByteArray key = QStringLiteral("CHAPTER%1").arg(i, 3, 10, QChar(u'0')).toLatin1();
        const QString start = field(key.constData());
        if (start.isEmpty())
            break;
        // Vorbis comment chapters carry no end, so the end is -1. A start that chapterMs cannot
        // parse is also stored as -1.
        read.chapters.push_back({chapterMs(start), -1, field((key + "NAME").constData())});
    }
}

} // namespace

Read ByTagLib(const QString &path, SoundFormat format)
{
    Read read;
    const QByteArray name = QFile::encodeName(path);
    switch (format) {
    case SoundFormat::Mp3: {
        // The false argument skips reading the audio properties, which the tag checks do not need.
        TagLib::MPEG::File file(name.constData(), false);
        TagLib::ID3v2::Tag *tag = file.isValid() ? file.ID3v2Tag() : nullptr;
        // A tag of any other ID3v2 version counts as no tag.
        if (!tag || tag->header()->majorVersion() != 4) {
            read.error = QStringLiteral("no ID3v2.4 tag");
            return read;
        }
        const auto frame = [tag](const char *id) {
            const auto &frames = tag->frameListMap()[id];
            // Only the first frame of an id is read, so of several COMM frames only one comes
            // back.
            return frames.isEmpty() ? QString() : qt(frames.front()->toString());
        };
        read.fields[QStringLiteral("title")] = frame("TIT2");
        read.fields[QStringLiteral("artist")] = frame("TPE1");
        read.fields[QStringLiteral("album")] = frame("TALB");
        read.fields[QStringLiteral("track")] = frame("TRCK");
        read.fields[QStringLiteral("language")] = frame("TLAN");
        read.fields[QStringLiteral("comment")] = frame("COMM");
        // In the order of the table of contents.
        const auto &tocs = tag->frameListMap()["CTOC"];
        if (tocs.isEmpty())
            return read;
        const auto *toc = dynamic_cast<const TagLib::ID3v2::TableOfContentsFrame *>(tocs.front());
        // Follows the order of the table's child IDs and skips any ID that has no CHAP frame.
        for (const TagLib::ByteVector &id : toc->childElements()) {
            const auto *chapter = TagLib::ID3v2::ChapterFrame::findByElementID(tag, id);
            if (!chapter)
                continue;
            const auto &titles = chapter->embeddedFrameListMap()["TIT2"];
            read.chapters.push_back(
                {qint64(chapter->startTime()), qint64(chapter->endTime()),
                 titles.isEmpty() ? QString() : qt(titles.front()->toString())});
        }
        return read;
    }
    case SoundFormat::OggVorbis: {
        TagLib::Ogg::Vorbis::File file(name.constData(), false);
        // An unreadable file gives a null comment, which readXiph reports as no Vorbis comment.
        readXiph(file.isValid() ? file.tag() : nullptr, read);
        return read;
    }
    case SoundFormat::Opus: {
        TagLib::Ogg::Opus::File file(name.constData(), false);
        readXiph(file.isValid() ? file.tag() : nullptr, read);
        return read;
    }
    case SoundFormat::Flac: {
        TagLib::FLAC::File file(name.constData(), false);
        readXiph(file.isValid() ? file.xiphComment() : nullptr, read);
        return read;
    }
    // WAV breaks out of the switch so that its reading follows it, and any value no case matches
    // reaches the same code.
    case SoundFormat::Wav:
        break;
    }
    TagLib::RIFF::WAV::File file(name.constData(), false);
    // A WAV file without a LIST INFO chunk sets error and leaves every field unset.
    if (!file.isValid() || !file.hasInfoTag()) {
        read.error = QStringLiteral("no LIST INFO chunk");
        return read;
    }
    TagLib::RIFF::Info::Tag *info = file.InfoTag();
    read.fields[QStringLiteral("title")] = qt(info->fieldText("INAM"));
    read.fields[QStringLiteral("artist")] = qt(info->fieldText("IART"));
    // The album comes from IPRD and the track from IPRT, so the WAV track has no "/total" part
    // unless that chunk holds one.
    read.fields[QStringLiteral("album")] = qt(info->fieldText("IPRD"));
    read.fields[QStringLiteral("track")] = qt(info->fieldText("IPRT"));
    read.fields[QStringLiteral("language")] = qt(info->fieldText("ILNG"));
    read.fields[QStringLiteral("comment")] = qt(info->fieldText("ICMT"));
    return read;
}

Read ByFfprobe(const QString &path)
{
    Read read;
    // Started as the speech library's threaded tests start programs (see ChildProgram.h).
    const std::optional<QByteArray> output = ChildProgram::Output(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
         QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
         QStringLiteral("-show_chapters"), path},
        60000);
    QJsonParseError parsed;
    // Parsing happens only when the program gave output, and the check below tests `output` first,
    // so `parsed` is read only after fromJson has set it.
    const QJsonObject all =
        output ? QJsonDocument::fromJson(*output, &parsed).object() : QJsonObject();
    if (!output || parsed.error != QJsonParseError::NoError) {
        read.error = QStringLiteral("ffprobe failed on ") + path;
        return read;
    }
    // Ogg keeps its comments on the stream, the others on the file.
    QJsonObject tags = all[QStringLiteral("format")].toObject()[QStringLiteral("tags")].toObject();
    // Stream tags are inserted over the format tags, so a key present in both takes the stream's
    // value, and a later stream overrides an earlier one.
    for (const QJsonValue &stream : all[QStringLiteral("streams")].toArray()) {
        const QJsonObject streamTags = stream.toObject()[QStringLiteral("tags")].toObject();
        for (auto it = streamTags.begin(); it != streamTags.end(); ++it)
            tags.insert(it.key(), it.value());
    }
    for (auto it = tags.begin(); it != tags.end(); ++it)
        read.fields[it.key().toLower()] = it.value().toString();
    if (read.fields.contains(QStringLiteral("tracktotal")))
        read.fields[QStringLiteral("track")] += u'/' + read.fields[QStringLiteral("tracktotal")];
    for (const QJsonValue &value : all[QStringLiteral("chapters")].toArray()) {
        const QJsonObject chapter = value.toObject();
        read.chapters.push_back(
            {std::llround(chapter[QStringLiteral("start_time")].toString().toDouble() * 1000),
             std::llround(chapter[QStringLiteral("end_time")].toString().toDouble() * 1000),
             chapter[QStringLiteral("tags")].toObject()[QStringLiteral("title")].toString()});
    }
    return read;
}

} // namespace TagReaders
