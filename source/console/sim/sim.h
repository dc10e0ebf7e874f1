// console/sim: the object model: this kernel of ids and names, SimObject and
// its fields, sets, groups, datablocks, events, object references and
// persistent ids, the persistence manager and its declaration model, object
// streams, mementos and text forms, ScriptObject and the object console
// types. It may include console/compiler, console/engine and
// console/runtime; one upward include: simObjectScript.cpp builds the
// ArrayObject that dumpMethods returns (library/arrayObject.h).
//
// The Sim kernel: the registry of all simulation objects by id and by name,
// the root group and the named sets and groups under it, and the one
// resolution of a text to an object.
//
// Contract: the kernel exists from Sim::init to Sim::shutdown. Lookups never
// log and give null for unknown ids and names; the id and name tables lock
// themselves, so lookups by id or name may come from any thread. Everything
// else is main thread only.
//
// Ids: 0 unassigned; 3..16386 datablocks; 16451 upward ordinary objects, in
// registration order; 0xFFFFFFFF the root group.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/str.h"

class SimGroup;
class SimIdDictionary;
class SimNameDictionary;
class SimPersistIdDictionary;
class SimObject;
class SimSet;
class Stream;

using SimObjectId = std::uint32_t;

namespace Sim
{
constexpr SimObjectId RootGroupId = 0xFFFFFFFFu;
constexpr SimObjectId DataBlockObjectIdFirst = 3;
constexpr SimObjectId DataBlockObjectIdLast = 16386;
constexpr SimObjectId DynamicObjectIdFirst = 16451;

/// Starts the event queue, makes the tables, the root group and the named
/// sets and groups. Called once by the module system.
void init();
/// Deletes the root group (and so every registered object), frees the tables
/// and drops every queued event. Called once by the module system.
void shutdown();
bool isShuttingDown();

SimGroup* getRootGroup();
SimGroup* getDataBlockGroup();

/// The object a text denotes: "%local" inside a running script function,
/// "/path" from the root group, "id" or "id/path", "name" or "name/path";
/// null when it denotes none.
SimObject* lookupObject(const char* text);
/// The registered object with that id, or null.
SimObject* lookupObjectById(SimObjectId id);
/// The first object under the root group declared at that file and line.
SimObject* findObjectByDeclaration(const char* fileName, std::int32_t line);

/// A name no object has, made from baseName by a trailing number; the empty
/// text after 100 tries (with an error line).
String getUniqueName(const char* baseName);
/// The same among the internal names of a set; "Box" tries "Box0" first.
String getUniqueInternalName(const char* baseName, SimSet* set, bool searchChildren);
/// Creates an object by evaluating a "new" statement built from the parts
/// (a datablock of "None" is left out), then runs the spawn script, which can
/// refer to $SpawnObject. Null when nothing was made.
SimObject* spawnObject(const String& spawnClass, const String& spawnDataBlock, const String& spawnName,
                       const String& spawnProperties, const String& spawnScript);
/// Empty, or a letter or '_' followed by letters, digits and '_'.
bool isValidObjectName(const char* name);
/// Creates, fills and registers an object from its binary record (class
/// name, then the class's record); null, with an error line, when the class
/// is unknown or the record is malformed.
SimObject* restoreObjectStream(Stream& stream);

// ---- Kernel tables, for SimObject ----------------------------------------

namespace Detail
{
/// The id table once made (see getIdDictionary), else null.
extern SimIdDictionary* gIdDictionary;
SimIdDictionary* makeIdDictionary();
} // namespace Detail
/// Inline: every object made and deleted, and every lookup by id, asks it.
inline SimIdDictionary* getIdDictionary()
{
    SimIdDictionary* const ids = Detail::gIdDictionary;
    return ids ? ids : Detail::makeIdDictionary();
}
SimNameDictionary* getNameDictionary();
/// The persistent-id table from Sim::init to Sim::shutdown, else null.
SimPersistIdDictionary* getPersistIdDictionary();
/// The next registration of an object takes this id (once).
void setForcedId(SimObjectId id);
/// True (and the id) when a forced id was set; clears it.
bool takeForcedId(SimObjectId& id);
/// The next ordinary id, advancing the counter.
SimObjectId takeNextObjectId();
SimObjectId getNextObjectId();
void setNextObjectId(SimObjectId id);
} // namespace Sim
