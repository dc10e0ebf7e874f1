/*
 * Tests the doubly linked list through which a device knows its resources, and the listing and
 * describing built upon it. A resource joins at the head with linkToDevice and leaves in its
 * destructor; a device destroyed first detaches those still linked. The listing tests create
 * resources of known kinds, then look for the expected lines in the captured log or in a file
 * written through a mount.
 */
#include <gtest/gtest.h>

#include "gfx/gfxOcclusionQuery.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "gfx/Null/gfxNullDevice.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Does not link itself, so a test decides when it joins the list. The name is kept as a pointer
// and must outlive the resource, which the string literals used here do.
class NamedResource : public GFXResource
{
public:
    explicit NamedResource(const char* name) : mName(name) {}
    void releaseForReset() override {}
    void resurrect() override {}
    String describeResource() override { return mName; }

private:
    const char* mName;
};

std::string walkNames(GFXDevice& device)
{
    std::string names;
    // Joins the names in list order, so a single string shows both the members and their order.
    for (GFXResource* walk = device.getResourceListHead(); walk; walk = walk->getNextResource())
        names += walk->describeResource().c_str();
    return names;
}
} // namespace

TEST(GFXResource, LinksAtTheHeadAndUnlinksOnDestruction)
{
    GFXNullDevice device;
    auto* a = new NamedResource("A");
    auto* b = new NamedResource("B");
    auto* c = new NamedResource("C");
    a->linkToDevice(&device);
    b->linkToDevice(&device);
    c->linkToDevice(&device);
    EXPECT_EQ(walkNames(device), "CBA");
    // Taking out the middle entry has to mend both directions: the walk proves that C leads to A,
    // the check of the previous pointer that A leads back to C.
    delete b;
    EXPECT_EQ(walkNames(device), "CA");
    EXPECT_EQ(a->getPrevResource(), c);
    // Removing the head has to move the device's head pointer to A and clear A's link back.
    delete c;
    EXPECT_EQ(walkNames(device), "A");
    EXPECT_EQ(a->getPrevResource(), nullptr);
    delete a;
    EXPECT_EQ(device.getResourceListHead(), nullptr);
}

TEST(GFXResource, DestroyedDeviceDetachesSurvivors)
{
    // Declared outside the inner scope so that it outlives the device. Were its owner and links
    // not cleared, its own destructor would later reach into a device that is gone.
    NamedResource survivor("S");
    {
        GFXNullDevice device;
        survivor.linkToDevice(&device);
    }
    EXPECT_EQ(survivor.getOwningDevice(), nullptr);
    EXPECT_EQ(survivor.getNextResource(), nullptr);
    EXPECT_EQ(GFXDevice::get(), nullptr);
}

TEST(GFXResource, DescriptionsOfBuffers)
{
    GFXNullDevice device;
    GFXVertexBufferRef vertices;
    vertices.set(&device, 100, GFXVertexLayout::getPosColorTexVertexFormat(), 24, StaticBuffer);
    EXPECT_STREQ(vertices->describeResource().c_str(), "numVerts: 100 vertSize: 24 bufferType: Static");
    // The value 3 belongs to no named usage, so the text falls back to Unknown.
    vertices->mBufferType = static_cast<GFXBufferUsage>(3);
    EXPECT_STREQ(vertices->describeResource().c_str(), "numVerts: 100 vertSize: 24 bufferType: Unknown");

    GFXPrimitiveBufferRef indices;
    indices.set(&device, 36, 12, StaticBuffer);
    EXPECT_STREQ(indices->describeResource().c_str(),
                 "indexCount:     36 primCount:     12 refCount: 1 path: ");
    GFXPrimitiveBufferRef none;
    none.set(&device, 3, 0, StaticBuffer);
    // Zero primitives give no array at all, whereas the twelve of the other buffer start out
    // zeroed, checked here at the last, index 11.
    EXPECT_EQ(none->mPrimitiveArray, nullptr);
    EXPECT_EQ(indices->mPrimitiveArray[11].numPrims, 0u);

    GFXPrimitiveBufferRef nothing;
    // Without a device no buffer is made and the reference stays empty.
    nothing.set(nullptr, 3, 1, StaticBuffer);
    EXPECT_TRUE(nothing.isNull());
}

