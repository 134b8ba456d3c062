#include "csv.h"

#include <cmath>

namespace Csv {

QString field(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields)
        quoted << field(f);
    return quoted.join(QLatin1Char(','));
}

QString number(std::optional<double> value, int precision) {
    if (!value || !std::isfinite(*value))
        return {};
    // QString::number ignores the locale: always '.'.
    return QString::number(*value, 'g', precision);
}

QByteArray bytes(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}

// One physical line without its end; a CR alone ends a line too.
bool RecordReader::readLine(QByteArray& line) {
    line.clear();
    char c = 0;
    bool any = false;
    while (device_->getChar(&c)) {
        any = true;
        if (c == '\n')
            return true;
        if (c == '\r') {
            char n = 0;
            if (device_->peek(&n, 1) == 1 && n == '\n')
                device_->getChar(&n);
            return true;
        }
        line += c;
    }
    return any;
}

bool RecordReader::next(QStringList& fields) {
    fields.clear();
    QByteArray line;
    if (!readLine(line))
        return false;
    recordLine_ = lineNo_++;
    QByteArray field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0;; ++i) {
        if (i == line.size()) {
            if (!quoted)
                break;
            // A line break inside quotes belongs to the field.
            if (!readLine(line)) {
                bad_ = true;
                return false;
            }
            ++lineNo_;
            field += '\n';
            i = -1;
            continue;
        }
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == ',') {
            fields << QString::fromUtf8(field);
            field.clear();
            wasQuoted = false;
        } else if (c == '"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (wasQuoted) {
            bad_ = true; // text after the closing quote
            return false;
        } else {
            field += c;
        }
    }
    fields << QString::fromUtf8(field);
    return true;
}

} // namespace Csv
