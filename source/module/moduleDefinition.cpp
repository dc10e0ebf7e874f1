// ModuleDefinition: fields with their lock, the dependency list and its text
// form, saving, and the script and engine interface.
#include "module/moduleDefinition.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "module/moduleManager.h"
#include "persistence/vrix/vrix.h"

namespace
{
// Describes one module through fields that script and module files set as text and C++ sets
// through typed methods. Both routes of setting a field end at the same lock test, which warns and
// drops the change once the definition is locked. Dependencies live in a list but appear to the
// field system as one text, so parsing and printing must stay each other's counterpart. Saving
// writes the object to its own file path, with a write check on most fields leaving out defaults
// and values that exist only at run time. The script helpers at the end wrap the C++ methods.
constexpr const char* kModuleDefinitionDoc = "Defines a module which can be loaded by a module manager.";

std::int32_t gTypeModuleDefinitionRefId = -1;
SimObjectRefConsoleBaseType<ModuleDefinition> gTypeModuleDefinitionRef(&gTypeModuleDefinitionRefId,
                                                                       "TypeModuleDefinitionRef");

// Null is stored as the empty text. Interning is what lets the dependency methods compare module
// ids with ==.
InternedString internModuleText(const char* text)
{
    return StringTable::get().insert(text ? text : "");
}

// Reading stops at the first character that is not part of a number: "12abc" gives 12 and "abc" or
// null gives 0. A negative number wraps, so "-1" becomes 4294967295.
std::uint32_t readModuleNumber(const char* text)
{
    return static_cast<std::uint32_t>(std::strtol(text ? text : "", nullptr, 10));
}

// Write checks: optional fields are written only away from their defaults.
template <InternedString ModuleDefinition::*Member>
bool writeWhenNotEmpty(void* object, InternedString)
{
    // The member is a template argument, so each field gets its own plain function for
    // registerFields to pass.
    const InternedString value = static_cast<ModuleDefinition*>(object)->*Member;
    return !value.isNull() && *value.c_str() != '\0';
}

// For values that belong to the running program and must not reach the module file.
bool writeModuleNever(void*, InternedString)
{
    return false;
}
} // namespace

ConcreteClassRep<ModuleDefinition> ModuleDefinition::sClassRep("ModuleDefinition", "TypeModuleDefinition",
                                                               &SimSet::sClassRep, "Modules",
                                                               kModuleDefinitionDoc);

