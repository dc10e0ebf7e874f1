// Component trees of simulation objects: a SimComponent owns an ordered list
// of child components. Registering the top object of a tree publishes every
// component's interfaces into the top object's interface cache and then
// attaches every component to the top object as its owner; a component that
// refuses the attachment makes the registration fail.
//
// Contract: a component sits in one list at a time (adding it elsewhere takes
// it out of the first) and never under itself or its own descendants; a
// listed child deleted by other means leaves the list at once, so walks never
// reach a deleted child. The list lock is re-entrant; the interface cache,
// flags and owner link are main-thread state.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "console/sim/simObject.h"
#include "console/sim/simObjectRef.h"
#include "core/strings/stringTable.h"
#include "sim/netObject.h"

class SimComponent;

using SimComponentBase = NetObject;

/// An interface a component offers to the others of its tree; a member of
/// the component that provides it.
class ComponentInterface
{
public:
    ComponentInterface() = default;
    virtual ~ComponentInterface() { mOwner = nullptr; }
    ComponentInterface(const ComponentInterface&) = delete;
    ComponentInterface& operator=(const ComponentInterface&) = delete;

    /// True while the providing component exists.
    virtual bool isValid() const { return mOwner.getObject() != nullptr; }
    SimComponent* getOwner() const;
    void setOwner(SimComponent* owner);

private:
    SimObjectHandle mOwner;
};

/// Published interfaces by type and name; the interfaces are not owned.
class ComponentInterfaceCache
{
public:
    struct Entry
    {
        ComponentInterface* iface = nullptr;
        InternedString type;
        InternedString name;
        SimComponent* owner = nullptr;
    };

    virtual ~ComponentInterfaceCache() = default;
    /// False when an entry matching type, name and owner is there already.
    virtual bool add(const char* type, const char* name, SimComponent* owner, ComponentInterface* iface);
    virtual void clear() { mEntries.clear(); }
    /// Counts (and appends to list) the entries matching the patterns ("?"
    /// one character, "*" any run, letters without case; null: no filter)
    /// whose owner is owner (or, with notOwner, is not).
    virtual std::uint32_t enumerate(std::vector<ComponentInterface*>* list, const char* type,
                                    const char* name, const SimComponent* owner, bool notOwner) const;
    /// Drops the entries a component provided.
    void removeOwner(const SimComponent* owner);
    std::uint32_t size() const { return static_cast<std::uint32_t>(mEntries.size()); }

    /// The whole text matches the pattern.
    static bool matches(const char* pattern, const char* text);

private:
    std::vector<Entry> mEntries;
};

class SimComponent : public SimComponentBase
{
public:
    static ConcreteClassRep<SimComponent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// "Template" in the group "Component", then SimObject's fields.
    static void registerFields();

    SimComponent() = default;
    ~SimComponent() override;

    InternedString getClassNameEntry() const override { return SimComponentBase::getClassNameEntry(); }
    /// Adds each argument that names a component.
    bool processArguments(std::int32_t argc, const char** argv) override;
    /// Publishes the tree's interfaces, then attaches the tree to this object.
    bool onAdd() override;
    /// Detaches the tree and deletes every child.
    void onRemove() override;
    bool fieldWriteFilter(InternedString slotName, const char* value) override;
    /// The text form with the children nested after a note line.
    void write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags) override;
    /// A listed child deleted elsewhere leaves the list.
    void onDeleteNotify(SimObject* object) override;

    virtual bool attachToOwner(SimComponent* owner);
    virtual void detachFromOwner();
    virtual void exposeInterfaces(SimComponent* owner) {}
    /// True when added or already listed; false (with an error line) for a
    /// component that would end up under itself.
    virtual bool addComponent(SimComponent* component);
    /// Hands a listed child back, undeleted; false when it is not listed.
    virtual bool removeComponent(SimComponent* component);
    /// Forgets the list without deleting or telling anyone.
    virtual bool clearComponentList();
    /// Raises "onComponentAdd"; true.
    virtual bool onComponentAdd(SimComponent* target);
    virtual void onComponentRemove(SimComponent* target);
    virtual void setIsTemplate(bool value) { mTemplate = value; }
    virtual bool findInterfaces(std::vector<ComponentInterface*>* list, const char* type, const char* name,
                                const SimComponent* owner, bool notOwner);

    /// Adds the entry to this cache and to the caches of the owners above;
    /// false when a cache refused it.
    bool cacheInterface(const char* type, const char* name, SimComponent* provider,
                        ComponentInterface* iface);

    std::uint32_t getComponentCount() const { return static_cast<std::uint32_t>(mComponents.size()); }
    SimComponent* getComponent(std::uint32_t index) const
    {
        return index < mComponents.size() ? mComponents[index] : nullptr;
    }
    SimComponent* getOwner() const;
    void setOwner(SimComponent* owner) { mOwner = owner; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool getIsTemplate() const { return mTemplate; }
    const ComponentInterfaceCache& getInterfaceCache() const { return mInterfaceCache; }
    std::recursive_mutex& getListLock() { return mListLock; }

protected:
    void exposeInterfaceTree(SimComponent* owner);
    bool attachComponentTree(SimComponent* owner);
    void detachComponentTree();

private:
    /// Takes the child out of the list without telling it.
    bool unlist(SimComponent* component);

    std::vector<SimComponent*> mComponents;
    std::recursive_mutex mListLock;
    SimObjectHandle mOwner;
    /// The component whose list holds this one (the owner link names the
    /// top object once the tree is registered).
    SimComponent* mParent = nullptr;
    ComponentInterfaceCache mInterfaceCache;
    bool mEnabled = true;
    bool mTemplate = false;
};
