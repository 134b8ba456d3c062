/*
 * Drives the serial line to the controller. "Open sio" builds a line engine and starts Timer1,
 * whose connect phase synchronises and reads the plug code and address table. Timer2's poll phase
 * then reads the windows and the on/off state each tick until a failure hands control back to
 * Timer1. Each transaction goes through submit, which queues work on the engine's thread and runs
 * its result on the UI thread. phase adds the onLine_ flag and a generation check, so ticks never
 * overlap and results from a closed port are dropped. "Close sio" tears the engine down and runs
 * any work still queued against the closed handle.
 */
#include "connectionmonitor.h"

#include "comm/kestro.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/inttext.h"
#include "common/portholder.h"
#include "line/lineengine.h"
#include "statusbar.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cerrno>

namespace {

// All three timers tick at this interval; main may later change Timer2's interval through --poll.
constexpr int tickMs = 100;
constexpr int defaultBaud = 9600;
// The activity bar advances this many units per Timer3 tick and wraps to 0 at its maximum.
constexpr int activityStep = 3;
const QColor failColor(255, 0, 0);

QTimer* makeTimer(QObject* parent, const char* name, bool enabled) {
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(tickMs);
    if (enabled)
        t->start();
    return t;
}

// Why "Open sio" found no port: a port held by another program (or another
// window of this one) must not read as a missing one.
QString openFailureText(const QString& name) {
    int32_t error = 0;
    int32_t holder = 0;
    // Gives the errno of the last failed open and a holder value, which PortHolder::describe turns
    // into text for a busy port.
    kestro_open_failure(&error, &holder);
    const QString port = QStringLiteral("serielle interface ") + name;
    if (error == EBUSY) {
        const QString who = PortHolder::describe(holder);
        return port + QStringLiteral(" is in use by ") +
               (who.isEmpty() ? QStringLiteral("another program") : who) + u'!';
    }
    if (error == EACCES || error == EPERM)
        return port + QStringLiteral(": access denied!");
    // Any other error, zero included, reads as a missing port.
    return port + QStringLiteral(" is nonexistent!");
}

} // namespace

ConnectionMonitor::ConnectionMonitor(const Controls& controls, Host& host, QObject* parent)
    : QObject(parent), c_(controls), host_(host), timer1_(makeTimer(this, "Timer1", false)),
      timer2_(makeTimer(this, "Timer2", false)), timer3_(makeTimer(this, "Timer3", true)) {
    setObjectName(QStringLiteral("connectionmonitor"));
    connect(timer1_, &QTimer::timeout, this, &ConnectionMonitor::Timer1Timer);
    connect(timer2_, &QTimer::timeout, this, &ConnectionMonitor::Timer2Timer);
    connect(timer3_, &QTimer::timeout, this, &ConnectionMonitor::Timer3Timer);
}

ConnectionMonitor::~ConnectionMonitor() {
    closeLine();
}

QString ConnectionMonitor::portName() const {
    // The box lets the user type: a typed device path is used as it stands.
    return c_.portBox->currentText().trimmed();
}

int ConnectionMonitor::baudRate() const {
    bool ok = false;
    const int baud = c_.baudBox->currentText().trimmed().toInt(&ok);
    // For example, "19200" gives 19200, while empty, non-numeric, zero or negative text falls back
    // to 9600.
    return ok && baud > 0 ? baud : defaultBaud;
}

// Carries the connect phase's reads from the line thread to connectDone. table and code start as
// the last known values, so an entry whose read fails keeps its old value.
struct ConnectionMonitor::ConnectResult {
    int32_t handle = 0;
    bool back = false;
    bool synced = false;
    bool gone = false;
    bool codeRead = false;
    uint16_t code = 0;
    bool countRead = false;
    uint8_t count = 0;
    // count is a uint8_t, so at most 255 of the 256 entries are ever read.
    std::array<uint16_t, 256> table{};
};

struct ConnectionMonitor::PollResult {
    bool synced = false;
    bool gone = false;
    // Each window read's UI-thread continuation, run in order by pollDone.
    std::vector<std::function<void()>> windows;
    bool stateRead = false;
    uint16_t state = 0;
};

