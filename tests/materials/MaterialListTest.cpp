// Material lists: the stream forms through real files, mapping names to
// materials, made-up materials for textures, and initialisation fallbacks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "materialPassSupport.h"
#include "materials/materialList.h"
#include "materials/materialManager.h"
#include "support/logCapture.h"

namespace
{
class MaterialListTest : public ::testing::Test
{
protected:
    // Console variables outlive a test, so the one set to "0" in MappingNamesToMaterials is
    // emptied here. The destructor also runs when a failed ASSERT leaves a test early.
    ~MaterialListTest() override { Con::setVariableText("$Materials::createMissing", ""); }

    /// A list read back from a file holding the bytes.
    bool readBytes(MaterialList& list, const std::string& bytes)
    {
        mWorld.folder.write("mlBytes.bin", bytes);
        std::unique_ptr<FileStream> in(FileStream::createAndOpen(
            String(mWorld.folder.path("mlBytes.bin").c_str()), Quenor::FS::AccessMode::Read));
        EXPECT_NE(in, nullptr);
        // EXPECT_NE does not stop the function, and ASSERT cannot be used in one that returns
        // bool, so a stream that failed to open is caught again here and counts as a failed read.
        return in && list.read(*in);
    }

    // Builds the binary form: the byte 1, a 32-bit count with its lowest byte first, then each
    // name behind a length byte. The count is written as given and need not match the names, which
    // lets a test claim more entries than it supplies. A length is cut to one byte, so a name of
    // 300 characters would be announced as 44; pass names of at most 255.
    static std::string versionOne(std::uint32_t count, std::initializer_list<std::string> names)
    {
        std::string bytes(1, '\x01');
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
        for (const std::string& name : names)
        {
            bytes.push_back(static_cast<char>(name.size()));
            bytes += name;
        }
        return bytes;
    }

    test::MaterialPassWorld mWorld{"mltest"};
    GFXVertexLayout mLayout = test::meshLayout(2);
};
} // namespace

TEST_F(MaterialListTest, WrittenAndReadBack)
{
    MaterialList list;
    list.addMaterialName(String("mlRock.png"));
    list.addMaterialName(String("grass"));
    list.addMaterialName(String(std::string(300, 'x').c_str()));
    {
        // The stream exists just inside this block, so the file is closed before it is read back
        // below.
        std::unique_ptr<FileStream> out(FileStream::createAndOpen(
            String(mWorld.folder.path("mlList.bin").c_str()), Quenor::FS::AccessMode::Write));
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(list.write(*out));
    }
    const std::string bytes = mWorld.folder.read("mlList.bin");
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], '\x01');
    // The length is given because the literal contains zero bytes; without it the string would end
    // after the first byte.
    EXPECT_EQ(bytes.substr(1, 4), std::string("\x03\x00\x00\x00", 4));

    MaterialList back;
    ASSERT_TRUE(readBytes(back, bytes));
    ASSERT_EQ(back.getMaterialCount(), 3u);
    EXPECT_EQ(back.getMaterialName(0), String("mlRock.png"));
    EXPECT_EQ(back.getMaterialName(1), String("grass"));
    // Names are kept to the 255 bytes of the short string.
    EXPECT_EQ(std::string(back.getMaterialName(2).c_str()), std::string(255, 'x'));
    EXPECT_EQ(back.getMaterialInst(0), nullptr);
}

TEST_F(MaterialListTest, BadAndOldStreams)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
        // Names expected in the list afterwards, also when ok is false: read keeps what it got
        // before the failure.
        std::vector<std::string> names;
    };
    // A first byte of 1 selects the binary form and 0 is refused; the rows starting with a letter
    // are read as text. There an empty line ends the list, so "after" is not read. Folders are
    // dropped in both forms. The count 0xFFFFFFFF is followed by three names: they are kept, then
    // the read fails as the data runs out.
    const Case cases[] = {
        {"folders are dropped",
         versionOne(2, {"textures/rock.png", "a\\b\\c.dds"}),
         true,
         {"rock.png", "c.dds"}},
        {"an empty second name fails after the first",
         versionOne(3, {"first", "", "third"}),
         false,
         {"first"}},
        {"a count beyond the data fails at the end",
         versionOne(0xFFFFFFFFu, {"a", "b", "c"}),
         false,
         {"a", "b", "c"}},
        {"version 0", std::string(1, '\0'), false, {}},
        {"empty stream", std::string(), false, {}},
        {"cut in the count", std::string("\x01\x02", 2), false, {}},
        {"text form", "rock.png\r\nmaps/grass.png\n\nafter", true, {"rock.png", "grass.png"}},
        {"text form to the end", "one\ntwo", true, {"one", "two"}},
        {"a long text line", std::string(100000, 'q') + "\n", true, {std::string(100000, 'q')}},
    };
    for (const Case& c : cases)
    {
        MaterialList list;
        // This entry has to disappear in each row, the failing ones included: an empty stream
        // leaves a count of 0, not 1.
        list.addMaterialName(String("stale"));
        EXPECT_EQ(readBytes(list, c.bytes), c.ok) << c.what;
        ASSERT_EQ(list.getMaterialCount(), c.names.size()) << c.what;
        for (std::uint32_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(std::string(list.getMaterialName(i).c_str()), c.names[i]) << c.what;
    }
}

