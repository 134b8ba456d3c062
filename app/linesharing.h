#pragma once

#include <QObject>
#include <memory>

class Tmainform;

namespace line {
class LineServer;
}

// Serves the open port's line on its socket, for zorl and the Python
// package, while "Open sio" holds it; their transactions take turns with
// the monitor's.
class LineSharing : public QObject {
  public:
    explicit LineSharing(Tmainform& form, QObject* parent = nullptr);
    ~LineSharing() override;

  private:
    Tmainform& form_;
    std::unique_ptr<line::LineServer> server_;

    void opened();
};
