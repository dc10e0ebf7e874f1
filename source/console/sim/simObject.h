// The base of every object the simulation registers: id and names, its one
// group, the namespace chain of its script methods, its flags, dynamic
// fields, and the notification links through which others learn of its
// deletion.
//
// Contract: objects are created unregistered, registered by addToSim (which
// gives them an id and calls onAdd), unregistered by removeFromSim and ended
// only by deleteObject; the strong count never destroys a SimObject. Engine
// code that runs a script callback or method on an object holds it
// (SimObjectCallHold): a script may delete the object meanwhile, which takes
// it out of the simulation at once and frees it when the last hold ends.
// Code that goes on after a script call checks a SimObjectPtr first. Errors
// are console lines; the object stays consistent. Main thread only, except
// the kernel's id and name tables, which lock themselves.
#pragma once

#include <atomic>

#include <cstdarg>
#include <cstdint>

#include "console/engine/consoleObject.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "core/strings/stringTable.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "persistence/vrix/vrixCallbacks.h"

class Namespace;
class SimFieldDictionary;
class SimGroup;
class SimMemberList;
class SimIdDictionary;
class SimNameDictionary;
class SimPersistID;
class SimSet;
class Stream;

using SimObjectId = std::uint32_t;

class SimObject : public ConsoleObject, public VrixCallbacks
{
public:
    static ConcreteClassRep<SimObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    /// The engine interface's record of the class; the scope of its exports.
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// The script fields of every simulation object.
    static void registerFields();

    enum SimObjectFlags : std::uint32_t
    {
        Deleted = 0x1,
        Removed = 0x2,
        Added = 0x8,
        Selected = 0x10,
        Expanded = 0x20,
        StaticFieldsModifiable = 0x40,
        DynamicFieldsModifiable = 0x80,
        DeleteWhenUnreferenced = 0x100,
        SaveDisabled = 0x200,
        EditorOnly = 0x400,
        NameChangeForbidden = 0x800,
        Hidden = 0x1000,
        Locked = 0x2000,
        /// Set when added to the simulation: the object's class is exactly a
        /// registered one that reads and writes fields through SimObject's
        /// own functions (see AbstractClassRep::hasPlainFieldAccess).
        PlainFieldAccess = 0x4000,
        /// Deleted while held: out of the simulation, its memory freed when
        /// the last hold ends.
        DeletePending = 0x8000,
        /// Set when added to the simulation: the object's class is exactly a
        /// registered one whose handlesScriptMethod is SimObject's (see
        /// AbstractClassRep::hasPlainMethodRouting).
        PlainMethodRouting = 0x10000,
    };

    /// One link of a notify list.
    struct Notify
    {
        enum Type : std::uint32_t
        {
            /// This object asked to be told when the object at ptr is deleted.
            Watching = 0,
            /// The object at ptr asked to be told when this object is deleted.
            WatchedBy = 1,
            /// ptr is a pointer slot to clear when this object is removed.
            ObjectRef = 2,
            Free = 3,
        };
        Type type;
        void* ptr;
        Notify* next;
        Notify* prev;
        /// The other node of a watch (in the other object's list), else null.
        Notify* partner;
    };

    /// Block size of the process-wide pool of notify links.
    static constexpr std::uint32_t NotifyBlockSize = 128000;

    SimObject();
    ~SimObject() override;

    // ---- Registration, identity, deletion --------------------------------

    /// Registers the object: id (the forced one, or the next ordinary one when
    /// it has none), the id and name tables, then onAdd. False when onAdd refuses.
    [[nodiscard]] bool addToSim();
    [[nodiscard]] bool addToSim(SimObjectId id);
    [[nodiscard]] bool addToSim(const char* name);
    /// Leaves the simulation: onRemove, watches dropped, group left, watchers
    /// told, references cleared, tables left, pending events cancelled.
    void removeFromSim();
    /// onDestroy, destructor, memory back to the object's pool. While the
    /// object is held the destructor and the freeing wait for the last hold
    /// to end; its weak references read null at once. A second call while a
    /// deletion is under way (an onRemove deleting its own object) does nothing.
    void deleteObject();
    /// Deletes the object one millisecond of simulation time from now.
    void scheduleDelete();

