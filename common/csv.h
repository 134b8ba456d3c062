#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// CSV for other programs: UTF-8, RFC 4180 quoting, CR LF line ends and '.'
// decimals whatever the locale.
namespace Csv {

// A field quoted when it holds a comma, a quote or a line break.
QString field(const QString& text);
// The fields joined by commas.
QString line(const QStringList& fields);
// A number with up to the given significant digits; empty for none or a
// value that is not finite.
QString number(std::optional<double> value, int precision = 15);
// The lines as the bytes of a file, each ended by CR LF.
QByteArray bytes(const QStringList& lines);

} // namespace Csv
