// KrnRegistry: the game's lists of live objects by class. A class that
// wants its objects found (the map's doors and buildings, the units, ...)
// derives from KrnRegistryObject as a virtual base; the object is listed
// under its class's key from its construction to its destruction, so game
// code asks for "every door" instead of walking the simulation.
//
// Contract: main thread only, no lock. The registry owns neither the objects
// nor their lifetime. A key, once made, stays (its list may become empty)
// until the program exits. Registering a listed pointer twice, or removing
// one that is not listed, is reported through CIO::error and changes nothing.
#pragma once

#include <map>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/util/str.h"

class KrnRegistryObject;

class KrnRegistry
{
public:
    /// The list of the key, made empty when the key is new. The pointers
    /// are the objects as pointers of the key's class, in the order they
    /// were added.
    static std::vector<void*>& getOrCreateVec(const std::type_info& type);
    /// The objects listed under T, as T.
    template <class T>
    static std::vector<T*> getTypedVec()
    {
        const std::vector<void*>& objects = getOrCreateVec(typeid(T));
        std::vector<T*> typed;
        typed.reserve(objects.size());
        for (void* object : objects)
            typed.push_back(static_cast<T*>(object));
        return typed;
    }
    /// Appends object to the key's list unless it is there already.
    static void add(const std::type_info& type, void* object);
    /// Takes object out of the key's list, keeping the order of the others.
    static void remove(const std::type_info& type, void* object);
    /// A copy of the list of the first key (in key order) whose readable
    /// type name contains text (case-sensitive); empty, and no key made,
    /// when none does.
    static std::vector<void*> getVecByTypeName(const char* text);
    /// The mix-in of a listed object, through which the object is reached
    /// as another of its classes; null for a pointer not listed.
    static KrnRegistryObject* mixinOf(const void* object);
    /// Logs a header and, for every key, its type name and list size.
    static void printStats();

    /// The readable name of a class type ("RTSUnit" rather than the
    /// compiler's encoded form, which stands in when it cannot be decoded).
    static String typeName(const std::type_info& type);

private:
    friend class KrnRegistryObject;
    using Lists = std::map<std::type_index, std::vector<void*>>;
    using Mixins = std::map<const void*, KrnRegistryObject*>;
    static Mixins& mixins();
    /// Made on first use and destroyed at exit, after every object that was
    /// made later has gone.
    static Lists& lists();
};

/// Lists the object under its key for the object's lifetime.
///
/// Derive from it virtually: only the most-derived class's constructor
/// initialises a virtual base, so an object is listed once, under the key
/// that class passes (MapDoorQel lists itself as a MapDoor). A registering
/// class that may itself be derived from by classes without a key of their
/// own (the test bodies of units) also calls registerAs in its constructor
/// body; the base is then default-made by the derived class and the call
/// lists the object under the registering class's key.
class KrnRegistryObject
{
public:
    /// Pure, so that the mix-in is never made alone.
    virtual ~KrnRegistryObject() = 0;
    KrnRegistryObject(const KrnRegistryObject&) = delete;
    KrnRegistryObject& operator=(const KrnRegistryObject&) = delete;

    /// The key the object is listed under, or null before it is listed.
    const std::type_info* getRegistryType() const { return mType; }

protected:
    /// Lists object (the object as a pointer of the key's class) under type.
    KrnRegistryObject(const std::type_info& type, void* object) { registerAs(type, object); }
    /// Lists nothing yet; see registerAs.
    KrnRegistryObject() = default;
    /// Lists the object under type unless it is listed already.
    void registerAs(const std::type_info& type, void* object);

private:
    const std::type_info* mType = nullptr;
    void* mObject = nullptr;
};