    void setId(SimObjectId id);
    SimObjectId getId() const { return mId; }
    /// The id's digits, written when first asked for: most objects never
    /// have their id read as text.
    const char* getIdString() const
    {
        if (mIdString[0] == 0 && mId != 0)
            writeIdString();
        return mIdString;
    }

    /// Renames the object (the empty text removes the name); false when the
    /// object's name is locked.
    bool assignName(const char* name);
    InternedString getName() const { return mObjectName; }
    void setInternalName(const char* name);
    InternedString getInternalName() const { return mInternalName; }
    void setDeclaredName(const char* name);
    InternedString getDeclaredName() const { return mDeclaredName; }
    void setFilename(const char* file);
    void setFilename(InternedString file) { mFilename = file; }
    InternedString getFilename() const { return mFilename; }
    void setDeclarationLine(std::int32_t line) { mDeclarationLine = line; }
    /// The file the object was last read from by persistence.
    void setProgenitorFile(const char* file);
    InternedString getProgenitorFile() const { return mProgenitorFile; }
    std::int32_t getDeclarationLine() const { return mDeclarationLine; }

    SimGroup* getGroup() const { return mGroup; }
    bool isChildOfGroup(SimGroup* group) const;

    /// Engine code running a script callback or method on the object holds
    /// it for the call (see SimObjectCallHold); holds nest.
    [[gnu::always_inline]] void holdForCall() { ++mCallHolds; }
    /// Ends a hold; the last one frees an object deleted meanwhile. Inline
    /// wherever it is used: calls on objects hold them around every call.
    [[gnu::always_inline]] void releaseFromCall()
    {
        if (--mCallHolds == 0 && (mFlags & DeletePending)) [[unlikely]]
            freeDeleted();
    }
    bool isHeldForCall() const { return mCallHolds != 0; }
    /// Deleted while held: gone for everyone but the holders.
    bool isDeletePending() const { return (mFlags & DeletePending) != 0; }
    /// Marks the object as the target of a queued event (Sim::queueEvent).
    void noteQueuedEvent() { mEventsQueued.store(true, std::memory_order_release); }
    bool hadQueuedEvents() const { return mEventsQueued.load(std::memory_order_acquire); }

    bool isProperlyAdded() const { return (mFlags & Added) != 0; }
    /// getClassRep as learnClass found it (null before), without the virtual
    /// call: for the class checks a script call makes on every call. Read
    /// of the object an id names now, so an object made at a freed one's
    /// address or id answers with its own class.
    const AbstractClassRep* getAddedClassRep() const { return mAddedClassRep; }
    /// Notes the class and whether its fields and methods take the plain
    /// paths (PlainFieldAccess, PlainMethodRouting): at registration, and
    /// by a declaration as it makes the object, so that the fields its
    /// block stores before registration take them too.
    void learnClass();
    bool isDeleted() const { return (mFlags & Deleted) != 0; }
    bool isRemoved() const { return (mFlags & (Deleted | Removed)) != 0; }
    std::uint32_t getFlags() const { return mFlags; }

    // ---- Flags ------------------------------------------------------------

    void setSelected(bool selected);
    bool isSelected() const { return (mFlags & Selected) != 0; }
    bool isSelectedInHierarchy() const;
    void setExpanded(bool expanded) { setFlag(Expanded, expanded); }
    bool isExpanded() const { return (mFlags & Expanded) != 0; }
    bool getCanSave() const { return (mFlags & SaveDisabled) == 0; }
    void setEditorOnly(bool editorOnly) { setFlag(EditorOnly, editorOnly); }
    bool isEditorOnly() const { return (mFlags & EditorOnly) != 0; }
    void setNameChangeAllowed(bool allowed) { setFlag(NameChangeForbidden, !allowed); }
    bool isNameChangeAllowed() const { return (mFlags & NameChangeForbidden) == 0; }
    void setModStaticFields(bool allowed) { setFlag(StaticFieldsModifiable, allowed); }
    void setModDynamicFields(bool allowed) { setFlag(DynamicFieldsModifiable, allowed); }
    void setAutoDelete(bool autoDelete) { setFlag(DeleteWhenUnreferenced, autoDelete); }
    bool isAutoDeleted() const { return (mFlags & DeleteWhenUnreferenced) != 0; }

    // ---- Namespaces -------------------------------------------------------

