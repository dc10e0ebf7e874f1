// The wind's vertex bending: its feature kind, the generated vertex code,
// the per-draw constants and the registration with the shader generator.
#include "forest/render/windDeformationHLSL.h"

#include <algorithm>

#include "core/module.h"
#include "forest/forestItem.h"
#include "forest/forestWindMgr.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialSceneData.h"
#include "math/mPoint4.h"
#include "scene/sceneRenderState.h"
#include "shadergen/featureMgr.h"
#include "shadergen/featureSet.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"
#include "shadergen/shaderGen.h"

const MaterialFeatureType MFT_WindEffect("MFT_WindEffect", 0, 0.0f, false);

// Writes the vertex shader lines that bend inPosition, first by branch and then by trunk. In the
// templates each @ is replaced by the next argument in turn, so templates and argument lists have
// to change together.
void WindDeformationHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                         const MaterialFeatureData& data)
{
    // The bending weights are the vertex colours; decideFeature keeps the
    // feature off without them, and a shader asked for it anyway stays
    // unbent.
    Var* diffuse = findVar("diffuse");
    if (!diffuse)
    {
        mOutput = nullptr;
        return;
    }
    auto* meta = new MultiLine;
    mOutput = meta;
    const bool instancing = data.features.hasFeature(MFT_UseInstancing);

    Var* windParams = makeUniform("windParams", "float4", 2);
    Var* windDirAndSpeed = nullptr;
    // The wind at a tree differs from item to item, so with instancing it comes from the vertex
    // stream. windParams stays a uniform because setConsts derives it from the item type alone.
    if (instancing)
    {
        // The cast is unchecked: the first component has to be the vertex input connector.
        auto* input = static_cast<ShaderConnector*>(components[0]);
        windDirAndSpeed = input->addElement(RT_TEXCOORD, 1);
        windDirAndSpeed->setName("inst_windDirAndSpeed");
        windDirAndSpeed->setStructName("IN");
        windDirAndSpeed->setType("float3");
        // Describes the same element to the instance buffer, under the register number just given
        // to the shader input; the two have to agree.
        if (mInstancingFormat)
        {
            mInstancingFormat->addElement(String("windDirAndSpeed"), GFXDeclType_Float3,
                                          static_cast<std::uint32_t>(windDirAndSpeed->constNum));
        }
    }
    else
        windDirAndSpeed = makeUniform("windDirAndSpeed", "float3", 1);

    Var* accumTime = findOrMakeUniform("accumTime", "float", 3);
    Var* objTrans = useObjTrans(components, instancing, meta);

    Var* position = findVar("inPosition");
    // An earlier feature may already have made inPosition. If not, a local copy is made, since the
    // bend writes to it, and features that look it up later get the bent position.
    if (!position)
    {
        Var* source = findVar("position");
        position = makeLocal("inPosition", "float3");
        meta->appendStatement(new GenOp("   @ = @.xyz;\r\n", new DecOp(position), source));
    }
    GFXDevice* device = GFXDevice::get();
    // Dynamic branching needs shader model 3. With it, a tree with no wind skips both bends; below
    // it, the same lines run unconditionally.
    const bool branch = device && device->getPixelShaderVersion() >= 3.0f;
    if (branch)
        meta->appendStatement(new GenOp("   [branch] if ( any( @ ) ) {\r\n", windDirAndSpeed));
    // windParams y, z and w are branchAmp, detailAmp and detailFreq in the order setConsts packs
    // them, and x is left for the trunk. The vertex colour's green, red and blue are the weights.
    // Reordering either side alone would mix up the settings.
    meta->appendStatement(new GenOp("   @ = @;\r\n", position,
                                    new GenOp("windBranchBending( @, normalize( IN.normal ), @, @.z, @.g, "
                                              "@.y, @.r, dot( @[3], 1 ), @.z, @.w, @.b )",
                                              position, accumTime, windDirAndSpeed, diffuse, windParams,
                                              diffuse, objTrans, windParams, windParams, diffuse)));
    // Works on the position the branch bend has just written. Its strength is the vertex height
    // times windParams.x, so a vertex at height 0 gets a factor of 0 and the foot of the trunk
    // stays put.
    meta->appendStatement(new GenOp("   @ = windTrunkBending( @, @.xy, @.z * @.x );\r\n", position, position,
                                    windDirAndSpeed, position, windParams));
    // Closes the brace opened above, so it has to depend on the same condition.
    if (branch)
        meta->appendStatement(new GenOp("   } // [branch]\r\n"));
}

void WindDeformationHLSL::decideFeature(Material*, const GFXVertexLayout* layout, std::uint32_t,
                                        const MaterialFeatureType& kind, const MaterialFeatureData& data,
                                        MaterialFeatureSet& out)
{
    // The bending weights are the vertex colours: without them nothing bends.
    auto* vertexLayout = const_cast<GFXVertexLayout*>(layout);
    // Needs both the colours in the vertex layout and a material that asks for wind, as the ones
    // cloned by getShapeInstance do.
    const bool on = vertexLayout && vertexLayout->hasColor() && data.features.hasFeature(MFT_WindEffect);
    out.setFeature(kind, on);
}

