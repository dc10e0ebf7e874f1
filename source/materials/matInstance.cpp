// MatInstance: building, rebuilding, parameters and the pass loop.
#include "materials/matInstance.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "gfx/gfxDevice.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialManager.h"
#include "materials/processedCustomMaterial.h"
#include "materials/processedFFMaterial.h"
#include "materials/processedShaderMaterial.h"

namespace
{
/// Pixel-shader versions at or below this have no shaders.
constexpr float kFixedFunctionVersion = 0.001f;
} // namespace

// Nothing is built yet; init does that. The custom flag is settled from the material given here
// and stays as it is when a build later moves mMaterial to a fallback. A null material is
// accepted, and builds then fail.
MatInstance::MatInstance(Material* material)
    : mMaterial(material), mIsCustom(dynamic_cast<CustomMaterial*>(material) != nullptr)
{
    if (MaterialManager* manager = MaterialManager::get())
        manager->addInstance(this);
}

MatInstance::~MatInstance()
{
    // The explicit resets set the order: left to themselves, members go in reverse order of
    // declaration, which would delete the processed material after the default block and the
    // handles.
    mProcessedMaterial.reset();
    mDefaultParams.reset();
    mParamHandles.clear();
    // The blocks belong to their callers; they no longer report back.
    for (MatInstParameters* params : mAllocatedParams)
        params->setOwnerInstance(nullptr);
    mAllocatedParams.clear();
    if (MaterialManager* manager = MaterialManager::get())
        manager->removeInstance(this);
}

// The request and the layout are kept because reInit builds from them again. The old build is
// dropped first, so a failure leaves no processed material and the forwarding calls do nothing.
bool MatInstance::init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout)
{
    mRequestedFeatures = features;
    mVertexFormat = vertexLayout;
    mProcessedMaterial.reset();
    mIsValid = buildProcessedMaterial();
    return mIsValid;
}

// Repeats the build with what init stored. Handles and allocated blocks keep their addresses and
// are loaded from the new build, but hooks are deleted and have to be attached again.
bool MatInstance::reInit()
{
    // Without a layout, init has not run or was given null, so there is nothing to repeat.
    if (!mVertexFormat)
    {
        mIsValid = false;
        return false;
    }
    mProcessedMaterial.reset();
    (void)deleteAllHooks();
    mIsValid = buildProcessedMaterial();
    if (mIsValid)
    {
        // Done only after a successful build; after a failed one the handles and blocks wait for
        // the next reInit that succeeds.
        for (const std::unique_ptr<MatInstanceParameterHandle>& handle : mParamHandles)
            handle->loadHandle(mProcessedMaterial.get());
        for (MatInstParameters* params : mAllocatedParams)
            params->loadParameters(mProcessedMaterial.get());
    }
    return mIsValid;
}

