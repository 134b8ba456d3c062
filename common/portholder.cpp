#include "common/portholder.h"

#include <QFile>

namespace PortHolder {

QString describe(qint64 pid) {
    if (pid <= 0)
        return {};
    const QString process = QStringLiteral("process %1").arg(pid);
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return process;
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    return name.isEmpty() ? process : name + QStringLiteral(" (") + process + u')';
}

} // namespace PortHolder