TEST_F(MaterialListTest, MappingNamesToMaterials)
{
    test::LogCapture log;
    // Sets up the names used below: mlstonetex matches MLStoneTex without regard to case, mlFace
    // is found under its polyMat_ prefix, and mlGone is mapped to a material that does not exist.
    mWorld.eval("new Material(WarningMaterial);"
                "new Material(mlStone);"
                "addMaterialMapping(\"MLStoneTex\", \"mlStone\");"
                "new Material(mlPoly);"
                "addMaterialMapping(\"polyMat_mlFace\", \"mlPoly\");"
                "addMaterialMapping(\"mlGone\", \"mlNoSuchMaterial\");");
    MaterialList list;
    list.addMaterialName(String("mlstonetex"));
    list.addMaterialName(String("mlFace"));
    list.addMaterialName(String("mlGone"));
    list.addMaterialName(String(""));
    list.mapMaterials();
    ASSERT_NE(list.getMaterialInst(0), nullptr);
    EXPECT_EQ(list.getMaterialInst(0)->getMaterial(), test::MaterialPassWorld::find("mlStone"));
    ASSERT_NE(list.getMaterialInst(1), nullptr);
    EXPECT_EQ(list.getMaterialInst(1)->getMaterial(), test::MaterialPassWorld::find("mlPoly"));
    ASSERT_NE(list.getMaterialInst(2), nullptr);
    EXPECT_EQ(list.getMaterialInst(2)->getMaterial(), test::MaterialPassWorld::find("WarningMaterial"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "MaterialManager: Unable to find material 'mlNoSuchMaterial'"));
    // An empty name gets no instance at all, not even the warning material, so users of a list
    // have to expect null slots.
    EXPECT_EQ(list.getMaterialInst(3), nullptr);

    // Without creating missing materials an unmapped name gets the warning
    // material, silently.
    Con::setVariableText("$Materials::createMissing", "0");
    // Drops the error logged for mlGone, so that the check for an empty log covers the quiet list
    // alone.
    log.clear();
    MaterialList quiet;
    quiet.addMaterialName(String("mlUnmapped"));
    quiet.mapMaterials();
    ASSERT_NE(quiet.getMaterialInst(0), nullptr);
    EXPECT_EQ(quiet.getMaterialInst(0)->getMaterial(), test::MaterialPassWorld::find("WarningMaterial"));
    EXPECT_TRUE(log.lines().empty());

    // Copies make new instances of the same materials.
    MaterialList copy(list);
    ASSERT_NE(copy.getMaterialInst(0), nullptr);
    EXPECT_NE(copy.getMaterialInst(0), list.getMaterialInst(0));
    EXPECT_EQ(copy.getMaterialInst(0)->getMaterial(), list.getMaterialInst(0)->getMaterial());
    EXPECT_FALSE(copy.getMaterialInst(0)->isValid());
    EXPECT_EQ(copy.getMaterialInst(3), nullptr);
    EXPECT_TRUE(copy.getLookupPath().isEmpty());
}

