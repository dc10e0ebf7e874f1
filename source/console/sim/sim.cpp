// The Sim kernel: start-up and shutdown, object lookup by text, unique names.
#include "console/sim/sim.h"

#include <cctype>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "console/sim/simDatablock.h"
#include "console/sim/simDictionary.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simPersistID.h"
#include "console/sim/simSet.h"
#include "core/module.h"
#include "core/strings/stringFunctions.h"

namespace
{
// State shared by the functions of the Sim namespace. The id dictionary is the exception: it hangs
// on Detail::gIdDictionary. A non-null rootGroup also serves as the mark that init() has run.
struct KernelState
{
    SimNameDictionary* nameDictionary = nullptr;
    SimPersistIdDictionary* persistIdDictionary = nullptr;
    SimGroup* rootGroup = nullptr;
    SimGroup* dataBlockGroup = nullptr;
    // Stays true after shutdown() has finished and is cleared only by the next init().
    bool shuttingDown = false;
    // Kept apart from forcedId so that no id value has to be reserved to mean "none".
    bool forcedIdSet = false;
    SimObjectId forcedId = 0;
    SimObjectId nextObjectId = Sim::DynamicObjectIdFirst;
};

KernelState gKernel;

/// The named sets and groups under the root group, in creation order (so
/// they take the ids 16451 upward in this order).
struct NamedObject
{
    const char* name;
    // Chooses between SimGroup and SimSet when init() creates the object.
    bool isGroup;
};

// The position in the table decides the id: ActiveActionMapSet gets 16451, ActionMapGroup as the
// fifteenth entry 16465, and the last of the 23 entries 16473. An entry inserted in the middle
// shifts the ids of all those after it.
constexpr NamedObject kNamedObjects[] = {
    {"ActiveActionMapSet", false},
    {"GhostAlwaysSet", false},
    {"WayPointSet", false},
    {"fxReplicatorSet", false},
    {"fxFoliageSet", false},
    {"MaterialSet", false},
    {"SFXSourceSet", false},
    {"SFXDescriptionSet", false},
    {"SFXTrackSet", false},
    {"SFXEnvironmentSet", false},
    {"SFXStateSet", false},
    {"SFXAmbienceSet", false},
    {"TerrainMaterialSet", false},
    {"DataBlockSet", false},
    {"ActionMapGroup", true},
    {"ClientGroup", true},
    {"GuiGroup", true},
    {"GuiDataGroup", true},
    {"TCPGroup", true},
    {"ClientConnectionGroup", true},
    {"SFXParameterGroup", true},
    {"BehaviorSet", false},
    {"sgMissionLightingFilterSet", false},
};

/// The local variable of the running script function named by the whole
/// text ('%' included), as an object; null when there is none.
SimObject* lookupLocalVariableObject(const char* text, bool& found)
{
    // Tells the caller whether the variable exists, which the returned pointer alone cannot: true
    // with a null result means that the variable is there but its value is the id of no object.
    found = false;
    const std::uint32_t depth = gEvalState.getStackDepth();
    // At depth 0 no script function is running, so there are no local variables. It also keeps
    // depth - 1 from wrapping around, as the depth is unsigned.
    if (depth == 0)
        return nullptr;
    VariableTable* frame = gEvalState.getFrame(depth - 1);
    if (!frame)
        return nullptr;
    // Uses lookup, not insert: a text that was never interned cannot be the name of a variable,
    // and asking for it should not grow the string table.
    const InternedString name = StringTable::get().lookup(text);
    if (name.isNull())
        return nullptr;
    VariableEntry* entry = frame->find(name);
    if (!entry)
        return nullptr;
    found = true;
    // The value is read as a number and looked up by id only; a variable holding an object's name
    // is not resolved through that name.
    return Sim::lookupObjectById(entry->mValue.getInt());
}

// Ties the kernel to the module system: init() runs after the GFX module's initialisation and
// shutdown() before GFX goes down, so Sim objects live only while GFX is up.
class SimModule : public Module
{
public:
    SimModule()
        : mAfterGfx(this, ModeInitialize, Dependency::DependencyAfter, "GFX"),
          mBeforeGfx(this, ModeShutdown, Dependency::DependencyBefore, "GFX")
    {
    }
    const char* getName() const override { return "Sim"; }
    void initialize() override { Sim::init(); }
    void shutdown() override { Sim::shutdown(); }

private:
    Dependency mAfterGfx;
    Dependency mBeforeGfx;
};

SimModule gSimModule;
} // namespace