namespace {

// After a failed step: when the device has gone rather than gone silent,
// closes the port so that it can be opened again by its name.
bool closeIfGone(int32_t handle) {
    uint8_t gone = 0;
    // A failed hangup query, or one reporting 0, counts as silent, and the port stays open.
    if (kestro_hangup_read(handle, &gone) != 0 || gone == 0)
        return false;
    kestro_close(handle);
    return true;
}

bool opened(int32_t handle) {
    // Handles 1 to 65535 count as an open port; 0, negatives and larger values are failures.
    return handle >= 1 && handle < 65536;
}

} // namespace

void ConnectionMonitor::submit(QObject* receiver, LineWork work) {
    if (!engine_) {
        // Without an engine, the work and its result both run at once on the calling thread with
        // handle_.
        work(handle_)();
        return;
    }
    // Entries whose receiver was destroyed, leaving the QPointer null, are pruned before each new
    // one is queued.
    pending_.remove_if([](const std::shared_ptr<Pending>& p) { return !p->receiver; });
    auto p = std::make_shared<Pending>();
    p->receiver = receiver;
    p->work = std::move(work);
    pending_.push_back(p);
    engine_->run<std::function<void()>>(
        receiver,
        [p](int32_t handle) {
            // Set on the line thread, which is why it is atomic; closeLine reads it to skip work
            // that has already begun.
            p->started = true;
            return p->work(handle);
        },
        [this, p](std::function<void()> done) {
            // The entry is removed before its result runs, so closeLine never runs work whose
            // result has already arrived.
            pending_.remove(p);
            guarded(done);
        });
}

bool ConnectionMonitor::lineIdle() const {
    return !onLine_ && (!engine_ || engine_->idle());
}

void ConnectionMonitor::closeLine() {
    if (!engine_)
        return;
    // The running transaction ends its bytes; the port closes on the line.
    engine_->close();
    engine_.reset();
    // Raising the generation makes each phase result still in flight return without effect.
    ++generation_;
    onLine_ = false;
    // With the line's thread gone the library is the UI thread's again.
    // What was dropped runs on the closed port, so that its calls fail as
    // they would have, and every window hears back.
    const std::list<std::shared_ptr<Pending>> dropped = std::move(pending_);
    // Leaves the moved-from list known to be empty.
    pending_.clear();
    for (const std::shared_ptr<Pending>& p : dropped)
        if (!p->started && p->receiver)
            guarded([&] { p->work(handle_)(); });
    emit lineClosed();
}

void ConnectionMonitor::phase(LineWork work) {
    // Set before submitting, so Timer1 and Timer2 ticks are skipped from here until the result has
    // run.
    onLine_ = true;
    const std::uint64_t generation = generation_;
    submit(this, [work = std::move(work), generation, this](int32_t handle) {
        std::function<void()> done = work(handle);
        return std::function<void()>([done = std::move(done), generation, this] {
            // A result from before a close or a new open is dropped, and onLine_ is left to
            // whichever of those reset it.
            if (generation != generation_)
                return;
            guarded(done);
            // Cleared only after done returns, so a box shown inside done still holds off the next
            // tick.
            onLine_ = false;
        });
    });
}

void ConnectionMonitor::Button1Click() {
    const QString name = portName();
    // The typed name becomes the device path in the local 8-bit encoding.
    const QByteArray port = name.toLocal8Bit();
    const int baud = baudRate();
    auto engine = std::make_unique<line::LineEngine>(port, baud);
    // The handle the new engine got when opening; opened() judges it.
    handle_ = engine->openResult();
    lineGone_ = false;
    if (opened(handle_)) {
        port_ = port;
        baud_ = baud;
        engine_ = std::move(engine);
        // A new generation, so no result from an earlier line is applied.
        ++generation_;
        onLine_ = false;
        // Queued as the first transaction on the new line, ahead of any phase; its result runs
        // nothing.
        submit(this, [port, baud](int32_t) {
            kestro_open(port.constData(), baud);
            return std::function<void()>([] {});
        });
        c_.openButton->setEnabled(false);
        c_.closeButton->setEnabled(true);
        timer1_->start();
        c_.portBox->setEnabled(false);
        c_.baudBox->setEnabled(false);
        c_.onButton->setEnabled(true);
        c_.offButton->setEnabled(true);
        timer3_->start();
        portOpen_ = true;
        // Until a connect reads a nonzero address count, each poll tick hands back to the connect
        // phase.
        connectPending_ = true;
        host_.disableAddressOrder();
        emit lineOpened();
    } else {
        // Its thread ends first, so that asking why is the UI thread's call.
        engine.reset();
        dialogs().message(openFailureText(name));
    }
    // Runs on both outcomes, after the error box when opening failed.
    host_.focusWorkingWindow();
}

