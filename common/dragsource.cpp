/*
 * Describes the control a drag starts from and packs that description into QMimeData under
 * dragSourceMimeType. It unpacks the description again on drop and turns a row from one of three
 * list windows into the variable it names. toMime and fromMime must stream the three fields in the
 * same order. draggedVariable reads the cells by fixed position.
 */
#include "common/dragsource.h"

#include "common/inttext.h"
#include "common/rowsource.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaObject>
#include <QMimeData>
#include <QWidget>

DragSource identifyDragSource(QWidget* control) {
    DragSource source;
    if (!control)
        return source;
    if (QWidget* w = control->window())
        source.windowName = w->objectName();
    // Walks up the class chain, so a subclass of StringGrid or ValueListEditor is reported under
    // the base name. Any other control gets its own class name.
    for (const QMetaObject* mo = control->metaObject(); mo; mo = mo->superClass()) {
        const QLatin1StringView name(mo->className());
        if (name == QLatin1StringView("StringGrid") ||
            name == QLatin1StringView("ValueListEditor")) {
            source.controlKind = QString(name);
            break;
        }
    }
    if (source.controlKind.isEmpty())
        source.controlKind = QString::fromLatin1(control->metaObject()->className());
    // Only controls that also derive from RowSource give a row; any other control leaves
    // currentRow empty.
    if (auto* rows = dynamic_cast<RowSource*>(control))
        source.currentRow = rows->currentRowCells();
    return source;
}

QMimeData* toMime(const DragSource& source) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << source.windowName << source.controlKind << source.currentRow;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(dragSourceMimeType), bytes);
    return mime;
}

std::optional<DragSource> fromMime(const QMimeData* mime) {
    const QString type = QString::fromLatin1(dragSourceMimeType);
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    QDataStream in(mime->data(type));
    DragSource source;
    in >> source.windowName >> source.controlKind >> source.currentRow;
    // Truncated or foreign bytes leave the stream not Ok and give nullopt rather than a
    // half-filled source.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return source;
}

std::optional<DraggedVariable> draggedVariable(const DragSource& source) {
    const QStringList& from = source.currentRow;
    const bool grid = source.controlKind == QLatin1String("StringGrid");
    if (grid && source.windowName == QLatin1String("varlistform")) {
        // "nr.", "adress", "variable", "scaling value"
        return DraggedVariable{from.value(2), from.value(1), from.value(3)};
    }
    if (grid && source.windowName == QLatin1String("zuvarlistform")) {
        // "Address", "Variable", "Offset", "Extended name", "Scaling value"
        const int32_t offset = parseIntTextOr(from.value(2).trimmed(), 0);
        return DraggedVariable{from.value(1) + u'[' + QString::number(offset) +
                                   QStringLiteral("].") + from.value(3),
                               from.value(0), from.value(4)};
    }
    if (source.controlKind == QLatin1String("ValueListEditor"))
        return DraggedVariable{from.value(0), from.value(1), QStringLiteral("1.00")};
    return std::nullopt;
}
