#pragma once

#include "books/ImportError.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct zip;
struct zip_file;
class ZipArchive;

// One part of a zip container as it unpacks, counted against the archive's limits: a part
// that unpacks beyond them, or fails its checksum, ends early with `error()` saying why.
class ZipEntryDevice : public QIODevice
{
public:
    ZipEntryDevice(ZipArchive &archive, zip_file *file, qint64 stored);
    ~ZipEntryDevice() override;

    bool isSequential() const override { return true; }
    const ImportError &error() const { return m_error; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ZipArchive &m_archive;
    zip_file *m_file;
    qint64 m_stored;
    qint64 m_unpacked = 0;
    ImportError m_error;
};

// A zip container read with libzip, from a file or from memory. Opening refuses archives with
// impossible entry names or too many entries; every part read counts against the limits on
// the bytes unpacked (ImportLimits).
class ZipArchive
{
public:
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    static std::unique_ptr<ZipArchive> openFile(const QString &path, ImportError &error);
    // `bytes` must stay as they are while the archive is open.
    static std::unique_ptr<ZipArchive> openBytes(const QByteArray &bytes, ImportError &error);

    // Entry names as stored (UTF-8, or guessed from CP437), in archive order.
    const QStringList &names() const { return m_names; }
    bool contains(const QString &name) const { return m_index.contains(name); }
    // The bytes unpacked so far, every part together, and the most that may be.
    qint64 unpacked() const { return m_unpacked; }
    void setUnpackLimit(qint64 bytes) { m_limit = bytes; }

    // The whole part `name`; nothing, and `error` set, when it is missing or cannot be read.
    std::optional<QByteArray> read(const QString &name, ImportError &error);
    // The part `name` to be read as it unpacks; nullptr and `error` when it cannot be opened.
    std::unique_ptr<ZipEntryDevice> open(const QString &name, ImportError &error);

private:
    friend class ZipEntryDevice;
    explicit ZipArchive(zip *archive);
    // Takes `archive` over; nullptr and `error` when its part names cannot be trusted.
    static std::unique_ptr<ZipArchive> adopt(zip *archive, ImportError &error);
    bool checkNames(ImportError &error);
    // Counts `bytes` more unpacked; false when that goes beyond the limit on all parts.
    bool count(qint64 bytes);

    zip *m_zip;
    QStringList m_names;
    QHash<QString, quint64> m_index;
    qint64 m_unpacked = 0;
    qint64 m_limit;
};

// `href` (relative, percent-encoded, perhaps with a #fragment) resolved against the folder of
// the part `base`, as the part's name in the archive; the fragment apart.
QString ResolvePartName(const QString &base, const QString &href, QString *fragment = nullptr);
