/*
 * Runs a background log read for a window with a progress dialog: open() starts the read and a
 * dialog ranging from 0 to 1000, which a 100 ms timer feeds from the read's permille. done() stops
 * the timer and removes the dialog before opened() or failed() goes out, and cancel() does the
 * same without emitting any signal.
 */
#include "trend/logopener.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int kTickMs = 100;
constexpr int kShowAfterMs = 400;
} // namespace

LogOpener::LogOpener(QWidget* window) : QObject(window), window_(window), tick_(new QTimer(this)) {
    tick_->setInterval(kTickMs);
    connect(tick_, &QTimer::timeout, this, [this] {
        if (progress_)
            progress_->setValue(reading_.permille());
    });
    connect(&reading_, &TrendLog::Reading::finished, this,
            [this](const QString& path, const TrendLog::Log& log) {
                done();
                emit opened(path, log);
            });
    connect(&reading_, &TrendLog::Reading::failed, this,
            [this](const QString&, const QString& text) {
                done();
                emit failed(text);
            });
}

void LogOpener::open(const QString& path) {
    done();
    reading_.start(path);
    progress_ = new QProgressDialog(QStringLiteral("Reading %1...").arg(QFileInfo(path).fileName()),
                                    QStringLiteral("Cancel"), 0, 1000, window_);
    progress_->setObjectName(QStringLiteral("logprogress"));
    progress_->setWindowTitle(QStringLiteral("Open log"));
    progress_->setMinimumDuration(kShowAfterMs);
    // Closing is left to done(), so reaching 1000 neither resets nor hides the dialog.
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, &LogOpener::cancel);
    tick_->start();
}

void LogOpener::cancel() {
    reading_.cancel();
    done();
}

void LogOpener::done() {
    tick_->stop();
    if (progress_) {
        QProgressDialog* p = progress_;
        progress_ = nullptr;
        p->disconnect(this);
        p->hide();
        // Deferred, since done() can run from within this dialog's own canceled signal.
        p->deleteLater();
    }
}
