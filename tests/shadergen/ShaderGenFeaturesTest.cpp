/*
 * Checks the feature manager and the HLSL features through their state and their generated text,
 * with no draw calls. The first test builds a manager of its own. The others go through the
 * fixture and call its init() before they fetch features from the shared
 * ShaderGenFeatureMgr::get(). They then ask single features for decisions and constant handles, or
 * generate a vertex file and search its text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "qnr/fx/groundCoverShaderConstHandles.h"
#include "shaderGenFixture.h"
#include "shaderGenTestSupport.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"
#include "shadergen/hlsl/specialGeometryHLSL.h"

namespace
{
class CountingFeature : public NamedFeatureHLSL
{
public:
    // The counter is held by reference, so it must outlive the feature: the destructor still
    // writes to it.
    explicit CountingFeature(int& alive) : NamedFeatureHLSL(String("Counting")), mAlive(alive) { ++mAlive; }
    ~CountingFeature() override { --mAlive; }

private:
    int& mAlive;
};

class ShaderGenFeaturesTest : public test::ShaderGenFixture
{
};
} // namespace

TEST(ShaderGenFeatureMgr, OneFeaturePerKindInSortOrder)
{
    // The count outlives the manager, whose destructor deletes the features left.
    int alive = 0;
    ShaderGenFeatureMgr manager;
    // The four kinds go in in a different order from the one expected below, so a manager that
    // merely appended would fail the getAt() loop.
    manager.addFeature(MFT_Fog, new CountingFeature(alive));
    manager.addFeature(MFT_VertTransform, new CountingFeature(alive));
    manager.addFeature(MFT_ImposterVert, new CountingFeature(alive));
    manager.addFeature(MFT_IsTranslucent, new CountingFeature(alive));
    EXPECT_EQ(alive, 4);
    // The new feature raises the count to 5 before the manager sees it; deleting the old fog
    // feature brings it back to 4.
    manager.addFeature(MFT_Fog, new CountingFeature(alive));
    EXPECT_EQ(alive, 4) << "the replaced feature is deleted";
    ASSERT_EQ(manager.getCount(), 4u);
    const MaterialFeatureType* expected[] = {&MFT_ImposterVert, &MFT_VertTransform, &MFT_Fog,
                                             &MFT_IsTranslucent};
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(manager.getAt(i).type, expected[i]) << i;
    manager.removeFeature(MFT_VertTransform);
    // This kind was never added. Removing it must change nothing, so the count falls from 4 to 3
    // for the vertex transform alone.
    manager.removeFeature(MFT_DiffuseMap);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(manager.getByType(MFT_VertTransform), nullptr);
    EXPECT_NE(manager.getByType(MFT_Fog), nullptr);
}

TEST_F(ShaderGenFeaturesTest, InitialisesOnceForItsDeviceKind)
{
    int raised = 0;
    GFXAdapterType seen = NullDevice;
    auto onInit = [&](GFXAdapterType type)
    {
        ++raised;
        seen = type;
    };
    // The delegate is made from the lambda's address, so onInit has to stay in scope while the
    // signal can still be raised.
    generator->getFeatureInitSignal().subscribe(
        ShaderGen::FeatureInitSignal::DelegateSig::fromCallable(&onInit));
    ShaderGen other;
    other.initShaderGen(); // no set-up for the kind: stays uninitialised
    EXPECT_FALSE(other.isInitialized());

    init("shadergen:");
    EXPECT_TRUE(generator->isInitialized());
    EXPECT_NE(ShaderGenFeatureMgr::get()->getByType(MFT_VertTransform), nullptr);
    // The counter is read after this event, so a second raise caused by the device going away
    // would show up as 2.
    GFXDevice::getDeviceEventSignal().notify(GFXDevice::deInit);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(seen, Direct3D9);
}

TEST_F(ShaderGenFeaturesTest, DecidingFeatures)
{
    init("shadergen:");
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    struct Case
    {
        const MaterialFeatureType* kind;
        bool requested;
        bool added;
    };
    // The vertex transform is added even when nobody requests it, foliage and imposters follow the
    // request, and a particle normal is refused here although requested.
    const Case cases[] = {
        {&MFT_VertTransform, false, true},  {&MFT_VertTransform, true, true},
        {&MFT_Foliage, false, false},       {&MFT_Foliage, true, true},
        {&MFT_ImposterVert, false, false},  {&MFT_ImposterVert, true, true},
        {&MFT_ParticleNormal, true, false},
    };
    for (const Case& c : cases)
    {
        MaterialFeatureData data;
        if (c.requested)
            data.features.insert(*c.kind);
        MaterialFeatureSet out;
        // Input and output sets are separate: data holds what was requested, out starts empty and
        // shows only what the feature itself added.
        features->getByType(*c.kind)->decideFeature(nullptr, nullptr, 0, *c.kind, data, out);
        EXPECT_EQ(out.hasFeature(*c.kind, -1), c.added) << c.kind->getName().c_str() << " " << c.requested;
    }

    std::unique_ptr<ShaderFeatureConstHandles> handles(
        features->getByType(MFT_Foliage)->createConstHandles(nullptr, nullptr));
    auto* groundCover = dynamic_cast<GroundCoverShaderConstHandles*>(handles.get());
    ASSERT_NE(groundCover, nullptr);
    // With a null shader there is no constant to look up, so the handle stays null.
    EXPECT_EQ(groundCover->getGroundCover(), nullptr);
}

TEST_F(ShaderGenFeaturesTest, ParticleNormalDeclaresOnlyWhatIsMissing)
{
    init("shadergen:");
    for (bool withNormal : {false, true})
    {
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        if (withNormal)
            layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        MaterialFeatureData data;
        data.features.insert(MFT_VertTransform);
        data.features.insert(MFT_ParticleNormal);
        const GeneratedTexts texts = generateTexts(data, &layout, withNormal ? "withNormal" : "noNormal");
        ASSERT_TRUE(texts.generated);
        const std::string& text = texts.vertex;
        // Compares two truth values: the constant normal must be present without a NORMAL element
        // and absent with one. Neither layout has a tangent, so T is expected in both passes.
        EXPECT_EQ(text.find("   float3 normal = float3(0.0, -0.97, 0.14);\r\n") != std::string::npos,
                  !withNormal)
            << text;
        EXPECT_NE(text.find("   float3 T = float3(0.0, 0.0, -1.0);\r\n"), std::string::npos) << text;
    }
}
