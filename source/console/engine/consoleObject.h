// The class registry: one static AbstractClassRep per script-visible class,
// with its fields, parent, namespace and network class ids, and ConsoleObject,
// the root of those classes.
//
// Contract: class records are static objects built before main, linked newest
// first into one list and finished once by AbstractClassRep::initializeAll
// (namespaces, field lists, class ids). Class lookup by name ignores case;
// fields are found by interned name (pointer comparison). Unknown classes,
// out-of-range ids and missing fields answer null, never crash. Main thread
// only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineObject.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tVector.h"

class AbstractClassRep;
class ConsoleObject;
class Namespace;
class SimObject;
class TypeValidator;

namespace Sim
{
SimObject* lookupObject(const char* text);
}

class AbstractClassRep : public ConsoleBaseType
{
public:
    /// Runs before a field value is stored; false means the setter stored or refused it.
    using SetDataNotify = bool (*)(void* object, const char* index, const char* data);
    /// Filters the text read from a field.
    using GetDataNotify = const char* (*)(void* object, const char* data);
    /// Whether the field is written when the object is saved.
    using WriteDataNotify = bool (*)(void* object, InternedString fieldName);

    enum ClassKind : std::int32_t
    {
        NotNetworked = -1,
        NetObjectKind = 0,
        DataBlockKind = 1,
        NetEventKind = 2,
        KindCount = 3,
    };

    static constexpr std::uint32_t GroupCount = 4;
    /// The one network class group classes use (bit 0 of the mask).
    static constexpr std::uint32_t GameGroupMask = 1;

    /// Field types of the entries that carry no value; every field consumer skips them.
    enum MarkerType : std::int32_t
    {
        ArrayBeginMarker = -5,
        ArrayEndMarker = -4,
        GroupBeginMarker = -3,
        GroupEndMarker = -2,
        DeprecatedMarker = -1,
    };

    struct Field
    {
        InternedString name;
        /// The name as the class registered it, for saved text: the interned
        /// name keeps the first spelling the string table met (after a class
        /// "ForestItemData", a field "forestItemData" interns as that).
        const char* spelling = nullptr;
        const char* groupName = nullptr;
        const char* docs = nullptr;
        const EnumTable* table = nullptr;
        TypeValidator* validator = nullptr;
        SetDataNotify setter = nullptr;
        GetDataNotify getter = nullptr;
        WriteDataNotify writeCheck = nullptr;
        std::int32_t type = 0;
        std::int32_t offset = 0;
        std::int32_t elementCount = 0;
        /// Bit 0: hidden from inspectors. For TypeFlag fields, the bit mask.
        std::uint32_t flags = 0;
        bool expanded = false;
        /// True for a field kept by its getter and setter alone: its offset
        /// names no storage, so nothing reads or writes the object's memory
        /// for it (the getter is handed "" as the stored text).
        bool noStorage = false;
        /// Always zero. With it the record has no padding, and two fields
        /// are equal exactly when their bytes are (the start-up compares
        /// tens of thousands of them).
        std::uint8_t unused[6] = {};

        bool operator==(const Field&) const = default;

        /// True for group, array and deprecation markers.
        bool isMarker() const { return static_cast<std::uint32_t>(type) >= static_cast<std::uint32_t>(-5); }
    };
    using FieldList = Vector<Field>;
    /// A stretch of a class's field list: count fields taken from position
    /// start of an earlier-registered record's list, or of the record's own
    /// fields when from is null.
    struct FieldRun
    {
        const AbstractClassRep* from = nullptr;
        std::uint32_t start = 0;
        std::uint32_t count = 0;
    };

    ~AbstractClassRep() override;

    // ---- Slots of a class record ----------------------------------------

    /// The class whose instances objects of this class accept as persisted
    /// children; with recurse the parent record answers.
    virtual AbstractClassRep* childClassRestriction(bool recurse)
    {
        if (mContainerChildClass)
            return mContainerChildClass;
        return recurse && mParentClass ? mParentClass->childClassRestriction(true) : nullptr;
    }
    /// Objects of this class accept persisted children of that class and its descendants.
    void setContainerChildClass(AbstractClassRep* childClass) { mContainerChildClass = childClass; }
    virtual void* customSchemaWriter() { return nullptr; }
    /// A new instance from the engine allocator (out of memory ends the process).
    virtual ConsoleObject* create() const = 0;

    // ---- Accessors ------------------------------------------------------

