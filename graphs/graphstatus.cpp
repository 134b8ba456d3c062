#include "graphstatus.h"

#include "values/representation.h"

namespace GraphStatus {

QStringList panelTexts(const GraphSettings& settings) {
    const bool manual = settings.triggerFlags & GraphSettings::kManualMode;
    const bool falling = settings.triggerFlags & GraphSettings::kFallingEdge;
    // Slot 4 is the trigger variable of chart 1; 5 significant digits as
    // in the graph data files.
    return {
        QStringLiteral("time base = %1").arg(settings.timeBase),
        QStringLiteral("trigger mode = ") +
            (manual ? QStringLiteral("manual") : QStringLiteral("automatic")),
        QStringLiteral("trigger edge = ") +
            (falling ? QStringLiteral("falling edge") : QStringLiteral("rising edge")),
        QStringLiteral("trigger level = %1").arg(settings.triggerLevel),
        QStringLiteral("scaling value = ") +
            Representation::formatGeneral(settings.zuord.gnormierung[3], 5),
    };
}

} // namespace GraphStatus
