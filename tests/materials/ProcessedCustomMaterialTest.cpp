// Custom materials drawn with their own shader, and the fixed-function
// material, on the recorded Direct3D 9 device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/D3D9/gfxD3D9ShaderConstBuffer.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "lighting/lightManager.h"
#include "materialPassSupport.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialSceneData.h"
#include "materials/namedTexTarget.h"
#include "materials/processedCustomMaterial.h"
#include "materials/processedFFMaterial.h"
#include "materials/shaderMaterialParameters.h"
#include "math/lazyMatrixSet.h"
#include "support/logCapture.h"

namespace
{
// Vertex shader shared by all the ShaderData objects below. Its xform is an ordinary uniform, so a
// material's dynamic field of the same name can be matched to it.
const char* const kCustomVertex = R"(struct VertData
{
   float3 position : POSITION;
   float2 texCoord : TEXCOORD0;
};
struct ConnectData
{
   float4 hpos : POSITION;
   float2 texCoord : TEXCOORD0;
};
ConnectData main(VertData IN, uniform float4x4 xform : register(C0))
{
   ConnectData OUT;
   OUT.hpos = mul(xform, float4(IN.position, 1));
   OUT.texCoord = IN.texCoord;
   return OUT;
}
)";
// Every uniform takes part in the result, because the HLSL compiler leaves unused ones out of the
// constant table and the tests could then not find them. cells has no fixed register; the compiler
// chooses where it goes.
const char* const kCustomPixel = R"(struct ConnectData
{
   float2 texCoord : TEXCOORD0;
};
float4 main(ConnectData IN,
            uniform sampler2D backMap : register(S0),
            uniform sampler2D targetMap : register(S1),
            uniform float4 tint : register(C0),
            uniform int2 cells) : COLOR0
{
   return tex2D(backMap, IN.texCoord) * tex2D(targetMap, IN.texCoord) * tint * float(cells.x + cells.y);
}
)";

// rtParams1 goes with the texture in sampler register 1: xy is the offset and zw the scale that
// map the full 0 to 1 range onto the part of the texture in use.
const char* const kTargetPixel = R"(struct ConnectData
{
   float2 texCoord : TEXCOORD0;
};
float4 main(ConnectData IN,
            uniform sampler2D backMap : register(S0),
            uniform sampler2D targetMap : register(S1),
            uniform float4 rtParams1 : register(C0)) : COLOR0
{
   return tex2D(backMap, IN.texCoord) * tex2D(targetMap, IN.texCoord * rtParams1.zw + rtParams1.xy);
}
)";

// The same mapping for sampler register 0, used with the back buffer's copy.
const char* const kBackPixel = R"(struct ConnectData
{
   float2 texCoord : TEXCOORD0;
};
float4 main(ConnectData IN,
            uniform sampler2D backMap : register(S0),
            uniform float4 rtParams0 : register(C0)) : COLOR0
{
   return tex2D(backMap, IN.texCoord * rtParams0.zw + rtParams0.xy);
}
)";