const EngineTypeInfo* ModuleDefinition::staticGetType()
{
    // Built on the first call and then shared; the SimSet description is requested as its parent.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ModuleDefinition, _Private::_ConcreteClassBase<ModuleDefinition>>>
        sType("ModuleDefinition", &EngineExportScope::root(), kModuleDefinitionDoc, SimSet::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ModuleDefinition::getType() const
{
    return staticGetType();
}

ModuleDefinition::ModuleDefinition()
{
    const InternedString empty = StringTable::get().getEmptyName();
    // Starting from the empty name lets code call c_str() on these members without a null test. A
    // new text member belongs in this list too.
    for (InternedString* text :
         {&mModuleId, &mDescription, &mAuthor, &mGroup, &mType, &mDependenciesSlot, &mScriptFile,
          &mCreateFunction, &mDestroyFunction, &mAssetTagsManifest, &mModulePath, &mModuleFile,
          &mModuleFilePath, &mModuleScriptFilePath, &mSignature})
        *text = empty;
}

ModuleDefinition::~ModuleDefinition()
{
    // The asset definitions belong to the asset manager.
    mModuleAssets.clear();
    mDependencies.clear();
}

// ---------------------------------------------------------------------------
// Fields

template <InternedString ModuleDefinition::*Member>
bool ModuleDefinition::setTextField(void* object, const char*, const char* data)
{
    auto* definition = static_cast<ModuleDefinition*>(object);
    // The lock test and the interning both happen in setInterned. The false returned below is also
    // what refuseSet returns to keep a field unchanged: the field system has nothing left to
    // store.
    definition->setInterned(definition->*Member, data);
    return false;
}

template <std::uint32_t ModuleDefinition::*Member>
bool ModuleDefinition::setNumberField(void* object, const char*, const char* data)
{
    auto* definition = static_cast<ModuleDefinition*>(object);
    // A locked definition keeps its number and only a warning is printed.
    if (definition->checkUnlocked())
        definition->*Member = readModuleNumber(data);
    return false;
}

template <bool ModuleDefinition::*Member>
bool ModuleDefinition::setFlagField(void* object, const char*, const char* data)
{
    auto* definition = static_cast<ModuleDefinition*>(object);
    // Null data is read as an empty text before the conversion to a flag.
    if (definition->checkUnlocked())
        definition->*Member = EngineAPI::textToBool(data ? data : "");
    return false;
}

bool ModuleDefinition::setDependenciesField(void* object, const char*, const char* data)
{
    auto* definition = static_cast<ModuleDefinition*>(object);
    // The new text replaces the whole list instead of adding to it. Parsing happens even when the
    // definition is locked; setDependencies then discards the result.
    definition->setDependencies(parseDependencies(data));
    return false;
}

const char* ModuleDefinition::getDependenciesField(void* object, const char*)
{
    // The printed list is a temporary String, so it is copied into console return storage before
    // the temporary ends.
    return Con::copyStringToReturnText(static_cast<ModuleDefinition*>(object)->dependenciesText());
}

// Drops the value without the warning a locked definition prints. Fields using it change only from
// C++.
bool ModuleDefinition::refuseSet(void*, const char*, const char*)
{
    return false;
}

void ModuleDefinition::registerFields()
{
    // The inherited fields are registered before the module's own.
    SimSet::registerFields();

    using Self = ModuleDefinition;
    // After the offset come the setter, the getter and the write check. A null getter leaves
    // reading to the field's type and offset, and a null write check sets no condition on saving.
    addGuardedField("ModuleId", TypeString, fieldOffset(&Self::mModuleId), &setTextField<&Self::mModuleId>,
                    nullptr, nullptr, 1,
                    "A unique string Id for the module.  It can contain any characters except a comma or "
                    "semi-colon (the asset scope character).");
    addGuardedField("VersionId", TypeS32, fieldOffset(&Self::mVersionId), &setNumberField<&Self::mVersionId>,
                    nullptr, nullptr, 1,
                    "The version Id.  Breaking changes to a module should use a higher version Id.");
    // A build Id of 0 is left out of the file, since a missing entry means the same.
    addGuardedField(
        "BuildId", TypeS32, fieldOffset(&Self::mBuildId), &setNumberField<&Self::mBuildId>, nullptr,
        [](void* object, InternedString) { return static_cast<Self*>(object)->mBuildId != 0; }, 1,
        "The build Id.  Non-breaking changes to a module should use a higher build Id.  Optional: If not "
        "specified then the build Id will be zero.");
    // The check is inverted compared with the flags below: enabled is the default, so only a
    // disabled module writes this field.
    addGuardedField(
        "Enabled", TypeBool, fieldOffset(&Self::mEnabled), &setFlagField<&Self::mEnabled>, nullptr,
        [](void* object, InternedString) { return !static_cast<Self*>(object)->mEnabled; }, 1,
        "Whether the module is enabled or not.  When disabled, it is effectively ignored.  Optional: If not "
        "specified then the module is enabled.");
    // Written only when set, as are the two flags that follow; a missing entry reads as false.
    addGuardedField(
        "Synchronized", TypeBool, fieldOffset(&Self::mSynchronized), &setFlagField<&Self::mSynchronized>,
        nullptr, [](void* object, InternedString) { return static_cast<Self*>(object)->mSynchronized; }, 1,
        "Whether the module should be synchronized or not.  Optional: If not specified then the module is "
        "not synchronized.");
    addGuardedField(
        "Deprecated", TypeBool, fieldOffset(&Self::mDeprecated), &setFlagField<&Self::mDeprecated>, nullptr,
        [](void* object, InternedString) { return static_cast<Self*>(object)->mDeprecated; }, 1,
        "Whether the module is deprecated or not.  Optional: If not specified then the module is not "
        "deprecated.");
    addGuardedField(
        "CriticalMerge", TypeBool, fieldOffset(&Self::mCriticalMerge), &setFlagField<&Self::mCriticalMerge>,
        nullptr, [](void* object, InternedString) { return static_cast<Self*>(object)->mCriticalMerge; }, 1,
        "Whether the merging of a module prior to a restart is critical or not.  Optional: If not specified "
        "then the module is not merge critical.");
    addGuardedField("Description", TypeString, fieldOffset(&Self::mDescription),
                    &setTextField<&Self::mDescription>, nullptr, &writeWhenNotEmpty<&Self::mDescription>, 1,
                    "The description typically used for debugging purposes but can be used for anything.");
    addGuardedField("Author", TypeString, fieldOffset(&Self::mAuthor), &setTextField<&Self::mAuthor>, nullptr,
                    &writeWhenNotEmpty<&Self::mAuthor>, 1, "The author of the module.");
    // Has no write check because the group is saved even when empty; fieldWriteFilter makes the
    // matching exception.
    addGuardedField("Group", TypeString, fieldOffset(&Self::mGroup), &setTextField<&Self::mGroup>, nullptr,
                    nullptr, 1, "The module group used typically when loading modules as a group.");
    addGuardedField("Type", TypeString, fieldOffset(&Self::mType), &setTextField<&Self::mType>, nullptr,
                    &writeWhenNotEmpty<&Self::mType>, 1,
                    "The module type typically used to distinguish modules during module enumeration.  "
                    "Optional: If not specified then the type is empty although this can still be used as a "
                    "pseudo 'global' type for instance.");
    // mDependenciesSlot only gives the field an address. The setter and getter work on
    // mDependencies, so the write check must look at that list and not at the slot, which stays
    // empty.
    addGuardedField(
        "Dependencies", TypeString, fieldOffset(&Self::mDependenciesSlot), &setDependenciesField,
        &getDependenciesField,
        [](void* object, InternedString) { return !static_cast<Self*>(object)->mDependencies.empty(); }, 1,
        "A comma-separated list of module Ids/VersionIds (<ModuleId>=<VersionId>,<ModuleId>=<VersionId>,etc) "
        "which this module depends upon. Optional: If not specified then no dependencies are assumed.");
    addGuardedField("ScriptFile", TypeString, fieldOffset(&Self::mScriptFile),
                    &setTextField<&Self::mScriptFile>, nullptr, &writeWhenNotEmpty<&Self::mScriptFile>, 1,
                    "The name of the script file to compile when loading the module.  Optional.");
    addGuardedField("CreateFunction", TypeString, fieldOffset(&Self::mCreateFunction),
                    &setTextField<&Self::mCreateFunction>, nullptr,
                    &writeWhenNotEmpty<&Self::mCreateFunction>, 1,
                    "The name of the function used to create the module.  Optional: If not specified then no "
                    "create function is called.");
    addGuardedField(
        "DestroyFunction", TypeString, fieldOffset(&Self::mDestroyFunction),
        &setTextField<&Self::mDestroyFunction>, nullptr, &writeWhenNotEmpty<&Self::mDestroyFunction>, 1,
        "The name of the function used to destroy the module.  Optional: If not specified then no "
        "destroy function is called.");
    addGuardedField(
        "AssetTagsManifest", TypeString, fieldOffset(&Self::mAssetTagsManifest),
        &setTextField<&Self::mAssetTagsManifest>, nullptr, &writeWhenNotEmpty<&Self::mAssetTagsManifest>, 1,
        "The name of tags asset manifest file if this module contains asset tags.  Optional: If not "
        "specified then no asset tags will be found for this module.  Currently, only a single "
        "asset tag manifest should exist.");
    // From here to the end the fields are readable from script but refuse to be set and are never
    // saved, because they describe the loaded module and not its definition.
    addGuardedField("ScopeSet", TypeS32, fieldOffset(&Self::mScopeSet), &refuseSet, nullptr,
                    &writeModuleNever, 1,
                    "The scope set used to control the lifetime scope of objects that the module uses.  "
                    "Objects added to this set are destroyed automatically when the module is unloaded.");
    addGuardedField("ModulePath", TypeString, fieldOffset(&Self::mModulePath), &refuseSet, nullptr,
                    &writeModuleNever, 1,
                    "The path of the module.  This is read-only and is available only after the module has "
                    "been registered by a module manager.");
    addGuardedField("ModuleFile", TypeString, fieldOffset(&Self::mModuleFile), &refuseSet, nullptr,
                    &writeModuleNever, 1,
                    "The file of the module.  This is read-only and is available only after the module has "
                    "been registered by a module manager.");
    addGuardedField("ModuleFilePath", TypeString, fieldOffset(&Self::mModuleFilePath), &refuseSet, nullptr,
                    &writeModuleNever, 1,
                    "The file-path of the module definition.  This is read-only and is available only after "
                    "the module has been registered by a module manager.");
    addGuardedField(
        "ModuleScriptFilePath", TypeString, fieldOffset(&Self::mModuleScriptFilePath), &refuseSet, nullptr,
        &writeModuleNever, 1,
        "The file-path of the script-file referenced in the module definition.  This is read-only "
        "and is available only after the module has been registered by a module manager.");
    addGuardedField("Signature", TypeString, fieldOffset(&Self::mSignature), &refuseSet, nullptr,
                    &writeModuleNever, 1,
                    "A unique signature of the module definition based upon its Id, version and build.  This "
                    "is read-only and is available only after the module has been registered by a module "
                    "manager.");
}

// Tells the setters whether they may go on, and prints the warning itself so that callers need
// only skip their assignment.
bool ModuleDefinition::checkUnlocked() const
{
    if (!mModuleLocked)
        return true;
    Con::warnLine("Ignoring changes for locked module definition.");
    return false;
}

// The member must belong to this object, since it is this object's lock that is tested. Text for a
// locked definition is not interned at all.
void ModuleDefinition::setInterned(InternedString& member, const char* text)
{
    if (checkUnlocked())
        member = internModuleText(text);
}

// Like the other text setters below, it accepts null and stores the empty text.
void ModuleDefinition::setModuleId(const char* id)
{
    setInterned(mModuleId, id);
}
void ModuleDefinition::setVersionId(std::uint32_t versionId)
{
    if (checkUnlocked())
        mVersionId = versionId;
}
void ModuleDefinition::setBuildId(std::uint32_t buildId)
{
    if (checkUnlocked())
        mBuildId = buildId;
}
void ModuleDefinition::setEnabled(bool enabled)
{
    if (checkUnlocked())
        mEnabled = enabled;
}
void ModuleDefinition::setSynchronized(bool synchronized)
{
    if (checkUnlocked())
        mSynchronized = synchronized;
}
void ModuleDefinition::setDeprecated(bool deprecated)
{
    if (checkUnlocked())
        mDeprecated = deprecated;
}
void ModuleDefinition::setCriticalMerge(bool critical)
{
    if (checkUnlocked())
        mCriticalMerge = critical;
}
void ModuleDefinition::setModuleDescription(const char* text)
{
    setInterned(mDescription, text);
}
void ModuleDefinition::setAuthor(const char* text)
{
    setInterned(mAuthor, text);
}
void ModuleDefinition::setModuleGroup(const char* text)
{
    setInterned(mGroup, text);
}
void ModuleDefinition::setModuleType(const char* text)
{
    setInterned(mType, text);
}
void ModuleDefinition::setScriptFile(const char* text)
{
    setInterned(mScriptFile, text);
}
void ModuleDefinition::setCreateFunction(const char* text)
{
    setInterned(mCreateFunction, text);
}
void ModuleDefinition::setDestroyFunction(const char* text)
{
    setInterned(mDestroyFunction, text);
}
void ModuleDefinition::setAssetTagsManifest(const char* text)
{
    setInterned(mAssetTagsManifest, text);
}
// This and the four setters after it fill fields that script cannot set. They obey the lock as
// well, so they have to be called before the definition is locked.
void ModuleDefinition::setModulePath(const char* path)
{
    setInterned(mModulePath, path);
}
void ModuleDefinition::setModuleFile(const char* file)
{
    setInterned(mModuleFile, file);
}
// save() writes to this path and refuses to run while it is empty.
void ModuleDefinition::setModuleFilePath(const char* path)
{
    setInterned(mModuleFilePath, path);
}
void ModuleDefinition::setModuleScriptFilePath(const char* path)
{
    setInterned(mModuleScriptFilePath, path);
}
void ModuleDefinition::setSignature(const char* signature)
{
    setInterned(mSignature, signature);
}

// ---------------------------------------------------------------------------
// Dependencies

void ModuleDefinition::setDependencies(const DependencyList& dependencies)
{
    // The list is copied as given, without a search for repeated module ids.
    if (checkUnlocked())
        mDependencies = dependencies;
}

// On failure out is left untouched.
bool ModuleDefinition::getDependency(std::uint32_t index, ModuleDependency& out) const
{
    if (index >= mDependencies.size())
    {
        // The cast matches %d, so an index above 2147483647 is printed as a negative number.
        Con::warnLine("Could not get module dependency '%d' as it is out of range.",
                      static_cast<std::int32_t>(index));
        return false;
    }
    out = mDependencies[index];
    return true;
}

bool ModuleDefinition::addDependency(const char* moduleId, std::uint32_t versionId)
{
    const InternedString id = internModuleText(moduleId);
    // The module id alone decides, whatever the version. With "core" at version 1 in the list,
    // adding "core" at version 2 is refused and version 1 stays.
    for (const ModuleDependency& dependency : mDependencies)
        if (dependency.mModuleId == id)
        {
            Con::warnLine("Could not add dependency of module Id '%s' at version Id '%d' as the module Id is "
                          "already a dependency.",
                          id.c_str(), static_cast<std::int32_t>(versionId));
            return false;
        }
    // Entries keep the order in which they were added, and that is also the order in which they
    // are printed.
    mDependencies.push_back({id, versionId});
    return true;
}

bool ModuleDefinition::removeDependency(const char* moduleId)
{
    const InternedString id = internModuleText(moduleId);
    for (std::uint32_t i = 0; i < mDependencies.size(); ++i)
        if (mDependencies[i].mModuleId == id)
        {
            // The index loop must end after the erase, as the later entries have moved. Only the
            // first match goes, which matters for a list set as a whole that repeats an id.
            mDependencies.erase(i);
            return true;
        }
    Con::warnLine("Could not remove dependency of module Id '%s' as the module Id is not a dependency.",
                  id.c_str());
    return false;
}

// The list is printed whole, however long: a cut list would drop
// dependencies when the definition is saved.
String ModuleDefinition::dependenciesText() const
{
    String text;
    // Enough for the ten digits of 4294967295 and the terminator.
    char version[16];
    for (std::uint32_t i = 0; i < mDependencies.size(); ++i)
    {
        const ModuleDependency& dependency = mDependencies[i];
        // Version 0 means any version and is printed as "*". The entries core at 1 and ui at 0
        // give "core=1,ui=*", which parseDependencies reads back.
        if (dependency.mVersionId == 0)
            std::snprintf(version, sizeof(version), "*");
        else
            std::snprintf(version, sizeof(version), "%u", dependency.mVersionId);
        if (i > 0)
            text += ",";
        text += dependency.mModuleId.c_str();
        text += "=";
        text += version;
    }
    return text;
}

// dependencies -> unit (',' unit)* [',']
// unit         -> moduleId ['=' version ['=' ...]]
ModuleDefinition::DependencyList ModuleDefinition::parseDependencies(const char* text)
{
    // A longer unit is cut to this length, not rejected.
    constexpr std::size_t MaxUnitLength = 2047;
    DependencyList list;
    // Null parses as an empty text and gives an empty list.
    std::string_view rest(text ? text : "");
    while (!rest.empty())
    {
        const std::size_t comma = rest.find(',');
        // Without a comma the search gives npos, and substr then takes all that is left.
        std::string_view unit = rest.substr(0, comma);
        // A trailing comma leaves nothing behind it, so the loop ends without an extra entry:
        // "core=1,ui=*," gives two.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (unit.size() > MaxUnitLength)
            unit = unit.substr(0, MaxUnitLength);

        const std::size_t equals = unit.find('=');
        ModuleDependency dependency;
        // insertn takes a length because the view has no terminator of its own. Without '=' the
        // whole unit is the id. Spaces are not trimmed, so the id in "core=1, ui=2" after the
        // comma begins with a space.
        dependency.mModuleId = StringTable::get().insertn(unit.data(), unit.substr(0, equals).size());
        if (equals != std::string_view::npos)
        {
            std::string_view version = unit.substr(equals + 1);
            // A second '=' ends the version, so "core=2=x" gives version 2.
            version = version.substr(0, version.find('='));
            // An empty version or one that starts with '*' keeps the default of ModuleDependency.
            // The std::string copy adds the terminator that the number reader needs.
            if (!version.empty() && version.front() != '*')
                dependency.mVersionId = readModuleNumber(std::string(version).c_str());
        }
        // Order and repeated ids are kept; the check against duplicates is made only in
        // addDependency.
        list.push_back(dependency);
    }
    return list;
}

// ---------------------------------------------------------------------------
// Saving

bool ModuleDefinition::fieldWriteFilter(InternedString slotName, const char* value)
{
    // Settled before the base class is asked, so its filter cannot leave the group out.
    if (slotName == StringTable::get().insert("Group"))
        return true;
    return SimSet::fieldWriteFilter(slotName, value);
}

bool ModuleDefinition::save()
{
    // The null test must come first, because the second test reads the first character. Nothing is
    // written without a path.
    if (mModuleFilePath.isNull() || *mModuleFilePath.c_str() == '\0')
    {
        Con::warnLine("Save() - Cannot save module definition '%s' as it does not have a file-path.",
                      mModuleId.c_str());
        return false;
    }
    Vrix vrix;
    // The caller gets the writer's own result, so false can also mean that writing failed.
    return vrix.write(this, mModuleFilePath.c_str());
}

// ---------------------------------------------------------------------------
// Script and engine interface

namespace
{
bool definitionSave(ModuleDefinition* definition)
{
    return definition->save();
}
std::int32_t definitionGetModuleManager(ModuleDefinition* definition)
{
    ModuleManager* manager = definition->getModuleManager();
    // Script receives an object id, with 0 for a definition that has no manager.
    return manager ? static_cast<std::int32_t>(manager->getId()) : 0;
}
std::int32_t definitionGetDependencyCount(ModuleDefinition* definition)
{
    return static_cast<std::int32_t>(definition->getDependencyCount());
}
String definitionGetDependency(ModuleDefinition* definition, std::uint32_t index)
{
    ModuleDefinition::ModuleDependency dependency;
    // The warning about the index has already been printed by getDependency; script gets an empty
    // text.
    if (!definition->getDependency(index, dependency))
        return String();
    char text[256];
    // Id and version are separated by a space, unlike in the Dependencies field, and any version
    // shows as 0 instead of "*": "ui 0" against "ui=*". snprintf keeps the result to 255
    // characters and a terminator.
    std::snprintf(text, sizeof(text), "%s %d", dependency.mModuleId.c_str(),
                  static_cast<std::int32_t>(dependency.mVersionId));
    return String(text);
}
bool definitionAddDependency(ModuleDefinition* definition, const char* moduleId, std::uint32_t versionId)
{
    return definition->addDependency(moduleId, versionId);
}
bool definitionRemoveDependency(ModuleDefinition* definition, const char* moduleId)
{
    return definition->removeDependency(moduleId);
}
} // namespace

ENGINE_EXPORT_CREATE(ModuleDefinition);
ENGINE_EXPORT_STATIC_GET_TYPE(ModuleDefinition);

ENGINE_SCRIPT_METHOD0(ModuleDefinition, save, definitionSave, "virtual bool save()",
                      "Saves the module definition to the file it was loaded from (if any).\n"
                      "@return Whether the module definition was saved or not.");
ENGINE_SCRIPT_METHOD0(
    ModuleDefinition, getModuleManager, definitionGetModuleManager, "virtual S32 getModuleManager()",
    "Gets the module manager which this module definition is registered with (if any).\n"
    "@return The module manager which this module definition is registered with (zero if not "
    "registered).");
// Valid indices for getDependency run from 0 to one less than this count.
ENGINE_SCRIPT_METHOD0(ModuleDefinition, getDependencyCount, definitionGetDependencyCount,
                      "virtual S32 getDependencyCount()",
                      "Gets the number of module dependencies this module definition has.\n"
                      "@return The number of module dependencies this module definition has.");
ENGINE_SCRIPT_METHOD(ModuleDefinition, getDependency, definitionGetDependency,
                     "virtual String getDependency(U32 dependencyIndex)",
                     "Gets the module dependency at the specified index.\n"
                     "@param dependencyIndex The module dependency index.\n"
                     "@return The module dependency at the specified index.",
                     0u);
// The answer is false when the module id is already listed, even at another version. To change a
// version, remove the entry first and add it again.
ENGINE_SCRIPT_METHOD(
    ModuleDefinition, addDependency, definitionAddDependency,
    "virtual bool addDependency(const char* pModuleId, U32 versionId)",
    "Adds the specified moduleId and vesionId as a dependency.\n"
    "@param moduleId The module Id to add as a dependency.\n"
    "@param versionId The version Id to add as a dependency.  Using zero indicates any version.\n"
    "@return Whether the module dependency was added or not.",
    "", 0u);
// No version is taken, because an entry is found by its module id alone; an unknown id gives a
// warning and false.
ENGINE_SCRIPT_METHOD(ModuleDefinition, removeDependency, definitionRemoveDependency,
                     "virtual bool removeDependency(const char* pModuleId)",
                     "Removes the specified moduleId as a dependency.\n"
                     "@param moduleId The module Id to remove as a dependency.\n"
                     "@return Whether the module dependency was removed or not.",
                     "");
