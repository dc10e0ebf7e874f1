/*
 * Builds vertex and pixel shaders against a recorded Direct3D 9 device and checks the targets,
 * handles, constant layouts, log text and device calls that result. The fixture owns the mounted
 * source folder and the device, and tests create their shaders after it, so the shaders are
 * released first. Real compiles go through D3DX, while a subclass that overrides the compile step
 * isolates the choice of target and macros. Compiled ".csf" images are assembled in memory so that
 * one field or the length can be damaged. Constants are followed from a source register to a byte
 * offset and, once a buffer is activated, to a float in the device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "gfx/D3D9/gfxD3D9Shader.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/recordedD3D9Device.h"

namespace
{
// The shape the shader generator writes: uniforms as parameters of main with
// their registers.
const char* const kVertexShader = R"(#if QUENOR_SM != 30
#error wrong shader model
#endif
struct VertData
{
   float3 position        : POSITION;
   float2 texCoord        : TEXCOORD0;
};
struct ConnectData
{
   float4 hpos            : POSITION;
   float2 out_texCoord    : TEXCOORD0;
};
ConnectData main( VertData IN,
                  uniform float4x4 modelview       : register(C10),
                  uniform float4 lights[8]         : register(C20),
                  uniform bool useLights
)
{
   ConnectData OUT;
   OUT.hpos = mul(modelview, float4(IN.position.xyz, 1));
   if (useLights)
      OUT.hpos.x += lights[3].x;
   OUT.out_texCoord = IN.texCoord;
   return OUT;
}
)";

// The function scaled is defined two includes away, so this compiles only if nested includes
// resolve. Register C2 puts tint at byte 2 * 16 = 32, and S3 is the sampler index the tests expect
// back.
const char* const kPixelShader = R"(#include "common.hlsl"
struct ConnectData
{
   float2 texCoord        : TEXCOORD0;
};
float4 main( ConnectData IN,
             uniform sampler2D diffuseMap : register(S3),
             uniform float4 tint          : register(C2)
) : COLOR0
{
   return scaled(tex2D(diffuseMap, IN.texCoord) * tint);
}
)";

// Found beside the includer, and its own include beside itself.
const char* const kCommon = "#include \"inner/scale.hlsl\"\n";
const char* const kScale = "float4 scaled(float4 c) { return c * 0.5; }\n";

/// The device, D3DX bound, and the shader files in "shaders/lighting".
struct ShaderFixture
{
    // The folder's name becomes the mount name, which is why the shader description later starts
    // its paths with "shadertest:/". Shader model 3.0 is set here because the tests ask init for
    // 3.0 shaders.
    ShaderFixture() : folder("shadertest")
    {
        D3DXLoader::loadD3DX();
        device.setPixelShaderVersion(3.0f);
        folder.write("shaders/lighting/foo.hlsl", kVertexShader);
        folder.write("shaders/lighting/fooP.hlsl", kPixelShader);
        folder.write("shaders/lighting/common.hlsl", kCommon);
        folder.write("shaders/lighting/inner/scale.hlsl", kScale);
    }
    // Console variables are global and outlive the fixture, so the value a test left behind is
    // overwritten here, even when a failed ASSERT made that test return early. The unload pairs
    // with the load in the constructor.
    ~ShaderFixture()
    {
        Con::setVariableText("$shaders::forceLoadCSF", "");
        D3DXLoader::unloadD3DX();
    }

    Quenor::Path path(const std::string& relative) const
    {
        return Quenor::Path(folder.path(relative).c_str());
    }

    // Members are destroyed in reverse order, so the device goes before the folder that holds the
    // shader sources.
    test::MountedFolder folder;
    test::RecordedD3D9Device device;
};

/// A shader that records what each stage was asked to build instead of
/// compiling it.
class TargetRecordingShader : public GFXD3D9Shader
{
public:
    using GFXD3D9Shader::GFXD3D9Shader;
    // Grows by one entry per stage compiled, in call order, and is not cleared by a second init.
    // smValue keeps the value from the last stage that defined the macro.
    std::vector<std::string> targets;
    std::string smValue;

protected:
    // Returning true without opening a file lets init run to its end with paths that do not exist,
    // such as "a.hlsl".
    bool _compileShader(const Quenor::Path&, const char* target, const D3DXMACRO* macros,
                        GFXD3D9ShaderBufferLayout&, GFXD3D9ShaderBufferLayout&,
                        std::vector<GFXShaderConstInfo>&) override
    {
        targets.emplace_back(target);
        // The macro array carries no count; an entry with a null Name ends it. The definition is
        // copied into a string, so it stays readable after the array is gone.
        for (const D3DXMACRO* m = macros; m->Name; ++m)
            if (std::strcmp(m->Name, "QUENOR_SM") == 0)
                smValue = m->Definition;
        return true;
    }
};

// Writes the four bytes in the host's own order, with no swapping.
void put32(std::string& out, std::uint32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// The length goes into a single byte, so a name may have at most 255 characters; 256 would wrap to
// a length of 0. "$tint" becomes the byte 5 followed by its five characters.
void putString(std::string& out, const std::string& s)
{
    out.push_back(static_cast<char>(s.size()));
    out += s;
}

/// A ".csf" image; each field can be spoiled by the caller.
struct CsfImage
{
    std::string magic = "qcsf";
    std::uint32_t recordSize = 32;
    std::uint32_t paramCount = 1;
    std::uint32_t codeSize = 8;
    std::uint32_t samplerCount = 1;

    // Lays the fields out in reading order: magic, float layout, integer layout, code, samplers.
    // The defaults give 86 bytes. Counts and sizes are written as the fields say, but the data
    // behind them is fixed, so changing a field makes the image claim something its contents do
    // not bear out.
    std::string bytes() const
    {
        std::string out = magic;
        put32(out, recordSize);
        put32(out, paramCount);
        putString(out, "$tint");
        // One parameter record after its name. It describes the same tint as the pixel shader
        // source: offset 32 and size 16, which end at byte 48, then type 3, one array element and
        // alignment 16.
        for (std::uint32_t v : {32u, 16u, 3u, 1u, 16u, 0u})
            put32(out, v);
        put32(out, 32); // integer layout, empty
        put32(out, 0);
        put32(out, codeSize);
        // Eight bytes are written whatever codeSize says, so a larger codeSize promises code that
        // is not there.
        out.append(8, '\x01');
        put32(out, samplerCount);
        putString(out, "$diffuseMap");
        put32(out, 11);
        // The sampler's register, which the reader hands back as arraySizeOrRegister.
        put32(out, 3);
        return out;
    }
};

// Runs the static reader on an in-memory image, so neither a device nor a file is needed. The
// integer layout and the code bytes are read into locals and dropped; callers judge the result by
// the return value, the float layout and the samplers. The const_cast is there because the stream
// takes a mutable pointer.
bool readCsf(const std::string& bytes, GFXD3D9ShaderBufferLayout& floats,
             std::vector<GFXShaderConstInfo>& samplers)
{
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    GFXD3D9ShaderBufferLayout ints;
    std::vector<std::uint8_t> code;
    return GFXD3D9Shader::readCompiledShader(stream, floats, ints, code, samplers);
}
} // namespace

// Follows one shader through its life: a handle requested before init, the first build, the layout
// of both stages, and a rebuild under a live constant buffer. The order matters, since the early
// handle and the buffer are checked again after later steps.
TEST(GFXD3D9Shader, CompilesThePairAndLaysOutItsConstants)
{
    ShaderFixture fixture;
    StrongRef<GFXD3D9Shader> shader = new GFXD3D9Shader(&fixture.device);
    // getConstHandle creates an invalid handle for a name it does not know yet, whereas
    // findConstHandle returns null. The caller may keep this pointer and use it once a build has
    // bound it.
    GFXD3D9ShaderConstHandle* early = shader->getConstHandle("$tint");
    EXPECT_FALSE(early->valid);
    EXPECT_TRUE(shader->createConstBuffer().isNull());

    ASSERT_TRUE(shader->init(fixture.path("shaders/lighting/foo.hlsl"),
                             fixture.path("shaders/lighting/fooP.hlsl"), 3.0f, {}));
    EXPECT_NE(shader->getVertexShader(), nullptr);
    EXPECT_NE(shader->getPixelShader(), nullptr);
    // No disassembler here: the text stays empty.
    String disassembly("x");
    EXPECT_FALSE(shader->getDisassembly(disassembly));
    EXPECT_TRUE(disassembly.isEmpty());

    // {name, type, offset, size, array size, alignment}
    struct Expected
    {
        const char* name;
        std::uint32_t type, offset, size, arraySize, alignment;
    };
    // Offsets are the register times 16 bytes: C10 gives 160 and C20 gives 320. A float4x4 takes
    // four registers, 64 bytes, and eight float4 lights take 8 * 16 = 128.
    const Expected vertex[] = {{"$modelview", 6, 160, 64, 1, 64}, {"$lights", 3, 320, 128, 8, 16}};
    for (const Expected& e : vertex)
    {
        GFXD3D9ShaderConstHandle* handle = shader->findConstHandle(e.name);
        ASSERT_NE(handle, nullptr) << e.name;
        EXPECT_TRUE(handle->valid && handle->inVertexStage) << e.name;
        EXPECT_EQ(handle->shader, shader.getPointer());
        EXPECT_EQ(handle->vertexParam.constType, e.type) << e.name;
        EXPECT_EQ(handle->vertexParam.offset, e.offset) << e.name;
        EXPECT_EQ(handle->vertexParam.size, e.size) << e.name;
        EXPECT_EQ(handle->vertexParam.arraySize, e.arraySize) << e.name;
        EXPECT_EQ(handle->vertexParam.elementSize, e.alignment) << e.name;
    }
    // A bool has no register a constant buffer sets.
    EXPECT_EQ(shader->findConstHandle("$useLights"), nullptr);
    // Looked up without the dollar sign as well, so the bool is not merely filed under its bare
    // name.
    EXPECT_EQ(shader->findConstHandle("useLights"), nullptr);

    // The handle asked for before the build is the one bound now.
    EXPECT_EQ(shader->findConstHandle("$TINT"), early);
    // The upper-case lookup above finds the handle requested as "$tint", so names match regardless
    // of case.
    EXPECT_TRUE(early->valid && early->inPixelStage);
    EXPECT_EQ(early->pixelParam.offset, 32u);

    GFXD3D9ShaderConstHandle* sampler = shader->findConstHandle("$diffuseMap");
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->getSamplerIndex(), 3u);
    ASSERT_EQ(shader->getSamplers().size(), 1u);
    EXPECT_EQ(shader->getSamplers()[0].constType, GFXD3D9Shader::SamplerType);

    // A buffer made now survives a rebuild and still sets the constant.
    StrongRef<GFXShaderConstBuffer> buffer = shader->createConstBuffer();
    ASSERT_FALSE(buffer.isNull());
    // Without arguments, init builds again from the files and version given before. The buffer and
    // the early handle must both stay usable across it.
    ASSERT_TRUE(shader->init());
    EXPECT_EQ(shader->getVertexFloatLayout()->getClearCount(), 1u);
    auto* d3dBuffer = static_cast<GFXD3D9ShaderConstBuffer*>(buffer.getPointer());
    // set gives the buffer its value and activate brings it to the device, so the check has to
    // come after both. With nullptr there is no previously active buffer to compare against.
    d3dBuffer->set(*early, Point4F(1, 2, 3, 4));
    d3dBuffer->activate(nullptr);
    // The device stores four floats per register, so index 2 * 4 + 3 = 11 is the w component of
    // c2, set to 4 above.
    EXPECT_EQ(fixture.device.api.pixelConstants()[2 * 4 + 3], 4.0f);
}

// Uses the recording subclass, so the choice of targets is tested without compiling anything.
TEST(GFXD3D9Shader, TargetsAndShaderModelFollowThePixelVersion)
{
    ShaderFixture fixture;
    // {version, vertex target, pixel target, QUENOR_SM}
    struct Case
    {
        float version;
        const char *vertex, *pixel, *sm;
    };
    // Versions 2.1 and 2.2 change the pixel target but leave the vertex target at vs_2_0. As
    // floats, 2.1 and 1.4 lie just below their decimal values, so multiplying by ten in double
    // precision and truncating would give 20 and 13 instead of 21 and 14.
    const Case cases[] = {{3.0f, "vs_3_0", "ps_3_0", "30"},
                          {2.0f, "vs_2_0", "ps_2_0", "20"},
                          {2.1f, "vs_2_0", "ps_2_a", "21"},
                          {2.2f, "vs_2_0", "ps_2_b", "22"},
                          {1.4f, "vs_1_1", "ps_1_4", "14"}};
    for (const Case& c : cases)
    {
        // A new shader for each case, because targets would otherwise keep the entries of the case
        // before.
        StrongRef<TargetRecordingShader> shader = new TargetRecordingShader(&fixture.device);
        ASSERT_TRUE(shader->init("a.hlsl", "b.hlsl", c.version, {})) << c.version;
        ASSERT_EQ(shader->targets.size(), 2u);
        EXPECT_EQ(shader->targets[0], c.vertex);
        EXPECT_EQ(shader->targets[1], c.pixel);
        EXPECT_EQ(shader->smValue, c.sm);
    }

    test::LogCapture log;
    StrongRef<TargetRecordingShader> shader = new TargetRecordingShader(&fixture.device);
    EXPECT_FALSE(shader->init("a.hlsl", "b.hlsl", 3.5f, {}));
    EXPECT_TRUE(log.contains("GFXD3D9Shader::init - Bad pixel shader version!"));
    // Too low a version is reported with a different message from an unknown one, and it names the
    // version that was asked for.
    EXPECT_FALSE(shader->init("a.hlsl", "b.hlsl", 0.5f, {}));
    EXPECT_TRUE(log.contains("GFXD3D9Shader::init - Pixel shaders not supported on SM 0.5!"));
    // No pixel file: a vertex-only shader needs no pixel shader support.
    EXPECT_TRUE(shader->init("a.hlsl", "", 0.0f, {}));
}

// Three kinds of failure run through the same shader object: a source error, an unknown extension
// and bytecode that cannot be used. After the last one it must still have no pixel shader.
TEST(GFXD3D9Shader, CompileFailuresNameTheFile)
{
    ShaderFixture fixture;
    // The undeclared name oops is distinctive enough to be searched for in the compiler's message.
    fixture.folder.write("bad.hlsl", "float4 main() : COLOR0 { return oops; }\n");
    fixture.folder.write("bad.fx", "x");
    // The explicit length 4 is needed because the first byte is zero; without it the string would
    // end before it began. The padding brings the file to 64 bytes.
    fixture.folder.write("windows.obj", std::string("\x00\x03\xff\xff", 4) + std::string(60, '\0'));
    test::LogCapture log;
    StrongRef<GFXD3D9Shader> shader = new GFXD3D9Shader(&fixture.device);

    EXPECT_FALSE(shader->init("", fixture.path("bad.hlsl"), 3.0f, {}));
    // Path and identifier must stand in the same log line; finding them in two separate lines
    // would not tell the reader which file the error belongs to.
    bool namesPath = false;
    for (const auto& line : log.lines())
        namesPath |=
            line.text.find("bad.hlsl") != std::string::npos && line.text.find("oops") != std::string::npos;
    EXPECT_TRUE(namesPath);

    EXPECT_FALSE(shader->init("", fixture.path("bad.fx"), 3.0f, {}));
    EXPECT_TRUE(log.contains("GFXD3D9Shader::_compileShader - Unsupported shader file type '" +
                             fixture.folder.path("bad.fx") + "'."));
    // Windows bytecode cannot run here: a clear failure, no shader.
    EXPECT_FALSE(shader->init("", fixture.path("windows.obj"), 3.0f, {}));
    EXPECT_EQ(shader->getPixelShader(), nullptr);
}

// Switches the compiled files on through the console variable and checks which spellings of its
// text count as true.
TEST(GFXD3D9Shader, CompiledFilesAreReadWhenForced)
{
    ShaderFixture fixture;
    // Both stages get the same image, so "$tint" ends up bound in the vertex and the pixel stage,
    // and the sampler is counted once for each, which makes two.
    fixture.folder.write("shaders/a.csf", CsfImage{}.bytes());
    fixture.folder.write("shaders/b.csf", CsfImage{}.bytes());
    fixture.folder.write("shaders/a.hlsl", "not a shader");
    fixture.folder.write("shaders/b.hlsl", "not a shader");
    // {variable text, compiled files read}
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"TRUE", true}, {"yes", false}};
    for (const auto& [text, loads] : cases)
    {
        // Has to be set before init, which is where the variable decides between the two kinds of
        // file.
        Con::setVariableText("$shaders::forceLoadCSF", text);
        StrongRef<GFXD3D9Shader> shader = new GFXD3D9Shader(&fixture.device);
        // The .hlsl files do not compile, so only the compiled files can succeed.
        test::LogCapture log;
        EXPECT_EQ(shader->init(fixture.path("shaders/a.hlsl"), fixture.path("shaders/b.hlsl"), 3.0f, {}),
                  loads)
            << text;
        // After a failed init there are no constants to look up, so the remaining checks apply
        // only to the cases that load.
        if (!loads)
            continue;
        GFXD3D9ShaderConstHandle* tint = shader->findConstHandle("$tint");
        ASSERT_NE(tint, nullptr);
        EXPECT_TRUE(tint->valid && tint->inVertexStage && tint->inPixelStage);
        // The constant list stays empty on this path although the handles are valid, so code that
        // needs the constants of a compiled file must go through the handles.
        EXPECT_TRUE(shader->getConstantList().empty());
        EXPECT_EQ(shader->getSamplers().size(), 2u);
    }
}

TEST(GFXD3D9Shader, BadCompiledFilesAreRefused)
{
    GFXD3D9ShaderBufferLayout floats;
    std::vector<GFXShaderConstInfo> samplers;
    // Reading the undamaged image first shows that the refusals below come from the damage and not
    // from the image itself.
    ASSERT_TRUE(readCsf(CsfImage{}.bytes(), floats, samplers));
    EXPECT_EQ(floats.getBufferSize(), 48u);
    ASSERT_EQ(samplers.size(), 1u);
    EXPECT_EQ(samplers[0].arraySizeOrRegister, 3u);

    // Each copy differs from the good image in a single field, so a refusal can be traced to that
    // field.
    CsfImage wrongMagic, record31, hugeCode, manyParams, manySamplers;
    wrongMagic.magic = "qcsg";
    record31.recordSize = 31;
    hugeCode.codeSize = 0xFFFFFFFFu;
    // A reader that reserved room for this many records before checking the data left would ask
    // for gigabytes, so the count has to be distrusted until the records are really there.
    manyParams.paramCount = 1000000000u;
    manySamplers.samplerCount = 0x7FFFFFFFu;
    test::LogCapture log;
    for (const CsfImage* bad : {&wrongMagic, &record31, &hugeCode, &manyParams, &manySamplers})
    {
        GFXD3D9ShaderBufferLayout layout;
        std::vector<GFXShaderConstInfo> found;
        EXPECT_FALSE(readCsf(bad->bytes(), layout, found));
    }
    const std::string good = CsfImage{}.bytes();
    // Cuts the 86-byte image at 0, 7, 14 and so on up to 84. The first is an empty stream and the
    // last loses just two bytes of the sampler's register, so a short read has to be noticed even
    // in the final field.
    for (std::size_t cut = 0; cut < good.size(); cut += 7)
    {
        GFXD3D9ShaderBufferLayout layout;
        std::vector<GFXShaderConstInfo> found;
        EXPECT_FALSE(readCsf(good.substr(0, cut), layout, found)) << cut;
    }
}

// The index into the table is the constant type. Sizes are whole 16-byte registers: type 3, a
// float4, takes 16 and type 6, a float4x4, takes 64, while types 11 and 12 take no space and yield
// 0.
TEST(GFXD3D9Shader, ConstantSizes)
{
    const std::uint32_t expected[] = {16, 16, 16, 16, 32, 48, 64, 16, 16, 16, 16, 0, 0};
    for (std::uint32_t type = 0; type < std::size(expected); ++type)
        EXPECT_EQ(GFXD3D9Shader::getConstantSize(type), expected[type]) << type;
}

// Repeats the main steps through the GFXShader base class, as code that does not know the Direct3D
// 9 types would, then covers lost buffers and the reload signal.
TEST(GFXD3D9Shader, DeviceNeutralInterface)
{
    ShaderFixture fixture;
    StrongRef<GFXShader> shader = fixture.device.createShader();
    ASSERT_FALSE(shader.isNull());
    EXPECT_TRUE(shader->allocConstBuffer().isNull());
    Vector<String> samplers;
    samplers.push_back(String("diffuseMap"));
    Vector<ShaderMacro> macros;
    macros.push_back(ShaderMacro{String("OWN"), String("1")});
    ASSERT_TRUE(shader->init(fixture.path("shaders/lighting/foo.hlsl"),
                             fixture.path("shaders/lighting/fooP.hlsl"), 3.0f, macros, samplers));
    EXPECT_EQ(shader->getSamplerNames().size(), 1u);
    const std::string description = shader->getDescription().c_str();
    // rfind with a start position of 0 can match only at the very beginning, which makes this a
    // prefix test; the macros that follow are left open and searched separately.
    EXPECT_EQ(description.rfind(
                  "Files: shadertest:/shaders/lighting/foo.hlsl, shadertest:/shaders/lighting/fooP.hlsl "
                  "Pix Version: 3.00\nMacros: ",
                  0),
              0u)
        << description;
    EXPECT_NE(description.find("OWN=1;"), std::string::npos);

    GFXShaderConstHandle* tint = shader->getShaderConstHandle(String("$tint"));
    ASSERT_NE(tint, nullptr);
    EXPECT_TRUE(tint->isValid());
    EXPECT_EQ(tint->getType(), static_cast<std::uint32_t>(GFXSCT_Float4));
    // A constant that is not a sampler reports -1, since 0 would be a real register.
    EXPECT_EQ(tint->getSamplerRegister(), -1);
    GFXShaderConstHandle* sampler = shader->findShaderConstHandle(String("$diffuseMap"));
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->getSamplerRegister(), 3);
    // An unknown name yields an invalid handle here and null from findShaderConstHandle below, so
    // callers of the first check isValid and callers of the second check the pointer.
    GFXShaderConstHandle* absent = shader->getShaderConstHandle(String("$absent"));
    ASSERT_NE(absent, nullptr);
    EXPECT_FALSE(absent->isValid());
    EXPECT_EQ(shader->findShaderConstHandle(String("$none")), nullptr);

    bool sawModelview = false;
    std::uint32_t samplerEntries = 0;
    for (const GFXShaderConstDesc& desc : shader->getShaderConstDesc())
    {
        sawModelview =
            sawModelview || (desc.name == String("$modelview") && desc.constType == GFXSCT_Float4x4);
        if (desc.name == String("$diffuseMap"))
        {
            ++samplerEntries;
            EXPECT_EQ(desc.constType, static_cast<std::uint32_t>(GFXSCT_Sampler));
            EXPECT_EQ(desc.arraySize, 3u) << "a sampler's entry carries its register";
        }
    }
    EXPECT_TRUE(sawModelview);
    EXPECT_EQ(samplerEntries, 1u) << "each sampler is listed once";
    EXPECT_EQ(shader->getAlignmentValue(GFXSCT_Float2), 16u);
    EXPECT_EQ(shader->getAlignmentValue(GFXSCT_Float4x4), 64u);

    StrongRef<GFXShaderConstBuffer> buffer = shader->allocConstBuffer();
    ASSERT_FALSE(buffer.isNull());
    EXPECT_EQ(buffer->getShader(), shader.getPointer());
    // A new buffer counts as lost until its user fills it and clears the flag; releaseForReset
    // raises the flag again, which tells the user to set the values anew.
    EXPECT_TRUE(buffer->wasLost());
    buffer->setWasLost(false);
    buffer->set(tint, Point4F(5, 6, 7, 8));
    // Setting through an invalid or a null handle must be harmless, so callers need not test for
    // constants a shader lacks. The w of 8 read back below shows that tint kept its value.
    buffer->set(absent, Point4F(1, 1, 1, 1));
    buffer->set(nullptr, 1.0f);
    static_cast<GFXD3D9ShaderConstBuffer*>(buffer.getPointer())->activate(nullptr);
    EXPECT_EQ(fixture.device.api.pixelConstants()[2 * 4 + 3], 8.0f);
    static_cast<GFXD3D9ShaderConstBuffer*>(buffer.getPointer())->releaseForReset();
    EXPECT_TRUE(buffer->wasLost());

    int reloads = 0;
    auto counter = [&reloads] { ++reloads; };
    shader->getReloadSignal().subscribe(GFXShader::ReloadSignal::DelegateSig::fromCallable(&counter));
    EXPECT_TRUE(shader->reload());
    EXPECT_EQ(shader->getReloadKey(), 1u);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(tint->isValid());
    // The delegate points at the local counter, which is destroyed before the shader, so it must
    // be removed here. It is identified by the same address that was subscribed.
    shader->getReloadSignal().removeDelegate(GFXShader::ReloadSignal::DelegateSig::fromCallable(&counter));
}

TEST(GFXD3D9Shader, CompileReportsFollowTheLoggingSwitches)
{
    ShaderFixture fixture;
    fixture.folder.write("bad.hlsl", "float4 main() : COLOR0 { return oops; }\n");
    // Compiles, with a warning about the profile in the register.
    fixture.folder.write("warns.hlsl",
                         "sampler2D m : register(ps_3_0, s0);\n"
                         "float4 main(float2 t : TEXCOORD0) : COLOR0 { return tex2D(m, t); }\n");
    // The flags are static and shared by all shaders, so they are copied here and put back at the
    // end. The test uses EXPECT throughout, because a failing ASSERT would return before the
    // restore.
    const GFXShader::CompileReportFlags before = GFXShader::compileReportFlags();
    // {errors, warnings}: what each compile then logs.
    const std::pair<bool, bool> cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& [errors, warnings] : cases)
    {
        GFXShader::compileReportFlags() = {errors, warnings};
        test::LogCapture log;
        StrongRef<GFXD3D9Shader> shader = new GFXD3D9Shader(&fixture.device);
        EXPECT_FALSE(shader->init("", fixture.path("bad.hlsl"), 3.0f, {}));
        EXPECT_FALSE(shader->init("", fixture.path("bad.hlsl"), 3.5f, {}));
        std::size_t errorLines = 0;
        // Adds the comparison's result, 0 or 1, for each line, which counts the error lines.
        for (const auto& line : log.lines())
            errorLines += line.level == ConsoleLogEntry::Error;
        // The compile's heading, the compiler's text, the bad version.
        EXPECT_EQ(errorLines, errors ? 3u : 0u) << errors << warnings;

        // Drops the lines of the failed compiles, so that the total below covers the warning
        // compile alone.
        log.clear();
        EXPECT_TRUE(shader->init("", fixture.path("warns.hlsl"), 3.0f, {}));
        bool warned = false;
        for (const auto& line : log.lines())
            warned |= line.level == ConsoleLogEntry::Warning &&
                      line.text.find("shader_profile") != std::string::npos;
        EXPECT_EQ(warned, warnings) << errors << warnings;
        EXPECT_EQ(log.lines().size(), warnings ? 1u : 0u);
    }
    GFXShader::compileReportFlags() = before;
}

TEST(GFXD3D9Shader, BindingSetsThePixelStageFirstAndSkipsWhatIsBound)
{
    ShaderFixture fixture;
    StrongRef<GFXD3D9Shader> shader = new GFXD3D9Shader(&fixture.device);
    ASSERT_TRUE(shader->init(fixture.path("shaders/lighting/foo.hlsl"),
                             fixture.path("shaders/lighting/fooP.hlsl"), 3.0f, {}));
    // Returns the shader calls since the last look and clears the log, so each check sees only
    // what its own bind caused. Other device calls are ignored.
    const auto shaderSets = [&fixture]
    {
        std::vector<std::string> sets;
        for (const auto& call : fixture.device.api.calls())
            if (call.name == "SetPixelShader" || call.name == "SetVertexShader")
                sets.push_back(call.name + " " + std::to_string(call.args[0]));
        fixture.device.api.clearCalls();
        return sets;
    };
    // The expected order is part of the check: pixel stage first, then vertex stage.
    const std::vector<std::string> both = {
        "SetPixelShader " + std::to_string(D3D9CallLog::id(shader->getPixelShader())),
        "SetVertexShader " + std::to_string(D3D9CallLog::id(shader->getVertexShader()))};
    fixture.device.api.clearCalls();
    fixture.device.bindShader(shader, false);
    EXPECT_EQ(shaderSets(), both);
    fixture.device.bindShader(shader, false);
    EXPECT_TRUE(shaderSets().empty());
    // The second argument forces the calls out even though the shader is already bound.
    fixture.device.bindShader(shader, true);
    EXPECT_EQ(shaderSets(), both);
    fixture.device.unbindShaders(false);
    EXPECT_EQ(shaderSets(), (std::vector<std::string>{"SetPixelShader 0", "SetVertexShader 0"}));
}
