/*
 * Runs one log read at a time on a std::thread and hands its outcome back through a queued call. A
 * generation counter, raised by each cancel(), tags every read, so an outcome posted for an
 * earlier read is dropped. start() cancels and joins the previous thread before it starts a new
 * one.
 */
#include "trend/logreading.h"

#include "common/zorlerror.h"

#include <QMetaObject>
#include <exception>

namespace TrendLog {

Reading::Reading(QObject* parent) : QObject(parent) {}

Reading::~Reading() {
    stop_ = true;
    join();
}

void Reading::join() {
    if (thread_.joinable())
        thread_.join();
}

void Reading::cancel() {
    stop_ = true;
    ++generation_;
    busy_ = false;
}

void Reading::start(const QString& path) {
    cancel();
    join();
    stop_ = false;
    permille_ = 0;
    busy_ = true;
    const quint64 generation = generation_;
    thread_ = std::thread([this, path, generation] {
        auto log = std::make_shared<Log>();
        QString error;
        bool done = false;
        try {
            // Progress is kept as permille, so 300 of 1200 bytes gives 250; returning false once
            // stop_ is set makes read() give up.
            auto read = TrendLog::read(path, [this](qint64 at, qint64 total) {
                if (total > 0)
                    permille_ = static_cast<int>(at * 1000 / total);
                return !stop_;
            });
            if (read) {
                *log = std::move(*read);
                done = true;
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!done && error.isEmpty())
            return; // cancelled
        // Queued to this object: dropped with it if it is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, path, log, error, generation] {
                if (generation != generation_)
                    return;
                busy_ = false;
                // Posting this call is the thread's last step, so the join only waits for the
                // thread to return.
                join();
                if (error.isEmpty())
                    emit finished(path, *log);
                else
                    emit failed(path, error);
            },
            Qt::QueuedConnection);
    });
}

} // namespace TrendLog
