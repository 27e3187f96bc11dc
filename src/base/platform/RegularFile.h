#pragma once

#include <QString>

class QFile;

// Files that are read or replaced whole. A named pipe, a device or a socket is no such file:
// opening one can wait for ever for the other side, reading one may never end, and renaming
// a new file over one replaces the node itself (/dev/null as root). Those are refused with
// the reason, unless a caller means to stream into them.
namespace RegularFile
{

enum class Kind { Missing, Regular, Directory, NamedPipe, CharacterDevice, BlockDevice, Socket };

// What `path` is, a link followed.
Kind KindOf(const QString &path);
// Why a file of `kind` cannot be read or replaced as a whole ("Is a directory", "Is a named
// pipe, not a file" ...); empty for Missing and Regular.
QString Refusal(Kind kind);

// Opens `path` for reading when it is a regular file, without waiting for a pipe's writer
// in the meantime. False, with the system's reason or the refusal, otherwise.
bool OpenForReading(QFile &file, const QString &path, QString *error);

// Why a new file may not take the place of `path`: it is no regular file, or it is
// read-only (no write permission at all, which holds for root too, or none for this user).
// Empty when it may, or when there is nothing there.
QString ReplaceRefusal(const QString &path);

} // namespace RegularFile