// Holds the script world, the shader files and the vertex layout that the custom material tests
// share. A test declares its material by script, builds an instance with build and then walks its
// passes against the recorded device.
class ProcessedCustomMaterialTest : public ::testing::Test
{
protected:
    // The shader files are on disk before the script declares the ShaderData objects that name
    // them. pcmShader names six samplers though its pixel shader reads two; the other four serve
    // the test of special texture names. pcmLateShader names only sampler 5 and leaves 0 to 4
    // empty.
    ProcessedCustomMaterialTest()
    {
        mWorld.folder.write("pcmV.hlsl", kCustomVertex);
        mWorld.folder.write("pcmP.hlsl", kCustomPixel);
        mWorld.folder.write("pcmTargetP.hlsl", kTargetPixel);
        mWorld.folder.write("pcmBackP.hlsl", kBackPixel);
        EXPECT_TRUE(test::writePng(mWorld.folder.path("pcmTex.png"), 2, 2, ColorI(10, 20, 30, 255)));
        mWorld.eval(
            "new ShaderData(pcmShader) { DXVertexShaderFile = \"pcmtest:/pcmV.hlsl\"; "
            "DXPixelShaderFile = \"pcmtest:/pcmP.hlsl\"; pixVersion = 3.0; "
            "samplerNames[0] = \"$backMap\"; samplerNames[1] = \"$targetMap\"; samplerNames[2] = \"$c\"; "
            "samplerNames[3] = \"$d\"; samplerNames[4] = \"$e\"; samplerNames[5] = \"$f\"; };"
            "new ShaderData(pcmLateShader) { DXVertexShaderFile = \"pcmtest:/pcmV.hlsl\"; "
            "DXPixelShaderFile = \"pcmtest:/pcmP.hlsl\"; pixVersion = 3.0; "
            "samplerNames[5] = \"$backMap\"; };"
            "new ShaderData(pcmTargetShader) { DXVertexShaderFile = \"pcmtest:/pcmV.hlsl\"; "
            "DXPixelShaderFile = \"pcmtest:/pcmTargetP.hlsl\"; pixVersion = 3.0; "
            "samplerNames[0] = \"$backMap\"; samplerNames[1] = \"$targetMap\"; };"
            "new ShaderData(pcmBackShader) { DXVertexShaderFile = \"pcmtest:/pcmV.hlsl\"; "
            "DXPixelShaderFile = \"pcmtest:/pcmBackP.hlsl\"; pixVersion = 3.0; "
            "samplerNames[0] = \"$backMap\"; };");
    }

    /// Whether the recorded device received the four numbers as one
    /// constant, each within a millionth.
    bool sentConstant(const float (&expected)[4]) const
    {
        // The first two recorded arguments are not constant data. From index 2 on, each group of
        // four holds one register, with every float kept as its bit pattern, hence the memcpy. A
        // call of 10 arguments gives two constants, starting at 2 and 6; a group cut short is not
        // read.
        for (const auto& args : mWorld.device.argsOf("SetPixelShaderConstantF"))
            for (std::size_t i = 2; i + 3 < args.size(); i += 4)
            {
                float v[4];
                std::memcpy(v, &args[i], sizeof(v));
                bool same = true;
                for (int k = 0; k < 4; ++k)
                    same &= std::fabs(v[k] - expected[k]) < 1e-6f;
                if (same)
                    return true;
            }
        return false;
    }

    // A failed init is reported but the instance is still returned, so the test goes on. Tests
    // therefore check the type of the processed material before they use it.
    std::unique_ptr<MatInstance> build(const char* name)
    {
        auto instance = std::make_unique<MatInstance>(test::MaterialPassWorld::find(name));
        EXPECT_TRUE(instance->init(test::allFeatures(), &mLayout)) << name;
        return instance;
    }

    /// Opens the first pass and sends its constant buffer to the recorded
    /// device, whose calls are cleared first.
    bool sendFirstPassConstants(MatInstance& instance, ProcessedCustomMaterial& processed,
                                const MaterialSceneData& data)
    {
        // nextPass runs before the calls are cleared, so what is recorded afterwards comes from
        // activating the constant buffer. The pass is still open on return: callers go on calling
        // nextPass until it gives false.
        if (!instance.nextPass(nullptr, data))
            return false;
        mWorld.device.api.clearCalls();
        auto* buffer = dynamic_cast<GFXD3D9ShaderConstBuffer*>(
            static_cast<ShaderMaterialParameters*>(processed.getMaterialParameters())->getBuffer(0));
        // A buffer of another kind, or none, makes the helper fail instead of being dereferenced.
        if (!buffer)
            return false;
        buffer->activate(nullptr);
        return true;
    }

    // The name matches the "pcmtest:/" prefix in the shader paths above, so the two have to change
    // together.
    test::MaterialPassWorld mWorld{"pcmtest"};
    GFXVertexLayout mLayout = test::meshLayout(1);
};
} // namespace

