/*
 * Turns variable references into 16-bit device addresses. The catalog is tried first: its entry
 * text holds the address before a ';', and a bracketed index in the reference is added to it. The
 * register lookup serves as the fall-back. resolveChannels and unresolvedNames apply this to the
 * four varname slots.
 */
#include "channelresolution.h"

#include "catalogs/catalog.h"
#include "common/inttext.h"

namespace ChannelResolution {

namespace {

std::optional<int32_t> hexNumber(const QString& text) {
    return parseIntText(QLatin1Char('$') + text);
}

std::optional<int32_t> fromCatalog(const QString& reference, const QStringList& catalog) {
    const CatalogHit hit = catalogLookup(catalog, reference);
    if (!hit.found)
        return std::nullopt;
    const QString value = hit.value.trimmed();
    // An entry without ';' gives no address, and the register lookup is tried instead.
    const qsizetype semi = value.indexOf(u';');
    if (semi < 0)
        return std::nullopt;
    std::optional<int32_t> address = hexNumber(value.left(semi));
    if (!address)
        return std::nullopt;

    // For a reference like "name[3]" the parsed index is added as unsigned 32-bit, so the sum
    // wraps instead of overflowing. An unclosed bracket or an index that does not parse leaves the
    // address as it is.
    const qsizetype open = reference.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = reference.indexOf(u']', open + 1);
        const QString index = close < 0 ? QString() : reference.mid(open + 1, close - open - 1);
        if (const auto offset = parseIntText(index.trimmed()))
            *address = static_cast<int32_t>(static_cast<uint32_t>(*address) +
                                            static_cast<uint32_t>(*offset));
    }
    return address;
}

} // namespace

std::optional<uint16_t> channelAddress(const QString& reference, const QStringList& catalog,
                                       const RegisterLookup& registers) {
    std::optional<int32_t> address = fromCatalog(reference, catalog);
    if (!address && registers) {
        if (const auto value = registers(reference))
            address = hexNumber(value->trimmed());
    }
    if (!address)
        return std::nullopt;
    // Only the low 16 bits are kept, so 0x12345 becomes 0x2345.
    return static_cast<uint16_t>(*address & 0xFFFF);
}

void resolveChannels(GraphSettings& settings, const QStringList& catalog,
                     const RegisterLookup& registers) {
    for (int n = 0; n < 4; ++n)
        settings.channelAddress[n] =
            channelAddress(settings.zuord.varname[n], catalog, registers).value_or(0);
}

QStringList unresolvedNames(const GraphSettings& settings, const QStringList& catalog,
                            const RegisterLookup& registers) {
    QStringList names;
    for (int n = 0; n < 4; ++n) {
        const QString& name = settings.zuord.varname[n];
        // A name used by several slots is listed once.
        if (!name.isEmpty() && !channelAddress(name, catalog, registers) && !names.contains(name))
            names << name;
    }
    return names;
}

} // namespace ChannelResolution
