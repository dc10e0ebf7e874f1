// The bin base: its sort, its clear, its scene data and its script face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "core/util/addressSanitizer.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderMeshMgr.h"

#if defined(QUENOR_ADDRESS_SANITIZER)
// The sanitizer's allocator calls these hooks on every allocation and free.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));
// Guards the counting code. Without it the storage test still checks capacity and block count, but
// not allocations.
#define QUENOR_TEST_COUNTS_ALLOCATIONS 1
#endif

namespace
{
using KeyPair = std::pair<std::uint32_t, std::uint32_t>;

class RenderBinTest : public ::testing::Test
{
protected:
    /// The bin's keys after adding instances with these and sorting.
    std::vector<KeyPair> sorted(const std::vector<KeyPair>& keys)
    {
        // This bin is not registered with the pass; elements are added to it directly, and the
        // pass only supplies the memory for the instances.
        RenderBinManager bin(RenderPassManager::RIT_Mesh);
        for (const KeyPair& k : keys)
        {
            RenderInst* inst = mWorld.pass->allocInst<RenderInst>();
            inst->primaryKey = k.first;
            inst->secondaryKey = k.second;
            bin.addElement(inst);
        }
        bin.sort();
        std::vector<KeyPair> out;
        for (std::uint32_t i = 0; i < bin.getElementCount(); ++i)
        {
            const RenderBinManager::SortElement& e = bin.getElement(i);
            // The element carries its own copy of the key, so this shows that key and instance
            // moved together in the sort.
            EXPECT_EQ(e.key, e.inst->primaryKey);
            out.emplace_back(e.key, e.key2);
        }
        // The instances are released only now, after the loop above has read them through the bin.
        mWorld.pass->clearFrame();
        return out;
    }

    test::RenderBinWorld mWorld;
};

#if defined(QUENOR_TEST_COUNTS_ALLOCATIONS)
// The hooks are plain functions with no context argument, so the count and the flag live at
// namespace scope.
std::uint64_t gBinTestAllocations = 0;
bool gBinTestCounting = false;
// Runs inside the allocator, so it must not allocate; it only bumps a counter.
void countBinTestAllocation(const volatile void*, std::size_t)
{
    if (gBinTestCounting)
        ++gBinTestAllocations;
}
void ignoreBinTestFree(const volatile void*) {}

/// Hooks stay installed for the process (the sanitizer has no removal):
/// install once, count while the flag is up.
void installBinTestHooks()
{
    // A static local is initialised once, so calling this every frame does not add a second hook
    // that would count each allocation twice.
    static const bool sInstalled =
        __sanitizer_install_malloc_and_free_hooks(&countBinTestAllocation, &ignoreBinTestFree) != 0;
    (void)sInstalled;
}
#endif
} // namespace