namespace Sim
{
// ---------------------------------------------------------------------------
// Start-up and shutdown

void init()
{
    // A second call without a shutdown() in between does nothing. shutdown() resets the pointer,
    // so the kernel can be started again.
    if (gKernel.rootGroup)
        return;
    gKernel.shuttingDown = false;
    gKernel.forcedIdSet = false;
    initEventQueue();
    // Called for their side effect: both tables exist before the first object below is registered,
    // unless earlier registrations have already made them.
    getIdDictionary();
    getNameDictionary();

    SimGroup* root = new SimGroup;
    // The kernel's own reference to the root group, given back in shutdown().
    root->incRefCount();
    // Id and name are set before addToSim(), so that the group is registered under its fixed id
    // instead of one from the counter.
    root->setId(RootGroupId);
    root->assignName("RootGroup");
    if (!root->addToSim())
        Con::errorLine("Sim::init - the root group could not be registered");
    gKernel.rootGroup = root;

    // Set after the root group is registered, so that the objects created from the table are
    // numbered from this value in table order.
    gKernel.nextObjectId = DynamicObjectIdFirst;

    for (const NamedObject& named : kNamedObjects)
    {
        // A SimGroup is also a SimSet, so one pointer type serves both kinds.
        SimSet* object = named.isGroup ? new SimGroup : new SimSet;
        object->assignName(named.name);
        if (!object->addToSim())
            Con::errorLine("Sim::init - %s could not be registered", named.name);
        // The name is locked only once it has been assigned; engine code and scripts find these
        // objects by name.
        object->setNameChangeAllowed(false);
        root->addObject(object);
    }

    // Created outside the table because it has a class of its own. It comes after the table's
    // objects and so does not disturb their ids.
    auto* dataBlocks = new SimDataBlockGroup;
    dataBlocks->assignName("DataBlockGroup");
    if (!dataBlocks->addToSim())
        Con::errorLine("Sim::init - DataBlockGroup could not be registered");
    root->addObject(dataBlocks);
    gKernel.dataBlockGroup = dataBlocks;

    gKernel.persistIdDictionary = new SimPersistIdDictionary;
}

void shutdown()
{
    if (!gKernel.rootGroup)
        return;
    // Set before anything is deleted, so that code running during the deletions below can ask
    // isShuttingDown().
    gKernel.shuttingDown = true;

    SimGroup* root = gKernel.rootGroup;
    // Gives back the reference taken in init() before the group is deleted. Its members go with
    // it.
    root->decRefCount();
    root->deleteObject();
    // Cleared only after the deletion, so getRootGroup() still answers while members are being
    // removed.
    gKernel.rootGroup = nullptr;
    gKernel.dataBlockGroup = nullptr;

    // The tables go after the objects that are entered in them. Both are created on demand, so a
    // lookup made later than this would start a fresh, empty table; the pointers are nulled for
    // that same mechanism to work at the next start.
    delete gKernel.nameDictionary;
    gKernel.nameDictionary = nullptr;
    delete Detail::gIdDictionary;
    Detail::gIdDictionary = nullptr;

    shutdownEventQueue();

    delete gKernel.persistIdDictionary;
    gKernel.persistIdDictionary = nullptr;
}

bool isShuttingDown()
{
    return gKernel.shuttingDown;
}

SimGroup* getRootGroup()
{
    return gKernel.rootGroup;
}

SimGroup* getDataBlockGroup()
{
    return gKernel.dataBlockGroup;
}

// ---------------------------------------------------------------------------
// Tables

// The tables come into being on first use, so that objects registered before
// Sim::init (console start-up, tests of the class registry) are findable too.
SimPersistIdDictionary* getPersistIdDictionary()
{
    // Not created on demand, unlike the id and name tables: the result is null until init() has
    // reached its end and again after shutdown().
    return gKernel.persistIdDictionary;
}

SimIdDictionary* Detail::gIdDictionary = nullptr;

SimIdDictionary* Detail::makeIdDictionary()
{
    if (!gIdDictionary)
        gIdDictionary = new SimIdDictionary;
    return gIdDictionary;
}

SimNameDictionary* getNameDictionary()
{
    if (!gKernel.nameDictionary)
        gKernel.nameDictionary = new SimNameDictionary(SimNameDictionary::KernelLink);
    return gKernel.nameDictionary;
}

// Holds one id at a time; a second call before the id is taken replaces the first.
void setForcedId(SimObjectId id)
{
    gKernel.forcedIdSet = true;
    gKernel.forcedId = id;
}

// Hands out the forced id once. After setForcedId(2000) the first call returns true with id 2000,
// and the next returns false and leaves the caller's variable untouched.
bool takeForcedId(SimObjectId& id)
{
    if (!gKernel.forcedIdSet)
        return false;
    gKernel.forcedIdSet = false;
    id = gKernel.forcedId;
    return true;
}

// Returns the current value and then steps on: with the counter at 16451 the caller gets 16451 and
// the next one 16452. getNextObjectId() shows the same value without using it up.
SimObjectId takeNextObjectId()
{
    return gKernel.nextObjectId++;
}

SimObjectId getNextObjectId()
{
    return gKernel.nextObjectId;
}

void setNextObjectId(SimObjectId id)
{
    gKernel.nextObjectId = id;
}

// ---------------------------------------------------------------------------
// Lookup

SimObject* lookupObjectById(SimObjectId id)
{
    return getIdDictionary()->find(id);
}

// The first character picks the kind of lookup: '%' a local variable, '/' a path from the root
// group, a digit an id, anything else a name. An id or a name may be followed by '/' and a path of
// children. Null means that nothing was found.
SimObject* lookupObject(const char* text)
{
    if (!text)
        return nullptr;

    if (text[0] == '%')
    {
        bool found = false;
        SimObject* object = lookupLocalVariableObject(text, found);
        // An existing variable settles the matter even when its object is gone: null is returned
        // and no object of that name is tried.
        if (found)
            return object;
        // Otherwise the whole text, '%' included, is looked up as a name below.
    }
    else if (text[0] == '/')
        return gKernel.rootGroup ? gKernel.rootGroup->findChildByPath(text + 1) : nullptr;
    else if (text[0] >= '0' && text[0] <= '9')
    {
        // A number beyond 32 bits names no object (rather than wrapping
        // around onto one), whatever follows it.
        std::uint64_t id = 0;
        // Reads digits up to the end or the first '/'. For "1234/turret" the id is 1234 when the
        // slash is met, and "turret" is then searched for below that object.
        for (const char* walk = text; *walk; ++walk)
        {
            if (*walk == '/')
            {
                SimObject* object = lookupObjectById(static_cast<SimObjectId>(id));
                return object ? object->findChildByPath(walk + 1) : nullptr;
            }
            // A text such as "12ab" ends here and is not tried as a name, in line with
            // isValidObjectName(), which rejects a leading digit.
            if (*walk < '0' || *walk > '9')
                return nullptr;
            id = id * 10 + static_cast<std::uint64_t>(*walk - '0');
            // Tested after every digit, so the 64-bit sum cannot overflow however long the text
            // is. "4294967295" still passes, "4294967296" gives null.
            if (id > 0xFFFFFFFFu)
                return nullptr;
        }
        return lookupObjectById(static_cast<SimObjectId>(id));
    }

    // Only the first slash separates name from path: "Hud/bar/text" looks up "Hud" and passes
    // "bar/text" on to it.
    const char* slash = std::strchr(text, '/');
    const std::size_t length = slash ? static_cast<std::size_t>(slash - text) : std::strlen(text);
    // A text that was never interned cannot be any object's name.
    const InternedString name = StringTable::get().lookupn(text, length);
    if (name.isNull())
        return nullptr;
    SimObject* object = getNameDictionary()->find(name);
    if (slash)
        return object ? object->findChildByPath(slash + 1) : nullptr;
    return object;
}

SimObject* findObjectByDeclaration(const char* fileName, std::int32_t line)
{
    if (!fileName || line < 0 || !gKernel.rootGroup)
        return nullptr;
    return gKernel.rootGroup->findObjectByDeclaration(fileName, line);
}

// ---------------------------------------------------------------------------
// Names

String getUniqueName(const char* baseName)
{
    // An empty result means that no name could be given, either for want of a base name or because
    // every attempt failed, so callers have to check for it.
    if (!baseName || !*baseName)
        return String();
    if (!lookupObject(baseName))
        return String(baseName);

    // Stands at -1 before the call that splits the base name into stem and number.
    std::int32_t trailing = -1;
    const String stem = String::splitTrailingNumber(String(baseName), trailing);
    // Wide enough that the most negative trailing number has an absolute value.
    std::int64_t number = trailing;
    // Counts on from the number in the name: 7 gives 8, so a taken "Door7" is followed by "Door8".
    // A value of -1 gives 1 + 1 = 2, making 2 the first number tried.
    number = (number < 0 ? -number : number) + 1;
    // Bounded, so that a crowded name range cannot stall the caller: starting from 8, the numbers
    // 8 to 107 are tried.
    for (std::int32_t attempt = 0; attempt < 100; ++attempt, ++number)
    {
        String candidate = String::format("%s%lld", stem.c_str(), static_cast<long long>(number));
        if (!lookupObject(candidate.c_str()))
            return candidate;
    }
    Con::errorLine("Sim::getUniqueName( %s ) - failed after %d attempts", baseName, 100);
    return String();
}

String getUniqueInternalName(const char* baseName, SimSet* set, bool searchChildren)
{
    // Interned at once, because the search in the set takes an interned name.
    const InternedString base = StringTable::get().insert(baseName);
    if (!*base.c_str())
        return String();
    // Uniqueness matters only within this set, and below it with searchChildren, not across the
    // whole Sim. Without a set nothing can clash. Past this test the set is known to be non-null,
    // which the loop relies on.
    if (!set || !set->findObjectByInternalName(base, searchChildren))
        return String(base.c_str());

    std::int32_t trailing = -1;
    const String stem = String::splitTrailingNumber(String(base.c_str()), trailing);
    // Starts one above the trailing number, so 7 gives 8. A value of -1 gives 0 here, whereas
    // getUniqueName() begins at 2.
    std::int64_t number = static_cast<std::int64_t>(trailing) + 1;
    char buffer[512];
    for (std::int32_t attempt = 0; attempt < 100; ++attempt, ++number)
    {
        (void)formatToBuffer(buffer, sizeof(buffer), "%s%lld", stem.c_str(), static_cast<long long>(number));
        // Each name tried is entered in the string table, including those that turn out to be
        // taken.
        const InternedString candidate = StringTable::get().insert(buffer);
        if (!set->findObjectByInternalName(candidate, searchChildren))
            return String(candidate.c_str());
    }
    Con::errorLine("Sim::getUniqueInternalName( %s ) - failed after %d attempts", baseName, 100);
    return String();
}

namespace
{
/// A class, object or datablock name pasted into script text: an identifier,
/// or (for a datablock) a decimal id.
bool isPastableName(const String& text, bool allowId)
{
    // Name and datablock are optional, so empty text passes; spawnObject() has already refused an
    // empty class by then.
    if (text.isEmpty())
        return true;
    if (allowId)
    {
        bool digits = true;
        // One character that is no digit clears the flag. "12a" is then judged as an identifier
        // and fails on its first character.
        for (const char* walk = text.c_str(); *walk; ++walk)
            digits = digits && *walk >= '0' && *walk <= '9';
        if (digits)
            return true;
    }
    return isValidObjectName(text.c_str());
}
} // namespace

SimObject* spawnObject(const String& spawnClass, const String& spawnDataBlock, const String& spawnName,
                       const String& spawnProperties, const String& spawnScript)
{
    if (spawnClass.isEmpty())
    {
        Con::errorLine("Unable to spawn an object without a spawnClass");
        return nullptr;
    }
    // The names are pasted into a statement: anything but a name would change
    // what the statement does.
    if (!isPastableName(spawnClass, false) || !isPastableName(spawnName, false) ||
        !isPastableName(spawnDataBlock, true))
    {
        Con::errorLine("Sim::spawnObject - refusing a class, name or datablock that is not a plain name");
        return nullptr;
    }

    // For class "Item", name "box" and datablock "Crate" the finished text is: $SpawnObject = new
    // Item(box) { datablock = Crate; };
    String text = String("$SpawnObject = new ") + spawnClass + "(" + spawnName + ") { ";
    // "None" in any letter case counts as no datablock, so the assignment is left out.
    if (!spawnDataBlock.isEmpty() && !spawnDataBlock.equal(String("None"), String::NoCase))
        text += String("datablock = ") + spawnDataBlock + "; ";
    // Pasted as it stands, so it must consist of complete field assignments, each with its own
    // semicolon.
    if (!spawnProperties.isEmpty())
        text += spawnProperties + " ";
    text += "};";
    // Cleared first: a statement the script engine rejects must not leave
    // an earlier spawn's id to be taken for this one.
    Con::setVariableText("$SpawnObject", "");
    Con::evaluateText(text.c_str(), false, nullptr);

    // Looked up before spawnScript runs, so the result is the object just created even if that
    // script assigns $SpawnObject anew. The script runs whether or not the creation succeeded.
    SimObject* object = lookupObject(Con::getVariableText("$SpawnObject"));
    if (!spawnScript.isEmpty())
        Con::evaluateText(spawnScript.c_str(), true, nullptr);
    return object;
}

// Accepts a letter or underscore followed by letters, digits and underscores: "_a1" passes, "1a"
// and "a-b" do not. Null or empty text is valid too, since an object may go without a name.
bool isValidObjectName(const char* name)
{
    if (!name || !*name)
        return true;
    // The cast is needed because the character functions are undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    const auto first = static_cast<unsigned char>(name[0]);
    if (!std::isalpha(first) && first != '_')
        return false;
    for (const char* walk = name + 1; *walk; ++walk)
    {
        const auto c = static_cast<unsigned char>(*walk);
        if (!std::isalnum(c) && c != '_')
            return false;
    }
    return true;
}
} // namespace Sim

