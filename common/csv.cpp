/*
 * Writes CSV text field by field and reads it back one record at a time. RecordReader pulls the
 * device into buffer_ in chunks, gathers a record's unquoted bytes into fieldBytes_, and notes
 * where each field ends in ends_. It then hands out views into that string, so the fields of a
 * record share one string.
 */
#include "csv.h"

#include <cmath>

namespace Csv {

QString field(const QString& text) {
    // Text without any of the four special characters passes unchanged. Otherwise each quote is
    // doubled and the whole is wrapped, so say "x" becomes "say ""x""".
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

// Refills buffer_ only once every byte of it was used. An empty read, at the end of data or on a
// device error, leaves buffer_ empty and gives false.
bool RecordReader::more() {
    if (pos_ < buffer_.size())
        return true;
    buffer_ = device_->read(chunk_);
    pos_ = 0;
    return !buffer_.isEmpty();
}

bool RecordReader::next(std::vector<std::string_view>& fields) {
    fields.clear();
    fieldBytes_.clear();
    ends_.clear();
    if (!more())
        return false;
    recordLine_ = lineNo_;
    bool quoted = false, wasQuoted = false;
    size_t fieldStart = 0;
    // One byte; a CR LF pair counts as one line break.
    const auto take = [this] {
        ++consumed_;
        return buffer_[pos_++];
    };
    const auto lineBreak = [&](char c) {
        if (c == '\r' && more() && buffer_[pos_] == '\n')
            take();
        ++lineNo_;
    };
    for (;;) {
        if (!more()) {
            if (quoted) {
                bad_ = true;
                return false;
            }
            break;
        }
        // Outside quotes, and not right after a closing quote, ordinary bytes are copied as one
        // block. A run that reaches the end of the buffer loops to refill it and goes on scanning.
        if (!quoted && !wasQuoted) {
            // The plain run up to the next special byte, in one go.
            const char* p = buffer_.constData() + pos_;
            const char* end = buffer_.constData() + buffer_.size();
            const char* q = p;
            while (q != end && *q != ',' && *q != '"' && *q != '\r' && *q != '\n')
                ++q;
            fieldBytes_.append(p, q);
            pos_ += q - p;
            consumed_ += q - p;
            if (q == end)
                continue;
        }
        const char c = take();
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes is one literal quote. A single one closes the
                // field, but wasQuoted stays set, so only a comma or a line break may follow it.
                if (more() && buffer_[pos_] == '"') {
                    take();
                    fieldBytes_ += '"';
                } else {
                    quoted = false;
                }
            } else if (c == '\r' || c == '\n') {
                // A line break inside quotes belongs to the field.
                lineBreak(c);
                fieldBytes_ += '\n';
            } else {
                fieldBytes_ += c;
            }
        } else if (c == ',') {
            ends_.push_back(fieldBytes_.size());
            fieldStart = fieldBytes_.size();
            wasQuoted = false;
        } else if (c == '\r' || c == '\n') {
            lineBreak(c);
            break;
        } else if (c == '"' && fieldBytes_.size() == fieldStart && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (wasQuoted) {
            bad_ = true; // text after the closing quote
            return false;
        } else {
            fieldBytes_ += c;
        }
    }
    // Closes the last field, so an empty line gives one empty field.
    ends_.push_back(fieldBytes_.size());
    size_t from = 0;
    for (const size_t to : ends_) {
        fields.emplace_back(fieldBytes_.data() + from, to - from);
        from = to;
    }
    return true;
}

bool RecordReader::next(QStringList& fields) {
    fields.clear();
    std::vector<std::string_view> views;
    if (!next(views))
        return false;
    for (const std::string_view v : views)
        fields << QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    return true;
}

} // namespace Csv
