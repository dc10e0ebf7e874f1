/*
 * Checks the life cycle of engine objects, the type records that describe them and the default
 * memory pool. The object tests count destructor and onDestroy calls in two globals, so a test
 * that reads a count sets it to zero first. The type tests reach records through the global list
 * or the static accessors and compare names, sizes, flags and tables with fixed values. The last
 * two tests take raw blocks from the pool and look for overlap, first on one thread and then with
 * blocks handed to a second one.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "console/engine/engineObject.h"
#include "console/engine/engineTypeInfo.h"

namespace
{
// Raised by every TestObject that dies, including those in tests that never look at it, so a count
// left by an earlier test has no meaning.
int gDestroyed = 0;
// Kept apart from the destructor count: the last release must raise both by one, while the delete
// test looks at the destructor alone.
int gOnDestroy = 0;

class TestObject : public EngineObject
{
public:
    ~TestObject() override { ++gDestroyed; }
    void onDestroy() override { ++gOnDestroy; }
};

// Adds nothing to its base, so the test sees the base's own reference counting.
class TestStatic : public StaticEngineObject
{
};

// Walks the global list from its head and returns the first record whose full name matches, or
// null. The scope is part of the name: "Reflection::EngineExport" is found, while "EngineExport"
// alone would not match that record.
const EngineTypeInfo* findType(const char* qualifiedName)
{
    for (const EngineTypeInfo* type = EngineTypeInfo::getFirstType(); type; type = type->getNextType())
    {
        if (type->getFullyQualifiedExportName() == String(qualifiedName))
            return type;
    }
    return nullptr;
}
} // namespace

TEST(EngineObject, NewRecordsTheDefaultPoolAndReleaseFreesIt)
{
    gDestroyed = gOnDestroy = 0;
    // Plain new is enough to record the default pool in the object. The reference count starts at
    // zero, so the two addRef calls below need exactly two releases.
    auto* object = new TestObject;
    EXPECT_EQ(object->getEngineObjectPool(), IEngineObjectPool::getDefault());
    EXPECT_EQ(object->getUserData(), nullptr);
    object->addRef();
    object->addRef();
    object->release();
    // The first release only takes the count from 2 to 1, so nothing may have been destroyed yet.
    EXPECT_EQ(gDestroyed, 0);
    // The count reaches zero here and the object is gone; from now on only the globals may be
    // read.
    object->release();
    EXPECT_EQ(gOnDestroy, 1);
    EXPECT_EQ(gDestroyed, 1);
}

TEST(EngineObject, DeleteRunsDestructorsAndFreesIntoThePool)
{
    gDestroyed = 0;
    // Held through the base pointer, so the count rises only if the virtual destructor leads to
    // TestObject.
    EngineObject* object = new TestObject;
    delete object;
    EXPECT_EQ(gDestroyed, 1);
}

TEST(EngineObject, DestroySelfWithoutPoolFreesNothing)
{
    gDestroyed = gOnDestroy = 0;
    alignas(TestObject) unsigned char storage[sizeof(TestObject)];
    // Placement new bypasses the pool, so the object records none. The last release must then run
    // onDestroy and the destructor but leave the memory alone.
    auto* object = new (storage) TestObject;
    EXPECT_EQ(object->getEngineObjectPool(), nullptr);
    object->addRef();
    object->release(); // would crash under the sanitizer if it freed the stack storage
    EXPECT_EQ(gOnDestroy, 1);
    // The release has already run the destructor, so the test must not call it by hand; that would
    // destroy the object twice.
    EXPECT_EQ(gDestroyed, 1);
}

TEST(EngineObject, WeakPointerReadsNullAfterRelease)
{
    auto* object = new TestObject;
    object->addRef();
    WeakRefPtr<TestObject> weak(object);
    // The copy shares the first pointer's record, which is why both turn null together and the
    // record's count is 2 at the end.
    WeakRefPtr<TestObject> second = weak;
    EXPECT_EQ(weak.getPointer(), object);
    // Takes the only strong reference from 1 to 0. The raw pointer dangles afterwards and must not
    // be followed.
    object->release();
    EXPECT_EQ(weak.getPointer(), nullptr);
    EXPECT_EQ(second.getPointer(), nullptr);
    // A null object is not a null record: the weak pointers still hold the record. This one
    // asserts because the next check reads through the pointer.
    ASSERT_NE(weak.getReference(), nullptr);
    EXPECT_EQ(weak.getReference()->getRefCount(), 2u); // the record lives on for its holders
}

TEST(EngineObject, StaticObjectsSurviveRelease)
{
    // A static object starts with a count of 1 without any addRef. Its count goes 1, 0, 1, and
    // reaching 0 must not destroy it, or the addRef would touch a dead object. Ending at 1 also
    // lets the first check hold if the test is repeated in one process.
    static TestStatic object;
    EXPECT_EQ(object.getRefCount(), 1u);
    EXPECT_EQ(object.getEngineObjectPool(), nullptr);
    object.release();
    EXPECT_EQ(object.getRefCount(), 0u);
    object.addRef();
    EXPECT_EQ(object.getRefCount(), 1u);
}

TEST(EngineObject, DescribeClassNamesTheQualifiedType)
{
    const EngineTypeInfo* info = EngineTypeInfo::staticGetType();
    EXPECT_STREQ(info->describeClass().c_str(), "class: Reflection::EngineTypeInfo");
    // TestObject declares no type record of its own, so the description names its base. The object
    // lives on the stack and is never reference counted; the scope ends it.
    TestObject object;
    EXPECT_STREQ(object.describeClass().c_str(), "class: EngineObject");
}

TEST(EngineTypeInfo, QualifiedNames)
{
    // The root's name is empty and adds no separator to what lies in it, hence "int" and not
    // "::int"; a nested scope adds its name and "::".
    EXPECT_STREQ(EngineExportScope::root().getFullyQualifiedExportName().c_str(), "");
    EXPECT_STREQ(EngineTypes::intType().getFullyQualifiedExportName().c_str(), "int");
    EXPECT_STREQ(EngineScopes::gfxInit().getFullyQualifiedExportName().c_str(), "GFX::GFXInit");
    EXPECT_STREQ(EngineObject::staticGetType()->getFullyQualifiedExportName().c_str(), "EngineObject");
    EXPECT_STREQ(EngineExport::staticGetType()->getFullyQualifiedExportName().c_str(),
                 "Reflection::EngineExport");
    EXPECT_EQ(EngineScopes::gfxInit().getExportScope(), &EngineScopes::gfx());
    EXPECT_STREQ(EngineScopes::reflection().getDocString(), "Metadata for the exported engine API.");
}

TEST(EngineTypeInfo, ScopesListTheirExportsNewestFirst)
{
    bool foundGfx = false;
    // Other scopes and types hang on the root too, so the list is searched rather than its head
    // compared.
    for (EngineExport* walk = EngineExportScope::root().getExports(); walk; walk = walk->getNextExport())
        foundGfx = foundGfx || walk == &EngineScopes::gfx();
    EXPECT_TRUE(foundGfx);
    // GFX has GFXInit at its head with nothing after it. Another export placed in GFX would break
    // one of these two checks.
    EXPECT_EQ(EngineScopes::gfx().getExports(), &EngineScopes::gfxInit());
    EXPECT_EQ(EngineScopes::gfxInit().getNextExport(), nullptr);
}

TEST(EngineTypeInfo, EveryRecordIsOnTheGlobalList)
{
    const char* names[] = {"bool",
                           "byte",
                           "ubyte",
                           "int",
                           "uint",
                           "float",
                           "double",
                           "string",
                           "ptr",
                           "Reflection::EngineTypeKind",
                           "ColorF",
                           "ColorI",
                           "UUID",
                           "FloatVector",
                           "IntVector",
                           "BoolVector",
                           "EngineObject",
                           "StaticEngineObject",
                           "Reflection::EngineExport",
                           "Reflection::EngineExportScope",
                           "Reflection::EngineTypeInfo"};
    for (const char* name : names)
        EXPECT_NE(findType(name), nullptr) << name;
}

TEST(EngineTypeInfo, KindsSizesAndFlags)
{
    const EngineTypeInfo& colorF = EngineTypes::colorFType();
    EXPECT_EQ(colorF.getTypeKind(), EngineTypeKindStruct);
    // Four floats of 4 bytes make 16, and "blue", the third, starts at 2 * 4 = 8. The value size
    // is a separate figure from the instance size. ColorI has one byte per channel, so its fourth
    // field is at offset 3.
    EXPECT_EQ(colorF.getInstanceSize(), 16u);
    EXPECT_EQ(colorF.getValueSize(), 8);
    EXPECT_TRUE(colorF.isInstantiable());
    ASSERT_NE(colorF.getFieldTable(), nullptr);
    EXPECT_EQ(colorF.getFieldTable()->getNumFields(), 4u);
    EXPECT_STREQ((*colorF.getFieldTable())[2].mName, "blue");
    EXPECT_EQ((*colorF.getFieldTable())[2].mOffset, 8u);
    EXPECT_EQ((*colorF.getFieldTable())[2].mType, &EngineTypes::floatType());
    EXPECT_EQ((*EngineTypes::colorIType().getFieldTable())[3].mOffset, 3u);

    EXPECT_EQ(EngineTypes::doubleType().getValueSize(), 8);
    EXPECT_EQ(EngineTypes::byteType().getValueSize(), 1);

    const EngineTypeInfo& kind = EngineTypes::typeKindType();
    EXPECT_EQ(kind.getTypeKind(), EngineTypeKindEnum);
    ASSERT_NE(kind.getEnumTable(), nullptr);
    // Six values put the last one, "Class", at index 5; a new kind has to be reflected in both
    // checks.
    EXPECT_EQ(kind.getEnumTable()->getNumValues(), 6u);
    EXPECT_STREQ((*kind.getEnumTable())[5].getName(), "Class");

    const EngineTypeInfo* typeInfo = EngineTypeInfo::staticGetType();
    EXPECT_EQ(typeInfo->getSuperType(), EngineExportScope::staticGetType());
    // The two flags are not opposites: this type is neither abstract nor instantiable.
    EXPECT_FALSE(typeInfo->isAbstract());
    EXPECT_FALSE(typeInfo->isInstantiable());
    ASSERT_NE(typeInfo->getPropertyTable(), nullptr);
    EXPECT_STREQ((*typeInfo->getPropertyTable())[1].mName, "SuperType");
    EXPECT_TRUE(EngineObject::staticGetType()->isAbstract());
    EXPECT_EQ(StaticEngineObject::staticGetType()->getSuperType(), EngineObject::staticGetType());
}

TEST(EngineTypeInfo, ConstructValue)
{
    // Starts at a value other than zero, so the check shows that constructValue wrote to it.
    float number = 3.0f;
    EXPECT_TRUE(EngineTypes::floatType().constructValue(&number));
    EXPECT_EQ(number, 0.0f);

    String text("old");
    EXPECT_TRUE(EngineTypes::stringType().constructValue(&text));
    EXPECT_TRUE(text.isEmpty());

    Vector<std::int32_t> list;
    list.push_back(1);
    EngineTypes::intVectorType().destroyValue(&list);
    EXPECT_EQ(list.capacity(), 0u);
    // Makes the list a live vector again after destroyValue. The local's own destructor still runs
    // at the end of the scope and needs one.
    EXPECT_TRUE(EngineTypes::intVectorType().constructValue(&list));
    EXPECT_TRUE(list.empty());

    // These types refuse to construct, so no storage is needed. A constructible type answers true
    // even for null, as the Concrete test shows.
    EXPECT_FALSE(EngineObject::staticGetType()->constructValue(nullptr));
    EXPECT_FALSE(EngineTypeInfo::staticGetType()->constructValue(nullptr));

    // Records live in static storage, as every type record does.
    static const EngineArgumentTypeTable args = {nullptr, 0, nullptr};
    static EngineFunctionTypeInfo<void()> function("testFunction", &EngineExportScope::root(), &args);
    EXPECT_FALSE(function.constructValue(nullptr));
    EXPECT_EQ(function.getValueSize(), 8);
    EXPECT_TRUE(function.isAbstract());
}

namespace
{
class Concrete : public EngineObject
{
public:
    // A value that only the constructor sets, so reading 42 back proves that it ran in the given
    // storage.
    int mark = 42;
};
} // namespace

TEST(EngineTypeInfo, ConcreteClassConstructsInStorage)
{
    static EngineClassTypeInfo<Concrete, _Private::_ConcreteClassBase<Concrete>> type(
        "Concrete", &EngineExportScope::root(), "test class", EngineObject::staticGetType());
    // With null the call builds nothing and only reports that the type can be constructed.
    EXPECT_TRUE(type.constructValue(nullptr));
    alignas(Concrete) unsigned char storage[sizeof(Concrete)];
    ASSERT_TRUE(type.constructValue(storage));
    auto* object = reinterpret_cast<Concrete*>(storage);
    EXPECT_EQ(object->mark, 42);
    EXPECT_EQ(object->getEngineObjectPool(), nullptr);
    // Ends the object without freeing its storage, which is on the stack. It has to come after the
    // last use of the object.
    type.destroyValue(storage);
}

TEST(EngineObject, DefaultPoolBlocksOfEverySizeStayApartWhenReused)
{
    // Blocks of sizes around each step and past the kept sizes, freed in
    // part and taken again in turn, each filled with its own byte: no two
    // live blocks share memory, each is aligned for any type, and a block
    // taken again has room for its whole size.
    IEngineObjectPool* pool = IEngineObjectPool::getDefault();
    const std::size_t sizes[] = {1, 15, 16, 17, 200, 1008, 1023, 1024, 1025, 4096};
    struct Block
    {
        unsigned char* memory;
        std::size_t size;
        unsigned char fill;
    };
    std::vector<Block> live;
    unsigned char fill = 1;
    // Takes one block, checks its alignment and fills its whole size. A failed assertion returns
    // from the lambda alone, so the test goes on without that block.
    auto take = [&](std::size_t size)
    {
        auto* memory = static_cast<unsigned char*>(pool->allocateMemory(size));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignof(std::max_align_t), 0u) << size;
        std::memset(memory, fill, size);
        live.push_back({memory, size, fill});
        // Runs from 1 to 250 and then back to 1 (250 % 250 + 1), so blocks taken one after another
        // carry different bytes.
        fill = static_cast<unsigned char>(fill % 250 + 1);
    };
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 40; ++i)
            for (std::size_t size : sizes)
                take(size);
        // Every second block goes back, then as many are taken again.
        std::vector<Block> kept;
        // Ten sizes are taken in turn, so in the first round the odd places hold 15, 17, 1008,
        // 1024 and 4096. Once the list closes up, later rounds free the other sizes too.
        for (std::size_t i = 0; i < live.size(); ++i)
            if (i % 2)
                pool->freeMemory(live[i].memory);
            else
                kept.push_back(live[i]);
        // Drops the freed blocks before anything is checked, so no freed memory is read or freed
        // twice. The rounds end with 400, 600 and 700 live blocks.
        live = kept;
        for (int i = 0; i < 20; ++i)
            for (std::size_t size : sizes)
                take(size);
        for (const Block& block : live)
            for (std::size_t i = 0; i < block.size; ++i)
                if (block.memory[i] != block.fill)
                {
                    ADD_FAILURE() << "a block of " << block.size << " bytes was overwritten";
                    // One failure per block is enough; without this a lost 4096-byte block could
                    // report thousands.
                    break;
                }
    }
    for (const Block& block : live)
        pool->freeMemory(block.memory);
    // Giving back null must be accepted.
    pool->freeMemory(nullptr);
}

TEST(EngineObject, DefaultPoolBlocksMayGoBackOnAnotherThread)
{
    // Objects made on one thread and deleted on another, and a thread that
    // ends holding freed blocks: each block is whole when taken again.
    IEngineObjectPool* pool = IEngineObjectPool::getDefault();
    std::vector<void*> made;
    // The sizes cycle through 64, 80, 96 and 112 bytes.
    for (int i = 0; i < 100; ++i)
        made.push_back(pool->allocateMemory(64 + (i % 4) * 16));
    // The worker uses the vector by reference, which holds because the main thread does not touch
    // it again until after the join.
    std::thread worker(
        [&]
        {
            for (void* memory : made)
                pool->freeMemory(memory);
            for (int i = 0; i < 100; ++i)
                pool->freeMemory(pool->allocateMemory(64));
        });
    worker.join();
    for (int i = 0; i < 100; ++i)
    {
        auto* memory = static_cast<unsigned char*>(pool->allocateMemory(64));
        std::memset(memory, 0x5A, 64);
        // Replaces a pointer the worker has already freed, so the last loop frees the new blocks
        // and none of the old ones.
        made[static_cast<std::size_t>(i)] = memory;
    }
    for (void* memory : made)
        EXPECT_EQ(static_cast<unsigned char*>(memory)[63], 0x5A);
    for (void* memory : made)
        pool->freeMemory(memory);
}