TEST_F(RenderBinTest, KeysSortDescendingThenSecondKeysAscending)
{
    // The second row rules out a plain unsigned order, which would put 0xFFFFFFFF first. The
    // fourth rules out a plain signed one, which would put 0x80000000 last.
    const std::vector<std::pair<std::vector<KeyPair>, std::vector<KeyPair>>> cases = {
        {{{5, 1}, {9, 7}, {9, 2}, {5, 0}}, {{9, 2}, {9, 7}, {5, 0}, {5, 1}}},
        // Keys compare by their wrapped difference: 0xFFFFFFFF is just below
        // 0, so it sorts after it.
        {{{0, 0}, {0xFFFFFFFFu, 0}}, {{0, 0}, {0xFFFFFFFFu, 0}}},
        {{{0xFFFFFFFFu, 0}, {0, 0}, {5, 0}}, {{5, 0}, {0, 0}, {0xFFFFFFFFu, 0}}},
        {{{0x80000000u, 1}, {1, 0}, {0x7FFFFFFFu, 0}}, {{0x80000000u, 1}, {0x7FFFFFFFu, 0}, {1, 0}}},
        {{}, {}},
        {{{3, 3}}, {{3, 3}}},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(sorted(input), expected);
}

TEST_F(RenderBinTest, RandomKeysComeOutInTheWrappedDifferenceOrder)
{
    // The Part's pairwise comparison: b.key - a.key as a signed 32-bit value.
    auto wrappedBefore = [](const KeyPair& a, const KeyPair& b)
    {
        // The subtraction wraps before the cast: for a = 0 and b = 0xFFFFFFFF, d is -1, so a goes
        // first.
        const auto d = static_cast<std::int32_t>(b.first - a.first);
        return d != 0 ? d < 0 : a.second < b.second;
    };
    std::mt19937 random(83);
    // Both sides of the switch from insertion to radix passes, with keys
    // spread over a half circle around 0 (as signed numbers).
    for (std::uint32_t count : {7u, 127u, 128u, 1000u, 4099u})
    {
        std::vector<KeyPair> keys(count);
        // Keys run from -0x3FFFFFFF to 0x3FFFFFFF, so no difference exceeds 0x7FFFFFFE and none
        // wraps. That makes the comparison a consistent order, which stable_sort requires.
        for (KeyPair& k : keys)
            k = {static_cast<std::uint32_t>(static_cast<std::int32_t>(random() % 0x7FFFFFFFu) - 0x3FFFFFFF),
                 static_cast<std::uint32_t>(random() % 5)};
        std::vector<KeyPair> expected = keys;
        std::stable_sort(expected.begin(), expected.end(), wrappedBefore);
        EXPECT_EQ(sorted(keys), expected) << count;
    }
    // Over the whole circle every neighbour still follows the pairwise test
    // wherever it gives an order, and nothing is lost.
    for (std::uint32_t count : {7u, 4099u})
    {
        std::vector<KeyPair> keys(count);
        for (KeyPair& k : keys)
            k = {static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random() % 5)};
        const std::vector<KeyPair> out = sorted(keys);
        ASSERT_EQ(out.size(), keys.size());
        // Over the full range the comparison can run in a circle: 0 goes before 0xC0000000, that
        // before 0x60000000, and that before 0. There is no single right order to compare with, so
        // just neighbours are checked.
        for (std::size_t i = 0; i + 1 < out.size(); ++i)
            EXPECT_FALSE(wrappedBefore(out[i + 1], out[i])) << count << " at " << i;
        std::vector<KeyPair> a = keys;
        std::vector<KeyPair> b = out;
        // Both lists are put in plain pair order, so the comparison is about content, duplicates
        // included, and not about position.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << count;
    }
}

TEST_F(RenderBinTest, ClearKeepsTheStorageAndSteadyFramesAllocateNothing)
{
    RenderPassManager* pass = mWorld.pass;
    auto* bin = new RenderMeshMgr();
    pass->addManager(bin);
    EXPECT_EQ(bin->getElementCapacity(), RenderBinManager::ReservedElements);
    std::mt19937 random(7);
    std::uint64_t allocations[4] = {};
    // The first frame may grow the storage; the three after it must manage with what it left. The
    // reference goes unused in builds that don't count.
    for ([[maybe_unused]] std::uint64_t& frameAllocations : allocations)
    {
#if defined(QUENOR_TEST_COUNTS_ALLOCATIONS)
        // Installed before the flag goes up, so that anything allocated by the installation is not
        // counted.
        installBinTestHooks();
        gBinTestAllocations = 0;
        gBinTestCounting = true;
#endif
        for (int i = 0; i < 10000; ++i)
        {
            RenderInst* inst = pass->allocInst<RenderInst>();
            inst->setType(RenderPassManager::RIT_Mesh);
            inst->primaryKey = static_cast<std::uint32_t>(random());
            pass->addInst(inst);
        }
        bin->sort();
        // The bin is registered with the pass, so this call empties it along with the frame's
        // instances.
        pass->clearFrame();
#if defined(QUENOR_TEST_COUNTS_ALLOCATIONS)
        // Counting stops before the checks below, whose own allocations would otherwise be
        // included.
        gBinTestCounting = false;
        frameAllocations = gBinTestAllocations;
#endif
        EXPECT_EQ(bin->getElementCount(), 0u);
        EXPECT_GE(bin->getElementCapacity(), 10000u);
        EXPECT_EQ(pass->getFrameBlockCount(), 1u);
    }
#if defined(QUENOR_TEST_COUNTS_ALLOCATIONS)
    // A count above zero here shows that the hooks work; without it the zeros below would prove
    // nothing.
    EXPECT_GT(allocations[0], 0u);
    EXPECT_EQ(allocations[1], 0u);
    EXPECT_EQ(allocations[2], 0u);
    EXPECT_EQ(allocations[3], 0u);
#endif
}

