/*
 * Checks the console types that hold asset ids and loose file paths as text, and the splitting of
 * a prefixed reference. A small SimObject with one field of each type is saved and loaded again,
 * while the other tests look the types up by name or call classifyReference directly. In memory an
 * asset id has no prefix; "@asset=" is put in front when the object is written and taken off when
 * it is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/assetFieldTypes.h"
#include "assets/assetTestSupport.h"
#include "assets/exampleAsset.h"
#include "console/engine/consoleObject.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "persistence/vrix/vrix.h"

namespace
{
namespace fs = std::filesystem;

/// A script class with one field of each text asset type.
class AssetFieldHolder : public SimObject
{
public:
    static ConcreteClassRep<AssetFieldHolder> sClassRep;
    // Returns the class's own rep; with the inherited one the object would pass for a plain
    // SimObject without the two fields.
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        // The parent's fields come first, so the holder has those of SimObject as well as its own.
        SimObject::registerFields();
        addTypedField("Asset", TypeAssetId, fieldOffset(&AssetFieldHolder::mAsset), 1);
        addTypedField("LooseFile", TypeAssetLooseFilePath, fieldOffset(&AssetFieldHolder::mLooseFile), 1);
    }

    // Both fields start at the table's empty entry, so they read as "" before anything is set.
    InternedString mAsset = StringTable::get().getEmptyName();
    InternedString mLooseFile = StringTable::get().getEmptyName();
};

// Built during static initialisation, before any fixture exists. The first name is also the tag by
// which the Vrix text further down names the class.
ConcreteClassRep<AssetFieldHolder> AssetFieldHolder::sClassRep("AssetFieldHolder", "TypeAssetFieldHolder",
                                                               &SimObject::sClassRep, "Tests", "");

class AssetFieldTypesTest : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("assetfieldtypes");

    void TearDown() override { fs::remove_all(mRoot); }

    AssetFieldHolder* newHolder()
    {
        auto* holder = new AssetFieldHolder;
        EXPECT_TRUE(holder->addToSim());
        return holder;
    }

    // The engine's path of holder.vrix; the tests reach the same file natively as mRoot /
    // "holder.vrix", without the "c:".
    std::string file() const { return "c:" + (mRoot / "holder.vrix").string(); }
};
} // namespace

TEST_F(AssetFieldTypesTest, AssetIdsAreWrittenWithTheirPrefixAndReadBackWithout)
{
    AssetFieldHolder* holder = newHolder();
    test::setField(holder, "Asset", "Core:LogoFieldTest");
    test::setField(holder, "LooseFile", "");
    EXPECT_EQ(test::field(holder, "Asset"), "Core:LogoFieldTest");
    // Another case of the same id finds the entry already interned, so the first spelling stays.
    test::setField(holder, "Asset", "core:logofieldtest");
    EXPECT_EQ(test::field(holder, "Asset"), "Core:LogoFieldTest");

    Vrix vrix;
    ASSERT_TRUE(vrix.write(holder, file().c_str()));
    const std::string text = test::readText(mRoot / "holder.vrix");
    EXPECT_NE(text.find("Asset=\"@asset=Core:LogoFieldTest\""), std::string::npos) << text;
    // An empty path must not leave a bare prefix behind in the file.
    EXPECT_EQ(text.find("@assetFile="), std::string::npos) << text;
    holder->deleteObject();

    // The first holder is already deleted, so the values checked next come from the file. The
    // object read belongs to the caller, which deletes it.
    SimObject* read = vrix.read(file().c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(test::field(read, "Asset"), "Core:LogoFieldTest");
    EXPECT_EQ(test::field(read, "LooseFile"), "");
    read->deleteObject();

    // Written by hand to show that the prefix matches in any case, and that a loose file path
    // reads back as it stands, not expanded to a full path.
    test::writeFile(mRoot / "holder.vrix", "<AssetFieldHolder Asset=\"@ASSET=Core:LogoFieldTest\" "
                                           "LooseFile=\"@assetFile=rock.png\" />\n");
    read = vrix.read(file().c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(test::field(read, "Asset"), "Core:LogoFieldTest");
    EXPECT_EQ(test::field(read, "LooseFile"), "rock.png");
    read->deleteObject();
}

TEST_F(AssetFieldTypesTest, SeveralArgumentsWarnAndKeepTheValue)
{
    struct Case
    {
        const char* type;
        const char* warning;
    };
    const Case cases[] = {
        {"TypeAssetId", "(TypeAssetId) - Cannot set multiple args to a single asset."},
        {"TypeAssetLooseFilePath", "(TypeAssetLooseFilePath) - Cannot set multiple args to a single asset "
                                   "loose-file."},
        {"TypeExampleAssetPtr", "(TypeTextureAssetPtr) - Cannot set multiple args to a single asset."},
    };
    for (const Case& c : cases)
    {
        ConsoleBaseType* type = ConsoleBaseType::getTypeByName(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        // The asset pointer type shares "@asset=" with the id type; only the loose file type has a
        // prefix of its own.
        EXPECT_EQ(type->typePrefix(),
                  StringTable::get().insert(std::string(c.type) == "TypeAssetLooseFilePath" ? "@assetFile="
                                                                                            : "@asset="));
        // The type allocates the storage itself, so it can be tested without an object. The same
        // type has to free it at the end of the loop.
        void* value = type->newNativeValue();
        const char* one[] = {"Mod:Kept"};
        type->setData(value, 1, one, nullptr, 0);
        // The capture starts after the valid write, so it holds only what the call with two
        // arguments logs.
        test::LogCapture log;
        const char* two[] = {"Mod:A", "Mod:B"};
        type->setData(value, 2, two, nullptr, 0);
        EXPECT_TRUE(test::warned(log, c.warning)) << c.type;
        EXPECT_STREQ(type->getData(value, nullptr, 0), "Mod:Kept") << c.type;
        type->deleteNativeValue(value);
    }
}

TEST_F(AssetFieldTypesTest, ReferencesSplitIntoExactlyTwoParts)
{
    using AssetFieldTypes::ReferenceKind;
    struct Case
    {
        const char* value;
        ReferenceKind kind;
        const char* target;
    };
    // A reference needs a known prefix word, in any case, and exactly two parts around "=".
    // "@asset=Terrain:Grass=x" has three parts, "@asset=" lacks the second, and "@assets" is not a
    // known word, so all three are None.
    const Case cases[] = {
        {"@asset=Terrain:Grass", ReferenceKind::Asset, "Terrain:Grass"},
        {"@ASSET=Terrain:Grass", ReferenceKind::Asset, "Terrain:Grass"},
        {"@assetFile=rock.png", ReferenceKind::LooseFile, "rock.png"},
        {"@asset=Terrain:Grass=x", ReferenceKind::None, ""},
        {"@asset=", ReferenceKind::None, ""},
        {"@assets=Terrain:Grass", ReferenceKind::None, ""},
        {"Terrain:Grass", ReferenceKind::None, ""},
        {"", ReferenceKind::None, ""},
    };
    for (const Case& c : cases)
    {
        std::string_view target;
        EXPECT_EQ(AssetFieldTypes::classifyReference(c.value, target), c.kind) << c.value;
        // The target is compared only where there is a reference; for None the test expects
        // nothing of it.
        if (c.kind != ReferenceKind::None)
        {
            EXPECT_EQ(target, c.target) << c.value;
        }
    }
    // The target is cut, not refused: of the 5000 characters after the prefix, 2047 are kept.
    const std::string longValue = "@asset=" + std::string(5000, 'x');
    std::string_view target;
    EXPECT_EQ(AssetFieldTypes::classifyReference(longValue.c_str(), target), ReferenceKind::Asset);
    EXPECT_EQ(target.size(), 2047u);
}

// Uses no fixture, so the types have to be found by name without a script engine set up by the
// test.
TEST(AssetFieldTypes, TheTextTypesAreStringsOfTheEngineInterface)
{
    for (const char* name : {"TypeAssetId", "TypeAssetLooseFilePath"})
    {
        ConsoleBaseType* type = ConsoleBaseType::getTypeByName(name);
        ASSERT_NE(type, nullptr) << name;
        ASSERT_NE(type->getEngineTypeInfo(), nullptr) << name;
        // Compares addresses: both types must share the one string type object, not merely export
        // the same name.
        EXPECT_EQ(type->getEngineTypeInfo(), &EngineTypes::stringType()) << name;
        EXPECT_STREQ(type->getEngineTypeInfo()->getExportName(), "string") << name;
    }
}