// ---------------------------------------------------------------------------
// Script functions

namespace
{
const ConsoleExportHeader<std::int32_t(const char*)> kNameToID{"S32", "( const char* object )", ""};
const ConsoleExportHeader<bool(const char*)> kIsObject{"bool", "( const char* object )", ""};
const ConsoleExportHeader<const char*(const char*)> kGetUniqueName{"String", "( const char* baseName )", ""};
const ConsoleExportHeader<const char*(const char*, SimSet*, bool)> kGetUniqueInternalName{
    "String", "( const char* baseName, SimSet* set, bool searchChildren )", ""};
// Four defaults for five parameters: they belong to the last four, and spawnClass has to be given.
// This matches the limits of 2 to 6 in the definition below.
const ConsoleExportHeader<std::int32_t(String, String, String, String, String)> kSpawnObject{
    "S32",
    "( String spawnClass, String spawnDataBlock, String spawnName, String spawnProperties, String "
    "spawnScript )",
    "( \"\", \"\", \"\", \"\" )"};
const ConsoleExportHeader<bool(const char*)> kIsValidObjectName{"bool", "( const char* name )", ""};
} // namespace

// The argument limits count the function name in argv[0], so 2, 2 stands for exactly one argument.
// A failed lookup gives -1, not 0.
ConsoleFunction(nameToID, std::int32_t, 2, 2, "nameToID(object)", Exported, &kNameToID)
{
    SimObject* object = Sim::lookupObject(argv[1].getText());
    return object ? static_cast<std::int32_t>(object->getId()) : -1;
}