void ConnectionMonitor::Button2Click() {
    closeLine();
    c_.openButton->setEnabled(true);
    c_.closeButton->setEnabled(false);
    c_.portBox->setEnabled(true);
    c_.baudBox->setEnabled(true);
    c_.onButton->setEnabled(false);
    c_.offButton->setEnabled(false);
    c_.statusBar->setPanelText(0, QStringLiteral("handle=????"));
    timer3_->stop();
    c_.activityBar->setValue(0);
    c_.statusBar->setColor(StatusBar::buttonFace());
    c_.statusBar->setPanelText(0, QStringLiteral("connect: no"));
    portOpen_ = false;
    lineGone_ = false;
    timer1_->stop();
    timer2_->stop();
    // Reading has stopped, so the windows' shown values are marked stale.
    host_.markWindowsUnread();
}

void ConnectionMonitor::Button5Click() {
    submit(this, [](int32_t handle) {
        // Only writes the value; the On and Off buttons follow what the next poll reads back.
        kestro_on_off_write(handle, 1);
        return std::function<void()>([] {});
    });
}

void ConnectionMonitor::Button6Click() {
    submit(this, [](int32_t handle) {
        kestro_on_off_write(handle, 0);
        return std::function<void()>([] {});
    });
}

void ConnectionMonitor::showState(bool ok) {
    c_.statusBar->setColor(ok ? StatusBar::buttonFace() : failColor);
    c_.statusBar->setPanelText(0, ok ? QStringLiteral("connect: yes")
                                     : QStringLiteral("connect: fail"));
}

void ConnectionMonitor::Timer1Timer() {
    // A tick that comes while a phase is on the line is counted and dropped, not queued.
    if (onLine_) {
        ++skipped_;
        return;
    }
    // Timer1 stops before the phase, so a single connect runs; connectDone restarts Timer2 when it
    // does not stop.
    timer1_->stop();
    connectPhase();
}

void ConnectionMonitor::connectPhase() {
    // A device that is still away is opened by its name again first; when
    // that fails, the attempt fails as a silent one would.
    const bool reopening = lineGone_ && engine_;
    if (reopening)
        engine_->reopen(this, [](int32_t) {});
    phase([this, table = table_, code = plugCode_, reopening](int32_t handle) {
        auto r = std::make_shared<ConnectResult>();
        r->handle = handle;
        r->table = table;
        r->code = code;
        // For example, a reopen that returns handle 0 gives back=false, so no synchronisation is
        // tried and gone stays false.
        r->back = !reopening || opened(handle);
        r->synced = r->back && kestro_synchronisation(handle) >= 0;
        if (r->back && !r->synced)
            r->gone = closeIfGone(handle);
        if (r->synced) {
            kestro_synchronisation(handle);
            r->codeRead = kestro_steckercode_read(handle, &r->code) >= 0;
            r->countRead = kestro_adress_length_read(handle, &r->count) >= 0;
        }
        // Addresses 1 to count go into entries 0 to count-1; a failed read keeps the entry's
        // earlier value.
        if (r->countRead)
            for (int i = 1; i <= r->count; ++i) {
                uint16_t address = r->table[i - 1];
                if (kestro_adresse_read(handle, static_cast<uint8_t>(i), &address) >= 0)
                    r->table[i - 1] = address;
            }
        return std::function<void()>([this, r, reopening] { connectDone(*r, reopening); });
    });
}

