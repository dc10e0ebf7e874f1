// The sky box: its fields, the box and fog band geometry, the material
// instances, the render submission and drawing, and the ghost update.
#include "environment/skyBox.h"

#include <cstring>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kSkyBoxDoc =
    "@brief Represents the sky with an artist-created cubemap.\n\nSkyBox is not a "
    "directional light and should be used in conjunction with a Sun object.\n\n"
    "@ingroup Atmosphere";

std::int32_t gTypeSkyBoxRefId = -1;
SimObjectRefConsoleBaseType<SkyBox> gTypeSkyBoxRef(&gTypeSkyBoxRefId, "TypeSkyBoxRef");

/// The position-normal-texture-coordinate vertex the box is drawn from.
struct SkyBoxVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(SkyBoxVertex) == 32, "the position-normal-texture layout is 32 bytes");

/// The position-colour vertex of the fog band.
struct FogBandVertex
{
    float x, y, z;
    std::uint8_t color[4];
};
static_assert(sizeof(FogBandVertex) == 16, "the position-colour layout is 16 bytes");

struct BoxCorner
{
    float x, y, z, u, v;
};

// Six vertices a face, in the order the sides are drawn; the bottom face
// comes last so that leaving it out drops the tail.
// clang-format off
constexpr BoxCorner kSkyBoxCorners[36] = {
    // y = -1
    {-1, -1, 1, 0, 0}, {1, -1, 1, 1, 0}, {1, -1, -1, 1, 1}, {-1, -1, 1, 0, 0}, {1, -1, -1, 1, 1}, {-1, -1, -1, 0, 1},
    // x = +1
    {1, -1, 1, 0, 0}, {1, 1, 1, 1, 0}, {1, 1, -1, 1, 1}, {1, -1, 1, 0, 0}, {1, 1, -1, 1, 1}, {1, -1, -1, 0, 1},
    // x = -1
    {-1, 1, 1, 0, 0}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 1, 1}, {-1, 1, 1, 0, 0}, {-1, -1, -1, 1, 1}, {-1, 1, -1, 1, 0},
    // y = +1
    {1, 1, 1, 0, 0}, {-1, 1, 1, 1, 0}, {-1, 1, -1, 1, 1}, {1, 1, 1, 0, 0}, {-1, 1, -1, 1, 1}, {1, 1, -1, 0, 1},
    // z = +1
    {-1, -1, 1, 0, 0}, {-1, 1, 1, 1, 0}, {1, 1, 1, 1, 1}, {-1, -1, 1, 0, 0}, {1, 1, 1, 1, 1}, {1, -1, 1, 0, 1},
    // z = -1
    {1, 1, -1, 1, 1}, {-1, 1, -1, 1, 0}, {-1, -1, -1, 0, 0}, {1, -1, -1, 0, 1}, {1, 1, -1, 1, 1}, {-1, -1, -1, 0, 0},
};
// clang-format on

/// The band's sides as (first corner, second corner) in x and y, in the
/// order of the box's side faces.
constexpr float kFogBandSides[4][4] = {{-1, -1, 1, -1}, {1, -1, 1, 1}, {-1, 1, -1, -1}, {1, 1, -1, 1}};
} // namespace

ConcreteClassRep<SkyBox> SkyBox::sClassRep("SkyBox", "TypeSkyBox", &SceneObject::sClassRep, "", kSkyBoxDoc,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* SkyBox::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SkyBox, _Private::_ConcreteClassBase<SkyBox>>> sType(
        "SkyBox", &EngineExportScope::root(), kSkyBoxDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SkyBox::getType() const
{
    return staticGetType();
}

// ---- Life --------------------------------------------------------------------------

SkyBox::SkyBox() : mMatrixSet(std::make_unique<LazyMatrixSet>())
{
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | StaticObjectType | EnvironmentObjectType);
}

SkyBox::~SkyBox()
{
    mMatInst.reset();
    mFogBandMatInst.reset();
    if (Material* band = mFogBandMaterial.getPointer())
        band->deleteObject();
}

void SkyBox::initPersistFields()
{
    beginFieldGroup("Sky Box");
    addTypedField("material", TypeMaterialName, fieldOffset(&SkyBox::mMaterialName),
                  "The name of a cubemap material for the sky box.");
    addTypedField("drawBottom", TypeBool, fieldOffset(&SkyBox::mDrawBottom),
                  "If false the bottom of the skybox is not rendered.");
    addTypedField("fogBandHeight", TypeF32, fieldOffset(&SkyBox::mFogBandHeight),
                  "The height (0-1) of the fog band from the horizon to the top of the SkyBox.");
    endFieldGroup("Sky Box");
    Parent::initPersistFields();
}

bool SkyBox::onAdd()
{
    if (!Parent::onAdd())
        return false;
    setGlobalBounds();
    updateWorldBox();
    if (!getSceneManager())
        addToScene();
    if (isClientObject())
    {
        buildGeometry();
        updateMaterial();
    }
    return true;
}

void SkyBox::onRemove()
{
    removeFromScene();
    Parent::onRemove();
}

void SkyBox::inspectPostApply()
{
    if (isServerObject())
        markDirtyBits(MountedMask);
    updateMaterial();
}

void SkyBox::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    if (slotName && String(slotName).equal(String("material"), String::NoCase))
        markDirtyBits(0xFFFFFFFFu);
}