    InternedString getClassName() const { return mClassName; }
    const char* getCategory() const { return mCategory ? mCategory : ""; }
    /// Null when the class declares no description of its own.
    const char* getDescription() const { return mDescription; }
    AbstractClassRep* getParentClass() const { return mParentClass; }
    Namespace* getNamespace() const { return mNamespace; }
    std::int32_t getSizeof() const { return mInstanceSize; }
    std::int32_t getClassId(std::uint32_t group) const { return group < GroupCount ? mClassId[group] : -1; }
    std::uint32_t getClassGroupMask() const { return mClassGroupMask; }
    std::int32_t getClassKind() const { return mClassKind; }
    std::int32_t getEventDirection() const { return mEventDirection; }
    const FieldList& getFieldList() const
    {
        if (!mFieldListMade)
            makeFieldList();
        return mFieldList;
    }
    AbstractClassRep* getNextClass() const { return mNextClass; }
    /// The engine type record's documentation, "" without a record.
    const char* getDocString() const;
    bool isRenderEnabled() const { return mIsRenderEnabled; }
    bool isSelectionEnabled() const { return mIsSelectionEnabled; }
    /// True when an object whose dynamic type is that one is of exactly this
    /// class and the class reads and writes fields through SimObject's own
    /// getDataField, setDataField and onDynamicModified (it and its parents
    /// below SimObject redeclare none of them).
    bool hasPlainFieldAccess(const std::type_info& dynamicType) const
    {
        return mPlainFieldAccess && mExactType && *mExactType == dynamicType;
    }
    /// True when an object whose dynamic type is that one is of exactly this
    /// class and the class routes no script method elsewhere: it and its
    /// parents below SimObject redeclare no handlesScriptMethod.
    bool hasPlainMethodRouting(const std::type_info& dynamicType) const
    {
        return mPlainMethodRouting && mExactType && *mExactType == dynamicType;
    }

    // ---- Fields ---------------------------------------------------------

    /// The field whose interned name is the same pointer; null when none.
    const Field* lookupField(InternedString name) const;
    /// The most basic record up the parent chain that still lists the field;
    /// null when this record does not.
    const AbstractClassRep* findFieldOwner(InternedString name) const;
    /// The most basic class of the parent chain that declares the field; null
    /// when this record lacks it.
    const AbstractClassRep* findFieldRoot(InternedString name) const { return findFieldOwner(name); }
    /// True when this record or an ancestor has that interned name.
    bool isDerivedFrom(InternedString className) const;

    // ---- The registry ---------------------------------------------------

    static AbstractClassRep* getClassList() { return smClassList; }
    /// The first record whose class name matches without case; null when none.
    static AbstractClassRep* lookupClass(const char* className);
    /// Null for a group, kind or id out of range.
    static AbstractClassRep* classAtId(std::uint32_t group, std::uint32_t kind, std::uint32_t classId);
    static std::uint32_t getClassCount(std::uint32_t group, std::uint32_t kind);
    static std::uint32_t getClassBitSize(std::uint32_t group, std::uint32_t kind);
    /// Namespaces, field lists and class ids; once, at console start-up.
    static void initializeAll();
    /// Frees the class tables.
    static void shutdown();

protected:
    AbstractClassRep(std::int32_t* idVariable, const char* typeName);

    /// Fills the record and links it at the head of the class list.
    void registerClassRep(const char* className, const char* category, const char* description,
                          const EngineTypeInfo* type, std::uint32_t groupMask, std::int32_t classKind,
                          std::int32_t eventDirection, AbstractClassRep* parent, std::int32_t instanceSize);
    /// Links the namespace below the parent's, runs the class's field
    /// registration, then initClassHook.
    virtual void init() = 0;
    void linkToParentNamespace();
    /// Binds "$<Class>::isRenderable" and "$<Class>::isSelectable" for scene classes.
    virtual void initClassHook();

    // The shared conversions of object-reference fields.
    /// False (with the error line) unless exactly one text is given; else the
    /// object it names, or null.
    bool lookupForSetData(std::int32_t argc, const char** argv, SimObject*& found);
    /// The object's name, else its id text; "" for null (scratch text).
    const char* getObjectData(const SimObject* object);