TEST(GFXResource, ListingCountsUnflaggedKinds)
{
    test::GFXRecordingDevice device;
    GFXStateBlockSpec spec;
    const GFXStateBlockRef old = device.acquireStateBlock(spec);
    // Flags what exists at this moment. Blocks made afterwards carry no flag, which is how the
    // listing below tells the two new ones from the old.
    device.flagCurrentResources();
    // The cull mode must differ each time, because a description already in the cache would return
    // the existing block and the counts would be too low.
    spec.setCulling(GFXCullNone);
    const GFXStateBlockRef fresh = device.acquireStateBlock(spec);
    spec.setCulling(GFXCullCW);
    const GFXStateBlockRef fresher = device.acquireStateBlock(spec);

    test::LogCapture log;
    device.listResources(true);
    EXPECT_TRUE(log.contains("GFX currently has:"));
    EXPECT_TRUE(log.contains("   2 unflagged state blocks"));
    EXPECT_TRUE(log.contains("   0 unflagged textures"));
    log.clear();
    device.clearResourceFlags();
    // With false the flags play no part and all three blocks are counted.
    device.listResources(false);
    EXPECT_TRUE(log.contains("   3 allocated state blocks"));

    // A resource of none of the nine kinds is named by its address.
    struct Query : GFXOcclusionQuery
    {
        bool begin() override { return true; }
        void end() override {}
        OcclusionQueryStatus getStatus(bool, std::uint32_t*) override { return Unset; }
        void releaseForReset() override {}
        void resurrect() override {}
        String describeResource() override { return String(); }
    };
    auto* query = new Query;
    query->linkToDevice(&device);
    log.clear();
    device.listResources(false);
    char address[64];
    // The address is that of the GFXResource base, which can differ from the address of the Query
    // itself, hence the cast to the base before the number is taken.
    std::snprintf(
        address, sizeof(address), "Unknown resource: %lx",
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(static_cast<GFXResource*>(query))));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, address));
    EXPECT_TRUE(log.contains("   3 allocated state blocks"));
    // The query must be reported by the warning alone and not turn up as a kind of its own.
    for (const test::LoggedLine& line : log.lines())
        EXPECT_EQ(line.text.find("occlusion"), std::string::npos) << line.text;
    // The list does not own its members, so the query is deleted here, while the device it must
    // unlink from still exists.
    delete query;
}

TEST(GFXResource, DescribeFiltersKindsAndWritesThroughMounts)
{
    test::GFXRecordingDevice device;
    const GFXStateBlockRef block = device.acquireStateBlock(GFXStateBlockSpec());
    // Built directly and not through the device, so it has to be linked by hand before a dump can
    // find it.
    StrongRef<GFXCubemap> cubemap(new GFXNullCubemap());
    cubemap->linkToDevice(&device);

    test::LogCapture log;
    // The filter is one string of class names separated by spaces. A state block is alive too, but
    // its kind is not named and its heading must not appear.
    device.describeResources("GFXShader GFXCubemap", "", false);
    EXPECT_TRUE(log.contains("--------Dumping GFX cubemaps descriptions...----------"));
    EXPECT_FALSE(log.contains("--------Dumping GFX stateblocks descriptions...----------"));
    // Each resource by its address in bare hexadecimal, as the listing names it.
    char line[64];
    std::snprintf(line, sizeof(line), "Addr: %lx ",
                  static_cast<unsigned long>(
                      reinterpret_cast<std::uintptr_t>(static_cast<GFXResource*>(cubemap.getPointer()))));
    EXPECT_TRUE(log.contains(line)) << line;
    log.clear();
    // A filter that matches no kind writes nothing, not even a heading.
    device.describeResources("nothing here", "", false);
    EXPECT_TRUE(log.lines().empty());

    test::MountedFolder folder("gfxdump");
    log.clear();
    device.describeResources("", "gfxdump:/resources.txt", false);
    EXPECT_TRUE(log.lines().empty());
    // Binary mode keeps the carriage returns that the checks below look for; on Windows text mode
    // would turn each pair into a single newline.
    std::ifstream file(folder.native("resources.txt"), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("--------Dumping GFX stateblocks descriptions...----------\r\n"),
              std::string::npos);
    EXPECT_NE(text.str().find("--------Dumping GFX cubemaps descriptions...----------\r\n"),
              std::string::npos);

    // A path no mount serves falls back to the console.
    device.describeResources("GFXCubemap", "nowhere:/resources.txt", false);
    EXPECT_TRUE(log.contains("--------------------Done---------------------"));
}