bool MatInstance::buildProcessedMaterial()
{
    // The definitions visited while following fallbacks: a chain that comes
    // back to one of them ends in the fixed-function material.
    std::vector<const Material*> visited;
    // Goes round again only to follow a fallback; the other paths return or reach the break.
    for (;;)
    {
        if (!mMaterial || !mVertexFormat)
            return false;
        mDefaultParams.reset();
        // The active block may be the default one just deleted, so the pointer must not outlive
        // it. A caller's own block is deselected too and has to be set again after a rebuild.
        mActiveParams = nullptr;

        GFXDevice* device = GFXDevice::get();
        // Without a device the version is 0, which sends plain materials to the fixed-function
        // form and custom ones to their fallback.
        const float psv = device ? device->getPixelShaderVersion() : 0.0f;
        if (auto* custom = dynamic_cast<CustomMaterial*>(mMaterial))
        {
            // On a 2.0 device a material of version 2.0 is drawn as it is, and one of version 3.0
            // is not. Version 0 needs its own test, since it is never greater than the device's.
            if (custom->mVersion > psv || custom->mVersion == 0.0f)
            {
                // Entered before the search, so a material that names itself is caught. With A
                // falling back to B and B to A, the second round finds A in the list and builds
                // the fixed-function form of B.
                visited.push_back(custom);
                Material* fallback = custom->mFallback;
                if (fallback && std::find(visited.begin(), visited.end(), fallback) == visited.end())
                {
                    // The change lasts beyond this build: getMaterial returns the fallback from
                    // now on, and a later rebuild starts from it.
                    mMaterial = fallback;
                    continue;
                }
                mProcessedMaterial = std::make_unique<ProcessedFFMaterial>(*mMaterial);
            }
            else
                mProcessedMaterial = std::make_unique<ProcessedCustomMaterial>(*custom);
        }
        else if (psv > kFixedFunctionVersion)
            mProcessedMaterial.reset(newProcessedShaderMaterial());
        else
            mProcessedMaterial = std::make_unique<ProcessedFFMaterial>(*mMaterial);
        break;
    }
    // newProcessedShaderMaterial is virtual, and an override may return null.
    if (!mProcessedMaterial)
        return false;

    // States, macros and user object are handed over before init below, which does the building;
    // this is why changes to them wait for a later build.
    mProcessedMaterial->addStateBlockDesc(mUserStateBlock);
    mProcessedMaterial->setShaderMacros(mUserMacros);
    mProcessedMaterial->setUserObject(mUserObject);

    // A copy, so the exclusions do not eat into the stored request: once an exclusion is lifted,
    // the next rebuild gets the feature back.
    MaterialFeatureSet features = mRequestedFeatures;
    if (MaterialManager* manager = MaterialManager::get())
    {
        const MaterialFeatureSet& exclusions = manager->exclusionFeatures();
        for (std::uint32_t i = 0; i < exclusions.getCount(); ++i)
            features.removeFeature(*exclusions.getAt(i));
    }
    if (!mProcessedMaterial->init(features, mVertexFormat, mFeaturesDelegate))
    {
        const InternedString name = mMaterial->getName();
        // A material whose shader is missing is tried again at every draw:
        // its name is given once, the tries after that stay silent.
        Con::errorLineOnce("Failed to initialize material '%s'", name.isNull() ? "" : name.c_str());
        // A processed material that failed its init is not kept, so a non-null pointer means a
        // finished build to the other methods.
        mProcessedMaterial.reset();
        return false;
    }

    mDefaultParams = std::make_unique<MatInstParameters>(mProcessedMaterial->getDefaultMaterialParameters());
    mActiveParams = mDefaultParams.get();
    const MaterialFeatureSet& built = mProcessedMaterial->getFeatures();
    // Read from the features actually built, which can differ from those requested.
    mHasNormalMaps = built.hasFeature(MFT_NormalMap);
    auto* custom = dynamic_cast<CustomMaterial*>(mMaterial);
    // A custom material's own flag is enough, even if the build is emissive. Otherwise the build
    // must have forward shading and must not be emissive. The cast is repeated because the loop
    // may have moved mMaterial.
    mForwardLit = (custom && custom->mForwardLit) ||
                  (!built.hasFeature(MFT_IsEmissive) && built.hasFeature(MFT_ForwardShading));
    return true;
}

// The caller takes ownership in a unique_ptr, so an override has to return an object made with
// new.
ProcessedMaterial* MatInstance::newProcessedShaderMaterial()
{
    return new ProcessedShaderMaterial(*mMaterial);
}

void MatInstance::updateStateBlocks()
{
    if (mProcessedMaterial)
        mProcessedMaterial->updateStateBlocks();
}

void MatInstance::addShaderMacro(const String& name, const String& value)
{
    // Keeps names unique: adding a name with value 1 and then with value 2 leaves one entry with
    // value 2, at its first position.
    for (ShaderMacro& macro : mUserMacros)
    {
        if (macro.name == name)
        {
            macro.value = value;
            return;
        }
    }
    mUserMacros.push_back(ShaderMacro{name, value});
}

MatInstParameters* MatInstance::allocMaterialParameters()
{
    if (!mProcessedMaterial)
        return nullptr;
    auto* params = new MatInstParameters;
    params->loadParameters(mProcessedMaterial.get());
    // Lets the block report its deletion through forgetParameters; the list holds plain pointers
    // and would otherwise keep one to a deleted block.
    params->setOwnerInstance(this);
    mAllocatedParams.push_back(params);
    return params;
}

// The block is being deleted, so its pointer is only compared here, not followed.
void MatInstance::forgetParameters(MatInstParameters* params)
{
    mAllocatedParams.erase(std::remove(mAllocatedParams.begin(), mAllocatedParams.end(), params),
                           mAllocatedParams.end());
    // Drawing never goes on through a block that is gone: the processed
    // material drops it too.
    if (mActiveParams == params)
    {
        mActiveParams = mDefaultParams.get();
        if (mProcessedMaterial && mDefaultParams)
            mProcessedMaterial->setMaterialParameters(mDefaultParams->getParameters(), getCurrentPass());
    }
}