TEST_F(ProcessedCustomMaterialTest, SpecialTextureNamesInAnyCase)
{
    // Each sampler gets another kind of source, and the special names are written in differing
    // case: "$BACKBUFF" here is the same source as "$backbuff" in the later tests. Only the last
    // one, a plain file name, is an ordinary texture.
    mWorld.eval("new CustomMaterial(pcmSpecial) { shader = pcmShader; version = 2.0; "
                "sampler[\"backMap\"] = \"$BACKBUFF\"; sampler[\"targetMap\"] = \"#pcmNoSuchTarget\"; "
                "sampler[\"c\"] = \"$LightMap\"; sampler[\"d\"] = \"$dynamiccubemap\"; "
                "sampler[\"e\"] = \"$ReflectBuff\"; sampler[\"f\"] = \"pcmTex.png\"; };");
    std::unique_ptr<MatInstance> instance = build("pcmSpecial");
    auto* processed = dynamic_cast<ProcessedCustomMaterial*>(instance->getProcessedMaterial());
    ASSERT_NE(processed, nullptr);
    RenderPassData* pass = processed->getPass(0);
    const std::int32_t expected[] = {StageTexKind::BackBuffer,    StageTexKind::NamedTarget,
                                     StageTexKind::Lightmap,      StageTexKind::DynamicCube,
                                     StageTexKind::ReflectBuffer, StageTexKind::Standard};
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(pass->texKinds[i], expected[i]) << i;
    // The count is one past the highest unit in use: units 0 to 5 give 6.
    EXPECT_EQ(processed->getMaxTex(), 6u);
    // The unit keeps its NamedTarget kind although no target of that name is registered; only the
    // reference to the target is null.
    EXPECT_TRUE(pass->texSlots[1].texTarget.isNull());

    // The unregistered target still binds: a null texture in its register.
    GFXTexHandle back(mWorld.device.getTextureManager()->createSized(2, 2, GFXFormatR8G8B8A8,
                                                                     &GFXDefaultStaticDiffuseProfile, 0, 0));
    MaterialSceneData data;
    data.backBufferTex = back.getPointer();
    // Register 1 first gets a real texture, applied to the device. Without this the null bound by
    // the pass might equal the state already there, and there would be no change to record.
    mWorld.device.bindTexture(1, back.getPointer());
    mWorld.device.applyPendingState(false);
    ASSERT_TRUE(instance->nextPass(nullptr, data));
    // Cleared after the pass has bound its textures but before they are applied, so the list holds
    // only what this pass sends.
    mWorld.device.appliedTextures.clear();
    mWorld.device.applyPendingState(false);
    bool nullInOne = false;
    for (const auto& [stage, texture] : mWorld.device.appliedTextures)
        nullInOne |= stage == 1 && texture == nullptr;
    EXPECT_TRUE(nullInOne);
    EXPECT_FALSE(instance->nextPass(nullptr, data));
}

TEST_F(ProcessedCustomMaterialTest, ATargetsViewportReachesTheShaderWithTheTexelOffset)
{
    NamedTexTarget target;
    ASSERT_TRUE(target.registerName("pcmViewTarget"));
    GFXTexHandle texture(mWorld.device.getTextureManager()->createSized(4, 4, GFXFormatR8G8B8A8,
                                                                        &GFXDefaultStaticDiffuseProfile, 0, 0));
    target.setTexture(0, texture.getPointer());
    // Expected by hand: the offset is 1/4 plus half a texel, 0.5/4 = 0.125, which gives 0.375; the
    // scale is 2/4 = 0.5.
    target.setViewport(RectI(1, 1, 2, 2));
    mWorld.eval("new CustomMaterial(pcmViewport) { shader = pcmTargetShader; version = 2.0; "
                "sampler[\"backMap\"] = \"$backbuff\"; sampler[\"targetMap\"] = \"#pcmViewTarget\"; };");
    std::unique_ptr<MatInstance> instance = build("pcmViewport");
    auto* processed = dynamic_cast<ProcessedCustomMaterial*>(instance->getProcessedMaterial());
    ASSERT_NE(processed, nullptr);

    MaterialSceneData data;
    ASSERT_TRUE(sendFirstPassConstants(*instance, *processed, data));
    // The viewport (1, 1, 2, 2) of a 4 x 4 texture, moved by half a texel on
    // Direct3D 9.
    const float expected[4] = {0.375f, 0.375f, 0.5f, 0.5f};
    bool found = false;
    for (const auto& args : mWorld.device.argsOf("SetPixelShaderConstantF"))
        for (std::size_t i = 2; i + 3 < args.size(); i += 4)
        {
            float v[4];
            std::memcpy(v, &args[i], sizeof(v));
            // An exact comparison is enough here, since 0.375 and 0.5 have exact binary forms.
            found |= v[0] == expected[0] && v[1] == expected[1] && v[2] == expected[2] && v[3] == expected[3];
        }
    EXPECT_TRUE(found);
    // The helper left the first pass open; this runs the pass loop to its end while the target and
    // its texture still exist.
    while (instance->nextPass(nullptr, data))
    {
    }
}