    Namespace* getNamespace() const { return mNameSpace; }
    InternedString getClassNamespace() const { return mClassName; }
    InternedString getSuperClassNamespace() const { return mSuperClassName; }
    /// Links super class, class and name namespaces under the class's own;
    /// a class namespace that cannot be linked clears the class name.
    void linkNamespaces();
    void unlinkNamespaces();
    /// Relinks a registered object; a name that cannot be linked keeps the previous one.
    void setClassNamespace(const char* name);
    void setSuperClassNamespace(const char* name);
    /// Whether a namespace of the chain has that name (without case).
    bool isInNamespaceHierarchy(const char* name) const;
    /// Whether the class or one of its parents has that name (without case).
    bool isMemberOfClass(const char* className) const;

    // ---- Notification links -----------------------------------------------

    /// This object gets onDeleteNotify(other) when other is removed.
    void notifyOnDeletionOf(SimObject* other);
    void cancelDeletionNotice(SimObject* other);
    /// The slot, which holds this object, is set to null when this object is removed.
    void registerReference(SimObject** slot);
    /// Drops the first link of that slot; the last one deletes an object
    /// marked DeleteWhenUnreferenced.
    void unregisterReference(SimObject** slot);
    SimObject* getCopySource() const { return mCopySource; }
    void setCopySource(SimObject* object);

    // ---- Fields -----------------------------------------------------------

    SimFieldDictionary* getFieldDictionary() const { return mFieldDictionary; }
    /// A static field of the class, else a dynamic field (the index text
    /// joined to the name); the empty text when absent, never null.
    virtual const char* getDataField(InternedString slotName, const char* array);
    /// Writes a static field through its console type (setter, validator,
    /// onStaticModified), else a dynamic field; an empty value removes a
    /// dynamic field.
    virtual void setDataField(InternedString slotName, const char* array, const char* value);
    /// getDataField, the remembered dynamic field of an object of a plain
    /// class (see PlainFieldAccess) found here, without the virtual call.
    const char* readDataField(InternedString slotName, const char* array);
    /// setDataField, a value that fits the remembered dynamic field of an
    /// object of a plain class stored in place here (SimObject's
    /// onDynamicModified, which does nothing, is not called).
    void writeDataField(InternedString slotName, const char* array, const char* value);
    /// setDataField without an index of a name that is no static field of
    /// the object's class, for an object of a plain class whose dynamic
    /// fields may change (the caller knows all three): the value goes
    /// straight to its dynamic fields.
    void setPlainDynamicField(InternedString slotName, const char* value)
    {
        if (!mFieldDictionary)
            mFieldDictionary = new SimFieldDictionary;
        mFieldDictionary->setFieldValue(slotName, value);
    }
    /// The name of a dynamic field's element: the interned name followed
    /// directly by the index text ("child" and "3" name "child3"). Where the
    /// string table holds no text in two spellings, the same name and index
    /// give the same answer for good.
    static InternedString joinedFieldName(InternedString slotName, const char* array);
    /// The static field's type id, else the dynamic entry's, else 0.
    std::int32_t getDataFieldType(InternedString slotName);
    void setDataFieldType(std::int32_t typeId, InternedString slotName, const char* array);
    /// Exact type name; an unknown name leaves the field untyped.
    void setDataFieldTypeByName(InternedString slotName, const char* typeName);
    /// The static field's type prefix, else the empty text.
    const char* getDataFieldPrefix(InternedString slotName);
    /// The field's text after its type prefix, in a shared buffer that the
    /// next call overwrites; the empty text for an empty field.
    const char* getPrefixedDataField(InternedString slotName, const char* array);
    /// Strips the type prefix (in any case) when the value starts with it.
    void setPrefixedDataField(InternedString slotName, const char* value);
    /// Copies static fields (when this class is the source's or derives from
    /// it) and dynamic fields with their types.
    void assignFieldsFrom(SimObject* source);
    void assignDynamicFieldsFrom(SimObject* source);
    /// Stores into element 0 of a static field without setter or
    /// notification (a field without storage takes it through its setter);
    /// false for unknown fields and null texts.
    bool setFieldByName(const char* fieldName, const char* value);

    bool getCanSaveDynamicFields() const { return mCanSaveFieldDictionary; }

    // ---- Persistent id ----------------------------------------------------

