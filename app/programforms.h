#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class TAboutBox;
class Tmainform;
class Tspezvarlistform;
class Ttitelform;
class Tvariablenreadform;
class Tvarlistform;
class Tzuvarlistform;

// The program's windows that exist once for the whole run, created in the
// order the program has always used: the main window first, then, hidden,
// the change-title dialog, the variable list, the special function register
// list, the about box, the address list and the additional variable list.
class ProgramForms {
  public:
    // engineering: the program builds projects itself (zorl_mon --engineering).
    explicit ProgramForms(bool engineering = false);
    ~ProgramForms();
    ProgramForms(const ProgramForms&) = delete;
    ProgramForms& operator=(const ProgramForms&) = delete;

    // Shows the main window and runs the message loop until the main window
    // closes; returns the loop's exit code.
    int run();

    // Opens each graph data file in a window of its own that belongs to no
    // project; a file that cannot be read is reported and skipped.
    void openRecordings(const QStringList& paths);
    // Shows only the recordings of these files and runs the message loop
    // until the last of them closes; the main window comes up instead when
    // none can be read.
    int runRecordings(const QStringList& paths);

    Tmainform& mainform() const { return *mainform_; }
    Ttitelform& titelform() const { return *titelform_; }
    Tvarlistform& varlistform() const { return *varlistform_; }
    Tspezvarlistform& spezvarlistform() const { return *spezvarlistform_; }
    TAboutBox& aboutbox() const { return *aboutbox_; }
    Tvariablenreadform& variablenreadform() const { return *variablenreadform_; }
    Tzuvarlistform& zuvarlistform() const { return *zuvarlistform_; }
    // Null in a build without graphic windows.
    QWidget* grafikinitform() const { return grafikinitform_.get(); }

  private:
    // The recording windows still there, the one going excepted.
    int openRecordingCount(const QObject* going = nullptr) const;

    std::unique_ptr<Tmainform> mainform_;
    std::unique_ptr<Ttitelform> titelform_;
    std::unique_ptr<QWidget> grafikinitform_;
    std::unique_ptr<Tvarlistform> varlistform_;
    std::unique_ptr<Tspezvarlistform> spezvarlistform_;
    std::unique_ptr<TAboutBox> aboutbox_;
    std::unique_ptr<Tvariablenreadform> variablenreadform_;
    std::unique_ptr<Tzuvarlistform> zuvarlistform_;
    QList<QPointer<QWidget>> recordings_;
};
