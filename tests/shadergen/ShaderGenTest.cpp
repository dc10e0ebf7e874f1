/*
 * Runs the shader generator from request to compiled shader and checks what it leaves behind. A
 * test registers features with the shared manager, lists the wanted ones in a MaterialFeatureData
 * and asks the generator for a shader; the generator prints a vertex and a pixel file into the
 * "shadergen:" volume, compiles them and keeps the result under a key. The checks then read those
 * files back, compare shader pointers or search the captured log. Initialising the generator sets
 * up the volume, so it comes before a request that should succeed. The feature manager and the
 * conditioner include's out-of-date flag are global and outlive a single generator.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "core/fileSystemChangeNotifier.h"
#include "core/mountSystem.h"
#include "core/util/hashFunction.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shaderGenFixture.h"
#include "shaderGenTestSupport.h"
#include "shadergen/conditionerFeature.h"
#include "support/fullDisk.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
/// A feature whose shaders include one file.
class IncludeOnlyFeature : public IncludeFeatureHLSL
{
public:
    explicit IncludeOnlyFeature(const char* path) : IncludeFeatureHLSL(path) {}
    // Printed in the "Features" list and again above the feature's own code, which is where the
    // include test looks for it.
    String displayName() override { return String("Include Only"); }
};

/// A read-only tmpfs on a fresh folder (mounting needs root).
class ReadOnlyFolder
{
public:
    ReadOnlyFolder() : mFolder(test::freshFolder("sgreadonly"))
    {
        // Without root the mount fails and the folder stays an ordinary writable one, so ask
        // mounted() before using it as a read-only case. Clearing permission bits would not do
        // instead, because root ignores them.
        mMounted = ::mount("tmpfs", mFolder.c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0;
    }
    ~ReadOnlyFolder()
    {
        // The mount has to go first: the directory cannot be removed while it is a mount point.
        // MNT_DETACH takes it out of the tree even if something still holds a file in it.
        if (mMounted)
            ::umount2(mFolder.c_str(), MNT_DETACH);
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    // A copy would unmount and delete the same folder a second time.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool mounted() const { return mMounted; }
    const std::filesystem::path& folder() const { return mFolder; }

private:
    std::filesystem::path mFolder;
    bool mMounted = false;
};

// A conditioner that adds nothing but a name to the base class. Creating or destroying one is
// enough to mark the generated include as out of date, so the tests control the flag through its
// lifetime.
class TestConditioner : public ConditionerFeature
{
public:
    explicit TestConditioner(const char* name) : ConditionerFeature(GFXFormatR8G8B8A8), mName(name) {}
    String displayName() override { return String(mName); }

private:
    // Only the pointer is kept, so the text must outlive the object; the tests pass literals.
    const char* mName;
};

class ShaderGenTest : public test::ShaderGenFixture
{
protected:
    /// Position and colour output, compiled.
    MaterialFeatureData colorData()
    {
        // The call registers a feature as well as building the set. It can be repeated within a
        // test: the set comes out the same and so does the cache name.
        ShaderGenFeatureMgr::get()->addFeature(MFT_DiffuseColor, new test::ColorOutFeatureHLSL);
        MaterialFeatureData data;
        data.features.insert(MFT_VertTransform);
        data.features.insert(MFT_DiffuseColor);
        return data;
    }

    // The layout is the same for all requests made here, so two keys differ only in their features
    // or macros.
    GFXShader* shaderFor(const MaterialFeatureData& data, const Vector<ShaderMacro>* macros = nullptr)
    {
        return generator->getShader(data, GFXVertexLayout::getPosTexVertex(), macros, {});
    }

    /// The cache name of a key: the lookup2 hash in lower-case hex.
    static std::string nameOf(const MaterialFeatureData& data, const std::string& macros = "")
    {
        // The text must be joined in the order the generator uses: layout, features, then macros
        // as NAME=value; with no separator added. A macro EXTRA of value 2 therefore appends
        // "EXTRA=2;". The generator's own QUENOR_SHADERGEN macro is not part of it.
        std::string key = GFXVertexLayout::getPosTexVertex()->getDescription().c_str();
        key += data.features.getDescription().c_str();
        key += macros;
        // The format does not pad, so a hash of 0x00ab12cd gives the name "ab12cd", not eight
        // digits.
        return String::format("%x", hashBytes(key.data(), key.size())).c_str();
    }
};
} // namespace

// With nothing registered for the only requested type, the output is the bare frame that the
// generator prints around features. The texts are compared whole, so a changed blank line or line
// ending shows up here first.
TEST_F(ShaderGenTest, EmptyFeatureBlockAndNoDependencies)
{
    init("shadergen:");
    MaterialFeatureData data;
    data.features.insert(MFT_AccuScale); // no feature is registered for it
    char vertex[256];
    char pixel[256];
    float version = 0.0f;
    Vector<ShaderMacro> macros;
    // Calls the generation step directly, so neither the cache nor the compiler takes part and the
    // file names come from "empty" instead of a hash.
    ASSERT_TRUE(generator->generateShader(data, vertex, pixel, &version, GFXVertexLayout::getPosTexVertex(),
                                          "empty", macros));
    EXPECT_STREQ(vertex, "shadergen:/empty_V.hlsl");
    EXPECT_STREQ(pixel, "shadergen:/empty_P.hlsl");
    EXPECT_EQ(version, 3.0f);
    const std::string stars =
        "//*****************************************************************************\r\n";
    const std::string dashes =
        "//-----------------------------------------------------------------------------\r\n";
    // VertData is printed from the vertex layout even though no feature reads it, while
    // ConnectData stays empty because no feature passes anything on. No "Dependencies" heading
    // appears when there are no includes.
    EXPECT_EQ(readCached(vertex), stars + "// Quenor -- HLSL procedural shader\r\n" + stars + "\r\n" +
                                      "// Features:\r\n\r\n"
                                      "struct VertData\r\n{\r\n"
                                      "   float3 position        : POSITION;\r\n"
                                      "   float2 texCoord        : TEXCOORD0;\r\n"
                                      "};\r\n\r\n\r\n"
                                      "struct ConnectData\r\n{\r\n};\r\n\r\n\r\n" +
                                      dashes + "// Main\r\n" + dashes +
                                      "ConnectData main( VertData IN\r\n)\r\n{\r\n   ConnectData OUT;\r\n\r\n"
                                      "   return OUT;\r\n}\r\n");
    // Fragout has its colour member even without a feature that writes it, and this main has one
    // blank line more before the return than the vertex main.
    EXPECT_EQ(readCached(pixel), stars + "// Quenor -- HLSL procedural shader\r\n" + stars + "\r\n" +
                                     "// Features:\r\n\r\n"
                                     "struct ConnectData\r\n{\r\n};\r\n\r\n\r\n"
                                     "struct Fragout\r\n{\r\n   float4 col : COLOR0;\r\n};\r\n\r\n\r\n" +
                                     dashes + "// Main\r\n" + dashes +
                                     "Fragout main( ConnectData IN\r\n)\r\n{\r\n   Fragout OUT;\r\n\r\n"
                                     "\r\n   return OUT;\r\n}\r\n");
}

TEST_F(ShaderGenTest, EqualIncludesPrintOnce)
{
    init("shadergen:");
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    // All three are registered up front, but only the types inserted into the feature set take
    // part in a request. The third path differs from the others in letter case alone.
    features->addFeature(MFT_DetailMap, new IncludeOnlyFeature("shaders/common/quenor.hlsl"));
    features->addFeature(MFT_OverlayMap, new IncludeOnlyFeature("shaders/common/quenor.hlsl"));
    features->addFeature(MFT_SpecularMap, new IncludeOnlyFeature("shaders/common/QUENOR.hlsl"));
    MaterialFeatureData data;
    data.features.insert(MFT_DetailMap);
    data.features.insert(MFT_OverlayMap);
    const GeneratedTexts texts = generateTexts(data, GFXVertexLayout::getPosTexVertex(), "inc");
    ASSERT_TRUE(texts.generated);
    // The shared include is printed once, yet both features still appear in the list: duplicates
    // are dropped among dependencies, not among features.
    EXPECT_NE(texts.vertex.find(
                  "// Dependencies:\r\n#include \"shaders/common/quenor.hlsl\"\r\n\r\n// Features:\r\n"
                  "// Include Only\r\n// Include Only\r\n\r\n"),
              std::string::npos)
        << texts.vertex;
    EXPECT_NE(texts.vertex.find("   // Include Only\r\n   \r\n   // Include Only\r\n   \r\n"),
              std::string::npos)
        << texts.vertex;

    data.features.insert(MFT_SpecularMap);
    const GeneratedTexts both = generateTexts(data, GFXVertexLayout::getPosTexVertex(), "inc");
    ASSERT_TRUE(both.generated);
    // Paths are compared with their case, so quenor.hlsl and QUENOR.hlsl count as two includes and
    // both are printed.
    EXPECT_NE(both.pixel.find("#include \"shaders/common/quenor.hlsl\"\r\n"
                              "#include \"shaders/common/QUENOR.hlsl\"\r\n\r\n"),
              std::string::npos);
}

TEST_F(ShaderGenTest, RequestsAreCachedByKey)
{
    test::LogCapture log;
    init("shadergen:");
    EXPECT_TRUE(log.contains("ShaderGen::initShaderGen() - the path from preferences is: shadergen:"));
    // Asking for "shadergen:" itself is a normal choice of storage, not a fallback, so the warning
    // must stay out of the log.
    EXPECT_FALSE(
        log.contains("ShaderGen: Write permission unavailable, switching to virtualized memory storage"));

    const MaterialFeatureData data = colorData();
    GFXShader* shader = shaderFor(data);
    ASSERT_NE(shader, nullptr);
    // An equal key returns the same object, which shows that the second request did not compile
    // again.
    EXPECT_EQ(shaderFor(data), shader);
    const std::string name = nameOf(data);
    EXPECT_FALSE(readCached("shadergen:/" + name + "_V.hlsl").empty());
    EXPECT_FALSE(readCached("shadergen:/" + name + "_P.hlsl").empty());
    // The description carries the macros the shader was compiled with, and the generator's own
    // comes before those of the caller.
    EXPECT_NE(shader->getDescription().find("QUENOR_SHADERGEN;"), String::NPos)
        << shader->getDescription().c_str();

    Vector<ShaderMacro> macros;
    macros.push_back(ShaderMacro{String("EXTRA"), String("2")});
    GFXShader* withMacro = shaderFor(data, &macros);
    ASSERT_NE(withMacro, nullptr);
    EXPECT_NE(withMacro, shader);
    // The macro text is part of the hashed key, so this variant has a file name of its own and
    // does not overwrite the plain one.
    EXPECT_FALSE(readCached("shadergen:/" + nameOf(data, "EXTRA=2;") + "_V.hlsl").empty());
    EXPECT_NE(withMacro->getDescription().find("QUENOR_SHADERGEN;EXTRA=2;"), String::NPos);

    // After the device goes, every shader is generated and compiled again.
    StrongRef<GFXShader> kept = shader;
    GFXDevice::getDeviceEventSignal().notify(GFXDevice::deDestroy);
    GFXShader* again = shaderFor(data);
    ASSERT_NE(again, nullptr);
    // The strong reference keeps the old shader alive, so its address cannot be reused and a
    // different pointer proves that a new object was made.
    EXPECT_NE(again, kept.getPointer());
}

TEST_F(ShaderGenTest, CollidingKeysGetFilesOfTheirOwn)
{
    init("shadergen:");
    const MaterialFeatureData data = colorData();
    // Two macro values whose whole keys hash alike.
    std::string prefix = GFXVertexLayout::getPosTexVertex()->getDescription().c_str();
    prefix += data.features.getDescription().c_str();
    // Maps a hash to the first number that produced it. With 32-bit hashes a repeat is likely
    // after some tens of thousands of keys, so the search ends quickly.
    std::unordered_map<std::uint32_t, std::uint32_t> seen;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // Zero can stand for "not found yet" because a repeat needs an earlier entry, so the number
    // that completes a pair is at least 1.
    for (std::uint32_t n = 0; second == 0; ++n)
    {
        const std::string key = prefix + "M=" + std::to_string(n) + ";";
        // The whole key is hashed, prefix included, since that is what the file name is made from.
        // When the hash is already there, emplace leaves the old entry alone and returns it, so it
        // still holds the earlier number.
        const auto [at, added] = seen.emplace(hashBytes(key.data(), key.size()), n);
        if (!added)
        {
            first = at->second;
            second = n;
        }
    }
    Vector<ShaderMacro> a;
    a.push_back(ShaderMacro{String("M"), String(std::to_string(first).c_str())});
    Vector<ShaderMacro> b;
    b.push_back(ShaderMacro{String("M"), String(std::to_string(second).c_str())});
    GFXShader* shaderA = shaderFor(data, &a);
    GFXShader* shaderB = shaderFor(data, &b);
    ASSERT_NE(shaderA, nullptr);
    ASSERT_NE(shaderB, nullptr);
    // Both keys have the same hash, so a cache that looked only at the hash would hand back the
    // first shader for the second request.
    EXPECT_NE(shaderA, shaderB);
    EXPECT_NE(shaderA->getDescription(), shaderB->getDescription());
    // Asking again once both exist shows that the second entry did not displace the first.
    EXPECT_EQ(shaderFor(data, &a), shaderA);
    EXPECT_EQ(shaderFor(data, &b), shaderB);
}

TEST_F(ShaderGenTest, UnwritableCacheFoldersFallBackToMemory)
{
    const auto scratch = test::freshFolder("sgcache");
    // A path that names a plain file cannot hold shader files, so it has to fall back just as a
    // missing folder does.
    test::writeFile(scratch / "aFile", "x");
    ReadOnlyFolder readOnly;
    std::filesystem::create_directories(folder.native("cachedir"));
    // {cache path, the native folder the files go to, or empty for memory}
    struct Case
    {
        std::string path;
        std::filesystem::path where;
    };
    std::vector<Case> cases = {{scratch.string(), scratch},
                               {(scratch / "aFile").string(), {}},
                               {(scratch / "missing").string(), {}},
                               {"sgtest:/cachedir", folder.native("cachedir")},
                               {"nosuchroot:/cache", {}},
                               {"", {}}};
    // Without root only this row is left out; the rest of the table still runs.
    if (readOnly.mounted())
        cases.push_back({readOnly.folder().string(), {}});
    for (const Case& c : cases)
    {
        // A new generator for each path, so that a shader kept from the previous row cannot answer
        // the request. The HLSL side is registered before init, as the generator needs it from
        // then on.
        generator = std::make_unique<ShaderGen>();
        ShaderGenHLSL::registerWith(generator.get());
        test::LogCapture log;
        init(c.path.c_str());
        EXPECT_TRUE(log.contains("ShaderGen::initShaderGen() - the path from preferences is: " + c.path))
            << c.path;
        // The warning is expected only for a path that was given but cannot be used. For
        // "nosuchroot:/cache" both conditions hold and it must appear; for the empty path the
        // second is false, so memory is used without a warning.
        EXPECT_EQ(
            log.contains("ShaderGen: Write permission unavailable, switching to virtualized memory storage"),
            c.where.empty() && !c.path.empty())
            << c.path;
        const MaterialFeatureData data = colorData();
        // A shader must come out in every row, whether its files are on disk or in memory.
        EXPECT_NE(shaderFor(data), nullptr) << c.path << test::joined(log);
        if (!c.where.empty())
        {
            EXPECT_TRUE(std::filesystem::exists(c.where / (nameOf(data) + "_V.hlsl"))) << c.path;
        }
    }
    // The generator goes before the folder it has been writing to, and before readOnly unmounts at
    // the end of the test.
    generator.reset();
    std::filesystem::remove_all(scratch);
}

TEST_F(ShaderGenTest, FilesThatCannotBeWrittenGiveNoShader)
{
    test::FullDisk disk("sgfull", "size=8k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting needs root";
    init(disk.folder().string().c_str());
    // Filling comes after init on purpose. The folder must still count as writable at that point,
    // or the generator would switch to memory and the request below would succeed.
    ASSERT_TRUE(disk.fill());
    test::LogCapture log;
    EXPECT_EQ(shaderFor(colorData()), nullptr);
    const MaterialFeatureData data = colorData();
    const std::string file = "shadergen:/" + nameOf(data) + "_V.hlsl";
    // Either message is right: on a full disk the file may fail to open, or open and then fail
    // when its text is written.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ShaderGen::generateShader() - failed to write shader file \"" + file + "\".") ||
                log.contains(ConsoleLogEntry::Error,
                             "ShaderGen::generateShader() - failed to open shader stream \"" + file + "\"."))
        << test::joined(log);
}

TEST_F(ShaderGenTest, MissingValuesFailNamingTheFeature)
{
    init("shadergen:");
    ShaderGenFeatureMgr::get()->addFeature(MFT_DiffuseColor, new test::ColorOutFeatureHLSL);
    MaterialFeatureData data;
    data.features.insert(MFT_VertTransform);
    data.features.insert(MFT_DiffuseColor);
    // This layout has texture coordinates but no position, which is what the vertex transform
    // feature reads.
    GFXVertexLayout noPosition;
    noPosition.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
    test::LogCapture log;
    EXPECT_EQ(generator->getShader(data, &noPosition, nullptr, {}), nullptr);
    // The error gives the feature's display name, "Vert Position", not the name of its type.
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "ShaderGen::generateShader() - the feature \"Vert Position\" needs a value this shader "
                     "does not have."));
}

TEST_F(ShaderGenTest, WithoutNewShadersMissingFilesGiveNoShader)
{
    init("shadergen:");
    // Set after init, so the variable has to take effect at the time of a request.
    Con::setVariableText("ShaderGen::GenNewShaders", "0");
    test::LogCapture log;
    EXPECT_EQ(shaderFor(colorData()), nullptr);
    // Calling colorData() again registers the feature once more but yields the same set, so the
    // names match those of the failed request.
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "ShaderGen::getShader() - no cached shader files \"shadergen:/" +
                                                 nameOf(colorData()) + "_V.hlsl\" and \"shadergen:/" +
                                                 nameOf(colorData()) + "_P.hlsl\"."));
}

TEST_F(ShaderGenTest, ConditionerIncludeIsRewrittenBeforeCompiles)
{
    const std::string include = "shadergen:/autogenConditioners.h";
    {
        // The include is removed when the generator starts.
        const auto scratch = test::freshFolder("sgcond");
        test::writeFile(scratch / "autogenConditioners.h", "old");
        init(scratch.string().c_str());
        EXPECT_FALSE(std::filesystem::exists(scratch / "autogenConditioners.h"));
        // Replaces the generator bound to the scratch folder, so that the init below starts afresh
        // on the "shadergen:" storage.
        generator = std::make_unique<ShaderGen>();
        ShaderGenHLSL::registerWith(generator.get());
        std::filesystem::remove_all(scratch);
    }
    init("shadergen:");
    const MaterialFeatureData data = colorData();
    ASSERT_NE(shaderFor(data), nullptr);
    // With no conditioner alive the include has no text, and the compile has lowered the
    // out-of-date flag.
    EXPECT_EQ(readCached(include), "");
    EXPECT_FALSE(ConditionerFeature::isConditionerFileOutOfDate());

    auto conditioner = std::make_unique<TestConditioner>("GBuffer Conditioner");
    EXPECT_TRUE(ConditionerFeature::isConditionerFileOutOfDate());
    Vector<ShaderMacro> macros;
    // The extra macro changes the key. Without it the request would be answered from the cache,
    // nothing would compile and the include would stay as it was.
    macros.push_back(ShaderMacro{String("ONE"), String()});
    ASSERT_NE(shaderFor(data, &macros), nullptr);
    const std::string text = readCached(include);
    // The method name uses the hash of the lower-cased display name, padded to eight digits, while
    // the comment in the include keeps the name as written.
    const std::string hash =
        String::format("%08x", String("gbuffer conditioner").getHashCaseSensitive()).c_str();
    EXPECT_NE(text.find("// Autogenerated 'GBuffer Conditioner' Condition Method\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("inline float4 autogenCondition_" + hash +
                        "(in float4 unconditionedOutput)\r\n{\r\n"
                        "   // generic conditioner: no conditioning performed\r\n"
                        "\r\n   return unconditionedOutput;\r\n}\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("inline float4 autogenUncondition_" + hash + "(in float4 conditionedInput)\r\n"),
              std::string::npos)
        << text;
    // Destroying the last conditioner raises the flag too, so the next update empties the include
    // instead of leaving methods of an object that is gone.
    conditioner.reset();
    EXPECT_TRUE(ConditionerFeature::isConditionerFileOutOfDate());
    ConditionerFeature::updateConditionerFile();
    EXPECT_EQ(readCached(include), "");
}

TEST(ConditionerFeature, MethodNamesAndFormats)
{
    TestConditioner lower("gbuffer conditioner");
    TestConditioner mixed("GBuffer Conditioner");
    const std::uint32_t hash = String("gbuffer conditioner").getHashCaseSensitive();
    EXPECT_EQ(mixed.getShaderMethodName(ConditionerFeature::UnconditionMethod),
              String::format("autogen%s_%08x", "Uncondition", hash));
    EXPECT_EQ(mixed.getShaderMethodName(ConditionerFeature::ConditionMethod),
              String::format("autogen%s_%08x", "Condition", hash));
    // Names that differ only in case share their methods, because the hash is taken after
    // lower-casing.
    EXPECT_EQ(lower.getShaderMethodName(ConditionerFeature::UnconditionMethod),
              mixed.getShaderMethodName(ConditionerFeature::UnconditionMethod));
    // Equal pointers: asking twice for the same method gives one dependency object, while the
    // other method has its own.
    EXPECT_EQ(mixed.getConditionerMethodDependency(1), mixed.getConditionerMethodDependency(1));
    EXPECT_NE(mixed.getConditionerMethodDependency(0), mixed.getConditionerMethodDependency(1));
    Vector<ShaderMacro> macros;
    mixed.getConditionerMethodDependency(1)->makeMethodMacro(String("UNCONDITION"), macros);
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value, mixed.getShaderMethodName(1));

    // The result is not a success flag. R8G8B8A8, which the constructor passed, answers true;
    // R16G16B16A16 answers false and is stored all the same.
    EXPECT_TRUE(mixed.setBufferFormat(GFXFormatR8G8B8A8));
    EXPECT_FALSE(mixed.setBufferFormat(GFXFormatR16G16B16A16));
    EXPECT_EQ(mixed.getBufferFormat(), GFXFormatR16G16B16A16);
    LangElement::deleteAllElements();
}

TEST_F(ShaderGenTest, EditingAGeneratedFileRecompilesTheShader)
{
    const auto scratch = test::freshFolder("sgwatch");
    // A native folder is used because the test edits the generated file on disk.
    init(scratch.string().c_str());
    const MaterialFeatureData data = colorData();
    GFXShader* shader = shaderFor(data);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getReloadKey(), 0u);

    const auto pixel = scratch / (nameOf(data) + "_P.hlsl");
    // The appended text is an HLSL comment, so the file changes but still compiles.
    std::ofstream(pixel, std::ios::app) << "// edited\r\n";
    // Moves the time stamp well ahead, since an edit made right after the file was written could
    // otherwise carry the same time and look like no change.
    std::filesystem::last_write_time(pixel,
                                     std::filesystem::last_write_time(pixel) + std::chrono::seconds(5));
    const Quenor::Path path(("shadergen:/" + nameOf(data) + "_P.hlsl").c_str());
    Quenor::FS::FileSystemRef fs = Quenor::FS::getMountSystem().getFileSystemFor(path);
    ASSERT_FALSE(fs.isNull());
    ASSERT_NE(fs->getChangeNotifier(), nullptr);
    // Calls the notifier directly instead of waiting for the system to report the change. It works
    // by directory, so the key is made from the volume path of the file, not from the native one.
    fs->getChangeNotifier()->internalNotifyDirChanged(
        Quenor::FS::FileSystemChangeNotifier::getDirectoryKey(path));
    // The key counts reloads: 0 after the first compile, 1 after this notification.
    EXPECT_EQ(shader->getReloadKey(), 1u);

    generator.reset();
    std::filesystem::remove_all(scratch);
}

TEST_F(ShaderGenTest, CompileFailuresNameTheFeatures)
{
    class BrokenCodeFeature : public ShaderFeatureHLSL
    {
    public:
        void emitPixelCode(Vector<ShaderComponent*>&, const MaterialFeatureData&) override
        {
            // Generation accepts any text, so the unknown function is first noticed by the
            // compiler. That puts the failure in getShader, after the files were written.
            mOutput = new EchoOp("   noSuchFunction();\r\n");
        }
        String displayName() override { return String("Broken Code"); }
    };
    init("shadergen:");
    MaterialFeatureData data = colorData();
    ShaderGenFeatureMgr::get()->addFeature(MFT_Fog, new BrokenCodeFeature);
    data.features.insert(MFT_Fog);
    test::LogCapture log;
    EXPECT_EQ(shaderFor(data), nullptr);
    // The error lists one feature per line as type name and index, where -1 means that no index
    // was given.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ShaderGen::getShader() - failed to compile the shader for the features:\n"
                             "MFT_VertTransform,-1\nMFT_DiffuseColor,-1\nMFT_Fog,-1\n"))
        << test::joined(log);
}

TEST_F(ShaderGenTest, AnUnwritableConditionerIncludeIsRetried)
{
    // No "shadergen" volume is mounted before the generator initialises.
    auto conditioner = std::make_unique<TestConditioner>("Retried Conditioner");
    test::LogCapture log;
    ConditionerFeature::updateConditionerFile();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ConditionerFeature::updateConditionerFile - cannot open "
                             "\"shadergen:/autogenConditioners.h\" for writing."));
    // The failed write leaves the flag raised, and that is what makes the compile below try again.
    EXPECT_TRUE(ConditionerFeature::isConditionerFileOutOfDate());
    init("shadergen:");
    ASSERT_NE(shaderFor(colorData()), nullptr);
    EXPECT_FALSE(ConditionerFeature::isConditionerFileOutOfDate());
    EXPECT_NE(readCached("shadergen:/autogenConditioners.h").find("'Retried Conditioner' Uncondition Method"),
              std::string::npos);
}

TEST_F(ShaderGenTest, AnyCompileBringsTheConditionerIncludeUpToDate)
{
    init("shadergen:");
    GFXShader* shader = shaderFor(colorData());
    ASSERT_NE(shader, nullptr);
    // Created after the first compile, so the include that compile used knows nothing of it.
    auto conditioner = std::make_unique<TestConditioner>("Reload Conditioner");
    ASSERT_TRUE(ConditionerFeature::isConditionerFileOutOfDate());
    // Reloading compiles without a new request to the generator, so the update has to hang on
    // compiling itself and not on getShader.
    EXPECT_TRUE(shader->reload());
    EXPECT_FALSE(ConditionerFeature::isConditionerFileOutOfDate());
    EXPECT_NE(readCached("shadergen:/autogenConditioners.h").find("'Reload Conditioner' Condition Method"),
              std::string::npos);
}