    std::uint32_t mClassGroupMask = 0;
    std::int32_t mClassKind = NotNetworked;
    std::int32_t mEventDirection = 0;
    std::int32_t mClassId[GroupCount] = {-1, -1, -1, -1};
    std::int32_t mInstanceSize = 0;
    InternedString mClassName;
    AbstractClassRep* mNextClass = nullptr;
    AbstractClassRep* mParentClass = nullptr;
    Namespace* mNamespace = nullptr;
    bool mIsRenderEnabled = true;
    bool mIsSelectionEnabled = true;
    const char* mCategory = "";
    const char* mDescription = nullptr;
    const EngineTypeInfo* mTypeInfo = nullptr;
    AbstractClassRep* mContainerChildClass = nullptr;
    const std::type_info* mExactType = nullptr;
    bool mPlainFieldAccess = false;
    bool mPlainMethodRouting = false;

private:
    friend class ConsoleObject;

    /// The length of the list, made or not.
    std::uint32_t fieldCount() const;
    /// Pointers to count fields of the list from position start, following
    /// the runs (the made list names its markers, the runs do not).
    void collectFields(std::uint32_t start, std::uint32_t count, Vector<const Field*>& out) const;
    /// Runs giving a registration's fields, over base's list where they
    /// agree with it (base may be null); answers how many are the record's own.
    static std::uint32_t planFieldRuns(const Vector<Field>& fields, const AbstractClassRep* base,
                                       std::vector<FieldRun>& runs);
    /// Keeps the runs planned for the fields, with a copy of the own ones.
    void keepFieldRuns(const Vector<Field>& fields, const std::vector<FieldRun>& runs,
                       std::uint32_t ownCount);
    /// Makes mFieldList and mFieldSlots from the runs, the first time the
    /// list is asked for.
    void makeFieldList() const;
    /// Makes mFieldSlots for the current field list.
    void indexFields() const;

    // A class repeats its parent's fields, so each record keeps its list as
    // runs over a related record's list and the fields only it has; the
    // whole list and its index are made when first needed (most start-ups
    // look few classes' fields up, if any).
    std::vector<FieldRun> mFieldRuns;
    std::vector<Field> mOwnFields;
    mutable bool mFieldListMade = false;
    mutable FieldList mFieldList;
    /// Positions in mFieldList (plus one; 0 is free) by a hash of the name's
    /// pointer, power-of-two sized: every field access of a script looks its
    /// name up, and the common classes have dozens of fields.
    mutable Vector<std::uint32_t> mFieldSlots;

    // Zero before any constructor runs, so records join in any static-initialisation order.
    static inline AbstractClassRep* smClassList = nullptr;
};

class ConsoleObject : public EngineObject
{
public:
    ConsoleObject() = default;

    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// Null here; every registered class answers its own record.
    virtual AbstractClassRep* getClassRep() const { return nullptr; }
    /// "<class> - Object at <address> - <message>".
    virtual String debugDescription(const char* format, std::va_list args) const;

    /// The class name of the record, "UnknownClass" without one.
    const char* getClassName() const;
    void logWarning(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void logError(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // ---- Field registration (only from registerFields during initializeAll) ----

    static void registerFields() {}
    static void consoleInit() {}

    static void addTypedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                              std::int32_t elementCount, const char* docs = nullptr, std::uint32_t flags = 0);
    static void addTypedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                              const char* docs = nullptr, std::uint32_t flags = 0);
    static void addGuardedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                                AbstractClassRep::SetDataNotify setter,
                                AbstractClassRep::GetDataNotify getter,
                                AbstractClassRep::WriteDataNotify writeCheck, std::int32_t elementCount,
                                const char* docs = nullptr, std::uint32_t flags = 0);
    static void addGuardedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                                AbstractClassRep::SetDataNotify setter,
                                AbstractClassRep::GetDataNotify getter, const char* docs = nullptr,
                                std::uint32_t flags = 0);
    /// A field with no storage in the object: reads go through the getter
    /// alone, writes through the setter alone (what it answers is ignored).
    static void addStoragelessField(const char* fieldName, std::int32_t type,
                                    AbstractClassRep::SetDataNotify setter,
                                    AbstractClassRep::GetDataNotify getter, const char* docs = nullptr,
                                    std::uint32_t flags = 0);
    /// The validator learns the index the field gets.
    static void addValidatedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                                  TypeValidator* validator, const char* docs = nullptr);
    static void markFieldDeprecated(const char* fieldName);
    static void beginFieldGroup(const char* groupName, const char* docs = nullptr);
    static void endFieldGroup(const char* groupName);
    static void beginFieldArray(const char* arrayName, std::int32_t count);
    static void endFieldArray(const char* arrayName);
    /// Removes the first field of that name (without case); false when none.
    [[nodiscard]] static bool removeField(const char* fieldName);
    /// As removeField, for the last field of that name: a class that gives
    /// its own field before the inherited ones drops the inherited one.
    [[nodiscard]] static bool removeLastField(const char* fieldName);

    /// A new object of the named class; null when the class is unknown.
    static ConsoleObject* createByName(const char* className);
    /// A new object of the class at that network id; null when there is none.
    static ConsoleObject* createById(std::uint32_t group, std::uint32_t kind, std::uint32_t classId);
};

