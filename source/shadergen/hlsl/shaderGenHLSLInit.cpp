// The module "ShaderGenHLSL": installs the HLSL printer, component factory
// and features in the generator when it initialises for a Direct3D 9 class
// device.
#include "core/module.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/bumpFeaturesHLSL.h"
#include "shadergen/hlsl/colorFeaturesHLSL.h"
#include "shadergen/hlsl/lightingFeaturesHLSL.h"
#include "shadergen/hlsl/outputFeaturesHLSL.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/hlsl/specialGeometryHLSL.h"
#include "shadergen/shaderGen.h"

namespace
{
// Runs as an init delegate of the generator. The printer, the factory and the file ending are set
// before the feature manager is looked up, so they are in place even when there is no manager and
// the function returns early. No pointer to the new objects is kept here.
void initHLSLShaderGen(ShaderGen* generator)
{
    generator->setPrinter(new ShaderGenPrinterHLSL);
    generator->setComponentFactory(new ShaderGenComponentFactoryHLSL);
    generator->setFileEnding(String("hlsl"));

    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    if (!features)
        return;
    // In the order of the registration table.
    features->addFeature(MFT_VertTransform, new VertPositionHLSL);
    features->addFeature(MFT_RTLighting, new RTLightingFeatHLSL);
    // A type registered with NamedFeatureHLSL gets no class of its own, just a display name. Such
    // types serve as flags that other features test: the paraboloid transform, for example, asks
    // the set for MFT_IsSinglePassParaboloid and changes its code accordingly.
    features->addFeature(MFT_IsDXTnm, new NamedFeatureHLSL(String("DXTnm")));
    features->addFeature(MFT_TexAnim, new TexAnimHLSL);
    features->addFeature(MFT_DiffuseMap, new DiffuseMapFeatHLSL);
    features->addFeature(MFT_OverlayMap, new OverlayTexFeatHLSL);
    features->addFeature(MFT_DiffuseColor, new DiffuseFeatureHLSL);
    features->addFeature(MFT_DiffuseVertColor, new DiffuseVertColorFeatureHLSL);
    features->addFeature(MFT_AlphaTest, new AlphaTestHLSL);
    features->addFeature(MFT_GlowMask, new GlowMaskHLSL);
    features->addFeature(MFT_LightMap, new LightmapFeatHLSL);
    features->addFeature(MFT_ToneMap, new TonemapFeatHLSL);
    features->addFeature(MFT_VertLit, new VertLitHLSL);
    features->addFeature(MFT_Parallax, new ParallaxFeatHLSL);
    features->addFeature(MFT_NormalMap, new BumpFeatHLSL);
    features->addFeature(MFT_DetailNormalMap, new NamedFeatureHLSL(String("Detail Normal Map")));
    features->addFeature(MFT_DetailMap, new DetailFeatHLSL);
    features->addFeature(MFT_CubeMap, new ReflectCubeFeatHLSL);
    features->addFeature(MFT_PixSpecular, new PixelSpecularHLSL);
    features->addFeature(MFT_IsTranslucent, new NamedFeatureHLSL(String("Translucent")));
    features->addFeature(MFT_IsTranslucentZWrite, new NamedFeatureHLSL(String("Translucent ZWrite")));
    features->addFeature(MFT_Visibility, new VisibilityFeatHLSL);
    features->addFeature(MFT_Fog, new FogFeatHLSL);
    features->addFeature(MFT_SpecularMap, new SpecularMapHLSL);
    features->addFeature(MFT_AccuMap, new AccuTexFeatHLSL);
    features->addFeature(MFT_GlossMap, new NamedFeatureHLSL(String("Gloss Map")));
    features->addFeature(MFT_LightbufferMRT, new NamedFeatureHLSL(String("Lightbuffer MRT")));
    // The target is a constructor argument and has to agree with the feature type it is registered
    // under.
    features->addFeature(MFT_RenderTarget1_Zero, new RenderTargetZeroHLSL(ShaderFeature::RenderTarget1));
    features->addFeature(MFT_DiffuseMapAtlas, new NamedFeatureHLSL(String("Diffuse Map Atlas")));
    features->addFeature(MFT_NormalMapAtlas, new NamedFeatureHLSL(String("Normal Map Atlas")));
    features->addFeature(MFT_NormalsOut, new NormalsOutFeatHLSL);
    features->addFeature(MFT_DepthOut, new DepthOutHLSL);
    features->addFeature(MFT_EyeSpaceDepthOut, new EyeSpaceDepthOutHLSL);
    features->addFeature(MFT_HDROut, new HDROutHLSL);
    // Adds the "hpos" output itself, so it stands in for MFT_VertTransform in a feature set
    // instead of building on it.
    features->addFeature(MFT_ParaboloidVertTransform, new ParaboloidVertTransformHLSL);
    features->addFeature(MFT_IsSinglePassParaboloid, new NamedFeatureHLSL(String("Single Pass Paraboloid")));
    features->addFeature(MFT_UseInstancing, new NamedFeatureHLSL(String("Hardware Instancing")));
    features->addFeature(MFT_Foliage, new FoliageFeatureHLSL);
    features->addFeature(MFT_ParticleNormal, new ParticleNormalFeatureHLSL);
    features->addFeature(MFT_InterlacedPrePass, new NamedFeatureHLSL(String("Interlaced Pre Pass")));
    features->addFeature(MFT_ForwardShading, new NamedFeatureHLSL(String("Forward Shaded Material")));
    features->addFeature(MFT_ImposterVert, new ImposterVertFeatureHLSL);
}
} // namespace

namespace ShaderGenHLSL
{
/// Stores the set-up for the "D3D9" and "Xenon" device kinds.
void registerWith(ShaderGen* generator)
{
    // Both device kinds share one function, so a feature added to initHLSLShaderGen serves both.
    // Registering installs nothing yet; the printer and the features are created when the delegate
    // runs.
    generator->registerInitDelegate(Direct3D9, ShaderGen::InitDelegate(&initHLSLShaderGen));
    generator->registerInitDelegate(Direct3D9_360, ShaderGen::InitDelegate(&initHLSLShaderGen));
}
} // namespace ShaderGenHLSL

namespace _ShaderGenHLSL
{
struct _ModuleInst final : Module
{
    // initialize() gets the generator from ShaderGen::get() and registers nothing when that is
    // null, so the generator's module has to come first.
    Dependency mAfterShaderGen{this, ModeInitialize, Dependency::DependencyAfter, "ShaderGen"};
    // The manager is not used by initialize() but by the delegate it registers. With this order
    // the manager's module is initialised before the delegate can be called.
    Dependency mAfterFeatureMgr{this, ModeInitialize, Dependency::DependencyAfter, "ShaderGenFeatureMgr"};
    const char* getName() const override { return "ShaderGenHLSL"; }
    void initialize() override
    {
        // Without a generator the module does nothing and reports no error.
        if (ShaderGen* generator = ShaderGen::get())
            ShaderGenHLSL::registerWith(generator);
    }
} gInstance;
} // namespace _ShaderGenHLSL
