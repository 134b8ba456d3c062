#pragma once

#include "common/shell.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

class QAction;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTimer;
class StatusBar;
namespace line {
class LineEngine;
}

// The main window's control of the serial port and the controller behind it:
// "Open sio"/"Close sio", the connect phase (Timer1), the poll phase (Timer2)
// and the activity bar (Timer3). It keeps the connection state the other
// windows read.
//
// The open port belongs to a line engine, whose thread makes every library
// call; the phases, the windows and local clients ask it for transactions,
// and their results come back here on the UI thread. A phase's tick is one
// transaction: while it is on the line, the next tick is skipped, as a
// blocking call would have made it wait.
class ConnectionMonitor : public QObject {
    Q_OBJECT
  public:
    // What the monitor drives but does not own.
    struct Controls {
        QPushButton* openButton = nullptr;  // Button1
        QPushButton* closeButton = nullptr; // Button2
        QPushButton* onButton = nullptr;    // Button5
        QPushButton* offButton = nullptr;   // Button6
        QComboBox* portBox = nullptr;       // ComboBox1
        QComboBox* baudBox = nullptr;       // ComboBox2
        StatusBar* statusBar = nullptr;
        QProgressBar* activityBar = nullptr;
        QAction* beepEntry = nullptr; // "Error with beep"
    };

    // The other windows a connection reaches.
    class Host {
      public:
        virtual ~Host() = default;
        virtual void fillAddressList(int count) = 0;
        virtual void buildCatalog(int count) = 0;
        virtual void resolveWindows() = 0;
        // The windows' reads of a poll tick, in the order they run.
        virtual std::vector<LineWork> windowReads() = 0;
        // Reading has stopped: the windows' values are no longer current.
        virtual void markWindowsUnread() = 0;
        virtual void disableAddressOrder() = 0;
        virtual void focusWorkingWindow() = 0;
        virtual void beep() = 0;
    };

    ConnectionMonitor(const Controls& controls, Host& host, QObject* parent);
    ~ConnectionMonitor() override;

    int32_t portHandle() const { return handle_; }
    bool portOpen() const { return portOpen_; }
    bool connectPending() const { return connectPending_; }
    uint16_t plugCode() const { return plugCode_; }
    const std::array<uint16_t, 256>& addressTable() const { return table_; }

    // The engine of the open port; none while no port is open.
    line::LineEngine* engine() const { return engine_.get(); }
    // Runs work on the line in its turn; without an open port, at once with
    // the port handle, which then fails every call. Work that "Close sio"
    // drops before it ran is run so, too: its receiver always hears back.
    void submit(QObject* receiver, LineWork work);
    // Nothing waits or runs on the line, and no phase waits for its result.
    bool lineIdle() const;
    // A phase's tick is on the line, or its result is being shown.
    bool phaseOnLine() const { return onLine_; }
    // Ticks of Timer1 and Timer2 skipped while a phase was on the line.
    std::uint64_t skippedTicks() const { return skipped_; }
    // Closes the port, if open, at program exit.
    void closeLine();

    QTimer* timer1() const { return timer1_; }
    QTimer* timer2() const { return timer2_; }
    QTimer* timer3() const { return timer3_; }

    // The port name and baud rate "Open sio" would use now.
    QString portName() const;
    int baudRate() const;

  signals:
    void lineOpened();
    void lineClosed();

  public slots:
    void Button1Click(); // "Open sio"
    void Button2Click(); // "Close sio"
    void Button5Click(); // "On"
    void Button6Click(); // "Off"
    void Timer1Timer();  // connect phase
    void Timer2Timer();  // poll phase
    void Timer3Timer();  // activity bar

  private:
    struct ConnectResult;
    struct PollResult;
    struct Pending {
        QPointer<QObject> receiver;
        LineWork work;
        std::atomic<bool> started{false};
    };

    void showState(bool ok);
    void connectPhase();
    void connectDone(const ConnectResult& r, bool reopened);
    void pollPhase();
    void pollDone(PollResult& r);
    // A phase's transaction; done runs on the UI thread, unless the port
    // was closed meanwhile.
    void phase(LineWork work);

    Controls c_;
    Host& host_;
    QTimer* timer1_;
    QTimer* timer2_;
    QTimer* timer3_;
    int32_t handle_ = 0;
    bool portOpen_ = false;
    bool connectPending_ = false;
    uint16_t plugCode_ = 0;
    std::array<uint16_t, 256> table_{};
    // What "Open sio" opened, for reopening after the device was gone.
    QByteArray port_;
    int baud_ = 0;
    bool lineGone_ = false;
    // A phase is on the line, or its result is being shown (an error box
    // may wait for the user): the next tick is skipped.
    bool onLine_ = false;
    std::uint64_t skipped_ = 0;
    // Counts opens and closes, so that a result from before one is let go.
    std::uint64_t generation_ = 0;
    std::unique_ptr<line::LineEngine> engine_;
    std::list<std::shared_ptr<Pending>> pending_;
};
