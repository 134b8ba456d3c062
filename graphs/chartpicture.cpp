/*
 * Saves a widget as a PNG, PDF or SVG picture, with an optional title and subtitle above it and a
 * text table below it. Layout measures every part from the widget's font; paint draws a white
 * background, the header, the widget through render() and then the table; savePicture picks the
 * paint device by file suffix. All output goes to a byte buffer first, and the file is written
 * only after painting has finished, so an unknown suffix or a failed PNG encode throws before
 * anything is written.
 */
#include "chartpicture.h"

#include "common/errorreport.h"
#include "common/textfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kPad = 6;
// Added after every column, the last included, when the table width is summed.
constexpr int kColumnGap = 12;

// Where the parts of a picture go, from the widget's font.
struct Layout {
    QFont font;
    QFont bold;
    // Zero when there is neither a title nor a subtitle; a title alone gives 6 + the bold height +
    // 6.
    int header = 0;
    int tableTop = 0;
    std::vector<int> columns; // widths
    int lineHeight = 0;
    QSize size;

    Layout(QWidget* widget, const PictureCaption& caption) : font(widget->font()), bold(font) {
        font.setBold(false);
        bold.setBold(true);
        const QFontMetrics fm(font);
        const QFontMetrics bm(bold);
        lineHeight = std::max(fm.height(), bm.height());
        if (!caption.title.isEmpty() || !caption.subtitle.isEmpty())
            header = kPad + (caption.title.isEmpty() ? 0 : bm.height()) +
                     (caption.subtitle.isEmpty() ? 0 : fm.height()) + kPad;
        tableTop = header + widget->height();
        int tableWidth = 0;
        for (const QStringList& row : caption.table) {
            columns.resize(std::max(columns.size(), static_cast<size_t>(row.size())), 0);
            for (int c = 0; c < row.size(); ++c)
                columns[c] = std::max(columns[c], bm.horizontalAdvance(row[c]));
        }
        for (int w : columns)
            tableWidth += w + kColumnGap;
        const int tableHeight =
            caption.table.isEmpty() ? 0 : kPad + lineHeight * caption.table.size() + kPad;
        // Two columns of 40 and 60 pixels need 6 + 52 + 72 = 130, which is used when the widget is
        // narrower than that.
        size = QSize(std::max(widget->width(), kPad + tableWidth), tableTop + tableHeight);
    }
};

void paint(QPainter& painter, QWidget* widget, const PictureCaption& caption, const Layout& l) {
    painter.fillRect(QRect(QPoint(0, 0), l.size), Qt::white);
    painter.setPen(Qt::black);
    int y = kPad;
    if (!caption.title.isEmpty()) {
        painter.setFont(l.bold);
        painter.drawText(QRect(kPad, y, l.size.width() - 2 * kPad, l.lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, caption.title);
        // The subtitle line goes below the title, or at the top margin when there is no title.
        y += QFontMetrics(l.bold).height();
    }
    if (!caption.subtitle.isEmpty()) {
        painter.setFont(l.font);
        painter.drawText(QRect(kPad, y, l.size.width() - 2 * kPad, l.lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, caption.subtitle);
    }
    // The widget is drawn below the header, so its pixels start at the header height.
    widget->render(&painter, QPoint(0, l.header));
    y = l.tableTop + kPad;
    for (int r = 0; r < caption.table.size(); ++r) {
        const QStringList& row = caption.table[r];
        int x = kPad;
        for (int c = 0; c < row.size(); ++c) {
            // Heads and figure names bold; figures right-aligned.
            painter.setFont(r == 0 || c == 0 ? l.bold : l.font);
            const int align = c == 0 ? Qt::AlignLeft : Qt::AlignRight;
            painter.drawText(QRect(x, y, l.columns[c], l.lineHeight), align | Qt::AlignVCenter,
                             row[c]);
            x += l.columns[c] + kColumnGap;
        }
        y += l.lineHeight;
    }
}

} // namespace

void savePicture(QWidget* widget, const QString& path, const PictureCaption& caption) {
    const QString ext = QFileInfo(path).suffix().toLower();
    const Layout layout(widget, caption);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PDF and SVG files carry a title; without a caption title, the file name is used.
    const QString title = caption.title.isEmpty() ? QFileInfo(path).fileName() : caption.title;
    // The suffix is lowercased before the comparison, so ".PNG" is accepted as well.
    if (ext == u"png") {
        QImage image(layout.size, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            paint(painter, widget, caption, layout);
        }
        if (!image.save(&buffer, "PNG"))
            throw ZorlError(QStringLiteral("Cannot draw picture \"%1\".").arg(path));
    } else if (ext == u"pdf") {
        QPdfWriter pdf(&buffer);
        // The painter's units follow the widget's logical dpi, and the page has no margins.
        pdf.setResolution(widget->logicalDpiX());
        pdf.setPageSize(QPageSize(layout.size, QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        QPainter painter(&pdf);
        paint(painter, widget, caption, layout);
    } else if (ext == u"svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(layout.size);
        svg.setViewBox(QRect(QPoint(0, 0), layout.size));
        svg.setTitle(title);
        QPainter painter(&svg);
        paint(painter, widget, caption, layout);
    } else {
        // An unsupported suffix throws before any file is touched.
        throw ZorlError(
            QStringLiteral("Cannot write picture \"%1\": the name must end in .png, .pdf or .svg.")
                .arg(path));
    }
    buffer.close();
    // Every branch that gets here has finished painting, because each painter ends with its scope.
    TextFile::writeBytes(path, bytes);
}
