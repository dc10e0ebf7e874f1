/*
 * Checks the HLSL side of shader generation, from include lines and connector registers to
 * constants, output structures, blending and the shared feature helpers. Most tests build
 * elements, print them into text and compare that with the expected HLSL, carriage returns
 * included. Elements find one another by name through a shared list, so an ElementsScope surrounds
 * the tests that create them. Where the result depends on the pixel shader version, a recorded
 * Direct3D 9 device with a set version comes before the calls that consult it.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shaderGenTestSupport.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderCompHLSL.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderDependency.h"
#include "support/logCapture.h"
#include "support/recordedD3D9Device.h"

namespace
{
using test::ElementsScope;
using test::printedBy;

/// A feature that reports the output targets it is given.
class TargetFeature : public ShaderFeatureHLSL
{
public:
    explicit TargetFeature(std::uint32_t targets) : mTargets(targets) {}
    // Ignores the material, so a test can fix the targets through the constructor.
    std::uint32_t outputTargets(const MaterialFeatureData&) const override { return mTargets; }
    String displayName() override { return String("Target"); }

private:
    std::uint32_t mTargets;
};

// Makes a uniform that no test hands to a params object: printing finds it through the element
// list. The sort position is only a rank; the register number in constNum is assigned later.
Var* uniform(const char* name, const char* type, int sortPos, int arraySize = 1)
{
    auto* var = new Var(name, type);
    var->uniform = true;
    var->constSortPos = sortPos;
    var->arraySize = arraySize;
    return var;
}
} // namespace

TEST(ShaderDependency, IncludesOfOnePathCountOnce)
{
    ShaderIncludeDependency a(Quenor::Path("shaders/common/quenor.hlsl"));
    ShaderIncludeDependency b(Quenor::Path("shaders/common/quenor.hlsl"));
    // Differs from the others only in letter case, which is enough to make it a separate include.
    ShaderIncludeDependency upper(Quenor::Path("shaders/common/QUENOR.hlsl"));
    // Compared as the generator compares them, through the base class.
    const ShaderDependency& first = a;
    EXPECT_TRUE(first == b);
    EXPECT_FALSE(first == upper);
    EXPECT_EQ(printedBy([&](Stream& s) { a.print(s); }), "#include \"shaders/common/quenor.hlsl\"\r\n");

    NamedFeatureHLSL feature(String("Test"));
    feature.addDependency(&a);
    feature.addDependency(&a);
    // A different object with an equal path, so the feature has to compare by value; comparing
    // addresses would leave two entries.
    feature.addDependency(&b);
    EXPECT_EQ(feature.dependencies().size(), 1u);
    feature.addDependency(&upper);
    EXPECT_EQ(feature.dependencies().size(), 2u);

    // Adds no comparison of its own, so the base class decides: an object equals only itself. The
    // last check also shows that dependencies of different types are never equal, whichever path
    // one of them holds.
    struct Plain : ShaderDependency
    {
        void print(Stream&) const override {}
    } p, q;
    EXPECT_TRUE(p == p);
    EXPECT_FALSE(p == q);
    EXPECT_FALSE(a == p);
}

TEST(ShaderConnectorHLSL, TextureCoordinateRegisters)
{
    ElementsScope scope;
    ShaderConnectorHLSL connector;
    connector.setName("ConnectData");

    // Index 0 at counter 0, then index 3 at counter 1.
    Var* first = connector.addIndexedElement(0, RT_TEXCOORD);
    EXPECT_STREQ(first->connectName, "TEXCOORD0");
    EXPECT_EQ(connector.getTexCoordCounter(), 1u) << "a register taken by index is not handed out again";
    // The counter moves to one past the highest register taken, here 3 + 1 = 4. Registers 1 and 2
    // are skipped, not kept for later elements.
    Var* third = connector.addIndexedElement(3, RT_TEXCOORD);
    EXPECT_STREQ(third->connectName, "TEXCOORD3");
    EXPECT_EQ(third->constNum, 3);
    EXPECT_EQ(connector.getTexCoordCounter(), 4u);

    connector.reset();
    EXPECT_EQ(connector.getTexCoordCounter(), 0u);
    EXPECT_TRUE(connector.getElements().empty());
    // The last argument is the number of registers to take. Two registers use 0 and 1, so the next
    // element begins at TEXCOORD2, and its three registers bring the counter to 5.
    connector.addElement(RT_TEXCOORD, 1, 2);
    EXPECT_EQ(connector.getTexCoordCounter(), 2u);
    Var* matrix = connector.addElement(RT_TEXCOORD, 1, 3);
    EXPECT_STREQ(matrix->connectName, "TEXCOORD2");
    EXPECT_EQ(connector.getTexCoordCounter(), 5u);
    // An array of four takes one register per item, from 5 to 8, and moves the counter to 9.
    Var* array = connector.addElement(RT_TEXCOORD, 4);
    EXPECT_EQ(array->arraySize, 4);
    EXPECT_EQ(connector.getTexCoordCounter(), 9u);

    struct Kind
    {
        RegisterType kind;
        const char* semantic;
    };
    for (const Kind& k :
         {Kind{RT_POSITION, "POSITION"}, Kind{RT_NORMAL, "NORMAL"}, Kind{RT_BINORMAL, "BINORMAL"},
          Kind{RT_TANGENT, "TANGENT"}, Kind{RT_COLOR, "COLOR"}, Kind{RT_VPOS, "VPOS"}})
    {
        Var* var = connector.addElement(k.kind);
        ASSERT_NE(var, nullptr);
        EXPECT_STREQ(var->connectName, k.semantic);
    }
    // None of the semantics in the loop draws from the texture coordinate registers, so the
    // counter is still at 9.
    EXPECT_EQ(connector.getTexCoordCounter(), 9u);
    // The casts produce register types for which the connector has no semantic. The result is
    // null, which a caller has to check before naming the element.
    EXPECT_EQ(connector.addElement(static_cast<RegisterType>(4)), nullptr);
    EXPECT_EQ(connector.addElement(static_cast<RegisterType>(9)), nullptr);
}

TEST(ShaderConnectorHLSL, PrintsItsMembers)
{
    ElementsScope scope;
    ShaderConnectorHLSL connector;
    connector.setName("VertData");
    Var* position = connector.addElement(RT_POSITION);
    position->setName("position");
    position->setType("float3");
    // No type is set on this one, so it prints with the default float4.
    Var* inst = connector.addElement(RT_TEXCOORD, 4, 4);
    inst->setName("inst_objectTrans");
    // A plain name is padded so that the colons line up, while an array name is followed directly
    // by its size. Naming the elements after adding them is early enough, as the text is built
    // here.
    EXPECT_EQ(printedBy([&](Stream& s) { connector.printStruct(s, true); }),
              "struct VertData\r\n{\r\n"
              "   float3 position        : POSITION;\r\n"
              "   float4 inst_objectTrans[4] : TEXCOORD0;\r\n"
              "};\r\n\r\n\r\n");
}

TEST(ShaderConnectorHLSL, OldPixelShadersTakeSamplerCoordinatesFirst)
{
    // One version on each side of 2.0, where the ordering rule changes.
    for (float version : {1.4f, 2.0f})
    {
        ElementsScope scope;
        test::RecordedD3D9Device device;
        device.setPixelShaderVersion(version);
        ShaderConnectorHLSL connector;
        Var* plain = connector.addElement(RT_TEXCOORD);
        Var* hpos = connector.addElement(RT_POSITION);
        Var* sampled = connector.addElement(RT_TEXCOORD);
        // Set after the element was added, when it already held TEXCOORD1. Sorting therefore has
        // to hand out the registers again and not just move the elements.
        sampled->mapsToSampler = true;
        // At 1.4 the order plain, hpos, sampled becomes sampled, hpos, plain: the texture
        // coordinates trade places and registers, and the position stays in the middle. At 2.0
        // nothing moves.
        connector.sortElements();
        const auto& elements = connector.getElements();
        ASSERT_EQ(elements.size(), 3u);
        EXPECT_EQ(elements[1], hpos);
        if (version < 2.0f)
        {
            EXPECT_EQ(elements[0], sampled);
            EXPECT_EQ(elements[2], plain);
            EXPECT_STREQ(sampled->connectName, "TEXCOORD0");
            EXPECT_STREQ(plain->connectName, "TEXCOORD1");
        }
        else
        {
            EXPECT_EQ(elements[0], plain);
            EXPECT_STREQ(plain->connectName, "TEXCOORD0");
            EXPECT_STREQ(sampled->connectName, "TEXCOORD1");
        }
    }
}

TEST(ParamsDefHLSL, ConstantsAreNumberedBySortPosition)
{
    // The same two uniforms are created in both orders, and the registers must come out alike, so
    // numbering cannot depend on creation order when the sort positions differ.
    for (bool eyeFirst : {false, true})
    {
        ElementsScope scope;
        Var* eye = nullptr;
        if (eyeFirst)
            eye = uniform("eyePosWorld", "float3", 3);
        Var* modelview = uniform("modelview", "float4x4", 1);
        if (!eyeFirst)
            eye = uniform("eyePosWorld", "float3", 3);
        VertexParamsDefHLSL params;
        // Printing also assigns the registers, so the constNum checks only make sense after this
        // line.
        const std::string header = printedBy([&](Stream& s) { params.printStruct(s, true); });
        EXPECT_EQ(modelview->constNum, 0);
        // A float4x4 fills four registers, C0 to C3, which puts the next constant at C4. The sort
        // position of 3 does not appear in the result.
        EXPECT_EQ(eye->constNum, 4);
        EXPECT_NE(header.find("uniform float4x4 modelview       : register(C0)"), std::string::npos)
            << header;
        EXPECT_NE(header.find("uniform float3   eyePosWorld     : register(C4)"), std::string::npos)
            << header;
    }

    // Arrays count their registers: 3 of float4, 12 of float4x4.
    for (const char* type : {"float4", "float4x4"})
    {
        ElementsScope scope;
        Var* array = uniform("lights", type, 1, 3);
        // Shares sort position 1 with the array. The array was created first and gets C0, so this
        // constant shows how many registers the array used.
        Var* after = uniform("after", "float4", 1);
        auto* sampler = new Var("diffuseMap", "sampler2D");
        sampler->uniform = true;
        sampler->sampler = true;
        // Samplers keep the number they are given and print it as S5; they take no part in
        // counting the C registers.
        sampler->constNum = 5;
        PixelParamsDefHLSL params;
        const std::string header = printedBy([&](Stream& s) { params.printStruct(s, false); });
        EXPECT_EQ(array->constNum, 0);
        // Three items of one register each end at 3, and three matrices of four registers each end
        // at 12.
        EXPECT_EQ(after->constNum, std::string(type) == "float4" ? 3 : 12);
        EXPECT_EQ(sampler->constNum, 5);
        // The pixel parameters open the main function, so commas separate the entries and the last
        // one has none. Types are padded to nine characters, the length of "sampler2D", which is
        // why the expected text formats the type the same way.
        EXPECT_EQ(header, std::string("Fragout main( ConnectData IN,\r\n              uniform ") +
                              String::format("%-9s", type).c_str() +
                              " lights[3] : register(C0),\r\n"
                              "              uniform float4    after           : register(C" +
                              std::to_string(after->constNum) +
                              "),\r\n"
                              "              uniform sampler2D diffuseMap      : register(S5)\r\n"
                              ")\r\n{\r\n   Fragout OUT;\r\n\r\n");
    }
}

TEST(ShaderGenPrinterHLSL, OutputStructureFollowsTheTargets)
{
    ShaderGenFeatureMgr::create();
    ShaderGenFeatureMgr* manager = ShaderGenFeatureMgr::get();
    manager->addFeature(MFT_DiffuseMap, new TargetFeature(ShaderFeature::DefaultTarget));
    manager->addFeature(MFT_RenderTarget1_Zero, new RenderTargetZeroHLSL(ShaderFeature::RenderTarget1));
    ShaderGenPrinterHLSL printer;
    MaterialFeatureData data;
    // Both features are registered, but only those in the material's set add targets, so the first
    // print has a single output although the second feature is already known.
    data.features.insert(MFT_DiffuseMap);
    const char* const plain = "struct Fragout\r\n{\r\n   float4 col : COLOR0;\r\n};\r\n\r\n\r\n";
    EXPECT_EQ(printedBy([&](Stream& s) { printer.printPixelShaderOutputStruct(s, data); }), plain);
    data.features.insert(MFT_RenderTarget1_Zero);
    EXPECT_EQ(printedBy([&](Stream& s) { printer.printPixelShaderOutputStruct(s, data); }),
              "struct Fragout\r\n{\r\n   float4 col : COLOR0;\r\n   float4 col1 : COLOR1;\r\n};\r\n\r\n\r\n");
    // The mask is written in binary with the lowest target on the right, so RenderTarget1 shows up
    // as the second digit.
    EXPECT_EQ(manager->getByType(MFT_RenderTarget1_Zero)->displayName(),
              String("Render Target Output = 0.0, output mask 0010"));
    // The manager is a global instance, so it is taken down before another test creates its own.
    // Only non-fatal checks come before this, so a failure does not skip it.
    ShaderGenFeatureMgr::destroy();
}

TEST(ShaderFeatureHLSL, BlendColorAssignsFirstThenBlends)
{
    ElementsScope scope;
    NamedFeatureHLSL feature(String("Blend"));
    auto* x = new Var("x", "float4");
    auto* lerp = new Var("l", "float4");
    // Multiplication is asked for, yet the result is a plain assignment, since there is no output
    // color to multiply with yet. This call also creates OUT.col, which the rows below need in
    // order to blend.
    const std::string first =
        printedBy([&](Stream& s) { feature.blendColor(x, ShaderFeature::Mul)->print(s); });
    EXPECT_EQ(first, "OUT.col = x");
    struct Case
    {
        ShaderFeature::Blend blend;
        LangElement* lerp;
        const char* text;
    };
    // For LerpAlpha the weight is the alpha of the source color unless a separate element is
    // passed, in which case that element's alpha is used.
    const Case cases[] = {
        {ShaderFeature::Mul, nullptr, "OUT.col *= x"},
        {ShaderFeature::Add, nullptr, "OUT.col += x"},
        {ShaderFeature::AddAlpha, nullptr, "OUT.col += x * x.a"},
        {ShaderFeature::Sub, nullptr, "OUT.col -= x"},
        {ShaderFeature::LerpAlpha, nullptr, "OUT.col.rgb = lerp( OUT.col.rgb, (x).rgb, (x).a )"},
        {ShaderFeature::LerpAlpha, lerp, "OUT.col.rgb = lerp( OUT.col.rgb, (x).rgb, (l).a )"},
        {ShaderFeature::ToneMap, nullptr, "OUT.col = 1.0 - exp(-1.0 * OUT.col * x)"},
        {ShaderFeature::None, nullptr, "OUT.col = x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printedBy([&](Stream& s) { feature.blendColor(x, c.blend, c.lerp)->print(s); }), c.text);
    // The last argument selects another output. OUT.col1 has not been written before, so even Add
    // starts with an assignment; the first-write rule holds per target.
    EXPECT_EQ(printedBy([&](Stream& s) { feature.blendColor(x, ShaderFeature::Add, nullptr, 2)->print(s); }),
              "OUT.col1 = x");
}

TEST(ShaderFeatureHLSL, DecodeNormalSampleMatchesTheProcessIndex)
{
    struct Case
    {
        std::int32_t processIndex;
        std::int32_t dxtnmIndex;
        bool dxtnm;
    };
    // A process index of -1 accepts the feature at any index, here 3. An index of 1 needs an entry
    // at exactly 1: neither 0 nor the single use at -1 will do.
    const Case cases[] = {{-1, 3, true}, {1, 1, true}, {1, 0, false}, {1, -1, false}};
    for (const Case& c : cases)
    {
        ElementsScope scope;
        NamedFeatureHLSL feature(String("Normal"));
        feature.setProcessIndex(c.processIndex);
        MaterialFeatureData data;
        data.features.insert(MFT_IsDXTnm, c.dxtnmIndex);
        auto* sample = new Var("sample", "float4");
        auto* normal = new Var("bumpNormal", "float4");
        const std::string text =
            printedBy([&](Stream& s)
                      { feature.decodeNormalSample(sample, new DecOp(normal), normal, data)->print(s); });
        // Only the marker comment in the generated code is searched for, so the decoding
        // statements themselves can change without breaking this test.
        EXPECT_EQ(text.find("// DXTnm") != std::string::npos, c.dxtnm) << text;
    }
}

TEST(ShaderGenComponentFactoryHLSL, VertexInputsAreNamedBySemantic)
{
    ElementsScope scope;
    const std::string longSemantic(40, 'S');
    GFXVertexLayout layout;
    // {semantic, type, index}
    struct Element
    {
        String semantic;
        GFXDeclType type;
        std::uint32_t index;
        const char* name;
        const char* typeText;
        const char* connect;
    };
    // Texture coordinate names count from one while registers count from zero: index 1 gives
    // texCoord2 on TEXCOORD1. Semantics without a name of their own get the prefix "tc", and their
    // layout index selects the TEXCOORD register.
    const Element elements[] = {
        {GFXSemantic::POSITION, GFXDeclType_Float3, 0, "position", "float3", "POSITION"},
        {GFXSemantic::NORMAL, GFXDeclType_Float3, 0, "normal", "float3", "NORMAL"},
        {GFXSemantic::TANGENT, GFXDeclType_Float4, 0, "T", "float4", "TANGENT"},
        {GFXSemantic::BINORMAL, GFXDeclType_Float3, 0, "B", "float3", "BINORMAL"},
        {GFXSemantic::COLOR, GFXDeclType_Color, 0, "diffuse", "float4", "COLOR"},
        {GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0, "texCoord", "float2", "TEXCOORD0"},
        {GFXSemantic::TEXCOORD, GFXDeclType_Float2, 1, "texCoord2", "float2", "TEXCOORD1"},
        {GFXSemantic::TANGENTW, GFXDeclType_Float, 3, "tangentW", "float", "TEXCOORD3"},
        {String("ImposterParams").intern(), GFXDeclType_Float4, 4, "tcImposterParams", "float4", "TEXCOORD4"},
        {String(longSemantic.c_str()).intern(), GFXDeclType_Float, 5, "", "float", "TEXCOORD5"},
    };
    for (const Element& e : elements)
        layout.addElement(e.semantic, e.type, e.index);
    // Has to exist before the connector is created, or the warning about the cut name would be
    // missed.
    test::LogCapture log;
    ShaderGenComponentFactoryHLSL factory;
    std::unique_ptr<ShaderComponent> input(factory.createVertexInputConnector(layout));
    auto* connector = static_cast<ShaderConnectorHLSL*>(input.get());
    EXPECT_STREQ(connector->getName(), "VertData");
    // Fatal, because the loop uses one index for both lists and relies on the connector keeping
    // the order of the layout.
    ASSERT_EQ(connector->getElements().size(), std::size(elements));
    // The prefix counts toward the limit: two characters of "tc" and 29 of the semantic make 31.
    const std::string cut = ("tc" + longSemantic).substr(0, 31);
    for (std::uint32_t i = 0; i < connector->getElements().size(); ++i)
    {
        const Var* var = connector->getElements()[i];
        const std::string name = *elements[i].name ? elements[i].name : cut;
        EXPECT_EQ(var->getName(), name);
        EXPECT_STREQ(var->type, elements[i].typeText) << name;
        EXPECT_STREQ(var->connectName, elements[i].connect) << name;
        EXPECT_STREQ(var->structName, "IN") << name;
    }
    // The warning quotes the full name of 42 characters, so the semantic can still be recognized
    // in the log.
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Warning,
        "ShaderGenComponentFactoryHLSL::createVertexInputConnector - the vertex element name \"tc" +
            longSemantic + "\" is cut to 31 characters."));
    // Follows from the highest index in the layout, 5 + 1 = 6, even though index 2 is never used.
    EXPECT_EQ(connector->getTexCoordCounter(), 6u);
}

TEST(ShaderFeatureHLSL, SharedHelpersEmitTheirStatements)
{
    // {pixel shader version, what the helpers print}
    struct Case
    {
        const char* what;
        float pixVersion;
        std::string (*run)(NamedFeatureHLSL& feature, Vector<ShaderComponent*>& components);
        const char* text;
    };
    const Case cases[] = {
        {"texture coordinate", 3.0f,
         [](NamedFeatureHLSL& f, Vector<ShaderComponent*>& c)
         {
             auto* meta = new MultiLine;
             f.useOutTexCoord(false, meta, c);
             return test::printed(meta);
         },
         "   OUT.out_texCoord = (float2)IN.texCoord;\r\n"},
        {"animated texture coordinate", 3.0f,
         [](NamedFeatureHLSL& f, Vector<ShaderComponent*>& c)
         {
             auto* meta = new MultiLine;
             f.useOutTexCoord(true, meta, c);
             // The type is appended to the text to show a side effect: the layout declares
             // texCoord as float2, and the helper widens it to float4 so that it can be multiplied
             // by the texture matrix.
             return test::printed(meta) + f.findVar("texCoord")->type;
         },
         "   OUT.out_texCoord = (float2)mul(texMat, IN.texCoord);\r\nfloat4"},
        {"world-space view", 3.0f,
         [](NamedFeatureHLSL& f, Vector<ShaderComponent*>& c)
         {
             auto* meta = new MultiLine;
             // The inner call runs first and supplies the position that the view vector is
             // computed from.
             f.useWsView(f.useInWsPosition(c), meta);
             return test::printed(meta);
         },
         "   float3 wsView = normalize( eyePosWorld - IN.wsPosition );\r\n"},
        {"instanced view-to-object", 3.0f,
         [](NamedFeatureHLSL& f, Vector<ShaderComponent*>& c)
         {
             auto* meta = new MultiLine;
             f.useViewToObj(c, true, meta);
             // Drops whatever the helper emits before this declaration, so the row covers just the
             // two matrix statements. If the declaration is absent, find returns npos and substr
             // throws, which also fails the test.
             return test::printed(meta).substr(test::printed(meta).find("   float4x4 worldViewOnly"));
         },
         "   float4x4 worldViewOnly = mul( worldToCamera, objTrans ); // Instancing!\r\n"
         "   float3x3 viewToObj = transpose( (float3x3)worldViewOnly ); // Instancing!\r\n"},
        {"screen position from 3.0", 3.0f,
         [](NamedFeatureHLSL& f, Vector<ShaderComponent*>& c)
         {
             auto* meta = new MultiLine;
             // From 3.0 on the pixel shader reads the VPOS input directly. No statement is needed,
             // and useOutVpos returns null because the vertex shader has nothing to pass on.
             Var* vpos = f.useInVpos(meta, c);
             return test::printed(meta) + vpos->connectName + (f.useOutVpos(meta, c) ? " out" : " no out");
         },
         "VPOS no out"},
        {"screen position before 3.0", 2.0f,
         [](NamedFeatureHLSL& f, Vector<ShaderComponent*>& c)
         {
             auto* meta = new MultiLine;
             // Before 3.0 the position arrives as an ordinary interpolated value, so the shader
             // has to divide by w itself.
             f.useInVpos(meta, c);
             return test::printed(meta);
         },
         "   float2 vpos = IN.inVpos.xy / IN.inVpos.w;\r\n"},
        {"tangent space without normal", 3.0f,
         [](NamedFeatureHLSL& f, Vector<ShaderComponent*>& c)
         {
             auto* meta = new MultiLine;
             MaterialFeatureData data;
             // The feature data is empty and the layout below has no normal or tangent, so the
             // helper falls back to the rows of an identity matrix, and the product reduces to the
             // rotation part of worldToObj.
             f.useOutWorldToTangent(c, meta, data);
             return test::printed(meta);
         },
         "   float3x3 objToTangentSpace;\r\n"
         "   objToTangentSpace[0] = float3( 1, 0, 0 ); objToTangentSpace[1] = float3( 0, 1, 0 ); "
         "objToTangentSpace[2] = float3( 0, 0, 1 );\r\n"
         "   float3x3 worldToTangent = mul( objToTangentSpace, (float3x3)worldToObj );\r\n"
         "   OUT.outWorldToTangent = worldToTangent;\r\n"},
    };
    for (const Case& c : cases)
    {
        // A new scope for each case, because the helpers look variables up by name and could pick
        // up a texCoord or vpos left by an earlier row.
        ElementsScope scope;
        test::RecordedD3D9Device device;
        // The version is set before the helpers run, as useInVpos chooses its form by it.
        device.setPixelShaderVersion(c.pixVersion);
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2);
        ShaderGenComponentFactoryHLSL factory;
        Vector<ShaderComponent*> components;
        components.push_back(factory.createVertexInputConnector(layout));
        components.push_back(factory.createVertexPixelConnector());
        NamedFeatureHLSL feature(String("Helpers"));
        EXPECT_EQ(c.run(feature, components), c.text) << c.what;
        // The test owns the connectors that the factory returned. The check above is non-fatal, so
        // they are deleted even when a row fails.
        for (ShaderComponent* component : components)
            delete component;
    }
}
