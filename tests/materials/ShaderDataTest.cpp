/*
 * Checks how a ShaderData object turns its fields into a GFXShader: define text into macros,
 * sampler names, pixel version and file lookup, one cached shader per macro list, and rebuilds on
 * reload or file change. Most tests swap in a fake through ShaderDevice::createShader, so a build
 * ends up in a BuildRecord or a counter; one test compiles HLSL through D3DX. The fixture mounts a
 * folder as "sd", and makeData registers objects that name files in it. The build happens inside
 * getShader, so the device, its record or counting flag, and the object's fields must be set
 * before that call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/sim/simGroup.h"
#include "core/fileSystemChangeNotifier.h"
#include "core/mountSystem.h"
#include "gfx/D3D9/gfxD3D9Shader.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/Null/gfxNullDevice.h"
#include "lighting/lightManager.h"
#include "materialTestSupport.h"
#include "materials/material.h"
#include "materials/shaderConstNames.h"
#include "materials/shaderData.h"
#include "shadergen/conditionerFeature.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/recordedD3D9Device.h"
#include "support/testLightManager.h"

namespace
{
/// What a shader was asked to build, without compiling anything.
struct BuildRecord
{
    std::string vertexFile;
    std::string pixelFile;
    float pixVersion = 0.0f;
    std::string macros;
    std::vector<std::string> samplers;
    // Counts attempts: init raises it before handing back the result, so failed builds are
    // included.
    std::uint32_t builds = 0;
    std::uint32_t reloads = 0;
    // Set by the test, not by the shader: init and compileStages return it, which makes a build or
    // reload fail on demand.
    bool succeed = true;
};

// Replaces init completely, so the shader files are never read and may be empty. It writes to a
// record it does not own, which has to outlive the shader.
class RecordingShader : public GFXShader
{
public:
    explicit RecordingShader(BuildRecord& record) : mRecord(record) {}
    bool init(const Quenor::Path& vertexFile, const Quenor::Path& pixelFile, float pixVersion,
              const Vector<ShaderMacro>& macros, const Vector<String>& samplerNames) override
    {
        mRecord.vertexFile = vertexFile.getFullPath().c_str();
        mRecord.pixelFile = pixelFile.getFullPath().c_str();
        mRecord.pixVersion = pixVersion;
        // Flattens the list to one string that is easy to compare: a macro with a value becomes
        // "A=1;" and one without becomes "B;".
        mRecord.macros = ShaderMacro::stringize(macros).c_str();
        // One record serves all shaders of a device. The other fields are overwritten by each
        // build, but this list is appended to and would keep the names of the previous build.
        mRecord.samplers.clear();
        for (const String& name : samplerNames)
            mRecord.samplers.emplace_back(name.c_str());
        ++mRecord.builds;
        return mRecord.succeed;
    }
    /// What a reload compiles again.
    bool compileStages() override
    {
        ++mRecord.reloads;
        return mRecord.succeed;
    }
    // No device object is held here, so a device reset has nothing to release or create again.
    void releaseForReset() override {}
    void resurrect() override {}

private:
    BuildRecord& mRecord;
};

/// A shader that goes through the base class's init and reload and only
/// counts its compiles.
class CountingShader : public GFXShader
{
public:
    // Called by the base class's init as well as by its reload, so a shader that was built once
    // and never reloaded stands at 1.
    bool compileStages() override
    {
        ++compiles;
        return true;
    }
    void releaseForReset() override {}
    void resurrect() override {}
    std::uint32_t compiles = 0;
};

/// The Direct3D 9 device over the recording layer; its shaders either
/// record (recorded set), count their compiles (counting set) or compile
/// for real.
class ShaderDevice : public test::RecordedD3D9Device
{
public:
    // The choice is made at each call, so record or counting must be set before a shader is
    // requested. If both are set, record wins.
    GFXShader* createShader() override
    {
        if (record)
            return new RecordingShader(*record);
        if (counting)
            return new CountingShader;
        return new GFXD3D9Shader(this);
    }
    // Borrowed, and null unless a test wants recorded builds.
    BuildRecord* record = nullptr;
    bool counting = false;
};

/// A recording device and an empty pair of Direct3D files, "sd:/v.hlsl"
/// and "sd:/p.hlsl".
struct RecordingShaders
{
    explicit RecordingShaders(const test::MountedFolder& folder)
    {
        device.record = &record;
        // The files must exist, because ShaderData looks for them before it asks for a build.
        // Their content does not matter to a RecordingShader.
        folder.write("v.hlsl", "");
        folder.write("p.hlsl", "");
    }
    // Declared before the device, so it is destroyed after it: the device and its shaders point at
    // this record.
    BuildRecord record;
    ShaderDevice device;
};

class ShaderDataTest : public ::testing::Test
{
protected:
    static std::string eval(const std::string& text) { return test::MaterialWorld::eval(text); }

    /// A registered shader data named name with both Direct3D files set.
    ShaderData* makeData(const char* name, const char* vertex = "sd:/v.hlsl",
                         const char* pixel = "sd:/p.hlsl")
    {
        auto* data = new ShaderData;
        // Only the names are stored here. A missing file does not stop registration; getShader is
        // what reports it.
        data->mDXVertexShaderName = vertex;
        data->mDXPixelShaderName = pixel;
        EXPECT_TRUE(data->addToSim(name));
        // The kernel deletes what its groups hold.
        Sim::getRootGroup()->addObject(data);
        return data;
    }

    // Members are destroyed in reverse order, so the folder is unmounted before the world is torn
    // down.
    test::MaterialWorld mWorld;
    test::MountedFolder mFolder{"sd"};
};

// A pair as a person writes it: a sampler the object declares, one it does
// not, and int and bool uniforms.
const char* const kVertex = R"(struct VertData
{
   float3 position : POSITION;
   float2 texCoord : TEXCOORD0;
};
struct ConnectData
{
   float4 hpos : POSITION;
   float2 texCoord : TEXCOORD0;
};
ConnectData main(VertData IN, uniform float4x4 worldViewProj : register(C0))
{
   ConnectData OUT;
   OUT.hpos = mul(worldViewProj, float4(IN.position, 1));
   OUT.texCoord = IN.texCoord;
   return OUT;
}
)";
// The result depends on both samplers, on steps, bright and tint, so the compiler keeps them all
// as constants. A uniform without use would be dropped, and the checks on $tint and $undeclaredMap
// would have nothing to find.
const char* const kPixel = R"(#include "shared.hlsl"
struct ConnectData
{
   float2 texCoord : TEXCOORD0;
};
float4 main(ConnectData IN,
            uniform sampler2D diffuseMap : register(S0),
            uniform sampler2D undeclaredMap : register(S1),
            uniform int steps,
            uniform bool bright,
            uniform float4 tint : register(C1)) : COLOR0
{
   float4 c = tex2D(diffuseMap, IN.texCoord) * tex2D(undeclaredMap, IN.texCoord) * tint;
   if (bright)
      c *= steps;
   return scale(c);
}
)";
// SCALE is defined in none of the three texts. It has to come from the object's defines and reach
// the included file, or the compile fails.
const char* const kShared = "float4 scale(float4 c) { return c * SCALE; }\n";

// Gives the generated include a recognisable entry: the test searches the file for the display
// name.
class IncludedConditioner : public ConditionerFeature
{
public:
    explicit IncludedConditioner(const char* name) : ConditionerFeature(GFXFormatR8G8B8A8), mName(name) {}
    String displayName() override { return String(mName); }

private:
    // Borrowed, so the constructor needs a string that outlives the object, such as a literal.
    const char* mName;
};

/// Counts the notifications of one shader's reload signal.
struct ReloadCounter
{
    explicit ReloadCounter(GFXShader* shader) : mShader(shader)
    {
        mShader->getReloadSignal().subscribe(
            GFXShader::ReloadSignal::DelegateSig::fromMethod<&ReloadCounter::onReload>(this));
    }
    // Uses the shader pointer, so the counter has to go before the shader does. The delegate must
    // name the same method and object as in the constructor to match the subscribed one.
    ~ReloadCounter()
    {
        mShader->getReloadSignal().removeDelegate(
            GFXShader::ReloadSignal::DelegateSig::fromMethod<&ReloadCounter::onReload>(this));
    }
    // The signal holds this object's address. A copy would never be notified, and its destructor
    // would try to remove a delegate that was never subscribed.
    ReloadCounter(const ReloadCounter&) = delete;
    ReloadCounter& operator=(const ReloadCounter&) = delete;
    void onReload() { ++count; }

    GFXShader* mShader;
    std::uint32_t count = 0;
};
} // namespace

TEST_F(ShaderDataTest, ARebuildWritesTheConditionerIncludeAndTellsTheShadersUsers)
{
    RecordingShaders shaders(mFolder);
    BuildRecord& record = shaders.record;
    ShaderData* data = makeData("sdRebuilt");
    GFXShader* shader = data->getShader();
    ASSERT_NE(shader, nullptr);
    ReloadCounter reloads(shader);
    const std::uint32_t key = shader->getReloadKey();

    // Mounted before the reload because autogenConditioners.h is written under "shadergen", where
    // the test reads it back.
    test::MountedFolder cache("shadergen");
    {
        const IncludedConditioner conditioner("Rebuild Conditioner");
        // Precondition for the next checks: with a new conditioner around, the file counts as out
        // of date, so the later change to false must come from the reload.
        ASSERT_TRUE(ConditionerFeature::isConditionerFileOutOfDate());
        eval("sdRebuilt.reload();");
        EXPECT_FALSE(ConditionerFeature::isConditionerFileOutOfDate());
        EXPECT_NE(cache.read("autogenConditioners.h").find("'Rebuild Conditioner' Condition Method"),
                  std::string::npos);
    }
    // A reload recompiles the same object in place, so pointers held by the shader's users stay
    // good. They learn of the change through the signal and the key, which goes up by one.
    EXPECT_EQ(data->getShader(), shader);
    EXPECT_EQ(record.reloads, 1u);
    EXPECT_EQ(reloads.count, 1u);
    EXPECT_EQ(shader->getReloadKey(), key + 1);

    // A failed recompile still tells the users, and the shader stays.
    ConditionerFeature::updateConditionerFile();
    // From here compileStages returns false. The signal count must still go from 1 to 2, because
    // users are notified whatever the compile gave.
    record.succeed = false;
    data->rebuildShaders();
    EXPECT_EQ(reloads.count, 2u);
    EXPECT_EQ(data->getShader(), shader);
}

TEST_F(ShaderDataTest, DefinesAreReadAsNamesAndValues)
{
    // {"defines" text, parsed macros}
    struct Case
    {
        std::string defines;
        std::string macros;
    };
    // The piece is cut to 2047 characters before it is split at the equals sign. With 5000 letters
    // in front, "=1" falls off, leaving a name of 2047 letters without a value.
    const std::string longName(5000, 'N');
    // Semicolon, tab and newline all separate defines, and empty pieces vanish. A second equals
    // sign ends the value, so "A=B=C" gives A the value B. A piece without a name is skipped while
    // its neighbours stay: "=5;K" leaves just K.
    const Case cases[] = {
        {"A=1;B\tC=2", "A=1;B;C=2;"},
        {"A=B=C", "A=B;"},
        {"X=1\nY", "X=1;Y;"},
        {";;\n\t", ""},
        {"=", ""},
        {"=5;K", "K;"},
        {"", ""},
        {longName + "=1", std::string(2047, 'N') + ";"},
    };
    test::LogCapture log;
    std::int32_t n = 0;
    for (const Case& c : cases)
    {
        auto* data = new ShaderData;
        data->mDefines = c.defines.c_str();
        // The row index becomes part of the name, and the log checks below rely on it: sdDefines4
        // is the row "=" and sdDefines7 the overlong name. Rows inserted before them shift these
        // numbers.
        ASSERT_TRUE(data->addToSim(("sdDefines" + std::to_string(n++)).c_str()));
        Sim::getRootGroup()->addObject(data);
        EXPECT_EQ(ShaderMacro::stringize(data->getParsedMacros()).c_str(), c.macros)
            << c.defines.substr(0, 20);
        // Later changes do not reach a registered object.
        data->mDefines = "LATER=1";
        EXPECT_EQ(ShaderMacro::stringize(data->getParsedMacros()).c_str(), c.macros);
        data->deleteObject();
    }
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "ShaderData(sdDefines4) define without a name skipped: ="));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "ShaderData(sdDefines7) define longer than 2047 characters cut"));
}

TEST_F(ShaderDataTest, SamplerNamesTakeADollarAndMatchWithoutCase)
{
    eval(
        "new ShaderData(sdSamplers) { samplerNames[0] = \"diffuseMap\"; samplerNames[2] = \"$lightMap\"; };");
    auto* data = test::MaterialWorld::find<ShaderData>("sdSamplers");
    ASSERT_NE(data, nullptr);
    // The name was given without a dollar and reads back with one, while "$lightMap" already has
    // its own.
    EXPECT_EQ(eval("return sdSamplers.samplerNames[0];"), "$diffuseMap");
    // {name looked up, found, index}
    const std::tuple<const char*, bool, std::int32_t> cases[] = {
        {"$DIFFUSEMAP", true, 0},  {"diffusemap", true, 0}, {"LightMap", true, 2},
        {"$normalMap", false, -1}, {"", false, -1},         {"$", false, -1},
    };
    // Slots without a name are passed to a shader as a bare "$", yet looking up "" or "$" must not
    // match them.
    for (const auto& [name, found, index] : cases)
    {
        // Starts at a value no row expects, which shows that a miss writes -1 instead of leaving
        // the output alone.
        std::int32_t at = 99;
        EXPECT_EQ(data->getSamplerIndex(name, at), found) << name;
        EXPECT_EQ(at, index) << name;
    }
    // Neither field was set in the script, so these are the defaults.
    EXPECT_EQ(eval("return sdSamplers.pixVersion;"), "1");
    EXPECT_EQ(eval("return sdSamplers.useDevicePixVersion;"), "0");
}

TEST_F(ShaderDataTest, ShadersAreBuiltOncePerMacroList)
{
    RecordingShaders shaders(mFolder);
    BuildRecord& record = shaders.record;
    ShaderData* data = makeData("sdCache");
    data->mSamplerNames[1] = "lightMap";

    GFXShader* plain = data->getShader();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(record.vertexFile, "sd:/v.hlsl");
    EXPECT_EQ(record.pixelFile, "sd:/p.hlsl");
    // All eight slots are passed on, unset ones as "$", so a name's position in the list stays
    // equal to its sampler index: lightMap remains at 1.
    EXPECT_EQ(record.samplers, (std::vector<std::string>{"$", "$lightMap", "$", "$", "$", "$", "$", "$"}));
    EXPECT_EQ(data->getShader(), plain);
    EXPECT_EQ(record.builds, 1u);

    // The given macros follow the defines; macros differing in case are
    // different macros and get a shader of their own.
    data->deleteObject();
    data = makeData("sdCache3");
    // Read at the first request after registration.
    data->mDefines = "A=1;B";
    Vector<ShaderMacro> upper;
    upper.push_back({"FOO", "1"});
    Vector<ShaderMacro> lower;
    lower.push_back({"foo", "1"});
    GFXShader* first = data->getShader(upper);
    EXPECT_EQ(record.macros, "A=1;B;FOO=1;");
    GFXShader* second = data->getShader(lower);
    EXPECT_EQ(record.macros, "A=1;B;foo=1;");
    EXPECT_NE(first, second);
    EXPECT_EQ(data->getShader(upper), first);
    // One build for the plain shader of the first object, one for FOO and one for foo. The
    // repeated request for FOO came from the cache.
    EXPECT_EQ(record.builds, 3u);

    // A failed build is not kept: the next request tries again.
    Vector<ShaderMacro> failing;
    failing.push_back({"FAIL", ""});
    record.succeed = false;
    EXPECT_EQ(data->getShader(failing), nullptr);
    EXPECT_EQ(data->getShader(failing), nullptr);
    // Three builds before, plus one for each of the two failed requests.
    EXPECT_EQ(record.builds, 5u);
    record.succeed = true;
    EXPECT_NE(data->getShader(failing), nullptr);

    // "reload" and a light manager coming up rebuild every cached shader.
    eval("sdCache3.reload();");
    // This object now caches three shaders, for FOO, foo and FAIL. The failed attempts left
    // nothing behind to reload, and the shader of the deleted sdCache is not touched.
    EXPECT_EQ(record.reloads, 3u);
    test::TestLightManager lighting("ShaderDataTestLM", "SDTLM");
    lighting.activate(nullptr);
    // Activation reloads the same three once more, 3 + 3 = 6, while deactivation below adds none.
    EXPECT_EQ(record.reloads, 6u);
    lighting.deactivate();
    EXPECT_EQ(record.reloads, 6u);
}

TEST_F(ShaderDataTest, DevicePixelVersionRaisesOnlyUpwards)
{
    RecordingShaders shaders(mFolder);
    BuildRecord& record = shaders.record;
    ShaderDevice& device = shaders.device;
    // {useDevicePixVersion, pixVersion, device version, compiled for}
    struct Case
    {
        bool useDevice;
        float pixVersion;
        float deviceVersion;
        float compiled;
    };
    // With the flag on, the higher of the two versions is used: 2.0 on a 3.0 device compiles for
    // 3.0, but on a 1.4 device it stays at 2.0. With the flag off, the device version is ignored.
    const Case cases[] = {{true, 2.0f, 3.0f, 3.0f},
                          {true, 2.0f, 1.4f, 2.0f},
                          {false, 2.0f, 3.0f, 2.0f},
                          {true, 3.0f, 3.0f, 3.0f}};
    std::int32_t n = 0;
    for (const Case& c : cases)
    {
        device.setPixelShaderVersion(c.deviceVersion);
        ShaderData* data = makeData(("sdVersion" + std::to_string(n++)).c_str());
        // Setting these after registration is early enough, since the version is read when
        // getShader builds.
        data->mUseDevicePixVersion = c.useDevice;
        data->mPixVersion = c.pixVersion;
        ASSERT_NE(data->getShader(), nullptr);
        EXPECT_FLOAT_EQ(record.pixVersion, c.compiled) << c.pixVersion << " " << c.deviceVersion;
        data->deleteObject();
    }
}

TEST_F(ShaderDataTest, NoShadersWithoutADeviceThatCompilesThem)
{
    // Just the vertex file is written, so once a device can compile, the lookup fails on p.hlsl.
    mFolder.write("v.hlsl", "");
    ShaderData* data = makeData("sdNoDevice");
    EXPECT_EQ(data->getShader(), nullptr);
    {
        // The null device lives in its own scope so that it is gone before the next device is
        // created.
        GFXNullDevice device;
        EXPECT_EQ(data->getShader(), nullptr);
    }
    ShaderDevice device;
    BuildRecord record;
    device.record = &record;
    test::LogCapture log;
    EXPECT_EQ(data->getShader(), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "ShaderData(sdNoDevice) cannot find shader file 'sd:/p.hlsl'"));
    // The missing file ends the request before the shader's init is reached.
    EXPECT_EQ(record.builds, 0u);

    // A caller asking every frame hears of the missing file once, and again
    // only once it has been there and gone.
    const auto said = [&log]
    {
        // Compares whole lines, each match adding 1, so the result is how often the message was
        // logged since the capture began.
        std::uint32_t count = 0;
        for (const auto& line : log.lines())
            count += line.text == "ShaderData(sdNoDevice) cannot find shader file 'sd:/p.hlsl'";
        return count;
    };
    EXPECT_EQ(data->getShader(), nullptr);
    EXPECT_EQ(data->getShader(), nullptr);
    // Three requests have failed on this device by now, with a single line logged.
    EXPECT_EQ(said(), 1u);
    mFolder.write("p.hlsl", "");
    EXPECT_NE(data->getShader(), nullptr);
    EXPECT_EQ(record.builds, 1u);
    // A new macro list is needed to reach the file lookup again: the shader for the empty list is
    // cached and would be returned without one.
    Vector<ShaderMacro> other;
    other.push_back({"OTHER", ""});
    std::filesystem::remove(mFolder.native("p.hlsl"));
    EXPECT_EQ(data->getShader(other), nullptr);
    // The successful build in between made the message due again, so the count goes from 1 to 2.
    EXPECT_EQ(said(), 2u);
}

TEST_F(ShaderDataTest, HandWrittenShadersCompileOnTheDirect3DDevice)
{
    // Has to come before the first compile. The matching unload at the end follows the deletion of
    // the shader data.
    D3DXLoader::loadD3DX();
    ShaderDevice device;
    device.setPixelShaderVersion(3.0f);
    mFolder.write("v.hlsl", kVertex);
    mFolder.write("p.hlsl", kPixel);
    mFolder.write("shared.hlsl", kShared);
    mFolder.write("broken.hlsl", "float4 main() : COLOR0 { return nothing here; }\n");
    mFolder.write("noinclude.hlsl", "#include \"missing.hlsl\"\nfloat4 main() : COLOR0 { return 1; }\n");

    // rtParams[0] is set although the pixel shader declares no rtParams0, and undeclaredMap is
    // missing from samplerNames. Each mismatch should give its own error line.
    eval("new ShaderData(sdReal) { DXVertexShaderFile = \"sd:/v.hlsl\"; DXPixelShaderFile = \"sd:/p.hlsl\"; "
         "samplerNames[0] = \"diffuseMap\"; rtParams[0] = true; pixVersion = 3.0; defines = \"SCALE=0.5\"; "
         "};");
    auto* data = test::MaterialWorld::find<ShaderData>("sdReal");
    ASSERT_NE(data, nullptr);
    test::LogCapture log;
    GFXShader* shader = data->getShader();
    // The two mismatches are reported but do not fail the build.
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "ShaderData(sdReal) sampler $undeclaredMap not defined"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ShaderData(sdReal) sampler[0] used but rtParams0 not used "
                             "in shader compilation. Possible error"));
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, "ShaderData(sdReal) sampler $diffuseMap not defined"));

    // Constants the shader does not declare give handles that are not valid.
    auto* d3dShader = static_cast<GFXD3D9Shader*>(shader);
    // An unknown name gives a handle object with valid false, not a null pointer, so it can be
    // read directly.
    EXPECT_FALSE(d3dShader->getConstHandle(ShaderConstNames::modelview)->valid);
    EXPECT_TRUE(d3dShader->getConstHandle("$tint")->valid);

    // Broken text and a missing include fail cleanly, each with an error
    // line naming the file, and are not kept: a script's shader turns the
    // compiler's reports on whoever switched them off before.
    const GFXShader::CompileReportFlags before = GFXShader::compileReportFlags();
    for (const char* pixel : {"broken.hlsl", "noinclude.hlsl", "absent.hlsl"})
    {
        // Switched off again on each pass, because the previous getShader call turned both on and
        // would hide a pass that does not.
        GFXShader::compileReportFlags() = {false, false};
        log.clear();
        // The first letter of the file keeps the object names apart: sdBad_b, sdBad_n and sdBad_a.
        // A further file needs a letter of its own.
        ShaderData* bad = makeData((std::string("sdBad_") + pixel[0]).c_str(), "sd:/v.hlsl",
                                   (std::string("sd:/") + pixel).c_str());
        EXPECT_EQ(bad->getShader(), nullptr) << pixel;
        EXPECT_EQ(bad->getShader(), nullptr) << pixel;
        bool named = false;
        // Looks for the name of the pixel file itself. For noinclude.hlsl, a line that names just
        // missing.hlsl would not count.
        for (const auto& line : log.lines())
            named |= line.level == ConsoleLogEntry::Error && line.text.find(pixel) != std::string::npos;
        EXPECT_TRUE(named) << pixel;
        // Expected for absent.hlsl too, so the flags must come on even when the request ends at
        // the file lookup.
        EXPECT_TRUE(GFXShader::compileReportFlags().errors) << pixel;
        EXPECT_TRUE(GFXShader::compileReportFlags().warnings) << pixel;
        bad->deleteObject();
    }
    // The flags are shared by all shaders and the loop leaves them on, so the saved copy is put
    // back for later tests.
    GFXShader::compileReportFlags() = before;
    data->deleteObject();
    D3DXLoader::unloadD3DX();
}

TEST_F(ShaderDataTest, ExportsCreateAndRefuseBeforeTheEngineRuns)
{
    // Looks the functions up by their exported names. The function type is a placeholder, as these
    // are tested for presence and not called.
    for (const char* name : {"fnShaderData_staticGetType", "fnMaterial_create", "fnMaterial_staticGetType",
                             "fnCustomMaterial_create", "fnCustomMaterial_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    // The lookup goes by name alone, so the signature written here has to match the exported
    // function; a wrong one would still compile.
    const auto create = test::exportedFunction<ShaderData* (*)()>("fnShaderData_create");
    const auto reload = test::exportedFunction<void (*)(ShaderData*)>("fnShaderData_reload");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(reload, nullptr);
    // The exported create also registers the object, so no addToSim call follows.
    ShaderData* data = create();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isProperlyAdded());
    {
        test::LogCapture log;
        // The engine is not running in this test, so the call has to be turned down with a log
        // line.
        reload(data);
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling ShaderData::reload"));
    }
    data->deleteObject();

    const auto createMaterial = test::exportedFunction<Material* (*)()>("fnMaterial_create");
    ASSERT_NE(createMaterial, nullptr);
    Material* material = createMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(material->isProperlyAdded());
    // Compares addresses, which proves the object is exactly a Material and not of a derived
    // class.
    EXPECT_EQ(material->getClassRep(), &Material::sClassRep);
    material->deleteObject();
}

TEST_F(ShaderDataTest, EditingAShaderFileReloadsTheShaderMadeFromIt)
{
    ShaderDevice device;
    // The counting shader keeps the base class's init and reload, which this test needs; a
    // RecordingShader replaces init.
    device.counting = true;
    mFolder.write("v.hlsl", "// vertex\n");
    mFolder.write("p.hlsl", "// pixel\n");
    ShaderData* data = makeData("sdWatched");
    // The cast also proves that the device made the counting kind, and it gives null if no shader
    // was built.
    auto* shader = dynamic_cast<CountingShader*>(data->getShader());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->compiles, 1u);
    EXPECT_EQ(shader->getReloadKey(), 0u);
    // The shader names its files and macros in the device's resource list.
    EXPECT_EQ(std::string(shader->describeResource().c_str())
                  .rfind("Files: sd:/v.hlsl, sd:/p.hlsl Pix Version: ", 0),
              0u)
        << shader->describeResource().c_str();
    ReloadCounter reloads(shader);

    for (const char* file : {"p.hlsl", "v.hlsl"})
    {
        SCOPED_TRACE(file);
        const auto native = mFolder.native(file);
        std::ofstream(native, std::ios::app) << "// edited\n";
        // Moves the write time well ahead, since an edit made right after the file was written
        // could otherwise keep the same time where file times are coarse.
        std::filesystem::last_write_time(native,
                                         std::filesystem::last_write_time(native) + std::chrono::seconds(5));
        const Quenor::Path path(mFolder.path(file).c_str());
        Quenor::FS::FileSystemRef fs = Quenor::FS::getMountSystem().getFileSystemFor(path);
        ASSERT_FALSE(fs.isNull());
        ASSERT_NE(fs->getChangeNotifier(), nullptr);
        // Reports the change by hand instead of waiting for the system. The key names the
        // directory, not the file, so the notifier must work out which file in it changed.
        fs->getChangeNotifier()->internalNotifyDirChanged(
            Quenor::FS::FileSystemChangeNotifier::getDirectoryKey(path));
    }
    // One reload per edit takes the key from 0 to 2 and the compiles from 1 to 3. Higher numbers
    // would mean that the unchanged file of the pair had triggered a reload as well.
    EXPECT_EQ(shader->getReloadKey(), 2u);
    EXPECT_EQ(shader->compiles, 3u);
    EXPECT_EQ(reloads.count, 2u);
}
