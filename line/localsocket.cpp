/*
 * Works out where a port's socket lives and reaches it with plain POSIX calls. A port name becomes
 * its device path, that path becomes a file name in the per-user socket folder, and the folder is
 * checked for being ours and private before anything listens or connects there.
 */
#include "line/localsocket.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace line {

namespace {

// A "comN" name, in any case, maps to $KESTRO_COMN when that is set, else to /dev/ttyS(N-1): com1
// gives /dev/ttyS0, and com01 reads the same variable as com1. Other names pass unchanged.
QString devicePath(const QString& portName) {
    static const QRegularExpression com(QStringLiteral("^com([0-9]{1,4})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString path = portName;
    if (const auto m = com.match(portName); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        const QByteArray mapped = qgetenv(QStringLiteral("KESTRO_COM%1").arg(n).toLatin1());
        path = !mapped.isEmpty() ? QString::fromLocal8Bit(mapped)
                                 : QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    // canonicalFilePath is empty for a path that does not exist, and the name is then kept as it
    // is.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

QString socketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/zorl");
    return QStringLiteral("/tmp/zorl-%1").arg(::geteuid());
}

QString socketPath(const QString& portName) {
    // With / as _, /dev/ttyS0 becomes _dev_ttyS0.sock, one file directly in the folder.
    return socketFolder() + u'/' + devicePath(portName).replace(u'/', u'_') +
           QStringLiteral(".sock");
}

bool privateFolder(const QString& folder, bool create, QString* why) {
    const QByteArray path = folder.toLocal8Bit();
    // An existing folder is no error here; the checks below decide whether it will do.
    if (create && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (why != nullptr)
            *why = folder + QStringLiteral(": cannot create the folder: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    QString problem;
    // lstat, not stat, so a symbolic link to a folder counts as not a folder.
    if (::lstat(path.constData(), &st) != 0)
        problem = QStringLiteral("no such folder");
    else if (!S_ISDIR(st.st_mode))
        problem = QStringLiteral("not a folder");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("the folder belongs to another user");
    else if ((st.st_mode & 077) != 0)
        problem = QStringLiteral("others have rights on the folder");
    // Any bit for group or others fails, so 0750 is refused.
    if (problem.isEmpty())
        return true;
    if (why != nullptr)
        *why = folder + QStringLiteral(": ") + problem;
    return false;
}

int connectSocket(const QString& path) {
    const QFileInfo info(path);
    // The folder is only checked here, never created.
    if (!privateFolder(info.path(), false))
        return -1;
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, which the zeroed address supplies, so a path
    // that fills it is refused.
    if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and closes it.
    return fd;
}

} // namespace line