void ConnectionMonitor::connectDone(const ConnectResult& r, bool reopened) {
    // Only a successful reopen replaces handle_ and clears the gone state.
    if (reopened && r.back) {
        handle_ = r.handle;
        lineGone_ = false;
    }
    if (!r.synced) {
        if (r.gone)
            lineGone_ = true;
        showState(false);
        // Timer2, not Timer1, restarts; its tick returns to Timer1 while connectPending_ is set,
        // or when its own synchronisation fails.
        timer2_->start();
        if (c_.beepEntry->isChecked())
            host_.beep();
        return;
    }
    showState(true);
    if (r.codeRead)
        plugCode_ = r.code;
    // This overrides the call just above, so the panel ends up showing whether the plug code was
    // read.
    showState(r.codeRead);
    // A failed read shows the previous plug code, as four hex digits.
    c_.statusBar->setPanelText(1, QStringLiteral("St-code:") + hexText(plugCode_, 4));

    if (!r.countRead) {
        // Stopped: neither timer runs until the port is closed and reopened.
        showState(false);
        return;
    }
    showState(true);
    table_ = r.table;
    host_.fillAddressList(r.count);
    // A count of 0 leaves connectPending_ set, so the next poll tick runs the connect phase again.
    if (r.count > 0)
        connectPending_ = false;
    host_.buildCatalog(r.count);
    host_.resolveWindows();
    timer2_->start();
}

void ConnectionMonitor::Timer2Timer() {
    if (onLine_) {
        ++skipped_;
        return;
    }
    guarded([this] { pollPhase(); });
}

void ConnectionMonitor::pollPhase() {
    // While no connect has read addresses, the tick goes back to Timer1 instead of polling.
    if (connectPending_) {
        timer2_->stop();
        timer1_->start();
        host_.markWindowsUnread();
        return;
    }
    if (lineGone_) {
        // The device is away: try its name again, then let the connect phase
        // take over as after a silent controller.
        if (engine_) {
            onLine_ = true;
            const std::uint64_t generation = generation_;
            engine_->reopen(this, [this, generation](int32_t handle) {
                // A reopen from an earlier line is ignored, and its onLine_ is left alone.
                if (generation != generation_)
                    return;
                onLine_ = false;
                if (opened(handle)) {
                    handle_ = handle;
                    lineGone_ = false;
                }
            });
        }
        timer2_->stop();
        // Timer1 starts at once; its ticks are skipped while the reopen keeps onLine_ set.
        timer1_->start();
        return;
    }
    // The windows' reads are gathered now on the UI thread, then run one after another on the
    // line.
    phase([this, reads = host_.windowReads()](int32_t handle) {
        auto r = std::make_shared<PollResult>();
        r->synced = kestro_synchronisation(handle) >= 0;
        if (!r->synced) {
            r->gone = closeIfGone(handle);
        } else {
            for (const LineWork& read : reads)
                r->windows.push_back(read(handle));
            // Counts as read only on a zero return, unlike the ">= 0" checks on the other calls.
            r->stateRead = kestro_on_off_read(handle, &r->state) == 0;
        }
        return std::function<void()>([this, r] { pollDone(*r); });
    });
}

void ConnectionMonitor::pollDone(PollResult& r) {
    if (!r.synced) {
        if (r.gone)
            lineGone_ = true;
        // A failed poll sends control back to the connect phase and marks the windows stale.
        host_.disableAddressOrder();
        showState(false);
        timer2_->stop();
        timer1_->start();
        host_.markWindowsUnread();
        return;
    }
    showState(true);
    for (std::function<void()>& shown : r.windows)
        shown();
    if (!r.stateRead)
        return;
    // Only state 1 counts as on; just the button for the opposite switch is left enabled.
    const bool on = r.state == 1;
    c_.onButton->setEnabled(!on);
    c_.offButton->setEnabled(on);
}

void ConnectionMonitor::Timer3Timer() {
    // For example, with a maximum of 100 the bar runs 0, 3, …, 99, then 102 is at least 100 and
    // wraps to 0.
    int position = c_.activityBar->value() + activityStep;
    if (position >= c_.activityBar->maximum())
        position = 0;
    c_.activityBar->setValue(position);
}
