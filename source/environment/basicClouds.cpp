// The cloud layers: their fields, the dome buffers and textures, the shader
// set-up, the render submission and drawing, and the ghost update.
#include "environment/basicClouds.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "environment/cloudDrawState.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/shaderData.h"
#include "math/mathTypes.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
// Draws cloud layers as textured domes centred on the camera. Server copies hold the layer
// settings and send them through packUpdate; unpackUpdate stores them on a client copy, and onAdd
// there builds textures, buffers and shader handles from them. Each frame prepareRender queues one
// instance, whose delegate calls renderClouds to draw the enabled layers in index order. The grid
// layout is shared by fillDome, fillDomeIndices and the draw call, so a change to it has to reach
// all three.
constexpr const char* kBasicCloudsDoc =
    "@brief Renders up to three layers of scrolling cloud-cover textures overhead.\n\n%BasicClouds always "
    "renders overhead, following the camera. It is intended as part of the background of your level, "
    "rendering "
    "in front of Sky/Sun type objects and behind everything else.\n\nThe parameters controlling the "
    "rendering "
    "of each texture are refered to and grouped as 'layers'. They are rendered in sequential order, so, "
    "layer "
    "1 obscures layer 0, and so on.\n\nBasicClouds is not affected by scene lighting and is therefore not "
    "appropriate for scenes in which lighting radically changes, such as day/night.\n\n@ingroup Atmosphere";

std::int32_t gTypeBasicCloudsRefId = -1;
SimObjectRefConsoleBaseType<BasicClouds> gTypeBasicCloudsRef(&gTypeBasicCloudsRefId, "TypeBasicCloudsRef");

/// The position-texture-coordinate vertex of a dome.
struct CloudVertex
{
    float x, y, z;
    float u, v;
};
// initBuffers passes this size as the vertex stride and fillDome steps five floats per vertex, so
// padding or an added member would break both.
static_assert(sizeof(CloudVertex) == 20, "the position-texture layout is 20 bytes");
} // namespace

