#pragma once

#include "trend/logreading.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

class QTimer;
class QWidget;

// "Open log..." of a trend window: reads the file in the background and
// shows its progress in a dialog that can cancel it.
class LogOpener : public QObject {
    Q_OBJECT
  public:
    explicit LogOpener(QWidget* window);

    void open(const QString& path);
    void cancel();
    bool busy() const { return reading_.busy(); }
    // The progress dialog while a file is read, else none.
    QProgressDialog* progress() const { return progress_; }

  signals:
    void opened(const QString& path, const TrendLog::Log& log);
    void failed(const QString& text);

  private:
    QWidget* window_;
    TrendLog::Reading reading_;
    QPointer<QProgressDialog> progress_;
    QTimer* tick_;
    void done();
};
