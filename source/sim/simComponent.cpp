// The component tree: its list, its interface caches, registration of a tree
// and its text form.
#include "sim/simComponent.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simObjectTextForm.h"
#include "core/stream/stream.h"

namespace
{
constexpr const char* kSimComponentDoc = "@brief Legacy component system, soon to be deprecated.\n\n";
constexpr const char* kComponentNote =
    "// Note: This is a list of behaviors, not arbitrary SimObjects as in a SimGroup or SimSet.\r\n";

std::int32_t gTypeSimComponentRefId = -1;
SimObjectRefConsoleBaseType<SimComponent> gTypeSimComponentRef(&gTypeSimComponentRefId,
                                                               "TypeSimComponentRef");

// Accepts "true" in any letter case and any text that starts with a non-zero number. Null, "0" and
// "yes" all count as false.
bool componentFlagText(const char* text)
{
    // A fraction such as 0.5 is a number other than 0 too.
    return text && (strcasecmp(text, "true") == 0 || std::atof(text) != 0.0);
}

// Stores the flag through setIsTemplate, so a field assignment and the script method share one
// setter.
bool setTemplateField(void* object, const char*, const char* data)
{
    static_cast<SimComponent*>(object)->setIsTemplate(componentFlagText(data));
    return false;
}

const char* getTemplateField(void*, const char* data)
{
    return data;
}

void writeComponentIndent(Stream& stream, std::uint32_t tabStop)
{
    for (std::uint32_t i = 0; i < tabStop; ++i)
        stream.write(3, "   ");
}

void writeComponentText(Stream& stream, const char* text)
{
    stream.write(static_cast<std::uint32_t>(std::strlen(text)), text);
}
} // namespace

// ---------------------------------------------------------------------------
// Interfaces and their cache

SimComponent* ComponentInterface::getOwner() const
{
    // The downcast holds because setOwner accepts nothing but a SimComponent.
    return static_cast<SimComponent*>(mOwner.getObject());
}

void ComponentInterface::setOwner(SimComponent* owner)
{
    mOwner = owner;
}

// Tests the whole text, ignoring letter case, with "?" for one character and "*" for any run, even
// an empty one. For "a*c" on "abcc", the star first takes "b" and the next "c" matches, but text
// is left over. The star then grows to "bc", and the last "c" completes the match.
bool ComponentInterfaceCache::matches(const char* pattern, const char* text)
{
    // Backtracking to the last "*" is enough: each "*" only ever grows.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = text;
        }
        else if (*pattern && (*pattern == '?' || std::toupper(static_cast<unsigned char>(*pattern)) ==
                                                     std::toupper(static_cast<unsigned char>(*text))))
        {
            ++pattern;
            ++text;
        }
        else if (star)
        {
            // The star takes one more character and the rest of the pattern is tried again from
            // there.
            pattern = star + 1;
            text = ++resume;
        }
        else
            return false;
    }
    // Stars left at the end match the empty rest; anything else left over means the text was too
    // short.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Counts the entries that pass each given filter and appends them to the list, which is not
// cleared first. A null list only counts, and a null type, name or owner does not filter. An entry
// stored without a type or name fails a filter on it, even "*".
std::uint32_t ComponentInterfaceCache::enumerate(std::vector<ComponentInterface*>* list, const char* type,
                                                 const char* name, const SimComponent* owner,
                                                 bool notOwner) const
{
    std::uint32_t count = 0;
    for (const Entry& entry : mEntries)
    {
        // With notOwner false only the owner's entries pass; with notOwner true only the entries
        // of others do.
        if (owner && ((entry.owner == owner) == notOwner))
            continue;
        if (type && (entry.type.isNull() || !matches(type, entry.type.c_str())))
            continue;
        if (name && (entry.name.isNull() || !matches(name, entry.name.c_str())))
            continue;
        ++count;
        if (list)
            list->push_back(entry.iface);
    }
    return count;
}