// Before a build the block is only recorded, and a successful build replaces it with the default
// one. Null clears the record without telling the processed material.
void MatInstance::setMaterialParameters(MatInstParameters* params)
{
    if (mProcessedMaterial && params)
        mProcessedMaterial->setMaterialParameters(params->getParameters(), getCurrentPass());
    mActiveParams = params;
}

MaterialParameterHandle* MatInstance::getMaterialParameterHandle(const String& name)
{
    // One handle per name, so callers asking for the same constant share it. The vector holds
    // pointers, so its growth does not move the handles given out.
    for (const std::unique_ptr<MatInstanceParameterHandle>& handle : mParamHandles)
        if (handle->getName() == name)
            return handle.get();
    auto handle = std::make_unique<MatInstanceParameterHandle>(name);
    handle->loadHandle(mProcessedMaterial.get());
    mParamHandles.push_back(std::move(handle));
    return mParamHandles.back().get();
}

bool MatInstance::nextPass(SceneRenderState* state, const MaterialSceneData& sceneData)
{
    if (!mProcessedMaterial)
        return false;
    // The index starts at -1, so the first call prepares pass 0. With two passes the calls give
    // true, true, false, and the last sets it back to -1. A loop left early would make the next
    // one start in the middle.
    ++mCurrentPass;
    if (!mProcessedMaterial->preparePass(state, sceneData, static_cast<std::uint32_t>(mCurrentPass)))
    {
        mCurrentPass = -1;
        return false;
    }
    return true;
}

// getCurrentPass turns -1 into 0, so a call outside the pass loop addresses pass 0; the same holds
// for the two methods that follow.
void MatInstance::applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state)
{
    if (mProcessedMaterial)
        mProcessedMaterial->applyTransforms(matrices, state, getCurrentPass());
}

void MatInstance::applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData)
{
    if (mProcessedMaterial)
        mProcessedMaterial->applySceneInfo(state, sceneData, getCurrentPass());
}

void MatInstance::applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData)
{
    if (mProcessedMaterial)
        mProcessedMaterial->applyTextureStages(state, sceneData, getCurrentPass());
}

void MatInstance::applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer)
{
    if (mProcessedMaterial)
        mProcessedMaterial->applyBuffers(vertexBuffer, primitiveBuffer);
}

bool MatInstance::isInstanced() const
{
    // Asks the built features, not the requested ones: an exclusion by the manager can take
    // instancing away.
    return mProcessedMaterial && mProcessedMaterial->getFeatures().hasFeature(MFT_UseInstancing);
}

bool MatInstance::advanceInstance()
{
    return mProcessedMaterial && mProcessedMaterial->advanceInstance();
}

bool MatInstance::hasGlow() const
{
    return mProcessedMaterial && mProcessedMaterial->hasGlow();
}

bool MatInstance::hasAccumulation() const
{
    return mProcessedMaterial && mProcessedMaterial->hasAccumulation();
}

std::uint32_t MatInstance::getCurrentStage() const
{
    // The pass is null without a build, and stage 0 is the answer then.
    RenderPassData* pass = getPass(getCurrentPass());
    return pass ? pass->stageNum : 0;
}

RenderPassData* MatInstance::getPass(std::uint32_t index) const
{
    return mProcessedMaterial ? mProcessedMaterial->getPass(index) : nullptr;
}

const String& MatInstance::getSortText() const
{
    // The base class answers from a static, so the reference is valid without a build too.
    return mProcessedMaterial ? mProcessedMaterial->getSortText() : BaseMatInstance::getSortText();
}

const MaterialFeatureSet& MatInstance::getFeatures() const
{
    return mProcessedMaterial ? mProcessedMaterial->getFeatures() : BaseMatInstance::getFeatures();
}

void MatInstance::dumpShaderInfo() const
{
    if (!mMaterial)
    {
        Con::errorLine("Trying to get Material information on an invalid MatInstance");
        return;
    }
    // After a fallback was followed, this is the fallback's name, not that of the material the
    // instance was made from.
    const InternedString name = mMaterial->getName();
    Con::printLine("Material Info for object %s - %s", name.isNull() ? "" : name.c_str(),
                   mMaterial->mMapTo.c_str());
    if (!mProcessedMaterial)
    {
        Con::printLine("  [no processed material!]");
        return;
    }
    mProcessedMaterial->dumpMaterialInfo();
}
