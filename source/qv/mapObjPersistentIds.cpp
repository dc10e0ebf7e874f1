// The persistent ids of map objects.
#include "qv/mapObjPersistentIds.h"

#include <map>

#include "console/sim/simPersistID.h"
#include "core/util/uuid.h"

namespace
{
std::map<std::uint32_t, String>& persistentIdTable()
{
    static std::map<std::uint32_t, String> table;
    return table;
}
} // namespace

bool MapObjPersistentIds::add(std::uint32_t id, String text)
{
    // emplace leaves an existing entry untouched, so entry->second is the first text recorded.
    // Comparing it with text accepts a repeated add and refuses a conflicting one.
    auto [entry, inserted] = persistentIdTable().emplace(id, text);
    return inserted || entry->second == text;
}

SimObject* MapObjPersistentIds::findUnit(std::uint32_t id)
{
    const auto found = persistentIdTable().find(id);
    if (found == persistentIdTable().end())
        return nullptr;
    Quenor::UUID uuid;
    // Text that does not parse is looked up as a default UUID, not as whatever fromString may have
    // left behind.
    if (!uuid.fromString(found->second.c_str()))
        uuid = Quenor::UUID();
    SimPersistID* record = SimPersistID::find(uuid);
    return record ? record->getObject() : nullptr;
}

void MapObjPersistentIds::clear()
{
    persistentIdTable().clear();
}