/// The byte offset of a data member inside its class, for field registration.
/// (offsetof is not defined for classes with virtual functions.)
template <class T, class M>
std::int32_t fieldOffset(M T::*member)
{
    alignas(T) static unsigned char probe[sizeof(T)];
    const T* object = reinterpret_cast<const T*>(probe);
    return static_cast<std::int32_t>(reinterpret_cast<const unsigned char*>(&(object->*member)) - probe);
}

/// True when T is a SimObject class that reads and writes fields through
/// SimObject's own functions: a pointer to a member names the class that
/// declares it, so these pointers have SimObject's member types exactly when
/// no class between T and SimObject redeclares the function. A redeclaration
/// that is overloaded or not public counts as redeclared.
template <class T>
constexpr bool usesSimObjectFieldAccess()
{
    using Get = const char* (SimObject::*)(InternedString, const char*);
    using Set = void (SimObject::*)(InternedString, const char*, const char*);
    using Notify = void (SimObject::*)(const char*, const char*);
    if constexpr (requires {
                      &T::getDataField;
                      &T::setDataField;
                      &T::onDynamicModified;
                  })
        return std::is_same_v<decltype(&T::getDataField), Get> &&
               std::is_same_v<decltype(&T::setDataField), Set> &&
               std::is_same_v<decltype(&T::onDynamicModified), Notify>;
    else
        return false;
}

/// True when T is a SimObject class whose handlesScriptMethod is
/// SimObject's own (see usesSimObjectFieldAccess).
template <class T>
constexpr bool usesSimObjectMethodRouting()
{
    using Handles = bool (SimObject::*)(const char*, std::int32_t*);
    if constexpr (requires { &T::handlesScriptMethod; })
        return std::is_same_v<decltype(&T::handlesScriptMethod), Handles>;
    else
        return false;
}

/// The record of one class T. T provides registerFields (ending with its
/// parent's) and, optionally, consoleInit.
template <class T>
class ConcreteClassRep : public AbstractClassRep
{
public:
    ConcreteClassRep(const char* className, const char* typeName, AbstractClassRep* parent,
                     const char* category = "", const char* description = nullptr,
                     std::uint32_t groupMask = 0, std::int32_t classKind = NotNetworked,
                     std::int32_t eventDirection = 0, const EngineTypeInfo* type = nullptr)
        : AbstractClassRep(&smTypeId, typeName)
    {
        registerClassRep(className, category, description, type, groupMask, classKind, eventDirection, parent,
                         static_cast<std::int32_t>(sizeof(T)));
        mExactType = &typeid(T);
        mPlainFieldAccess = usesSimObjectFieldAccess<T>();
        mPlainMethodRouting = usesSimObjectMethodRouting<T>();
    }

    /// The console type id of references to T.
    static std::int32_t getTypeId() { return smTypeId; }

    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        SimObject* found = nullptr;
        if (lookupForSetData(argc, argv, found))
            *static_cast<T**>(dest) = found ? dynamic_cast<T*>(found) : nullptr;
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const T* object = *static_cast<T* const*>(src);
        return getObjectData(object ? dynamic_cast<const SimObject*>(object) : nullptr);
    }
    const char* typeClassName() override { return mClassName.c_str(); }
    void* newNativeValue() override { return new T*(nullptr); }
    void deleteNativeValue(void* value) override { delete static_cast<T**>(value); }
    bool isDatablockType() override { return isDerivedFrom(StringTable::get().insert("SimDataBlock")); }

    ConsoleObject* create() const override
    {
        if constexpr (std::is_abstract_v<T>)
            return nullptr;
        else
            return new T();
    }

protected:
    void init() override
    {
        linkToParentNamespace();
        T::registerFields();
        T::consoleInit();
        initClassHook();
    }

private:
    static inline std::int32_t smTypeId = -1;
};
