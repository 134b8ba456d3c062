/*
 * Looks up a process's name in its /proc comm entry and builds a readable label for it; a pid of
 * zero or below gives an empty result.
 */
#include "common/portholder.h"

#include <QFile>

namespace PortHolder {

QString name(qint64 pid) {
    if (pid <= 0)
        return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QString describe(qint64 pid) {
    if (pid <= 0)
        return {};
    const QString process = QStringLiteral("process %1").arg(pid);
    const QString n = name(pid);
    return n.isEmpty() ? process : n + QStringLiteral(" (") + process + u')';
}

} // namespace PortHolder