    /// The object's persistent id record, or null; the object holds one count on it.
    SimPersistID* getPersistentId() const { return mPersistentId; }
    /// The record, made with a fresh UUID when the object has none.
    SimPersistID* getOrCreatePersistentId();
    /// The setter of "persistentId": binds the record of the UUID text unless
    /// the object has one already or another object owns it. Always false.
    static bool setPersistentIdField(void* object, const char* index, const char* data);
    void setCanSaveDynamicFields(bool canSave) { mCanSaveFieldDictionary = canSave; }

    // ---- Virtual operations, in slot order --------------------------------

    /// A SimObject is never destroyed by its strong count.
    void destroySelf() override {}
    /// Marks the object deleted and removes it from the simulation when registered.
    void onDestroy() override;
    String describeClass() const override;
    /// "<class> - <name>(<id>) - <message>".
    String debugDescription(const char* format, std::va_list args) const override;
    virtual void onSelected() {}
    virtual void onUnselected() {}
    /// A registered copy (in this object's group, under a unique name), or null.
    virtual SimObject* clone();
    virtual SimObject* deepClone() { return clone(); }
    virtual InternedString getClassNameEntry() const;
    virtual bool isMethod(const char* methodName);
    virtual bool isField(InternedString fieldName, bool includeStatic = true, bool includeDynamic = true);
    /// Extra constructor arguments of a script new are refused.
    virtual bool processArguments(std::int32_t argc, const char** argv) { return argc == 0; }
    virtual bool onAdd();
    virtual void onRemove();
    virtual void onGroupAdd() {}
    virtual void onGroupRemove() {}
    virtual void onNameChange(const char* newName) {}
    virtual void onStaticModified(const char* slotName, const char* newValue) {}
    virtual void onDynamicModified(const char* slotName, const char* newValue) {}
    virtual void inspectPreApply() {}
    virtual void inspectPostApply() {}
    virtual void onDeleteNotify(SimObject* object) {}
    virtual void onEditorEnable() {}
    virtual void onEditorDisable() {}
    /// The editor opened or closed its window over the level.
    virtual void onEditorOpened() {}
    virtual void onEditorClosed() {}
    virtual SimObject* findChildByPath(const char* path) { return nullptr; }
    virtual bool isLocked() const { return (mFlags & Locked) != 0; }
    virtual void setLocked(bool locked) { setFlag(Locked, locked); }
    virtual bool isHidden() const { return (mFlags & Hidden) != 0; }
    virtual void setHidden(bool hidden) { setFlag(Hidden, hidden); }
    /// Which fields the text form writes: not empty values.
    virtual bool fieldWriteFilter(InternedString slotName, const char* value);
    /// The object's text form at indent level tabStop (flags of SimObjectText);
    /// sets add their members, datablocks write their own header.
    virtual void write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags);
    /// The static and dynamic field lines of the text form's body.
    virtual void writeFieldLines(Stream& stream, std::uint32_t tabStop);
    /// Writes the object into fileName between the object markers; false
    /// (file untouched) when the file cannot be written.
    virtual bool save(const char* fileName, bool selectedOnly = false, const char* preAppend = nullptr);
    virtual void setCanSave(bool canSave) { setFlag(SaveDisabled, !canSave); }
    /// The binary record: name, then field name and value pairs. True.
    virtual bool writeToStream(Stream& stream);
    /// Fills an unregistered object from its binary record; false when the
    /// record is malformed or cut short (the error is logged).
    virtual bool readFromStream(Stream& stream);
    /// Prints the class chain, one warning line per class.
    virtual void dumpClassHierarchy();
    virtual void dumpGroupHierarchy();
    /// Gives the target this object's script class and super class.
    virtual void copyScriptClassesTo(SimObject* target);
    virtual bool handlesScriptMethod(const char* methodName, std::int32_t* routing) { return false; }
    /// The routing handlesScriptMethod gives methodName (-2: the method runs
    /// on a component first), without the virtual call for a class that
    /// routes nothing.
    [[gnu::always_inline]] std::int32_t scriptMethodRouting(const char* methodName)
    {
        std::int32_t routing = -1;
        if (!(mFlags & PlainMethodRouting))
            handlesScriptMethod(methodName, &routing);
        return routing;
    }

    /// Restores array fields and fields of several elements from the custom
    /// nodes persistence made of them.
    void onVrixCustomRead(VrixCustomNodes* customNodes) override;

protected:
    void setFlag(std::uint32_t flag, bool on)
    {
        if (on)
            mFlags |= flag;
        else
            mFlags &= ~flag;
    }