// Refuses an entry when the same owner already has one that matches. The new type and name act as
// patterns in that test, and null matches everything, so after ("a", "x") the pair ("a", null) is
// refused for that owner.
bool ComponentInterfaceCache::add(const char* type, const char* name, SimComponent* owner,
                                  ComponentInterface* iface)
{
    if (!mEntries.empty() && enumerate(nullptr, type, name, owner, false) > 0)
        return false;
    Entry entry;
    entry.iface = iface;
    entry.type = type ? StringTable::get().insert(type) : InternedString();
    entry.name = name ? StringTable::get().insert(name) : InternedString();
    entry.owner = owner;
    mEntries.push_back(entry);
    return true;
}

// The owner of an entry is the component that provides the interface, not the one whose cache
// holds it. This is how onRemove clears a component's entries out of the caches above it.
void ComponentInterfaceCache::removeOwner(const SimComponent* owner)
{
    std::erase_if(mEntries, [owner](const Entry& entry) { return entry.owner == owner; });
}

// ---------------------------------------------------------------------------
// Class

ConcreteClassRep<SimComponent> SimComponent::sClassRep("SimComponent", "TypeSimComponent",
                                                       &SimComponentBase::sClassRep, "", kSimComponentDoc,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::NetObjectKind);

const EngineTypeInfo* SimComponent::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SimComponent, _Private::_ConcreteClassBase<SimComponent>>>
        sType("SimComponent", &EngineExportScope::root(), kSimComponentDoc,
              SimComponentBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimComponent::getType() const
{
    return staticGetType();
}

void SimComponent::registerFields()
{
    beginFieldGroup("Component");
    addGuardedField("Template", TypeBool, fieldOffset(&SimComponent::mTemplate), setTemplateField,
                    getTemplateField, "Places the object in a component set for later use in new levels.");
    endFieldGroup("Component");
    SimComponentBase::registerFields();
}

ENGINE_CALLBACK(SimComponent, onComponentAdd, void, "void onComponentAdd( SimObjectId target )",
                "Called when a component is added to this one.\n", SimObjectId);
ENGINE_CALLBACK(SimComponent, onComponentRemove, void, "void onComponentRemove( SimObjectId target )",
                "Called when a component is removed from this one.\n", SimObjectId);

SimComponent::~SimComponent()
{
    // Children left in an unregistered parent outlive it, unlisted.
    for (SimComponent* child : mComponents)
        if (child->mParent == this)
            child->mParent = nullptr;
    mComponents.clear();
    mInterfaceCache.clear();
    mOwner = nullptr;
}

SimComponent* SimComponent::getOwner() const
{
    return static_cast<SimComponent*>(mOwner.getObject());
}

// ---------------------------------------------------------------------------
// The list

bool SimComponent::addComponent(SimComponent* component)
{
    if (!component)
        return false;
    // The lock is recursive because the add and remove callbacks run while it is held and may come
    // back to this list on the same thread.
    std::lock_guard<std::recursive_mutex> lock(mListLock);
    // Adding a child twice succeeds without a second entry or a second callback.
    if (std::find(mComponents.begin(), mComponents.end(), component) != mComponents.end())
        return true;
    // Under itself every walk of the tree would go round for ever.
    for (SimComponent* above = this; above; above = above->mParent)
        if (above == component)
        {
            Con::errorLine(
                "SimComponent::addComponent - %d cannot be added under itself or its own descendant %d",
                static_cast<std::int32_t>(component->getId()), static_cast<std::int32_t>(getId()));
            return false;
        }
    // Asked before anything changes, so a refusal leaves the component with its old parent and
    // owner.
    if (!component->onComponentAdd(this))
        return false;
    // The old parent must let go first, because its removeComponent clears the owner and the
    // parent link that are set just below.
    if (component->mParent && component->mParent != this)
        component->mParent->removeComponent(component);
    component->setOwner(this);
    component->mParent = this;
    mComponents.push_back(component);
    // The notice lets onDeleteNotify drop the child from the list if it is deleted elsewhere.
    if (component->isProperlyAdded())
        notifyOnDeletionOf(component);
    return true;
}

// Takes the component off the list and undoes the parent link and the deletion notice, without a
// callback and without touching the owner. Callers hold the list lock.
bool SimComponent::unlist(SimComponent* component)
{
    const auto found = std::find(mComponents.begin(), mComponents.end(), component);
    if (found == mComponents.end())
        return false;
    mComponents.erase(found);
    // The parent link is cleared only if it still points here, since the component may have been
    // given another parent in the meantime.
    if (component->mParent == this)
        component->mParent = nullptr;
    cancelDeletionNotice(component);
    return true;
}

bool SimComponent::removeComponent(SimComponent* component)
{
    std::lock_guard<std::recursive_mutex> lock(mListLock);
    if (std::find(mComponents.begin(), mComponents.end(), component) == mComponents.end())
        return false;
    // Called while the component is still listed and still has its owner, so the callback sees the
    // state before the removal.
    component->onComponentRemove(this);
    component->setOwner(nullptr);
    // The callback may have taken it out already.
    unlist(component);
    return true;
}

// Empties the list more quietly than removeComponent: no onComponentRemove is raised, and the
// children's owner links stay as they are.
bool SimComponent::clearComponentList()
{
    std::lock_guard<std::recursive_mutex> lock(mListLock);
    for (SimComponent* child : mComponents)
    {
        if (child->mParent == this)
            child->mParent = nullptr;
        cancelDeletionNotice(child);
    }
    mComponents.clear();
    return true;
}

// Keeps a deleted child from staying in the list as a dangling pointer. The base class receives
// the notice in every case, since it may concern an object that is not a component.
void SimComponent::onDeleteNotify(SimObject* object)
{
    if (auto* component = dynamic_cast<SimComponent*>(object))
    {
        std::lock_guard<std::recursive_mutex> lock(mListLock);
        const auto found = std::find(mComponents.begin(), mComponents.end(), component);
        if (found != mComponents.end())
        {
            mComponents.erase(found);
            if (component->mParent == this)
                component->mParent = nullptr;
        }
    }
    SimComponentBase::onDeleteNotify(object);
}

// Runs on the component being added, with the parent that takes it as target. The script callback
// is therefore raised on the child and receives the parent's id. Returning false makes
// addComponent refuse.
bool SimComponent::onComponentAdd(SimComponent* target)
{
    SimComponent_onComponentAdd_callback.raise(this, target->getId());
    return true;
}

void SimComponent::onComponentRemove(SimComponent* target)
{
    SimComponent_onComponentRemove_callback.raise(this, target->getId());
}

// The step attachComponentTree takes for each component below the owner. Returning false ends that
// walk and makes the registration in onAdd fail.
bool SimComponent::attachToOwner(SimComponent* owner)
{
    setOwner(owner);
    return true;
}

void SimComponent::detachFromOwner()
{
    setOwner(nullptr);
}

// Searches only this component's own cache. cacheInterface also copies entries into the caches of
// the owners above, so an owner finds what the components below it provide. A null list turns the
// call into a plain test for a match.
bool SimComponent::findInterfaces(std::vector<ComponentInterface*>* list, const char* type, const char* name,
                                  const SimComponent* owner, bool notOwner)
{
    return mInterfaceCache.enumerate(list, type, name, owner, notOwner) > 0;
}

// Records the interface here, makes the provider its owner, then records it in each cache up the
// owner chain. The result is false as soon as one cache refuses the entry.
bool SimComponent::cacheInterface(const char* type, const char* name, SimComponent* provider,
                                  ComponentInterface* iface)
{
    if (!mInterfaceCache.add(type, name, provider, iface))
        return false;
    if (iface)
        iface->setOwner(provider);
    // The owner chain is short; the bound only guards against a broken one.
    std::uint32_t steps = 0;
    for (SimComponent* owner = getOwner(); owner && owner != this && steps < 4096;
         owner = owner->getOwner(), ++steps)
        if (!owner->mInterfaceCache.add(type, name, provider, iface))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Registration

bool SimComponent::processArguments(std::int32_t argc, const char** argv)
{
    // An argument that names no component is reported and skipped, so one bad id does not stop the
    // others from being added.
    for (std::int32_t i = 0; i < argc; ++i)
    {
        if (auto* component = dynamic_cast<SimComponent*>(Sim::lookupObject(argv[i])))
            (void)addComponent(component);
        else
            Con::printLine("SimComponent::processArguments - Invalid Component Object \"%s\"", argv[i]);
    }
    return true;
}

void SimComponent::exposeInterfaceTree(SimComponent* owner)
{
    exposeInterfaces(owner);
    if (mComponents.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(mListLock);
    // The walk uses a copy, because exposeInterfaces may change the list and would invalidate an
    // iterator over it.
    const std::vector<SimComponent*> children = mComponents;
    for (SimComponent* child : children)
    {
        // The owner is lent for this call only, so that cacheInterface on the child can climb to
        // the owner's cache. The lasting link is made later by attachComponentTree.
        child->setOwner(owner);
        child->exposeInterfaces(owner);
        child->setOwner(nullptr);
        child->exposeInterfaceTree(owner);
    }
}

// Attaches all levels to the same owner, the component being registered, whatever their direct
// parent is. Each child is attached before its own children. The first refusal ends the walk, and
// components attached up to then stay attached.
bool SimComponent::attachComponentTree(SimComponent* owner)
{
    if (mComponents.empty())
        return true;
    std::lock_guard<std::recursive_mutex> lock(mListLock);
    const std::vector<SimComponent*> children = mComponents;
    for (SimComponent* child : children)
        if (!child->attachToOwner(owner) || !child->attachComponentTree(owner))
            return false;
    return true;
}

// Goes parent first like attachComponentTree, but has no result and always visits the whole tree.
void SimComponent::detachComponentTree()
{
    std::lock_guard<std::recursive_mutex> lock(mListLock);
    const std::vector<SimComponent*> children = mComponents;
    for (SimComponent* child : children)
    {
        child->detachFromOwner();
        child->detachComponentTree();
    }
}

bool SimComponent::onAdd()
{
    if (!SimComponentBase::onAdd())
        return false;
    // The interfaces of the whole tree are offered before any component is attached, so
    // attachToOwner can already look up those of its siblings.
    exposeInterfaceTree(this);
    return attachComponentTree(this);
}

void SimComponent::onRemove()
{
    // Children let go of their owner while they all still exist; their deletion comes further
    // down.
    detachComponentTree();
    // The caches above must not keep interfaces of a component that is going.
    std::uint32_t steps = 0;
    for (SimComponent* owner = getOwner(); owner && owner != this && steps < 4096;
         owner = owner->getOwner(), ++steps)
        owner->mInterfaceCache.removeOwner(this);
    {
        std::lock_guard<std::recursive_mutex> lock(mListLock);
        while (!mComponents.empty())
        {
            SimComponent* child = mComponents.front();
            // Unlisting first cancels the deletion notice and shortens the list, so deleting the
            // child does not come back to change it and the loop is sure to end.
            unlist(child);
            const std::uint32_t flags = child->getFlags();
            if (flags & Added)
                child->deleteObject();
            else if (!(flags & (Removed | Deleted)))
                child->deleteObject();
        }
    }
    SimComponentBase::onRemove();
}

// Drops the owner field, in any letter case, from saved text. The owner is a link made at run time
// by addComponent and attachComponentTree.
bool SimComponent::fieldWriteFilter(InternedString slotName, const char* value)
{
    if (!SimComponentBase::fieldWriteFilter(slotName, value))
        return false;
    return !(slotName.c_str() && strcasecmp(slotName.c_str(), "owner") == 0);
}

void SimComponent::write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    std::unique_lock<std::recursive_mutex> lock(mListLock, std::try_to_lock);
    const std::vector<SimComponent*> children = mComponents;
    // An unselected component writes no block of its own, but its children are still visited,
    // since a selected one may lie deeper. They keep the same indent because no enclosing block
    // was opened.
    if ((flags & SimObjectText::WriteSelectedOnly) && !isSelected())
    {
        for (SimComponent* child : children)
            child->write(stream, tabStop, flags);
        return;
    }
    writeComponentIndent(stream, tabStop);
    char header[1024];
    std::snprintf(header, sizeof(header), "new %s(%s) {\r\n", getClassName(),
                  getName().isNull() ? "" : getName().c_str());
    writeComponentText(stream, header);
    // Fields and children are indented one step deeper than the header and the closing line, so
    // the nesting of the text follows the tree.
    writeFieldLines(stream, tabStop + 1);
    if (!children.empty())
    {
        writeComponentText(stream, "\r\n");
        writeComponentIndent(stream, tabStop + 1);
        writeComponentText(stream, kComponentNote);
        writeComponentText(stream, "\r\n");
        for (SimComponent* child : children)
            child->write(stream, tabStop + 1, flags);
    }
    writeComponentIndent(stream, tabStop);
    writeComponentText(stream, "};\r\n");
}

// ---------------------------------------------------------------------------
// Script interface

ENGINE_EXPORT_CREATE(SimComponent);
ENGINE_EXPORT_STATIC_GET_TYPE(SimComponent);

// Script arguments start at index 2, after the method name and the object. The result is true even
// if some ids were invalid or addComponent refused them.
ConsoleMethod(SimComponent, addComponents, bool, 3, 64, "")
{
    auto* self = static_cast<SimComponent*>(object);
    for (std::int32_t i = 2; i < argc; ++i)
    {
        if (auto* component = dynamic_cast<SimComponent*>(Sim::lookupObject(argv[i].getText())))
            (void)self->addComponent(component);
        else
            Con::printLine("SimComponent::addComponents - Invalid Component Object \"%s\"",
                           argv[i].getText());
    }
    return true;
}

// A component that exists but is not in this list is passed over silently, as only ids that are no
// component are reported.
ConsoleMethod(SimComponent, removeComponents, bool, 3, 64, "")
{
    auto* self = static_cast<SimComponent*>(object);
    for (std::int32_t i = 2; i < argc; ++i)
    {
        if (auto* component = dynamic_cast<SimComponent*>(Sim::lookupObject(argv[i].getText())))
            (void)self->removeComponent(component);
        else
            Con::printLine("SimComponent::removeComponents - Invalid Component Object \"%s\"",
                           argv[i].getText());
    }
    return true;
}

ConsoleMethod(
    SimComponent, getComponentCount, std::int32_t, 2, 2,
    "() Get the current component count\n@return The number of components in the list as an integer")
{
    return static_cast<std::int32_t>(static_cast<SimComponent*>(object)->getComponentCount());
}

ConsoleMethod(
    SimComponent, getComponent, std::int32_t, 3, 3,
    "(idx) Get the component corresponding to the given index.\n@param idx An integer index value "
    "corresponding to the desired component.\n@return The id of the component at the given index as "
    "an integer")
{
    auto* self = static_cast<SimComponent*>(object);
    const auto index = static_cast<std::int32_t>(argv[2].getInt());
    // The sign is tested before the cast to unsigned. A bad index is reported and gives 0, the
    // same value as an empty slot.
    if (index < 0 || static_cast<std::uint32_t>(index) >= self->getComponentCount())
    {
        Con::errorLine("SimComponent::getComponent - Invalid index %d", index);
        return 0;
    }
    SimComponent* component = self->getComponent(static_cast<std::uint32_t>(index));
    return component ? static_cast<std::int32_t>(component->getId()) : 0;
}

ConsoleMethod(
    SimComponent, setEnabled, void, 3, 3,
    "(enabled) Sets or unsets the enabled flag\n@param enabled Boolean value\n@return No return value")
{
    static_cast<SimComponent*>(object)->setEnabled(argv[2].getBool());
}

ConsoleMethod(SimComponent, isEnabled, bool, 2, 2,
              "() Check whether SimComponent is currently enabled\n@return true if enabled and false if not")
{
    return static_cast<SimComponent*>(object)->isEnabled();
}

ConsoleMethod(SimComponent, setIsTemplate, void, 3, 3,
              "(template) Sets or unsets the template flag\n@param template Boolean value\n@return No return "
              "value")
{
    static_cast<SimComponent*>(object)->setIsTemplate(argv[2].getBool());
}

// Reads the flag that both the Template field and setIsTemplate write.
ConsoleMethod(
    SimComponent, getIsTemplate, bool, 2, 2,
    "() Check whether SimComponent is currently a template\n@return true if is a template and false "
    "if not")
{
    return static_cast<SimComponent*>(object)->getIsTemplate();
}
