#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <vector>

// The processes of the machine as /proc lists them, for tests of programs that start others.
namespace ProcessTree
{

// The parent and state of `pid` ('Z' for a zombie); false when there is no such process, not
// even a zombie.
inline bool Status(pid_t pid, pid_t *parent = nullptr, char *state = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2)
        return false;
    if (state)
        *state = fields[0].isEmpty() ? '?' : fields[0][0];
    if (parent)
        *parent = pid_t(fields[1].toLongLong());
    return true;
}

// The processes whose parent is `parent`, zombies included.
inline std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        pid_t of = 0;
        if (number && Status(pid, &of) && of == parent)
            children.push_back(pid);
    }
    return children;
}

// The children of `root`, theirs, and so on.
inline std::vector<pid_t> DescendantsOf(pid_t root)
{
    std::vector<pid_t> all = ChildrenOf(root);
    for (size_t i = 0; i < all.size(); ++i) {
        const std::vector<pid_t> more = ChildrenOf(all[i]);
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

// Those of `pids` that still exist, zombies included.
inline std::vector<pid_t> StillThere(const std::vector<pid_t> &pids)
{
    std::vector<pid_t> there;
    for (const pid_t pid : pids) {
        if (Status(pid))
            there.push_back(pid);
    }
    return there;
}

} // namespace ProcessTree