ConcreteClassRep<BasicClouds> BasicClouds::sClassRep("BasicClouds", "TypeBasicClouds",
                                                     &SceneObject::sClassRep, "", kBasicCloudsDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* BasicClouds::staticGetType()
{
    // Built on the first call, which also builds the parent's type first through the last
    // argument, so static initialisation order does not matter.
    static EngineAPI::Lasting<EngineClassTypeInfo<BasicClouds, _Private::_ConcreteClassBase<BasicClouds>>>
        sType("BasicClouds", &EngineExportScope::root(), kBasicCloudsDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* BasicClouds::getType() const
{
    return staticGetType();
}

// ---- Life --------------------------------------------------------------------------

BasicClouds::BasicClouds()
{
    // The clouds surround the camera wherever it is, so their ghosting must not depend on distance
    // or visibility.
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | StaticObjectType | EnvironmentObjectType);
}

BasicClouds::~BasicClouds() = default;

// Each layer setting is registered as an array over LayerCount elements starting at the member's
// offset, so the member must stay a plain array of that length. A new setting also has to be added
// to packUpdate and unpackUpdate, in the same place in both, to reach clients.
void BasicClouds::initPersistFields()
{
    beginFieldGroup("BasicClouds");
    beginFieldArray("Layers", LayerCount);
    addTypedField("layerEnabled", TypeBool, fieldOffset(&BasicClouds::mLayerEnabled), LayerCount,
                  "Enable or disable rendering of this layer.");
    addTypedField("texture", TypeImageFilename, fieldOffset(&BasicClouds::mTexName), LayerCount,
                  "Texture for this layer.");
    addTypedField("texScale", TypeF32, fieldOffset(&BasicClouds::mTexScale), LayerCount,
                  "Texture repeat for this layer.");
    addTypedField("texDirection", TypePoint2F, fieldOffset(&BasicClouds::mTexDirection), LayerCount,
                  "Texture scroll direction for this layer, relative to the world axis.");
    addTypedField("texSpeed", TypeF32, fieldOffset(&BasicClouds::mTexSpeed), LayerCount,
                  "Texture scroll speed for this layer.");
    addTypedField("texOffset", TypePoint2F, fieldOffset(&BasicClouds::mTexOffset), LayerCount,
                  "UV offset for this layer.");
    addTypedField("height", TypeF32, fieldOffset(&BasicClouds::mHeight), LayerCount,
                  "Abstract number which controls the curvature and height of the dome mesh");
    endFieldArray("Layers");
    endFieldGroup("BasicClouds");
    Parent::initPersistFields();
}

bool BasicClouds::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The dome moves with the camera, so no fixed box could hold it; global bounds keep it from
    // being culled by position.
    setGlobalBounds();
    updateWorldBox();
    if (!getSceneManager())
        addToScene();
    // A server copy is complete here: it only holds and sends settings, and needs no graphics
    // resources.
    if (!isClientObject())
        return true;

    initTexture();
    initBuffers();
    // Without its shader the clouds stay in the level and draw nothing: a
    // cosmetic object never keeps the rest of a level from the client.
    auto* data = dynamic_cast<ShaderData*>(Sim::lookupObject("BasicCloudsShader"));
    // The cast gives null both for a missing object and for one of another class, so either case
    // ends in the branch below.
    GFXShader* shader = data ? data->getShader() : nullptr;
    if (!shader)
    {
        // A device that draws nothing makes no shaders: the data is there,
        // nothing is missing. Otherwise said once a run: each client copy
        // of each level it loads would say it again.
        if (!data || GFXDevice::devicePresent())
            Con::errorLineOnce("BasicClouds::onAdd - could not find BasicCloudsShader");
        // mShader stays null on this path, and renderClouds tests it before touching the device.
        return true;
    }
    mShader = shader;
    mShaderConsts = shader->allocConstBuffer();
    // Handles are looked up once here and reused each frame. renderClouds checks each for null and
    // isValid, so a shader that lacks one of these constants still draws.
    mModelViewSC = shader->getShaderConstHandle("$modelView");
    mTimeSC = shader->getShaderConstHandle("$accumTime");
    mTexScaleSC = shader->getShaderConstHandle("$texScale");
    mTexDirectionSC = shader->getShaderConstHandle("$texDirection");
    mTexOffsetSC = shader->getShaderConstHandle("$texOffset");
    mDiffuseMapSC = shader->getShaderConstHandle("$diffuseMap");

    if (GFXDevice* device = GFXDevice::get())
        mStateBlock = device->acquireStateBlock(cloudDrawStateSpec());
    return true;
}

void BasicClouds::onRemove()
{
    removeFromScene();
    Parent::onRemove();
}

void BasicClouds::inspectPostApply()
{
    Parent::inspectPostApply();
    // The bit only makes an update due. packUpdate does not look at it and writes every layer
    // whatever the mask holds.
    markDirtyBits(CloudsUpdateMask);
}

// ---- Buffers and textures ----------------------------------------------------------

void BasicClouds::initTexture()
{
    for (std::uint32_t i = 0; i < LayerCount; ++i)
    {
        if (!mLayerEnabled[i])
        {
            mTextures[i].free();
            continue;
        }
        // Clearing first lets the test below judge this load alone: an empty handle means there
        // was no name or the load failed, and both lead to the warning texture.
        mTextures[i].free();
        if (!mTexName[i].isEmpty())
            (void)mTextures[i].setFromFile(mTexName[i], &GFXDefaultStaticDiffuseProfile, "BasicClouds");
        if (!mTextures[i])
            (void)mTextures[i].setFromFile(String(Con::getVariableText("$pref::Video::warningTexturePath")),
                                           &GFXDefaultStaticDiffuseProfile, "BasicClouds");
    }
}

void BasicClouds::initBuffers()
{
    // Without a device nothing is built and the build count stays as it was.
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    ++mBufferBuilds;
    // 49 x 49 quads of two triangles give 4802 triangles and 14406 indices. One index buffer
    // serves all layers because their grids differ only in height.
    mPrimitiveBuffer.set(device, TriangleCount * 3, TriangleCount, StaticBuffer, "");
    if (std::uint16_t* index = mPrimitiveBuffer ? mPrimitiveBuffer->lock(0, TriangleCount * 3) : nullptr)
    {
        fillDomeIndices(index);
        mPrimitiveBuffer->unlock();
    }
    // Disabled layers get a dome too; only their textures are dropped and their draws skipped.
    for (std::uint32_t layer = 0; layer < LayerCount; ++layer)
    {
        GFXVertexBufferRef& buffer = mVertexBuffers[layer];
        buffer.set(device, VertexCount, GFXVertexLayout::getPosTexVertex(), sizeof(CloudVertex),
                   StaticBuffer);
        if (auto* out = buffer ? static_cast<float*>(buffer->lock(0, VertexCount)) : nullptr)
        {
            fillDome(mHeight[layer], out);
            buffer->unlock();
        }
    }
}

void BasicClouds::fillDomeIndices(std::uint16_t* out)
{
    // Both loops stop one short of DomeSide because a quad reaches to the next row and column.
    for (std::uint32_t y = 0; y + 1 < DomeSide; ++y)
    {
        for (std::uint32_t x = 0; x + 1 < DomeSide; ++x)
        {
            // The highest index is 50 * 50 - 1 = 2499, well within 16 bits; a DomeSide above 256
            // would overflow. The first quad, i = 0, becomes the triangles 0, 1, 51 and 0, 51, 50,
            // which share the diagonal and wind the same way.
            const auto i = static_cast<std::uint16_t>(y * DomeSide + x);
            const std::uint16_t quad[6] = {i,
                                           std::uint16_t(i + 1),
                                           std::uint16_t(i + DomeSide + 1),
                                           i,
                                           std::uint16_t(i + DomeSide + 1),
                                           std::uint16_t(i + DomeSide)};
            for (std::uint16_t value : quad)
                *out++ = value;
        }
    }
}

void BasicClouds::fillDome(float height, float* out)
{
    // Shifts the cosine so that the surface crosses zero just inside radius 1: cos(1) is about
    // 0.540, so c is about -0.550. With height 4 the middle rises to about 1.8, the middle of each
    // side lies near -0.04 and the corners, at radius 1.414, drop to about -1.58. The rim thus
    // ends slightly below the camera's level.
    const float c = -(std::cos(std::sqrt(1.0f)) + 0.01f);
    for (std::uint32_t y = 0; y < DomeSide; ++y)
    {
        // Maps rows 0 to 49 onto -1 to 1. As the count is even, no vertex falls exactly on 0; the
        // nearest rows give about -0.02 and 0.02.
        const float v = (float(y) / float(DomeSide - 1) - 0.5f) * 2.0f;
        for (std::uint32_t x = 0; x < DomeSide; ++x)
        {
            const float u = (float(x) / float(DomeSide - 1) - 0.5f) * 2.0f;
            const CloudVertex vertex{u * 16.0f, v * 16.0f, (std::cos(std::sqrt(u * u + v * v)) + c) * height,
                                     u, v};
            // The offset counts floats, five to a vertex: column 1 of row 2 starts at float (2 *
            // 50 + 1) * 5 = 505. The caller's buffer must hold VertexCount * 5 floats.
            std::memcpy(out + (y * DomeSide + x) * 5, &vertex, sizeof(vertex));
        }
    }
}

// ---- Frames ------------------------------------------------------------------------

void BasicClouds::prepareRender(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    // The layers are named one by one here, so a change of LayerCount has to be carried into this
    // test.
    if (!pass || !(mLayerEnabled[0] || mLayerEnabled[1] || mLayerEnabled[2]))
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Sky);
    inst->primaryKey = 0;
    inst->secondaryKey = 0;
    inst->objectIndex = -1;
    // The delegate is bound to this object, which must therefore stay alive until the pass has
    // drawn the instance.
    inst->renderDelegate = RenderDelegate::fromMethod<&BasicClouds::renderClouds>(this);
    pass->addInst(inst);
}

