#pragma once

#include "graphsettings.h"

#include <QStringList>

// The texts of the graphic window's status panels 0 to 4: time base,
// trigger mode, trigger edge, trigger level and the trigger variable's
// scaling value, as the window's settings hold them.
namespace GraphStatus {

QStringList panelTexts(const GraphSettings& settings);

} // namespace GraphStatus