TEST_F(MaterialListTest, MaterialsMadeFromTextures)
{
    ASSERT_TRUE(test::writePng(mWorld.folder.path("mlRock.png"), 4, 4, ColorI(90, 80, 70, 255)));
    // Alpha 100 here against 255 above: the alpha in the image decides whether the made material
    // is translucent.
    ASSERT_TRUE(test::writePng(mWorld.folder.path("mlGlass.png"), 4, 4, ColorI(200, 220, 255, 100)));
    // The plain object takes the name mlRock before the list wants it for a material, which forces
    // the choice of another name.
    mWorld.eval("new Material(WarningMaterial); new SimObject(mlRock);");
    test::LogCapture log;
    MaterialList list;
    list.addMaterialName(String("mlRock.png"));
    list.addMaterialName(String("mlGlass.png"));
    list.addMaterialName(String("mlAbsent.png"));
    list.mapMaterials();

    auto* rock = dynamic_cast<Material*>(list.getMaterialInst(0)->getMaterial());
    ASSERT_NE(rock, nullptr);
    // The texture's name was taken: the material's is made unique.
    const std::string rockName = rock->getName().c_str();
    EXPECT_EQ(rockName.rfind("mlRock", 0), 0u);
    EXPECT_NE(rockName, "mlRock");
    EXPECT_TRUE(rock->isAutoGenerated());
    // The material's own name changed, but its mapping keeps the full texture name with the
    // extension; the map entry leads from there to the new name.
    EXPECT_EQ(rock->mMapTo, String("mlRock.png"));
    EXPECT_FALSE(rock->mTranslucent);
    EXPECT_EQ(mWorld.world.manager.getMapEntry(String("mlRock.png")), rock->getName().c_str());

    auto* glass = dynamic_cast<Material*>(list.getMaterialInst(1)->getMaterial());
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->mTranslucent);
    EXPECT_EQ(glass->mTranslucentBlendOp, Material::LerpAlpha);
    EXPECT_TRUE(glass->mTranslucentZWrite);
    EXPECT_EQ(glass->mAlphaRef, 20);

    EXPECT_EQ(list.getMaterialInst(2)->getMaterial(), test::MaterialPassWorld::find("WarningMaterial"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "[MaterialList::mapMaterials] Unable to find material for texture: mlAbsent.png"));
    // Another list missing the same texture (another shape of the level)
    // draws the warning material too, and says so again.
    {
        // A capture of its own is needed, because the outer log already holds the same text from
        // the first list and would satisfy the check by itself.
        test::LogCapture again;
        MaterialList other;
        other.addMaterialName(String("mlAbsent.png"));
        other.mapMaterials();
        EXPECT_EQ(other.getMaterialInst(0)->getMaterial(), test::MaterialPassWorld::find("WarningMaterial"));
        EXPECT_TRUE(
            again.contains(ConsoleLogEntry::Error,
                           "[MaterialList::mapMaterials] Unable to find material for texture: mlAbsent.png"));
    }

    // Initialising builds them; an index past the end is reported.
    list.initMatInstances(mWorld.world.manager.getDefaultFeatures(), &mLayout);
    EXPECT_TRUE(list.getMaterialInst(0)->isValid());
    log.clear();
    list.initMatInstance(3, mWorld.world.manager.getDefaultFeatures(), &mLayout);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "MaterialList::initMatInstance - index 3 is invalid."));
}

TEST_F(MaterialListTest, FailedInitialisationFallsBack)
{
    // A custom material whose shader does not compile fails to build.
    mWorld.folder.write("mlBroken.hlsl", "this is not a shader");
    // Both shader paths go through mltest:, the name this fixture gives its world, and lead to the
    // file just written.
    mWorld.eval("new ShaderData(mlBrokenShader) { DXVertexShaderFile = \"mltest:/mlBroken.hlsl\"; "
                "DXPixelShaderFile = \"mltest:/mlBroken.hlsl\"; pixVersion = 2.0; };"
                "new CustomMaterial(mlBrokenMat) { shader = mlBrokenShader; version = 2.0; };"
                "addMaterialMapping(\"mlBrokenTex\", \"mlBrokenMat\");");
    test::LogCapture log;
    MaterialList list;
    list.addMaterialName(String("mlBrokenTex"));
    list.mapMaterials();
    ASSERT_NE(list.getMaterialInst(0), nullptr);
    // No "WarningMaterial": the slot is left empty.
    list.initMatInstances(mWorld.world.manager.getDefaultFeatures(), &mLayout);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "MaterialList::initMatInstances - failed to initialize material instance for "
                             "'mlBrokenMat'"));
    // The failed instance is taken out of the list, so a later user finds null and not an instance
    // that was never built.
    EXPECT_EQ(list.getMaterialInst(0), nullptr);

    mWorld.eval("new Material(WarningMaterial);");
    // The earlier failure emptied slot 0, so the name is added and mapped afresh. Without
    // clearing, the new entry would land at index 1 while the checks below look at index 0.
    list.clearMaterials();
    list.addMaterialName(String("mlBrokenTex"));
    list.mapMaterials();
    list.initMatInstances(mWorld.world.manager.getDefaultFeatures(), &mLayout);
    ASSERT_NE(list.getMaterialInst(0), nullptr);
    EXPECT_EQ(list.getMaterialInst(0)->getMaterial(), test::MaterialPassWorld::find("WarningMaterial"));
    EXPECT_TRUE(list.getMaterialInst(0)->isValid());
}