// ---- Geometry and materials --------------------------------------------------------

void SkyBox::buildGeometry()
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    mPrimCount = mDrawBottom ? 12 : 10;
    const std::uint32_t vertexCount = mPrimCount * 3;
    if (!mBoxBuffer || mGeometryDirty)
    {
        mBoxBuffer.set(device, vertexCount, GFXVertexLayout::getPosNormalTexVertex(), sizeof(SkyBoxVertex),
                       StaticBuffer);
        mGeometryDirty = false;
    }
    if (void* out = mBoxBuffer ? mBoxBuffer->lock(0, vertexCount) : nullptr)
    {
        fillBox(mDrawBottom, out);
        mBoxBuffer->unlock();
    }

    if (!mFogBandBuffer)
        mFogBandBuffer.set(device, FogBandVertexCount, GFXVertexLayout::getPositionColor(),
                           sizeof(FogBandVertex), StaticBuffer);
    fillFogBand();

    // The band's material is made anew with its vertices, so a band rebuilt
    // for another fog colour never draws through the instance of the last.
    mFogBandMatInst.reset();
    if (Material* old = mFogBandMaterial.getPointer())
        old->deleteObject();
    mFogBandMaterial = nullptr;
    MaterialManager* manager = MaterialManager::get();
    Material* band = manager ? manager->createMaterial(String(), String()) : nullptr;
    if (!band)
        return;
    band->setAutoGenerated(true);
    band->mTranslucent = true;
    band->mVertColor[0] = true;
    band->mDoubleSided = true;
    band->mEmissive[0] = true;
    mFogBandMaterial = band;
    mFogBandMatInst.reset(band->createMatInstance());
    if (mFogBandMatInst)
        (void)mFogBandMatInst->init(manager->getDefaultFeatures(), GFXVertexLayout::getPositionColor());
}

void SkyBox::fillBox(bool drawBottom, void* out)
{
    auto* vertices = static_cast<SkyBoxVertex*>(out);
    const std::uint32_t count = drawBottom ? 36 : 30;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const BoxCorner& c = kSkyBoxCorners[i];
        vertices[i] = SkyBoxVertex{c.x, c.y, c.z, 0.0f, 0.0f, 0.0f, c.u, c.v};
    }
}

void SkyBox::fillFogBandVertices(float height, const ColorF& fog, void* out)
{
    const auto channel = [](float value)
    { return static_cast<std::uint8_t>(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f); };
    std::uint8_t opaque[4] = {channel(fog.red), channel(fog.green), channel(fog.blue), 255};
    std::uint8_t clear[4] = {opaque[0], opaque[1], opaque[2], 0};
    GFXDevice::smGFXVertexColorSwizzle->applyInPlace(opaque, 4);
    GFXDevice::smGFXVertexColorSwizzle->applyInPlace(clear, 4);

    auto* vertices = static_cast<FogBandVertex*>(out);
    std::uint32_t n = 0;
    const auto put = [&](float x, float y, float z, const std::uint8_t* colour)
    {
        vertices[n] = FogBandVertex{x, y, z, {colour[0], colour[1], colour[2], colour[3]}};
        ++n;
    };
    // The band from the horizon up to the height, then the skirt from the
    // horizon down to the bottom, opaque throughout.
    for (int part = 0; part < 2; ++part)
    {
        const float top = part == 0 ? height : 0.0f;
        const float bottom = part == 0 ? 0.0f : -1.0f;
        const std::uint8_t* upper = part == 0 ? clear : opaque;
        for (const float* side : kFogBandSides)
        {
            put(side[0], side[1], top, upper);
            put(side[2], side[3], top, upper);
            put(side[2], side[3], bottom, opaque);
            put(side[0], side[1], top, upper);
            put(side[2], side[3], bottom, opaque);
            put(side[0], side[1], bottom, opaque);
        }
    }
}

void SkyBox::fillFogBand()
{
    void* out = mFogBandBuffer ? mFogBandBuffer->lock(0, FogBandVertexCount) : nullptr;
    if (!out)
        return;
    fillFogBandVertices(mFogBandHeight, mLastFogColor, out);
    mFogBandBuffer->unlock();
    ++mFogBandFills;
}

void SkyBox::updateMaterial()
{
    if (mMaterialName.isEmpty())
        return;
    auto* material = dynamic_cast<Material*>(Sim::lookupObject(mMaterialName.c_str()));
    if (!material)
    {
        Con::printLine("SkyBox::_updateMaterial, failed to find Material of name %s!",
                       NetConnection::printablePeerText(mMaterialName.c_str()).c_str());
        return;
    }
    if (!isProperlyAdded())
        return;
    mMaterial = material;
    createMaterialInstance();
}