private:
    friend class SimGroup;
    friend class SimIdDictionary;
    friend class SimMemberList;
    friend class SimNameDictionary;

    /// Destructor and memory back to the object's pool.
    void freeDeleted();
    /// The namespace of the object's class, the root of its chain.
    Namespace* getClassRepNamespace() const;
    /// Drops this object's watches, leaves its group, tells its watchers and
    /// clears the pointer slots that refer to it.
    void detachFromOthers();
    static Notify* allocNotify();
    static void freeNotify(Notify* notify);
    /// Unlinks and returns the first node of that type and pointer, or null.
    Notify* removeNotify(void* ptr, Notify::Type type);
    void pushNotify(Notify* node);
    void unlinkNotify(Notify* node);
    /// Unlinks and frees both nodes of a watch found from either side.
    static void dropWatch(Notify* node, SimObject* owner);
    void writeIdString() const;
    /// The memo of a plain name of an object of a plain class whose dynamic
    /// fields can change, when one holds; else null.
    const SimFieldDictionary::FieldMemo* plainFieldMemo(InternedString slotName, const char* array) const
    {
        constexpr std::uint32_t plain = PlainFieldAccess | DynamicFieldsModifiable;
        if (array || (mFlags & plain) != plain || !mFieldDictionary)
            return nullptr;
        return mFieldDictionary->heldFieldMemo(slotName);
    }

    InternedString mObjectName;
    InternedString mDeclaredName;
    SimObject* mNextGroupNameObject;
    SimObject* mNextNameObject;
    SimObject* mNextIdObject = nullptr;
    SimGroup* mGroup = nullptr;
    std::uint32_t mFlags = StaticFieldsModifiable | DynamicFieldsModifiable;
    SimObject* mCopySource = nullptr;
    SimFieldDictionary* mFieldDictionary = nullptr;
    /// Empty until getIdString() writes it; emptied whenever the id changes.
    mutable char mIdString[11] = {};
    InternedString mFilename;
    std::int32_t mDeclarationLine = -1;
    Notify* mNotifyList = nullptr;
    SimObjectId mId = 0;
    std::uint32_t mCallHolds = 0;
    const AbstractClassRep* mAddedClassRep = nullptr;
    InternedString mInternalName;
    bool mCanSaveFieldDictionary = true;
    /// Whether an event was ever queued for the object: only then may its
    /// removal find events of its own to cancel.
    std::atomic<bool> mEventsQueued{false};
    Namespace* mNameSpace = nullptr;
    InternedString mClassName;
    InternedString mSuperClassName;
    SimPersistID* mPersistentId = nullptr;
    InternedString mProgenitorFile;
    /// The one member list that keeps this object's position here rather
    /// than in a table of its own (see SimMemberList), and that position.
    /// Last: read only when the object joins or leaves a group, so the
    /// fields every field read and call touches keep their places.
    const SimMemberList* mKeyingList = nullptr;
    std::int64_t mListKey = 0;
};

/// Holds an object for a script call on it (see SimObject::holdForCall); null
/// holds nothing.
class SimObjectCallHold
{
public:
    explicit SimObjectCallHold(SimObject* object) : mObject(object)
    {
        if (mObject)
            mObject->holdForCall();
    }
    ~SimObjectCallHold()
    {
        if (mObject)
            mObject->releaseFromCall();
    }
    SimObjectCallHold(const SimObjectCallHold&) = delete;
    SimObjectCallHold& operator=(const SimObjectCallHold&) = delete;

private:
    SimObject* mObject;
};

/// A weak reference to a simulation object: null once the object is deleted,
/// also while its memory waits for a hold to end (a deletion still running,
/// such as the object's own onRemove, still reads it). Engine code that goes
/// on after a script call checks one and returns when it reads null.
template <class T>
class SimObjectPtr : public WeakRefPtr<T>
{
public:
    SimObjectPtr() = default;
    SimObjectPtr(T* object) : WeakRefPtr<T>(object) {}

    T* getPointer() const
    {
        T* object = WeakRefPtr<T>::getPointer();
        return object && !object->isDeletePending() ? object : nullptr;
    }
    T* operator->() const { return getPointer(); }
    T& operator*() const { return *getPointer(); }
    operator T*() const { return getPointer(); }
    bool isNull() const { return getPointer() == nullptr; }
};
