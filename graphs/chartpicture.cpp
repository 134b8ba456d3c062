#include "chartpicture.h"

#include "common/errorreport.h"
#include "common/textfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QWidget>

void savePicture(QWidget* widget, const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (ext == u"png") {
        if (!widget->grab().save(&buffer, "PNG"))
            throw ZorlError(QStringLiteral("Cannot draw picture \"%1\".").arg(path));
    } else if (ext == u"pdf") {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(widget->logicalDpiX());
        pdf.setPageSize(QPageSize(widget->size(), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QFileInfo(path).fileName());
        QPainter painter(&pdf);
        widget->render(&painter);
    } else if (ext == u"svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(widget->size());
        svg.setViewBox(QRect(QPoint(0, 0), widget->size()));
        svg.setTitle(QFileInfo(path).fileName());
        QPainter painter(&svg);
        widget->render(&painter);
    } else {
        throw ZorlError(
            QStringLiteral("Cannot write picture \"%1\": the name must end in .png, .pdf or .svg.")
                .arg(path));
    }
    buffer.close();
    TextFile::writeBytes(path, bytes);
}
