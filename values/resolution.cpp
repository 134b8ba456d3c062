/*
 * Fills each grid row's address and scaling from its variable name: first from the catalog, then,
 * for rows the catalog leaves open, from a register lookup with a fixed scaling of "1,00".
 * catalogAddress resolves one name and adds a bracketed element index to the catalog's base
 * address. resolveAddresses clears all marks, writes the catalog to "v.txt", then runs the two
 * passes; a row neither pass resolves ends with an empty address.
 */
#include "resolution.h"

#include "catalogs/catalog.h"
#include "common/inttext.h"
#include "common/textfile.h"

namespace Resolution {

namespace {

// The element index is decimal only; anything else falls back to 2.
int32_t elementIndex(const QString& text) {
    // Only ASCII digits pass, with one sign allowed in front: "3" gives 3, while "x3" or an empty
    // text gives 2.
    const QString t = text.trimmed();
    bool digits = !t.isEmpty();
    for (int i = 0; i < t.size(); ++i)
        if (!(t[i].isDigit() && t[i].unicode() < 128) && !(i == 0 && (t[i] == '+' || t[i] == '-')))
            digits = false;
    return digits ? parseIntTextOr(t, 2) : 2;
}

} // namespace

std::optional<CatalogAddress> catalogAddress(const QStringList& catalog, const QString& reference) {
    std::optional<QString> indexText;
    // Only the text between the first '[' and the next ']' counts; an unclosed bracket gives an
    // empty index, which elementIndex turns into 2. The whole reference, brackets included, goes
    // to the lookup.
    if (const qsizetype open = reference.indexOf('['); open >= 0) {
        const qsizetype close = reference.indexOf(']', open + 1);
        indexText = close < 0 ? QString() : reference.mid(open + 1, close - open - 1);
    }
    const CatalogHit entry = catalogLookup(catalog, reference);
    // A found entry with an empty value counts as unknown.
    if (!entry.found || entry.value.isEmpty())
        return std::nullopt;

    const QString& addressPart = entry.address;
    CatalogAddress hit;
    hit.scaling = entry.scaling;
    if (indexText) {
        // The catalog address is read with a "$" prefix, falling back to 1; the sum is written
        // back through hexText to five places.
        const int32_t base = parseIntTextOr("$" + addressPart.trimmed(), 1);
        // Wraps instead of overflowing; such an address then fails to parse when read.
        const uint32_t address =
            static_cast<uint32_t>(base) + static_cast<uint32_t>(elementIndex(*indexText));
        hit.address = hexText(address, 5);
    } else {
        hit.address = addressPart;
    }
    return hit;
}

void resolveAddresses(GridData& grid, const ColumnRoles& roles, const QStringList& catalog,
                      const RegisterLookup& registers, const QString& startFolder) {
    const int rows = grid.rowCount();
    // Row 0 is the title row. Clearing first means only rows resolved in this run carry the mark
    // "1".
    for (int row = 1; row < rows; ++row)
        grid.setCell(roles.mark, row, QString());

    // Runs before any address changes, so if the write throws, the grid has only lost its marks.
    TextFile::writeLines(startFolder + "v.txt", catalog);

    // The marks are kept here as well: a grid file of the other window kind
    // can leave the grid without a mark column, and the rows resolve all the same.
    QList<bool> resolved(rows, false);
    auto mark = [&](int row) {
        resolved[row] = true;
        grid.setCell(roles.mark, row, QStringLiteral("1"));
    };

    for (int row = 1; row < rows; ++row) {
        const QString variable = grid.cell(roles.variable, row);
        const auto hit = variable.isEmpty() ? std::nullopt : catalogAddress(catalog, variable);
        if (!hit) {
            grid.setCell(roles.address, row, QString());
            continue;
        }
        grid.setCell(roles.address, row, hit->address);
        grid.setCell(roles.scaling, row, hit->scaling);
        mark(row);
    }

    // Only rows the catalog left unresolved are tried here.
    for (int row = 1; row < rows; ++row) {
        if (resolved[row])
            continue;
        const QString variable = grid.cell(roles.variable, row);
        const auto address = variable.isEmpty() || !registers ? std::nullopt : registers(variable);
        if (!address) {
            grid.setCell(roles.address, row, QString());
            continue;
        }
        grid.setCell(roles.address, row, *address);
        grid.setCell(roles.scaling, row, QStringLiteral("1,00"));
        mark(row);
    }
}

} // namespace Resolution
