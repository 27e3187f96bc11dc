// A 50 MB language file: making it the current language and looking up every text the
// program knows, beside the peer of reading the file for each look-up (as ReadIniString does,
// and as the look-up did before it kept the texts of a switch). The peer is timed over a few
// look-ups and its whole cost projected. Prints figures and ratios; it passes or fails nothing.
#include "i18n/TextLookup.h"
#include "platform/IniReader.h"
#include "program/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

constexpr qsizetype kFileSize = 50 << 20;
constexpr int kPeerLookups = 5;

// The built-in texts with lines no key asks for ahead of them: each look-up of the peer reads
// through all of them.
QByteArray BigLanguageFile(const QByteArray &texts)
{
    const qsizetype at = texts.toLower().indexOf("[language]");
    const qsizetype body = texts.indexOf('\n', at) + 1;
    QByteArray file = texts.left(body);
    file.reserve(kFileSize + texts.size());
    const QByteArray filler(60, 'x');
    for (int n = 0; file.size() < kFileSize; ++n)
        file += "unused" + QByteArray::number(n) + '=' + filler + "\r\n";
    file += texts.mid(body);
    return file;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile builtIn(QStringLiteral(":/i18n/deutsch.ini"));
    if (!builtIn.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the built-in texts are missing\n");
        return 1;
    }
    const QByteArray texts = builtIn.readAll();
    QStringList keys;
    for (const IniReader::Entry &entry :
         IniReader::section(texts, u"language", [](const QString &) { return true; }))
        keys << entry.key;

    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("resources"));
    const QString path = folder.filePath(QStringLiteral("resources/big.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(BigLanguageFile(texts)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    std::printf("language file: %.1f MB, %lld keys looked up\n", double(file.size()) / (1 << 20),
                qlonglong(keys.size()));

    QElapsedTimer timer;
    timer.start();
    TextLookup lookup{ProgramFolder(folder.path())};
    lookup.SetCurrentLanguage(QStringLiteral("big"));
    qsizetype found = 0;
    for (const QString &key : keys)
        found += lookup.GetLanguageString(key).isEmpty() ? 0 : 1;
    const double ours = double(timer.nsecsElapsed()) / 1e9;
    std::printf("switch and every look-up: %.3f s (%lld texts)\n", ours, qlonglong(found));

    timer.restart();
    for (int i = 0; i < kPeerLookups && i < keys.size(); ++i)
        ReadIniString(QStringLiteral("language"), keys.at(i), QString(), path, 1024);
    const double perLookup = double(timer.nsecsElapsed()) / 1e9 / kPeerLookups;
    const double peer = perLookup * double(keys.size());
    std::printf("peer, the file read per look-up: %.3f s each, %.1f s for every key\n", perLookup,
                peer);
    std::printf("ratio peer / ours: %.0f\n", ours > 0 ? peer / ours : 0.0);
    return 0;
}