void BasicClouds::renderClouds(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    // Every early return comes before the world matrix is pushed, which keeps the push and the pop
    // at the end paired.
    if (overrideMat || !device || !state || !mShader || !mPrimitiveBuffer)
        return;
    const RectI savedViewport = device->getViewport();
    const MatrixF savedProjection = device->getProjectionMatrix();
    const MatrixF savedView = device->getViewMatrix();
    device->pushWorldMatrix();

    MatrixF follow(true);
    // Only the camera's position is taken, not its rotation, so the clouds stay overhead and do
    // not turn with the view.
    follow.setPosition(state->getCameraFrustum().getPosition());
    device->multiplyWorldMatrix(follow);
    // Must come before the matrix constant is computed below, which reads the projection back from
    // the device.
    if (state->isReflectPass() && state->getSceneManager())
        device->setProjectionMatrix(state->getSceneManager()->getNonClipProjection());

    device->bindShader(mShader.getPointer());
    device->setShaderConstBuffer(mShaderConsts.getPointer());
    if (mStateBlock)
        device->setStateBlock(mStateBlock.getPointer());

    if (mShaderConsts)
    {
        if (mModelViewSC && mModelViewSC->isValid())
        {
            // Despite its name the constant receives projection * view * world, taking vertices
            // straight to clip space. It is the same for all layers and so is set once, before the
            // loop.
            MatrixF modelView = device->getProjectionMatrix();
            modelView.mul(device->getViewMatrix());
            modelView.mul(device->getWorldMatrix());
            mShaderConsts->set(mModelViewSC, modelView, GFXSCT_Float4x4);
        }
        // Simulation time is in milliseconds and the shader gets seconds: 2500 becomes 2.5.
        if (mTimeSC && mTimeSC->isValid())
            mShaderConsts->set(mTimeSC, float(Sim::getCurrentTime()) / 1000.0f);
    }
    device->bindPrimitiveBuffer(mPrimitiveBuffer.getPointer());
    // -1 stands for a shader without the diffuse map; the loop then binds no texture.
    const std::int32_t sampler =
        mDiffuseMapSC && mDiffuseMapSC->isValid() ? mDiffuseMapSC->getSamplerRegister() : -1;
    // Ascending order matters: a later layer is drawn over the earlier ones.
    for (std::uint32_t i = 0; i < LayerCount; ++i)
    {
        if (!mLayerEnabled[i] || !mVertexBuffers[i])
            continue;
        if (mShaderConsts)
        {
            if (mTexScaleSC && mTexScaleSC->isValid())
                mShaderConsts->set(mTexScaleSC, mTexScale[i]);
            // Direction and speed reach the shader as one vector: (1, 0) at speed 0.0005 gives
            // (0.0005, 0). The direction is not normalised, so its length scales the speed too.
            if (mTexDirectionSC && mTexDirectionSC->isValid())
                mShaderConsts->set(mTexDirectionSC, mTexDirection[i] * mTexSpeed[i]);
            if (mTexOffsetSC && mTexOffsetSC->isValid())
                mShaderConsts->set(mTexOffsetSC, mTexOffset[i]);
        }
        if (sampler >= 0)
            device->bindTexture(static_cast<std::uint32_t>(sampler), mTextures[i].getPointer());
        device->bindVertexBuffer(mVertexBuffers[i].getPointer());
        device->drawIndexedPrimitive(GFXTriangleList, 0, 0, VertexCount, 0, TriangleCount);
    }

    // Puts back what was saved above, so that whatever is drawn next does not inherit the camera
    // offset or the reflection projection.
    device->popWorldMatrix();
    device->setViewMatrix(savedView);
    device->setProjectionMatrix(savedProjection);
    device->setViewport(savedViewport);
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t BasicClouds::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    for (std::uint32_t i = 0; i < LayerCount; ++i)
    {
        // The order is the wire format: a flag, a string, then seven floats, which unpackUpdate
        // reads back by position. Disabled layers are written in full too, so the size of the
        // record never depends on the flag.
        stream->writeFlag(mLayerEnabled[i]);
        stream->writeString(mTexName[i]);
        stream->write(mTexScale[i]);
        stream->write(mTexDirection[i].x);
        stream->write(mTexDirection[i].y);
        stream->write(mTexSpeed[i]);
        stream->write(mTexOffset[i].x);
        stream->write(mTexOffset[i].y);
        stream->write(mHeight[i]);
    }
    // The layers are always sent whole, so only the parent can have something left to send.
    return left;
}