TEST_F(RenderBinTest, SceneDataTakesTheMeshValuesAndKeepsTheDrawSettings)
{
    MaterialSceneData data;
    GFXDevice::smWireframe = true;
    RenderBinManager::initSceneData(data, nullptr, MaterialSceneData::Glow);
    // Lowered again at once, because the flag is static and shared with other tests. The wireframe
    // check after setupSceneData therefore tests the value kept in data.
    GFXDevice::smWireframe = false;
    EXPECT_TRUE(data.wireframe);
    EXPECT_EQ(data.binKind, MaterialSceneData::Glow);
    EXPECT_EQ(data.visibility, 1.0f);
    ASSERT_NE(data.objectToWorld, nullptr);
    EXPECT_TRUE(data.objectToWorld->isIdentity());

    GeometryRenderInst* inst = mWorld.mesh(nullptr, 4.0f);
    // A made-up address that the test compares but does not dereference.
    auto* light = reinterpret_cast<LightInfo*>(std::uintptr_t(0x40));
    inst->lights[7] = light;
    inst->visibility = 0.25f;
    // Wider than 32 bits, so a cut to 32 bits on the way would show.
    inst->userData = 0x1234567890ull;
    StrongRef<test::RecordingTexture> texture = new test::RecordingTexture();
    inst->miscTex = texture;
    RenderBinManager bin;
    bin.setupSceneData(inst, data);
    EXPECT_EQ(data.lights[7], light);
    EXPECT_EQ(data.objectToWorld, inst->objectToWorld);
    EXPECT_EQ(data.miscTex, texture.getPointer());
    EXPECT_EQ(data.visibility, 0.25f);
    EXPECT_EQ(data.userData, 0x1234567890ull);
    EXPECT_TRUE(data.wireframe);
    EXPECT_EQ(data.binKind, MaterialSceneData::Glow);
    mWorld.pass->clearFrame();
}

TEST_F(RenderBinTest, ScriptBinsKeepTheirFieldsAndAnswerTheirType)
{
    auto eval = [](const char* text) { return std::string(Con::evaluateText(text).getText()); };
    // The text before the first bar is empty: a new base bin has no type name, and both its orders
    // are 1.
    EXPECT_EQ(eval("%b = new RenderBinManager(); return %b.getBinType() @ \"|\" @ %b.renderOrder @ \"|\" @ "
                   "%b.processAddOrder;"),
              "|1|1");
    EXPECT_EQ(eval("%b = new RenderMeshMgr() { binType = \"Sky\"; renderOrder = 0.25; }; "
                   "return %b.getBinType() @ \"|\" @ %b.renderOrder;"),
              "Sky|0.25");
    auto* bin = new RenderMeshMgr();
    ASSERT_TRUE(bin->addToSim());
    // Writing the field by name must also change the type the bin answers with in C++, not just
    // the stored text.
    bin->setDataField(StringTable::get().insert("binType"), nullptr, "Decal");
    EXPECT_EQ(bin->getRenderInstType(), RenderPassManager::RIT_Decal);
    // The bin was registered with addToSim, so it is removed through deleteObject and not with
    // delete.
    bin->deleteObject();
}