// The copy of the back buffer is the whole target at half its size; a view
// drawn into part of the target reads its own share of the copy.
TEST_F(ProcessedCustomMaterialTest, TheBackBuffersCopyGivesItsConstantTheViewportsShare)
{
    mWorld.eval("new CustomMaterial(pcmBack) { shader = pcmBackShader; version = 2.0; "
                "sampler[\"backMap\"] = \"$backbuff\"; };");
    std::unique_ptr<MatInstance> instance = build("pcmBack");
    auto* processed = dynamic_cast<ProcessedCustomMaterial*>(instance->getProcessedMaterial());
    ASSERT_NE(processed, nullptr);
    // Half of the 64 x 48 screen target in each direction.
    GFXTexHandle copy(mWorld.device.getTextureManager()->createSized(32, 24, GFXFormatR8G8B8A8,
                                                                     &GFXDefaultStaticDiffuseProfile, 0, 0));
    MaterialSceneData data;
    data.backBufferTex = copy.getPointer();
    // The offset is the view's corner as a share of the screen plus half a texel of the copy, and
    // the scale is the view's size as a share of the screen. For the view (16, 8, 32, 24) that is
    // 16/64 + 0.5/32 = 0.265625 and 8/48 + 0.5/24 = 0.1875, with a scale of 32/64 and 24/48, both
    // 0.5.
    struct Case
    {
        RectI viewport;
        float expected[4];
    };
    // The screen target is 64 x 48; half a texel of the copy on Direct3D 9.
    const Case cases[] = {
        {RectI(16, 8, 32, 24), {0.25f + 0.5f / 32.0f, 8.0f / 48.0f + 0.5f / 24.0f, 0.5f, 0.5f}},
        {RectI(0, 0, 64, 48), {0.5f / 32.0f, 0.5f / 24.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        // Set before the pass opens, because the constant depends on the viewport. Since the same
        // instance serves both rows, the second also shows that the value is worked out anew and
        // not kept from the first.
        mWorld.device.setViewport(c.viewport);
        ASSERT_TRUE(sendFirstPassConstants(*instance, *processed, data));
        // Needs the tolerance of sentConstant, as 8/48 has no exact binary form.
        EXPECT_TRUE(sentConstant(c.expected)) << c.viewport.point.x << " " << c.viewport.extent.x;
        while (instance->nextPass(nullptr, data))
        {
        }
    }
}

TEST_F(ProcessedCustomMaterialTest, ASlotAfterEmptyOnesSetsMaxTex)
{
    mWorld.eval("new CustomMaterial(pcmSlotFive) { shader = pcmLateShader; version = 2.0; "
                "sampler[\"backMap\"] = \"$backbuff\"; };");
    std::unique_ptr<MatInstance> instance = build("pcmSlotFive");
    auto* processed = dynamic_cast<ProcessedCustomMaterial*>(instance->getProcessedMaterial());
    ASSERT_NE(processed, nullptr);
    // One texture, but in unit 5: the count covers the empty units before it, so a loop up to it
    // still reaches the texture.
    EXPECT_EQ(processed->getMaxTex(), 6u);
    // The units skipped over stay Plain.
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(processed->getPass(0)->texKinds[i], StageTexKind::Plain) << i;
}

TEST_F(ProcessedCustomMaterialTest, DynamicFieldsFillConstants)
{
    // Opened before the build so that the parse error for xform is caught. That field holds 15
    // numbers where a float4x4 needs 16, so it is refused, while cells and tint in the same
    // material are still accepted.
    test::LogCapture log;
    mWorld.eval("new CustomMaterial(pcmFields) { shader = pcmShader; version = 2.0; "
                "sampler[\"backMap\"] = \"$backbuff\"; };"
                "pcmFields.cells = \"1.7 2.2\";"
                "pcmFields.tint = \"0.5 0.25 1 1\";"
                "pcmFields.xform = \"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\";");
    std::unique_ptr<MatInstance> instance = build("pcmFields");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Error setting $xform, parse error: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"));
    auto* processed = dynamic_cast<ProcessedCustomMaterial*>(instance->getProcessedMaterial());
    ASSERT_NE(processed, nullptr);
    bool declaredInt2 = false;
    // Gathers every constant's name and type only for the failure message below.
    std::string declared;
    for (const GFXShaderConstDesc& desc : processed->getDefaultMaterialParameters()->getShaderConstDesc())
    {
        // Direct3D 9 keeps integer vectors in four-wide registers.
        declaredInt2 |=
            desc.name == String("$cells") && (desc.constType == GFXSCT_Int2 || desc.constType == GFXSCT_Int4);
        declared += std::string(" ") + desc.name.c_str() + ":" + std::to_string(desc.constType);
    }
    // Stops here if cells is not an integer vector, since the rounding checked below would then
    // prove nothing.
    ASSERT_TRUE(declaredInt2) << declared;

    MaterialSceneData data;
    ASSERT_TRUE(sendFirstPassConstants(*instance, *processed, data));
    // The integers reach the device rounded down: (1, 2).
    bool found = false;
    // An integer uniform may end up in integer or in float registers, as the compiler decides, so
    // both calls are searched. "1.7 2.2" must arrive as 1 and 2; rounding to the nearest would
    // give 2 and 2.
    for (const char* call : {"SetPixelShaderConstantI", "SetPixelShaderConstantF"})
        for (const auto& args : mWorld.device.argsOf(call))
            for (std::size_t i = 2; i + 1 < args.size(); i += 4)
            {
                // The same two arguments are read both as integers and as the bit patterns of
                // floats; a match either way counts.
                const bool asInts = args[i] == 1 && args[i + 1] == 2;
                float a = 0.0f, b = 0.0f;
                std::memcpy(&a, &args[i], 4);
                std::memcpy(&b, &args[i + 1], 4);
                found |= asInts || (a == 1.0f && b == 2.0f);
            }
    EXPECT_TRUE(found);
    while (instance->nextPass(nullptr, data))
    {
    }
}

TEST_F(ProcessedCustomMaterialTest, ShaderlessCustomMaterialsDrawNothing)
{
    mWorld.eval("new CustomMaterial(pcmEmpty) { version = 2.0; };");
    std::unique_ptr<MatInstance> instance = build("pcmEmpty");
    // A processed material exists even without a shader, but it has no passes. A draw loop over
    // nextPass therefore ends before its first round, with no special case in the caller.
    EXPECT_EQ(instance->getProcessedMaterial()->getNumPasses(), 0u);
    MaterialSceneData data;
    EXPECT_FALSE(instance->nextPass(nullptr, data));
}

TEST_F(ProcessedCustomMaterialTest, FixedFunctionHandlesAndLights)
{
    // Has to come before the build: with pixel shader version 0 the instance chooses the
    // fixed-function material, which the cast below confirms.
    mWorld.device.setPixelShaderVersion(0.0f);
    mWorld.eval("new Material(pcmFixed) { diffuseMap[0] = \"pcmTex.png\"; };");
    std::unique_ptr<MatInstance> instance = build("pcmFixed");
    auto* processed = dynamic_cast<ProcessedFFMaterial*>(instance->getProcessedMaterial());
    ASSERT_NE(processed, nullptr);
    // Every name gives the one handle, never valid.
    MaterialParameterHandle* a = processed->getMaterialParameterHandle(String("$a"));
    // All names share one handle object, so nothing that belongs to a single name can be kept in
    // it. Its sampler register is -1, which means none.
    EXPECT_EQ(processed->getMaterialParameterHandle(String("$b")), a);
    EXPECT_FALSE(a->isValid());
    EXPECT_EQ(a->getSamplerRegister(3), -1);
    // The instance's own handle can be asked too: it is there, and just as invalid.
    EXPECT_FALSE(instance->getMaterialParameterHandle(String("$c"))->isValid());
    EXPECT_TRUE(instance->getFeatures().hasFeature(MFT_DiffuseMap));

    // An ambient first light sets only the global ambient colour.
    LightInfo ambient;
    ambient.setType(LightInfo::Ambient);
    ambient.setColor(ColorF(0.2f, 0.3f, 0.4f, 1.0f));
    MaterialSceneData data;
    data.lights[0] = &ambient;
    ASSERT_TRUE(instance->nextPass(nullptr, data));
    // Cleared after the pass has opened, so that the counts below cover only what applySceneInfo
    // causes.
    mWorld.device.api.clearCalls();
    instance->applySceneInfo(nullptr, data);
    // Light changes are held back until pending state is applied. Without this call the counts
    // would be zero whatever the light was, and the test would show nothing.
    mWorld.device.applyPendingState(false);
    EXPECT_EQ(mWorld.device.getGlobalAmbientColor(), ambient.getColor());
    EXPECT_EQ(mWorld.device.api.countCalls("SetLight"), 0u);
    EXPECT_EQ(mWorld.device.api.countCalls("LightEnable"), 0u);

    // A directional light becomes device light 0 in object space.
    LightInfo sun;
    sun.setType(LightInfo::Vector);
    sun.setDirection(Point3F(0.0f, 0.0f, -1.0f));
    data.lights[0] = &sun;
    // Replaces the ambient light within the same open pass, so whatever the first light left
    // behind would show up here.
    instance->applySceneInfo(nullptr, data);
    mWorld.device.applyPendingState(false);
    // The earlier ambient colour must not linger: with no ambient light first, it goes back to
    // black with an alpha of 1.
    EXPECT_EQ(mWorld.device.getGlobalAmbientColor(), ColorF(0.0f, 0.0f, 0.0f, 1.0f));
    // Counted from the same clearing as before, where the count was still 0 after the ambient
    // light.
    EXPECT_GE(mWorld.device.api.countCalls("SetLight"), 1u);
    EXPECT_FALSE(instance->nextPass(nullptr, data));
    mWorld.device.setPixelShaderVersion(3.0f);
}

TEST_F(ProcessedCustomMaterialTest, BadDynamicFieldsSetNothingAndNeverBreakTheBuild)
{
    std::string many;
    // Builds a field value of 48,890 characters: 38,890 digits and a space after each of the
    // 10,000 numbers. That is far more than the 16 numbers a matrix takes, and the surplus must
    // neither be an error nor stop the build.
    for (int i = 0; i < 10000; ++i)
        many += std::to_string(i) + " ";
    mWorld.eval("new CustomMaterial(pcmBadFields) { shader = pcmShader; version = 2.0; "
                "sampler[\"backMap\"] = \"$backbuff\"; };"
                "pcmBadFields.tint = \"abc\"; pcmBadFields.cells = \"abc def\";"
                "pcmBadFields.xform = \"" +
                many + "\";");
    // Opened after the script has run, so only messages from the build are looked at.
    test::LogCapture log;
    std::unique_ptr<MatInstance> instance = build("pcmBadFields");
    EXPECT_NE(dynamic_cast<ProcessedCustomMaterial*>(instance->getProcessedMaterial()), nullptr);
    // Enough numbers for the matrix: no parse error.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("Error setting"), std::string::npos) << line.text;
    MaterialSceneData data;
    // The material still draws its single pass in spite of the bad fields.
    EXPECT_TRUE(instance->nextPass(nullptr, data));
    EXPECT_FALSE(instance->nextPass(nullptr, data));
}
