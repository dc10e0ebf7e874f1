// The lists of live objects by class and the mix-in that keeps an object
// listed while it lives.
#include "krn_common/krnRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>

#include "krn_common/gameIO.h"

// Tracks live objects in two tables: one lists object addresses by type, the other maps an address
// to the mix-in registered for it. KrnRegistryObject::registerAs fills both, and the mix-in's
// destructor takes its entries out again. Both tables are local statics built at first use, so
// objects can register during static initialization, whatever the order.
KrnRegistry::Lists& KrnRegistry::lists()
{
    static Lists table;
    return table;
}

KrnRegistry::Mixins& KrnRegistry::mixins()
{
    static Mixins table;
    return table;
}

KrnRegistryObject* KrnRegistry::mixinOf(const void* object)
{
    const auto found = mixins().find(object);
    return found == mixins().end() ? nullptr : found->second;
}

namespace
{
/// The compiler's encoded type name decoded by its own run-time library.
String readableTypeName(const char* encoded)
{
    int status = 0;
    // With no output buffer given, the library allocates the text with malloc. It is therefore
    // released with free(), which accepts the null of a failed decode.
    char* decoded = abi::__cxa_demangle(encoded, nullptr, nullptr, &status);
    String name(status == 0 && decoded ? decoded : encoded);
    std::free(decoded);
    return name;
}
} // namespace

String KrnRegistry::typeName(const std::type_info& type)
{
    return readableTypeName(type.name());
}

std::vector<void*>& KrnRegistry::getOrCreateVec(const std::type_info& type)
{
    Lists& table = lists();
    auto found = table.find(type);
    if (found == table.end())
        found = table.emplace(type, std::vector<void*>()).first;
    return found->second;
}

void KrnRegistry::add(const std::type_info& type, void* object)
{
    std::vector<void*>& objects = getOrCreateVec(type);
    for (void* listed : objects)
        if (listed == object)
        {
            CIO::error("%s - object is already in the registry!", "KrnRegistry::add");
            return;
        }
    objects.push_back(object);
}

void KrnRegistry::remove(const std::type_info& type, void* object)
{
    // A type not seen before gets an empty list here, which printStats then shows with a count of
    // 0.
    std::vector<void*>& objects = getOrCreateVec(type);
    for (auto it = objects.begin(); it != objects.end(); ++it)
        if (*it == object)
        {
            objects.erase(it);
            return;
        }
    CIO::error("%s - object is not in the registry!", "KrnRegistry::remove");
}

std::vector<void*> KrnRegistry::getVecByTypeName(const char* text)
{
    if (!text)
        return {};
    // A case-sensitive part of the decoded name is enough, and the first type visited that fits
    // wins: Item also matches ItemContainer. The result is a copy that later registrations and
    // removals do not update.
    for (const auto& [type, objects] : lists())
        if (std::strstr(readableTypeName(type.name()).c_str(), text))
            return objects;
    return {};
}

void KrnRegistry::printStats()
{
    CIO::test("--- %s ---", "KrnRegistry::printStats");
    for (const auto& [type, objects] : lists())
        CIO::test("Type name: %s, registered count: %u", readableTypeName(type.name()).c_str(),
                  static_cast<unsigned>(objects.size()));
}

// ---- The mix-in ------------------------------------------------------------------------

KrnRegistryObject::~KrnRegistryObject()
{
    // Without a type, registerAs was never called and neither table holds an entry.
    if (!mType)
        return;
    KrnRegistry::remove(*mType, mObject);
    const auto found = KrnRegistry::mixins().find(mObject);
    // emplace in registerAs keeps an earlier entry for the same address, so the entry found may
    // belong to another mix-in and must then stay.
    if (found != KrnRegistry::mixins().end() && found->second == this)
        KrnRegistry::mixins().erase(found);
}

void KrnRegistryObject::registerAs(const std::type_info& type, void* object)
{
    // The first registration stands; a later call does nothing, even with another type or object.
    if (mType)
        return;
    // Keeping the address is enough, since type_info objects last until the program ends.
    mType = &type;
    mObject = object;
    KrnRegistry::add(type, object);
    KrnRegistry::mixins().emplace(object, this);
}