void SkyBox::createMaterialInstance()
{
    mMatInst.reset();
    if (Material* material = mMaterial.getPointer())
        mMatInst.reset(material->createMatInstance());
    else if (auto* warning = dynamic_cast<BaseMaterialDefinition*>(Sim::lookupObject("WarningMaterial")))
        mMatInst.reset(warning->createMatInstance());
    if (!mMatInst)
        return;
    GFXStateBlockSpec spec;
    spec.cullDefined = true;
    spec.cullMode = GFXCullCW;
    spec.zDefined = true;
    spec.zEnable = true;
    spec.zWriteEnable = false;
    mMatInst->addStateBlockDesc(spec);
    MaterialManager* manager = MaterialManager::get();
    MaterialFeatureSet features = manager ? manager->getDefaultFeatures() : MaterialFeatureSet();
    features.removeFeature(MFT_RTLighting);
    features.removeFeature(MFT_Visibility);
    (void)mMatInst->init(features, GFXVertexLayout::getPosNormalTexVertex());
}

// ---- Frames ------------------------------------------------------------------------

void SkyBox::prepareRender(SceneRenderState* state)
{
    if (!state || state->isShadowPass() || !mBoxBuffer || !mFogBandBuffer || !mMatInst)
        return;
    RenderPassManager* pass = state->getRenderPass();
    GFXDevice* device = GFXDevice::get();
    if (!pass || !device)
        return;
    mMatrixSet->setSceneMatrices(device->getWorldMatrix(), device->getProjectionMatrix());
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Sky);
    inst->primaryKey = 10;
    inst->secondaryKey = 0;
    inst->objectIndex = -1;
    inst->renderDelegate = RenderDelegate::fromMethod<&SkyBox::drawSky>(this);
    pass->addInst(inst);
}

void SkyBox::drawSky(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    if (overrideMat || !device || !state || !mMatInst)
        return;
    device->pushWorldMatrix();
    const MatrixF savedView = device->getViewMatrix();
    const MatrixF savedProjection = device->getProjectionMatrix();

    MatrixF sky(true);
    sky.setPosition(state->getCameraFrustum().getPosition());
    MaterialSceneData sceneData;
    SceneManager* scene = state->getSceneManager();
    if (scene)
        sceneData.setFog(scene->getFogData());
    sceneData.ambientColor = state->getAmbientLightColor();
    sceneData.objectToWorld = &sky;
    sceneData.visibility = 1.0f;
    sceneData.wireframe = GFXDevice::smWireframe;

    mMatrixSet->restoreSceneMatrices();
    mMatrixSet->setObjectToWorld(sky);
    if (state->isReflectPass() && scene)
        mMatrixSet->setSceneCameraToScreen(scene->getNonClipProjection());

    while (mMatInst->nextPass(state, sceneData))
    {
        mMatInst->applyTransforms(*mMatrixSet, state);
        mMatInst->applySceneInfo(state, sceneData);
        mMatInst->applyBuffers(&mBoxBuffer, nullptr);
        device->drawPrimitive(GFXTriangleList, 0, mPrimCount);
    }

    if (mFogBandHeight > 0.0f && mFogBandMatInst)
    {
        const ColorF fog = scene ? scene->getFogData().color : mLastFogColor;
        if (!(fog == mLastFogColor))
        {
            mLastFogColor = fog;
            buildGeometry();
        }
        mMatrixSet->setObjectToWorld(sky);
        while (mFogBandMatInst && mFogBandMatInst->nextPass(state, sceneData))
        {
            mFogBandMatInst->applyTransforms(*mMatrixSet, state);
            mFogBandMatInst->applySceneInfo(state, sceneData);
            mFogBandMatInst->applyBuffers(&mFogBandBuffer, nullptr);
            device->drawPrimitive(GFXTriangleList, 0, 16);
        }
    }

    device->setViewMatrix(savedView);
    device->setProjectionMatrix(savedProjection);
    device->popWorldMatrix();
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t SkyBox::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    stream->writeString(mMaterialName);
    stream->writeFlag(mDrawBottom);
    stream->write(mFogBandHeight);
    return left;
}

void SkyBox::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    String material;
    if (!stream->readString(material))
        return;
    const bool drawBottom = stream->readFlag();
    float fogBandHeight = 0.0f;
    if (stream->hasError() || !stream->read(&fogBandHeight))
        return;
    if (!material.equal(mMaterialName, String::NoCase))
    {
        mMaterialName = material;
        updateMaterial();
    }
    if (drawBottom != mDrawBottom || fogBandHeight != mFogBandHeight)
    {
        mDrawBottom = drawBottom;
        mFogBandHeight = fogBandHeight;
        mGeometryDirty = true;
        if (isProperlyAdded())
            buildGeometry();
    }
}

// ---- Script methods and exports ----------------------------------------------------

ConsoleMethod(SkyBox, postApply, void, 0, 0, "()")
{
    static_cast<SkyBox*>(object)->inspectPostApply();
}

ENGINE_EXPORT_CREATE(SkyBox);
ENGINE_EXPORT_STATIC_GET_TYPE(SkyBox);
