#pragma once

#include "graphsettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// ResolveChannels: the device addresses of the four recorded slots (channels
// 1..3 and the trigger variable, varname 1..4) from the variable catalog,
// with the special function register list as fall-back.
namespace ChannelResolution {

// The special function register list's lookup of a name (its value).
using RegisterLookup = std::function<std::optional<QString>(const QString&)>;

// The address of one variable reference; none when neither list knows it.
// Kept to 16 bits.
std::optional<uint16_t> channelAddress(const QString& reference, const QStringList& catalog,
                                       const RegisterLookup& registers);

// Writes channelAddress 0..3 from varname 1..4; unknown names give 0.
void resolveChannels(GraphSettings& settings, const QStringList& catalog,
                     const RegisterLookup& registers);

// The names of varname 1..4 that neither list knows, in slot order, each once;
// an empty name is no name and not listed.
QStringList unresolvedNames(const GraphSettings& settings, const QStringList& catalog,
                            const RegisterLookup& registers);

} // namespace ChannelResolution