ShaderFeatureConstHandles* WindDeformationHLSL::createConstHandles(GFXShader* shader, SimObject*)
{
    auto* handles = new WindDeformationConstHandles;
    handles->init(shader);
    return handles;
}

void WindDeformationConstHandles::init(GFXShader* shader)
{
    // The names are those of the uniforms made in emitVertexCode with a $ in front. An instanced
    // shader has no windDirAndSpeed uniform, which is why setConsts tests each handle before using
    // it.
    mWindDirAndSpeed = shader ? shader->getShaderConstHandle("$windDirAndSpeed") : nullptr;
    mWindParams = shader ? shader->getShaderConstHandle("$windParams") : nullptr;
}

// Fills the two wind constants for one draw. The settings come from the item's type, the movement
// from the tree state the wind manager keeps under the item's key. A tree without a state gets
// zero movement and stands still.
void WindDeformationConstHandles::setConsts(SceneRenderState* state, const MaterialSceneData& sceneData,
                                            GFXShaderConstBuffer* buffer)
{
    if (!buffer)
        return;
    Point3F dirAndSpeed(0.0f, 0.0f, 0.0f);
    Point4F params(0.0f, 0.0f, 0.0f, 0.0f);
    // The user data is taken to be a ForestItem address or 0. A draw that uses this feature with
    // any other value would be misread here.
    const auto* item = reinterpret_cast<const ForestItem*>(static_cast<std::uintptr_t>(sceneData.userData));
    if (item && item->dataBlock)
    {
        const ForestItemData& type = *item->dataBlock;
        const float w = type.windScale;
        // windScale multiplies all four settings, so 0 turns them all off; a windScale of 2 with a
        // branchAmp of 0.05 gives 0.1.
        params =
            Point4F(w * type.trunkBendScale, w * type.branchAmp, w * type.detailAmp, w * type.detailFreq);
        ForestWindMgr* wind = ForestWindMgr::getInstance();
        const TreeWindState* tree = wind ? wind->findTreeState(item->key) : nullptr;
        // A tree of no size has no space to bend in.
        if (tree && state && item->scale > 0.0f && ForestWindMgr::smWindEffectRadius > 0.0f)
        {
            const Point3F camera = state->getCameraTransform().getPosition();
            const float distance = (camera - tree->position).length();
            // Fades linearly to nothing at the effect radius, so trees do not stop with a jump:
            // with a radius of 25, a distance of 10 gives 0.6 and 25 or more gives 0.
            const float fade = std::clamp(1.0f - distance / ForestWindMgr::smWindEffectRadius, 0.0f, 1.0f);
            // The bend is applied in the shape's unscaled space. At scale 2 a displacement of 1 is
            // passed as 0.5, which the world matrix doubles back to 1.
            const float s = 1.0f / item->scale;
            const float speed = s * tree->strength * fade;
            Point3F bend(tree->displacement.x * s * fade, tree->displacement.y * s * fade, 0.0f);
            // The displacement is in world axes but the vertices are in the item's, so a rotated
            // tree would lean the wrong way without the inverse. mulV only rotates and leaves the
            // translation out.
            MatrixF worldToItem = item->transform;
            worldToItem.inverse();
            worldToItem.mulV(bend);
            // Only x and y of the turned vector are kept; the third component carries the speed,
            // which the shader reads as z.
            dirAndSpeed = Point3F(bend.x, bend.y, speed);
        }
    }
    // Set even when zero, so that an item without wind does not inherit the previous item's values
    // from the buffer.
    if (mWindDirAndSpeed && mWindDirAndSpeed->isValid())
        buffer->set(mWindDirAndSpeed, dirAndSpeed);
    if (mWindParams && mWindParams->isValid())
        buffer->set(mWindParams, params);
}

namespace
{
// Called through the generator's init signal; nothing is registered for adapter type 0.
void registerWindDeformation(GFXAdapterType type)
{
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    if (features && type != 0)
        features->addFeature(MFT_WindEffect, new WindDeformationHLSL);
}
} // namespace

namespace _WindDeformationHLSL
{
struct _ModuleInst final : Module
{
    // The generator has to exist before initialize asks for it, or the subscription would be
    // skipped without notice.
    Dependency mAfterShaderGen{this, ModeInitialize, Dependency::DependencyAfter, "ShaderGen"};
    const char* getName() const override { return "WindDeformationHLSL"; }
    void initialize() override
    {
        if (ShaderGen* generator = ShaderGen::get())
            generator->getFeatureInitSignal().subscribe(
                ShaderGen::FeatureInitSignal::DelegateSig(&registerWindDeformation), 0.5f);
    }
    void shutdown() override
    {
        // The delegate is built from the same function so that it equals the subscribed one. The
        // generator may already be gone by now, hence the null check.
        if (ShaderGen* generator = ShaderGen::get())
            generator->getFeatureInitSignal().removeDelegate(
                ShaderGen::FeatureInitSignal::DelegateSig(&registerWindDeformation));
    }
} gInstance;
} // namespace _WindDeformationHLSL
