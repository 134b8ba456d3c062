#pragma once

#include "trend/trendlog.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace TrendLog {

// Reads a log on a thread of its own, so that a large file does not stop
// the window. The outcome comes as a signal on the thread of this object;
// nothing comes after cancel(), or once the object is gone.
class Reading : public QObject {
    Q_OBJECT
  public:
    explicit Reading(QObject* parent = nullptr);
    // Cancels a read under way and waits for its thread.
    ~Reading() override;

    // Starts reading; a read under way is cancelled first.
    void start(const QString& path);
    void cancel();
    bool busy() const { return busy_; }
    // The share of the file read so far, 0 to 1000.
    int permille() const { return permille_; }

  signals:
    void finished(const QString& path, const TrendLog::Log& log);
    void failed(const QString& path, const QString& text);

  private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> permille_{0};
    // Outcomes of an earlier read are dropped.
    quint64 generation_ = 0;
    bool busy_ = false;
    void join();
};

} // namespace TrendLog
