#pragma once

#include <QString>
#include <stdexcept>

// What a failing handler throws; its text is what the user sees.
class ZorlError : public std::runtime_error {
  public:
    explicit ZorlError(const QString& message);
    QString text() const { return QString::fromUtf8(what()); }
};