ConsoleFunction(isObject, bool, 2, 2, "isObject(object)", Exported, &kIsObject)
{
    const char* text = argv[1].getText();
    // Empty text and "0" are the usual ways for a script to say "no object", so they are answered
    // without a lookup.
    if (!*text || std::strcmp(text, "0") == 0)
        return false;
    return Sim::lookupObject(text) != nullptr;
}

ConsoleFunction(
    getUniqueName, const char*, 2, 2,
    "( String baseName )\n@brief Returns a unique unused SimObject name based on a given base name.",
    Exported, &kGetUniqueName)
{
    // The String is a temporary that dies with this statement, so its text is copied to storage
    // that outlasts the call.
    return Con::copyStringToReturnText(Sim::getUniqueName(argv[1].getText()));
}

ConsoleFunction(getUniqueInternalName, const char*, 4, 4,
                "( String baseName, SimSet set, bool searchChildren )", Exported, &kGetUniqueInternalName)
{
    // dynamic_cast passes a null pointer through, so the one test below covers both an unknown
    // object and one that is not a set.
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject(argv[2].getText()));
    if (!set)
    {
        Con::errorLine("getUniqueInternalName() - invalid parameter for SimSet.");
        return "";
    }
    return Con::copyStringToReturnText(Sim::getUniqueInternalName(argv[1].getText(), set, argv[3].getBool()));
}

ConsoleFunction(spawnObject, std::int32_t, 2, 6,
                "spawnObject(class [, dataBlock, name, properties, script])@hide", Exported, &kSpawnObject)
{
    // Arguments left out are read as empty text, which spawnObject() takes as "not given". The
    // test against argc keeps the lambda from reading past the end of argv: with one argument argc
    // is 2, and only index 1 is read.
    const auto text = [argc, argv](std::int32_t index)
    { return String(index < argc ? argv[index].getText() : ""); };
    SimObject* object = Sim::spawnObject(text(1), text(2), text(3), text(4), text(5));
    return object ? static_cast<std::int32_t>(object->getId()) : -1;
}

ConsoleFunction(isValidObjectName, bool, 2, 2, "( string name )", Exported, &kIsValidObjectName)
{
    return Sim::isValidObjectName(argv[1].getText());
}
