/*
 * Keeps file names as the command line's raw bytes, so names that do not decode cleanly can still
 * be created. keepArguments must run first. optionFileName and argumentFileName then match the
 * decoded arguments back to their bytes. writeWhole and OpenedFile use Qt by path for plain names
 * and otherwise reach the file through a descriptor under /proc/self/fd, rewriting error texts to
 * show the name as given.
 */
#include "cli/filename.h"

#include "cli/tool.h"
#include "common/textfile.h"
#include "common/zorlerror.h"

#include <QCommandLineParser>
#include <QFile>
#include <QList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

namespace {

// Empty until keepArguments runs; lookups then fall back to encoding the text.
QList<QByteArray> arguments;

QString errorText(int error) {
    return qt_error_string(error);
}

// The folder part of a name and its last part.
std::pair<QByteArray, QByteArray> split(const QByteArray& local) {
    const qsizetype slash = local.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), local};
    return {slash == 0 ? QByteArrayLiteral("/") : local.left(slash), local.mid(slash + 1)};
}

QString replaced(const QString& text, const QString& path, const QString& shown) {
    return QString(text).replace("\"" + path + "\"", "\"" + shown + "\"");
}

} // namespace

FileName FileName::of(const QString& text) {
    return {QFile::encodeName(text), text};
}

bool FileName::plain() const {
    // Round-trips the bytes through text; any bytes that decoding alters fail the check.
    return QFile::encodeName(QFile::decodeName(local)) == local;
}

QString FileName::inFile() const {
    return plain() ? shown : TextFile::fromWindows1252(local);
}

void keepArguments(int argc, char** argv) {
    arguments.clear();
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
}

FileName optionFileName(const QCommandLineParser& parser, const QString& option) {
    const QString value = parser.value(option);
    const QByteArray flag = "--" + option.toLatin1();
    QByteArray found;
    // Starts past the program name and keeps the last match, so the option's last use wins.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QByteArray candidate;
        if (arguments[i] == flag && i + 1 < arguments.size())
            candidate = arguments[i + 1];
        else if (arguments[i].startsWith(flag + '='))
            candidate = arguments[i].mid(flag.size() + 1);
        else
            continue;
        if (QFile::decodeName(candidate) == value)
            found = candidate;
    }
    // With no matching argument, the bytes come from encoding the text.
    return found.isEmpty() ? FileName::of(value) : FileName{found, value};
}

FileName argumentFileName(const QString& argument) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (QFile::decodeName(arguments[i]) == argument)
            return {arguments[i], argument};
    return FileName::of(argument);
}

void checkWritable(const FileName& name) {
    struct stat st {};
    // A name that is already a folder cannot be created as a file.
    if (::stat(name.local.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        usage("Cannot create file \"" + name.shown + "\": it is a folder");
    const QByteArray folder = split(name.local).first;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        usage("Cannot create file \"" + name.shown + "\": no such folder");
}

void writeWhole(const FileName& name, const std::function<void(const QString& path)>& write) {
    if (name.plain()) {
        write(name.shown);
        return;
    }
    const auto [folder, base] = split(name.local);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        usage("Cannot create file \"" + name.shown + "\": " + errorText(errno));
    // The file is made under a plain name in its own folder, reached through
    // the folder's descriptor, and then takes its real name.
    const QString temporary = QStringLiteral(".zorl-%1.tmp").arg(::getpid());
    const QString path = QStringLiteral("/proc/self/fd/%1/%2").arg(dir).arg(temporary);
    const QByteArray temporaryLocal = QFile::encodeName(temporary);
    try {
        write(path);
    } catch (const ZorlError& e) {
        ::unlinkat(dir, temporaryLocal.constData(), 0);
        ::close(dir);
        // The error text names the /proc path, which is replaced by the shown name.
        throw ZorlError(replaced(e.text(), path, name.shown));
    }
    const int renamed = ::renameat(dir, temporaryLocal.constData(), dir, base.constData());
    // Saved before unlinkat and close can change errno.
    const int error = errno;
    if (renamed != 0)
        ::unlinkat(dir, temporaryLocal.constData(), 0);
    ::close(dir);
    if (renamed != 0)
        throw ZorlError("Cannot write file \"" + name.shown + "\": " + errorText(error));
}

OpenedFile::OpenedFile(const FileName& name) : name_(name) {
    if (name.plain()) {
        path_ = name.shown;
        return;
    }
    // The writer replaces the contents itself; this only gives the file
    // its name.
    fd_ = ::open(name.local.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        usage("Cannot create file \"" + name.shown + "\": " + errorText(errno));
    // This path reaches the file only while fd_ stays open, so the descriptor is held until
    // destruction.
    path_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString OpenedFile::message(const QString& text) const {
    // Plain names have fd_ at -1 and their messages already show the given name.
    return fd_ < 0 ? text : replaced(text, path_, name_.shown);
}

} // namespace Cli
