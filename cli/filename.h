#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QCommandLineParser;

namespace Cli {

// A file name as the file system spells it (its bytes, which need not be
// UTF-8) and as messages and JSON show it. Qt's file classes take text, and
// text turns bytes that are not UTF-8 into U+FFFD: such a name is reached
// through a descriptor instead.
struct FileName {
    QByteArray local;
    QString shown;

    static FileName of(const QString& text);
    // Whether the text names the same bytes, so Qt can open it as it is.
    bool plain() const;
    // The name as a line of a Windows-1252 file holds it: its bytes.
    QString inFile() const;
};

// The command line as given, before it became text.
void keepArguments(int argc, char** argv);
// The value of --option (its last use), or an argument, with its bytes.
FileName optionFileName(const QCommandLineParser& parser, const QString& option);
FileName argumentFileName(const QString& argument);

// Refuses a name whose folder does not exist or that is a folder, before
// anything runs; the message is the usage error's.
void checkWritable(const FileName& name);

// Writes the whole file through write(path), where path is a name Qt can
// open; a name that is not plain gets its file by a rename in its folder.
// ZorlError from write() is passed on, naming the file as shown.
void writeWhole(const FileName& name, const std::function<void(const QString& path)>& write);

// A file kept open for writing under a name that may not be plain: path()
// opens the same file as long as this object lives.
class OpenedFile {
  public:
    explicit OpenedFile(const FileName& name); // throws Failure (usage)
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    const QString& path() const { return path_; }
    // A message about path() as one about the name shown.
    QString message(const QString& text) const;

  private:
    FileName name_;
    QString path_;
    int fd_ = -1;
};

} // namespace Cli
