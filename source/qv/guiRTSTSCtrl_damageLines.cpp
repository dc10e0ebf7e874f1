// The play view's floating damage lines, kept per unit.
#include <algorithm>
#include <cstdio>

#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "qnr/units/rtsUnit.h"
#include "qv/guiRTSTSCtrl.h"

// Stores both numbers as text, ready to draw. The 16 characters suffice for any 32-bit value:
// "-2147483648" takes 12 with its terminator.
void DamageLineInfo::setNumbers(std::int32_t amount, std::int32_t dr, bool isCritical)
{
    char buffer[16];
    hasNumbers = true;
    std::snprintf(buffer, sizeof buffer, "%d", amount);
    amountText = buffer;
    critical = isCritical;
    std::snprintf(buffer, sizeof buffer, "%d", dr);
    drText = buffer;
}

void DamageLineInfo::appendText(const String& phrase)
{
    // The first phrase goes in without a leading space; later ones are joined by one, so "a" and
    // then "b" give "a b".
    text = text.isEmpty() ? phrase : text + " " + phrase;
}

void GuiRTSTSCtrl::addDamageLine(const DamageLineInfo& line, RTSUnit* unit)
{
    constexpr const char* kName = "GuiRTSTSCtrl::addDamageLine";
    if (!unit)
    {
        CIO::warning("%s - tried to do this for NULL object.", kName);
        return;
    }
    if (!unit->isClientObject())
    {
        CIO::warning("%s - tried to do this for a server unit, use clients only.", kName);
        return;
    }
    DamageLineInfo added = line;
    // Set on the copy, so a time given by the caller is ignored.
    added.timeAdded = Sim::getCurrentTime();
    const std::uint32_t id = unit->getId();
    const auto entry = std::find_if(mDamageLines.begin(), mDamageLines.end(),
                                    [id](const UnitDamageLines& lines) { return lines.unitId == id; });
    if (entry == mDamageLines.end())
    {
        // A unit's first line creates its entry. There can't be an older short-lived line to
        // replace, so the rest is skipped.
        mDamageLines.push_back({id, {added}});
        return;
    }
    if (added.shortLived)
    {
        // Keeps at most one short-lived line per unit; the new one then goes to the end of the
        // list.
        const auto older = std::find_if(entry->lines.begin(), entry->lines.end(),
                                        [](const DamageLineInfo& old) { return old.shortLived; });
        if (older != entry->lines.end())
            entry->lines.erase(older);
    }
    entry->lines.push_back(added);
}
