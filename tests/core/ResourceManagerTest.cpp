/*
 * These tests check how resource handles share, load, reload and release objects through the
 * process-wide manager. Loading a path yields an untyped handle on a shared header, and turning
 * that into a typed handle is what creates the object, by way of the load listeners or the create
 * specialization below. Counters in the test type show how many loads took place and how many
 * objects are alive, so handle scopes are part of what is tested. Signals, the manager and mounts
 * outlast a single test, and the tests therefore undo their subscriptions and mounts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "core/fileSystemChangeNotifier.h"
#include "core/fileSystemFunctions.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "core/util/crc.h"
#include "support/logCapture.h"

using Quenor::Path;

namespace
{
// Each loaded object carries a number that tells which load made it, and the live count shows
// whether handles released it.
struct Thing
{
    explicit Thing(int value) : id(value) { ++live; }
    ~Thing() { --live; }
    int id;
    static inline int live = 0;
};
// Reset before each fixture test, so the first object created has id 1, the next id 2, and so on.
int gLoads = 0;

struct FontThing
{
};
} // namespace

// Explicit specializations have to appear before the first use that would instantiate the same
// member, so they stand ahead of the tests.
template <>
ResourceBase::Signature Resource<Thing>::signature()
{
    return makeSignature('t', 'h', 'n', 'g');
}
template <>
void* Resource<Thing>::create(const Path& path)
{
    // The name is compared without its extension, so "res:/missing.thing" fails. Null reports the
    // failure, and the load counter does not move.
    if (path.getFileName() == String("missing"))
        return nullptr;
    // The object leaves as void*, so the compiler cannot check that its type matches the handle's;
    // it has to be a Thing.
    return new Thing(++gLoads);
}
template <>
ResourceBase::Signature Resource<FontThing>::signature()
{
    return 0x746E6F66;
}
template <>
void* Resource<FontThing>::create(const Path&)
{
    return new FontThing;
}

namespace
{
class ResourceManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLoads = 0;
        // The static listener object further down is counted when it is constructed, so the count
        // has to return to 0 here for the check after the test to hold.
        Thing::live = 0;
    }
    // Handles local to the test body are destroyed before this runs, so anything still counted was
    // not released.
    void TearDown() override { EXPECT_EQ(Thing::live, 0); }
};
using ResourceManagerTest = ResourceManagerFixture;

std::vector<std::string> gResourceEvents;
void onUnloaded(const Path& path, Thing* thing)
{
    // Reads the object's id, which works because the signal fires while the object still exists.
    gResourceEvents.push_back(std::string("unloaded ") + path.getFullPath().c_str() + " " +
                      std::to_string(thing->id));
}
void onLoaded(Resource<Thing>& handle)
{
    gResourceEvents.push_back("loaded " + std::to_string(handle->id));
}
} // namespace

TEST(ResourceManager, SignatureCharactersStartAtTheLowestByte)
{
    // 't' is 0x74 and ends up in the lowest byte, 'h' is 0x68 and ends up in the highest.
    EXPECT_EQ(ResourceBase::makeSignature('t', 's', 's', 'h'), 0x68737374u);
    EXPECT_EQ(ResourceBase::makeSignature('D', 'D', 'S', ' '), 0x20534444u);
}

TEST_F(ResourceManagerTest, EqualPathsShareOneHeader)
{
    ResourceBase a = ResourceManager::get().load(Path("art/a.dts"));
    // Paths that differ only in case find the same header. The handles stay untyped here, so no
    // object is created.
    ResourceBase b = ResourceManager::get().load(Path("ART/A.DTS"));
    EXPECT_EQ(a.getHeader(), b.getHeader());
    EXPECT_NE(a.getHeader(), ResourceBase::getNullHeader());
    EXPECT_EQ(gLoads, 0); // nothing is read by load
}

TEST_F(ResourceManagerTest, OneLoadPerHeaderAndReleaseDestroys)
{
    gResourceEvents.clear();
    Resource<Thing>::getUnloadedSignal().subscribe(&onUnloaded);
    Resource<Thing>::getLoadedSignal().subscribe(&onLoaded);
    {
        // The conversion to a typed handle triggers the load.
        Resource<Thing> first = ResourceManager::get().load(Path("res:/one.thing"));
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first->id, 1);
        EXPECT_EQ(first.getSignature(), ResourceBase::makeSignature('t', 'h', 'n', 'g'));
        Resource<Thing> second = ResourceManager::get().load(Path("res:/ONE.thing"));
        EXPECT_EQ(second.getPointer(), first.getPointer());
        Resource<Thing> copy = first;
        EXPECT_EQ(gLoads, 1);
        EXPECT_EQ(Thing::live, 1);
        // find returns the header that is already there and does not make one.
        EXPECT_EQ(ResourceManager::get().find(Path("res:/one.thing")).getHeader(), first.getHeader());
    }
    // The inner scope held the handles. With the last one gone, the object is destroyed and the
    // header leaves the manager's table.
    EXPECT_EQ(Thing::live, 0);
    EXPECT_EQ(ResourceManager::get().find(Path("res:/one.thing")).getHeader(), ResourceBase::getNullHeader());
    EXPECT_EQ(gResourceEvents, (std::vector<std::string>{"loaded 1", "unloaded res:/one.thing 1"}));
    // The signals are static to the type, so a subscription left behind would also be called in
    // later tests.
    Resource<Thing>::getUnloadedSignal().removeDelegate(&onUnloaded);
    Resource<Thing>::getLoadedSignal().removeDelegate(&onLoaded);
}

TEST_F(ResourceManagerTest, FailedLoadLeavesAnEmptyHeader)
{
    test::LogCapture log;
    Resource<Thing> handle = ResourceManager::get().load(Path("res:/missing.thing"));
    EXPECT_TRUE(handle.isNull());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Failed to create resource: [res:/missing.thing]"));
    // Without an object the header keeps signature 0, but it stays findable for as long as a
    // handle holds it.
    EXPECT_EQ(handle.getHeader()->getSignature(), 0u);
    EXPECT_EQ(ResourceManager::get().find(Path("res:/missing.thing")).getHeader(), handle.getHeader());

    Resource<Thing> empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.getHeader(), ResourceBase::getNullHeader());
}

namespace
{
Thing gListenerThing(0);
// Returning true lets the signal go on, and whatever was put in the slot is then disregarded.
bool fillButContinue(const Path&, void** slot)
{
    *slot = &gListenerThing; // not taken: the listener did not stop the signal
    return true;
}
// Returning false ends the signal and hands over the object. It must come from the heap, since it
// is destroyed when the last handle goes.
bool loadIt(const Path&, void** slot)
{
    *slot = new Thing(100);
    return false;
}
} // namespace

TEST_F(ResourceManagerTest, LoadListenersMaySupplyTheObject)
{
    Thing::live = 0; // the listener's static thing is not counted
    Resource<Thing>::getStaticLoadSignal().subscribe(&fillButContinue);
    {
        Resource<Thing> handle = ResourceManager::get().load(Path("res:/listened.thing"));
        // The id of 1 shows that create ran although the listener had filled the slot.
        EXPECT_EQ(handle->id, 1);
    }
    Resource<Thing>::getStaticLoadSignal().subscribe(&loadIt, 0.1f);
    {
        // The earlier handle is out of scope, so the same path loads anew. The listener supplies
        // the object and create is skipped, which leaves the load counter at 1.
        Resource<Thing> handle = ResourceManager::get().load(Path("res:/listened.thing"));
        EXPECT_EQ(handle->id, 100);
        EXPECT_EQ(gLoads, 1);
    }
    Resource<Thing>::getStaticLoadSignal().removeDelegate(&fillButContinue);
    Resource<Thing>::getStaticLoadSignal().removeDelegate(&loadIt);
}

TEST_F(ResourceManagerTest, ReloadKeepsOldHandlesValid)
{
    std::vector<std::string> changed;
    auto onChanged = [&](const Path& path) { changed.emplace_back(path.getFullPath().c_str()); };
    // The delegate refers to the local callable, so it is kept for removal at the end of the test.
    auto delegate = ResourceManager::ChangedSignal::DelegateSig::fromCallable(&onChanged);
    ResourceManager::get().getChangedSignal().subscribe(delegate);
    test::LogCapture log;
    {
        Resource<Thing> old = ResourceManager::get().load(Path("res:/r.thing"));
        EXPECT_EQ(old->id, 1);
        // Sets the current header aside without touching its object. The next load of the path
        // makes a new header, while existing handles keep the old one.
        ResourceManager::get().notifiedFileChanged(Path("res:/r.thing"), false);
        Resource<Thing> fresh = ResourceManager::get().load(Path("res:/r.thing"));
        EXPECT_EQ(fresh->id, 2);
        EXPECT_EQ(old->id, 1);
        // A second change while both versions are held.
        ResourceManager::get().notifiedFileChanged(Path("res:/r.thing"), true);
        Resource<Thing> newest = ResourceManager::get().load(Path("res:/r.thing"));
        EXPECT_EQ(newest->id, 3);
        EXPECT_EQ(Thing::live, 3);
    }
    EXPECT_EQ(Thing::live, 0);
    // Several headers with one path were released, including those set aside. None of them may be
    // logged as unknown to the manager.
    for (const test::LoggedLine& line : log.lines())
        EXPECT_NE(line.level, ConsoleLogEntry::Error) << line.text;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "[ResourceManager::notifiedFileChanged] : File changed [res:/r.thing]"));
    EXPECT_EQ(changed, (std::vector<std::string>{"res:/r.thing", "res:/r.thing"}));

    // A path never loaded only fires the signal.
    ResourceManager::get().notifiedFileChanged(Path("res:/never.thing"), false);
    // Two entries from the reloads above and one from this path, for which no header gets created.
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_EQ(ResourceManager::get().find(Path("res:/never.thing")).getHeader(),
              ResourceBase::getNullHeader());
    ResourceManager::get().getChangedSignal().removeDelegate(delegate);
}

TEST_F(ResourceManagerTest, ResourceListFiltersBySignature)
{
    Resource<Thing> thing = ResourceManager::get().load(Path("res:/list.thing"));
    Resource<FontThing> font = ResourceManager::get().load(Path("res:/list.font"));
    // Left untyped, so it has a header but no object.
    ResourceBase unloaded = ResourceManager::get().load(Path("res:/list.none"));

    std::vector<std::string> fonts;
    // The manager itself remembers the position and the filter, as nextResource takes no
    // arguments. Only one walk can run at a time, and the null header marks its end.
    for (ResourceBase r = ResourceManager::get().startResourceList(0x746E6F66);
         r.getHeader() != ResourceBase::getNullHeader(); r = ResourceManager::get().nextResource())
        fonts.emplace_back(r.getPath().getFullPath().c_str());
    EXPECT_EQ(fonts, (std::vector<std::string>{"res:/list.font"}));

    std::size_t all = 0;
    for (ResourceBase r = ResourceManager::get().startResourceList();
         r.getHeader() != ResourceBase::getNullHeader(); r = ResourceManager::get().nextResource())
        ++all;
    // Exactly the three headers held here, the unloaded one included. A header surviving from an
    // earlier test would raise the number.
    EXPECT_EQ(all, 3u);
}

TEST_F(ResourceManagerTest, RemovingAnUnknownHeaderIsRefused)
{
    test::LogCapture log;
    // Built directly, so the manager has no record of it. The refused removal leaves ownership
    // with the test, which deletes it.
    ResourceBase::Header* stray = new ResourceBase::Header(Path("res:/stray.thing"));
    EXPECT_FALSE(ResourceManager::get().remove(stray));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "ResourceManager::remove : Trying to remove non-existent resource [res:/stray.thing]"));
    delete stray;
}

TEST_F(ResourceManagerTest, ChecksumComesFromTheFile)
{
    Quenor::FS::FileSystemRef fs(new Quenor::Mem::MemFileSystem(String("rsum:/")));
    Quenor::FS::mount(String("rsum"), fs);
    Quenor::FS::FileRef file = Quenor::FS::openFile(Path("rsum:/a.thing"), Quenor::FS::AccessMode::Write);
    file->write("123456789", 9);
    {
        Resource<Thing> handle = ResourceManager::get().load(Path("rsum:/a.thing"));
        // The expected value is computed over the same bytes and seed, so this checks that the
        // file's content is what gets summed.
        EXPECT_EQ(handle.getChecksum(), calculateCrc32("123456789", 9, 0xFFFFFFFF));
    }
    test::LogCapture log;
    // The handle still gets an object, because create here never opens the file. Only the checksum
    // needs it, and that falls back to 0 with an error.
    Resource<Thing> missing = ResourceManager::get().load(Path("rsum:/b.thing"));
    EXPECT_EQ(missing.getChecksum(), 0u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ResourceBase::getChecksum could not access file: [rsum:/b.thing]"));
    Quenor::FS::unmount(String("rsum"));
}

namespace
{
class CountingNotifier : public Quenor::FS::FileSystemChangeNotifier
{
public:
    using FileSystemChangeNotifier::FileSystemChangeNotifier;
    int adds = 0;
    int removes = 0;

protected:
    void internalProcessOnce() override {}
    // Counts the call and reports success in one expression.
    bool internalAddNotification(const Path&) override { return ++adds > 0; }
    bool internalRemoveNotification(const Path&) override { return ++removes > 0; }
};

class WatchedMemVolume : public Quenor::Mem::MemFileSystem
{
public:
    WatchedMemVolume() : MemFileSystem(String("rw:/"))
    {
        notifier = new CountingNotifier(this);
        mChangeNotifier = notifier;
    }
    // Cuts the three characters of "rw:", so "rw:/" becomes "/".
    Path mapFrom(const Path& path) override { return Path(path.getFullPath().substr(3)); }
    CountingNotifier* notifier;
};
} // namespace

TEST_F(ResourceManagerTest, LoadWatchesTheFileUntilTheLastHandleGoes)
{
    auto* volume = new WatchedMemVolume;
    Quenor::FS::FileSystemRef fs(volume);
    Quenor::FS::mount(String("rw"), fs);
    {
        Resource<Thing> a = ResourceManager::get().load(Path("rw:/a.thing"));
        Resource<Thing> b = ResourceManager::get().load(Path("rw:/a.thing"));
        // Two handles share one header, and it is the header that is watched, so one request is
        // enough. The watch ends with the last handle.
        EXPECT_EQ(volume->notifier->adds, 1);
        EXPECT_EQ(volume->notifier->removes, 0);
    }
    EXPECT_EQ(volume->notifier->removes, 1);
    Quenor::FS::unmount(String("rw"));
}

TEST(ResourceManager, ResourceDumpIsRegistered)
{
    const ConsoleConstructor* found = nullptr;
    // The console records form a linked list. A null class name marks a plain function, as opposed
    // to a method.
    for (const ConsoleConstructor* record = ConsoleConstructor::getFirst(); record; record = record->mNext)
        if (record->mClassName == nullptr && std::string(record->mFuncName) == "resourceDump")
            found = record;
    ASSERT_NE(found, nullptr);
    // The argument count includes the function's own name, so 1 means that the script passes
    // nothing.
    EXPECT_EQ(found->mMinArgs, 1);
    EXPECT_EQ(found->mMaxArgs, 1);
    EXPECT_STREQ(found->mUsage, "");
    EXPECT_NE(found->mVoidCallback, nullptr);
}

TEST_F(ResourceManagerTest, ReloadResourceScriptFunctionMovesTheHeaderAside)
{
    const ConsoleConstructor* found = nullptr;
    for (const ConsoleConstructor* record = ConsoleConstructor::getFirst(); record; record = record->mNext)
        if (record->mClassName == nullptr && std::string(record->mFuncName) == "reloadResource")
            found = record;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mMinArgs, 2);
    EXPECT_EQ(found->mMaxArgs, 2);
    // With a start position of 0, rfind only matches at the beginning, which makes this a prefix
    // check.
    EXPECT_EQ(
        std::string(found->mUsage).rfind("Force the resource at specified input path to be reloaded", 0), 0u);
    ASSERT_NE(found->mVoidCallback, nullptr);

    Resource<Thing> old = ResourceManager::get().load(Path("res:/script.thing"));
    ScriptValue name;
    ScriptValue path;
    name.setText("reloadResource");
    path.setText("res:/script.thing");
    // Laid out as a script call delivers it, with the function name first and the path second.
    ScriptValueRef argv[2] = {&name, &path};
    test::LogCapture log;
    found->mVoidCallback(nullptr, 2, argv);
    EXPECT_TRUE(log.lines().empty());
    Resource<Thing> fresh = ResourceManager::get().load(Path("res:/script.thing"));
    // The old handle is still held, so its object stays allocated and the new one cannot land at
    // the same address. That makes comparing pointers conclusive.
    EXPECT_NE(fresh.getPointer(), old.getPointer());
}