void BasicClouds::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    struct Layer
    {
        bool enabled = false;
        String texture;
        float values[7] = {};
    };
    // Everything is read into local copies first, so a read that fails in a later layer cannot
    // leave the earlier ones already changed. The parent's part has been applied by then.
    Layer layers[LayerCount];
    for (Layer& layer : layers)
    {
        layer.enabled = stream->readFlag();
        // readFlag has no failure result of its own to test, hence the separate look at the
        // stream's error state.
        if (stream->hasError() || !stream->readString(layer.texture))
            return;
        for (float& value : layer.values)
            if (!stream->read(&value))
                return;
    }
    for (std::uint32_t i = 0; i < LayerCount; ++i)
    {
        const Layer& layer = layers[i];
        mLayerEnabled[i] = layer.enabled;
        mTexName[i] = layer.texture;
        // The indices follow the write order in packUpdate: 0 scale, 1 and 2 direction, 3 speed, 4
        // and 5 offset, 6 height.
        mTexScale[i] = layer.values[0];
        mTexDirection[i] = Point2F(layer.values[1], layer.values[2]);
        mTexSpeed[i] = layer.values[3];
        mTexOffset[i] = Point2F(layer.values[4], layer.values[5]);
        mHeight[i] = layer.values[6];
    }
    // Before registration there is nothing to refresh, as onAdd builds from the values just
    // stored. Afterwards the domes and textures must be rebuilt, since heights, names or enabled
    // flags may have changed; this happens on every update, whichever setting caused it.
    if (isProperlyAdded())
    {
        initBuffers();
        initTexture();
    }
}

ENGINE_EXPORT_CREATE(BasicClouds);
ENGINE_EXPORT_STATIC_GET_TYPE(BasicClouds);
