#pragma once

#include <QString>

// An export's file while it is being written: a new hidden file beside the target, renamed
// over it once it is whole, so that the target is either the old file or the new one and
// never half of either. Removed when it is not committed.
class PartialFile
{
public:
    PartialFile() = default;
    ~PartialFile();
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // Creates the empty file beside `target` (beside the file a link points to), its name
    // ending in ".extension". False, with the reason, when the folder cannot take it or the
    // target may not be replaced: a pipe, a device or a read-only file.
    bool create(const QString &target, const QString &extension, QString *error);
    QString path() const { return m_path; }
    QString target() const { return m_target; }

    // Puts the file in the target's place; an existing target keeps its permissions. Refused
    // as create() refuses, should the target have changed since.
    bool commit(QString *error);
    // Removes the file, if it is still there.
    void discard();

private:
    QString m_path;
    QString m_target;
};
