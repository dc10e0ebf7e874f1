// The lit cloud layer: its fields, the dome with its normals, the texture,
// the shader set-up, the scrolling, the drawing and the ghost update.
#include "environment/cloudLayer.h"

#include <cmath>
#include <mutex>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "environment/basicClouds.h"
#include "environment/cloudDrawState.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/lightManager.h"
#include "materials/shaderData.h"
#include "math/mathTypes.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kCloudLayerDoc =
    "@brief A layer of clouds which change shape over time and are affected by scene "
    "lighting.\n\n%CloudLayer "
    "always renders overhead, following the camera. It is intended as part of the background of your level, "
    "rendering in front of Sky/Sun type objects and behind everything else.\n\nThe illusion of clouds "
    "forming "
    "and changing over time is controlled by the normal/opacity texture and the three sets of texture "
    "animation parameters. The texture is sampled three times.  The first sample defines overall cloud "
    "density, where clouds are likely to form and their general size and shape. The second two samples "
    "control how it changes over time; they are combined and used as modifiers to the first "
    "sample.\n\n%CloudLayer is affected by scene lighting and is designed to be used in scenes with dynamic "
    "lighting or time of day changes.\n\n@ingroup Atmosphere";

// The -1 is a constant initialiser, in place before any constructor runs, so it cannot overwrite
// an id stored through this address while the object below is constructed.
std::int32_t gTypeCloudLayerRefId = -1;
SimObjectRefConsoleBaseType<CloudLayer> gTypeCloudLayerRef(&gTypeCloudLayerRefId, "TypeCloudLayerRef");

// Four vectors of three floats and one pair make 4 x 12 + 8 = 56. initBuffers passes this size as
// the stride and getVertexLayout lists the elements in the struct's order, so padding or a moved
// field would make the shader read the wrong data.
static_assert(sizeof(CloudLayer::Vertex) == 56, "the lit cloud vertex is 56 bytes");

} // namespace

ConcreteClassRep<CloudLayer> CloudLayer::sClassRep("CloudLayer", "TypeCloudLayer", &SceneObject::sClassRep,
                                                   "", kCloudLayerDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* CloudLayer::staticGetType()
{
    // Built on the first call and shared from then on. The parent's type is an argument, so
    // SceneObject's type information exists before this one is constructed.
    static EngineAPI::Lasting<EngineClassTypeInfo<CloudLayer, _Private::_ConcreteClassBase<CloudLayer>>>
        sType("CloudLayer", &EngineExportScope::root(), kCloudLayerDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CloudLayer::getType() const
{
    return staticGetType();
}

GFXVertexLayout* CloudLayer::getVertexLayout()
{
    // The layout is built once even if two threads ask together, and it is not deleted, so
    // pointers to it stay valid for the whole run.
    static std::once_flag once;
    static GFXVertexLayout* layout = nullptr;
    std::call_once(once,
                   []
                   {
                       layout = new GFXVertexLayout;
                       // The order of these elements has to follow the members of Vertex: each
                       // offset comes from the sizes before it, so the normal starts at byte 12
                       // and the texture coordinate at byte 48.
                       layout->addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
                       layout->addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
                       layout->addElement(GFXSemantic::BINORMAL, GFXDeclType_Float3);
                       layout->addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
                       layout->addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2);
                   });
    return layout;
}

// ---- Life --------------------------------------------------------------------------

CloudLayer::CloudLayer()
{
    // The clouds hang over every place in the level, so the object stays in scope for each client
    // instead of depending on where that client's camera is.
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | StaticObjectType | EnvironmentObjectType);
}

CloudLayer::~CloudLayer() = default;

void CloudLayer::initPersistFields()
{
    beginFieldGroup("CloudLayer");
    addTypedField("texture", TypeImageFilename, fieldOffset(&CloudLayer::mTextureName),
                  "An RGBA texture which should contain normals and opacity (density).");
    beginFieldArray("Textures", SlotCount);
    addTypedField("texScale", TypeF32, fieldOffset(&CloudLayer::mTexScale), SlotCount,
                  "Controls the texture repeat of this slot.");
    // The direction is not normalised, so its length scales the speed too: the default (0.5, 0) of
    // the third slot scrolls half as fast as the first slot at an equal texSpeed.
    addTypedField("texDirection", TypePoint2F, fieldOffset(&CloudLayer::mTexDirection), SlotCount,
                  "Controls the direction this slot scrolls.");
    addTypedField("texSpeed", TypeF32, fieldOffset(&CloudLayer::mTexSpeed), SlotCount,
                  "Controls the speed this slot scrolls.");
    endFieldArray("Textures");
    addTypedField("baseColor", TypeColorF, fieldOffset(&CloudLayer::mBaseColor),
                  "Base cloud color before lighting.");
    addTypedField("exposure", TypeF32, fieldOffset(&CloudLayer::mExposure),
                  "Brightness scale so CloudLayer can be overblown if desired.");
    // Also the switch for the whole layer: at 0 or below initTexture keeps no texture and
    // prepareRender submits nothing.
    addTypedField("coverage", TypeF32, fieldOffset(&CloudLayer::mCoverage),
                  "Fraction of sky covered by clouds 0-1.");
    // Multiplies the step of each slot alike, so 0 stops the scrolling and a negative value runs
    // it backwards.
    addTypedField("windSpeed", TypeF32, fieldOffset(&CloudLayer::mWindSpeed),
                  "Overall scalar to texture scroll speed.");
    addTypedField("height", TypeF32, fieldOffset(&CloudLayer::mHeight),
                  "Abstract number which controls the curvature and height of the dome mesh.");
    endFieldGroup("CloudLayer");
    Parent::initPersistFields();
}

bool CloudLayer::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The dome is moved to the camera at draw time, so a box around a fixed place could get the
    // layer culled while it should be seen.
    setGlobalBounds();
    updateWorldBox();
    if (!getSceneManager())
        addToScene();
    // The server copy only holds and sends the fields; everything below needs a graphics device
    // and belongs to the client copy.
    if (!isClientObject())
        return true;

    // On a client the first update has already filled the fields, so the texture name, coverage
    // and height used here are the server's values.
    initTexture();
    initBuffers();
    // Without its shader the layer stays in the level and draws nothing: a
    // cosmetic object never keeps the rest of a level from the client.
    auto* data = dynamic_cast<ShaderData*>(Sim::lookupObject("CloudLayerShader"));
    // A missing object and an object of another class both give null here, as does shader data
    // that has no shader to offer.
    GFXShader* shader = data ? data->getShader() : nullptr;
    if (!shader)
    {
        // A device that draws nothing makes no shaders: the data is there,
        // nothing is missing. Otherwise said once a run: each client copy
        // of each level it loads would say it again.
        if (!data || GFXDevice::devicePresent())
            Con::errorLineOnce("CloudLayer::onAdd - could not find CloudLayerShader");
        return true;
    }
    // The handles below are raw pointers obtained from this shader by name. The strong reference
    // keeps the shader itself alive as long as the layer holds them.
    mShader = shader;
    mShaderConsts = shader->allocConstBuffer();
    // A name the shader does not know may leave a handle null or invalid. renderLayer tests each
    // one before use, so a shader may drop a parameter without breaking the draw.
    mModelViewSC = shader->getShaderConstHandle("$modelView");
    mEyePosWorldSC = shader->getShaderConstHandle("$eyePosWorld");
    mSunVecSC = shader->getShaderConstHandle("$sunVec");
    mTexOffsetSC[0] = shader->getShaderConstHandle("$texOffset0");
    mTexOffsetSC[1] = shader->getShaderConstHandle("$texOffset1");
    mTexOffsetSC[2] = shader->getShaderConstHandle("$texOffset2");
    mTexScaleSC = shader->getShaderConstHandle("$texScale");
    mAmbientColorSC = shader->getShaderConstHandle("$ambientColor");
    mSunColorSC = shader->getShaderConstHandle("$sunColor");
    mCoverageSC = shader->getShaderConstHandle("$cloudCoverage");
    mExposureSC = shader->getShaderConstHandle("$cloudExposure");
    mBaseColorSC = shader->getShaderConstHandle("$cloudBaseColor");
    mNormalHeightMapSC = shader->getShaderConstHandle("$normalHeightMap");

    if (GFXDevice* device = GFXDevice::get())
        mStateBlock = device->acquireStateBlock(cloudDrawStateSpec());
    return true;
}

void CloudLayer::onRemove()
{
    // Leaves the scene before the parent unregisters the object. The texture, buffers and shader
    // references are not released here; they go when the members are destroyed.
    removeFromScene();
    Parent::onRemove();
}

void CloudLayer::inspectPostApply()
{
    Parent::inspectPostApply();
    // The bit only has to wake an update: packUpdate writes the full set of cloud fields whatever
    // the mask says.
    markDirtyBits(CloudsUpdateMask);
}

// ---- Buffers and texture -----------------------------------------------------------

void CloudLayer::initTexture()
{
    // The old texture goes first, so neither a hidden layer nor a failed load keeps showing the
    // previous image.
    mTexture.free();
    // Written as a negated comparison so that a NaN coverage counts as hidden as well.
    if (!(mCoverage > 0.0f))
        return;
    // Counts load attempts by visible layers, not successes; falling back to the warning texture
    // belongs to the same attempt.
    ++mTextureLoads;
    if (!mTextureName.isEmpty())
        (void)mTexture.setFromFile(mTextureName, &GFXDefaultStaticDiffuseProfile, "CloudLayer");
    if (!mTexture)
        (void)mTexture.setFromFile(String(Con::getVariableText("$pref::Video::warningTexturePath")),
                                   &GFXDefaultStaticDiffuseProfile, "CloudLayer");
}

void CloudLayer::initBuffers()
{
    // Builds both buffers from mHeight. It runs again when an update changes the height, because
    // the height is baked into the vertices and is not a shader constant.
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    ++mBufferBuilds;
    mVertexBuffer.set(device, VertexCount, getVertexLayout(), sizeof(Vertex), StaticBuffer);
    // If the buffer cannot be made or locked, the function stops before the indices are touched.
    // renderLayer checks both buffers, so a layer lacking either one draws nothing.
    auto* out = mVertexBuffer ? static_cast<Vertex*>(mVertexBuffer->lock(0, VertexCount)) : nullptr;
    if (!out)
        return;
    fillDome(mHeight, out);
    mVertexBuffer->unlock();
    mPrimitiveBuffer.set(device, TriangleCount * 3, TriangleCount, StaticBuffer, "");
    if (std::uint16_t* index = mPrimitiveBuffer ? mPrimitiveBuffer->lock(0, TriangleCount * 3) : nullptr)
    {
        // The indices come from BasicClouds, so both classes must keep the same grid side. Here
        // that means 49 x 49 x 2 = 4802 triangles and 14406 indices; the 2500 vertices fit easily
        // in 16 bits.
        BasicClouds::fillDomeIndices(index);
        mPrimitiveBuffer->unlock();
    }
}

void CloudLayer::fillDome(float height, Vertex* out)
{
    // Sinks the dome so that its rim lies just under the camera. cos(1) is about 0.540, so c is
    // about -0.550: with height 4 the middle rises to about 1.80, the points at radius 1 sit at
    // -0.04 and the corners, at radius 1.41, drop to about -1.58.
    const float c = -(std::cos(std::sqrt(1.0f)) + 0.01f);
    const auto z = [c, height](float a, float b)
    { return (std::cos(std::sqrt(a * a + b * b)) + c) * height; };
    // Maps an index to -1 through 1: 0 gives -1 and 49 gives 1. The divisor is DomeSide - 1 so
    // that the last vertex lands exactly on the edge.
    const auto grid = [](std::uint32_t i) { return (float(i) / float(DomeSide - 1) - 0.5f) * 2.0f; };
    for (std::uint32_t y = 0; y < DomeSide; ++y)
    {
        const float v = grid(y);
        // On the last row this asks for index 50, about 1.04, which is outside the mesh but still
        // a point of the same curve. Edge vertices therefore get a proper slope and no zero-length
        // vector.
        const float nextV = grid(y + 1);
        for (std::uint32_t x = 0; x < DomeSide; ++x)
        {
            const float u = grid(x);
            const float nextU = grid(x + 1);
            Vertex& vertex = out[y * DomeSide + x];
            vertex.point = Point3F(u * 16.0f, v * 16.0f, z(u, v));
            // Binormal and tangent are the steps to the next point along y and along x, measured
            // on the scaled dome, so a greater height tilts them more.
            vertex.binormal = Point3F(0.0f, nextV * 16.0f - v * 16.0f, z(u, nextV) - vertex.point.z);
            vertex.binormal.normalizeSafe();
            vertex.tangent = Point3F(nextU * 16.0f - vertex.point.x, 0.0f, z(nextU, v) - vertex.point.z);
            vertex.tangent.normalizeSafe();
            // Tangent runs along +x and binormal along +y, so this order of the cross product
            // points the normal up, away from the camera under the dome. Swapping the two would
            // turn the lighting over.
            vertex.normal = mCross(vertex.tangent, vertex.binormal);
            vertex.normal.normalizeSafe();
            // Runs from -1 to 1 across the dome, so the sampler has to wrap.
            vertex.texCoord = Point2F(u, v);
        }
    }
}

// ---- Frames ------------------------------------------------------------------------

void CloudLayer::advanceOffsets(float seconds)
{
    for (std::uint32_t i = 0; i < SlotCount; ++i)
    {
        // With the defaults, two seconds move slot 0 by (1, 0) x 0.005 x 2 x 1 = (0.01, 0) in
        // texture coordinates.
        const Point2F step = mTexDirection[i] * (mTexSpeed[i] * seconds * mWindSpeed);
        Point2F& offset = mScrollOffset[i];
        offset += step;
        // Extreme field values can drive the sum to infinity or NaN, and no later step would bring
        // it back. Starting again at the origin lets the slot recover once the fields are sane.
        if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
            offset = Point2F(0.0f, 0.0f);
    }
}

void CloudLayer::prepareRender(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass || !(mCoverage > 0.0f))
        return;
    // Only diffuse passes read the clock; other passes draw with the offsets that the last diffuse
    // pass left, so a reflection matches the sky.
    if (state->isDiffusePass())
    {
        const auto now = static_cast<std::uint32_t>(Sim::getCurrentTime());
        // Unsigned subtraction stays right when the 32-bit millisecond clock wraps. mLastTime
        // starts at 0 and stands still while the layer is hidden, so the first diffuse pass
        // afterwards covers the whole gap in one step.
        const std::uint32_t elapsed = now - mLastTime;
        mLastTime = now;
        // Sim time is in milliseconds: 16 ms becomes 0.016 seconds.
        advanceOffsets(float(elapsed) / 1000.0f);
    }
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Sky);
    inst->primaryKey = 0;
    inst->secondaryKey = 0;
    inst->objectIndex = -1;
    // Nothing is drawn yet. The instance keeps a delegate to this object, and the render pass
    // calls renderLayer when it reaches the sky bin.
    inst->renderDelegate = RenderDelegate::fromMethod<&CloudLayer::renderLayer>(this);
    pass->addInst(inst);
}

void CloudLayer::renderLayer(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !state || !mShader || !mVertexBuffer || !mPrimitiveBuffer)
        return;
    const RectI savedViewport = device->getViewport();
    const MatrixF savedProjection = device->getProjectionMatrix();
    const MatrixF savedView = device->getViewMatrix();
    // Pushed after the early return, and no path leaves the function before the matching pop, so
    // the world matrix stack stays balanced.
    device->pushWorldMatrix();

    const Point3F camera = state->getCameraFrustum().getPosition();
    // Translation only: the dome moves with the camera but does not turn with it, so the clouds
    // keep their place against the world as the view rotates.
    MatrixF follow(true);
    follow.setPosition(camera);
    device->multiplyWorldMatrix(follow);
    // Must come before the matrix constant is built, since that reads the projection back from the
    // device. The saved projection returns at the end.
    if (state->isReflectPass() && state->getSceneManager())
        device->setProjectionMatrix(state->getSceneManager()->getNonClipProjection());

    device->bindShader(mShader.getPointer());
    device->setShaderConstBuffer(mShaderConsts.getPointer());
    if (mStateBlock)
        device->setStateBlock(mStateBlock.getPointer());

    GFXShaderConstBuffer* consts = mShaderConsts.getPointer();
    // One test for a missing constant buffer, a null handle and a handle the shader does not use;
    // in each case the parameter is skipped.
    const auto has = [consts](GFXShaderConstHandle* handle) { return consts && handle && handle->isValid(); };
    if (has(mModelViewSC))
    {
        // The constant receives projection x view x world as one matrix, multiplied in that order
        // so that a dome vertex is first moved to the camera, then viewed, then projected.
        MatrixF modelView = device->getProjectionMatrix();
        modelView.mul(device->getViewMatrix());
        modelView.mul(device->getWorldMatrix());
        consts->set(mModelViewSC, modelView, GFXSCT_Float4x4);
    }
    if (has(mEyePosWorldSC))
        consts->set(mEyePosWorldSC, camera);
    LightManager* lights = LightManager::findActive();
    // Without an active light manager there is no sun: the two sun constants are then left alone,
    // while the ambient colour is still set.
    LightInfo* sun = lights ? lights->getSpecialLight(LightManager::slSunLightType, true) : nullptr;
    const ColorF& ambient = state->getAmbientLightColor();
    if (has(mAmbientColorSC))
        consts->set(mAmbientColorSC, Point3F(ambient.red, ambient.green, ambient.blue));
    if (sun && has(mSunColorSC))
    {
        const ColorF& colour = sun->getColor();
        consts->set(mSunColorSC, Point3F(colour.red, colour.green, colour.blue));
    }
    if (sun && has(mSunVecSC))
    {
        Point3F forward;
        // Column 1 is the transform's y axis, the direction the sun faces, so the vector runs
        // along the light and not towards its source.
        sun->getTransform().getColumn(1, forward);
        consts->set(mSunVecSC, forward);
    }
    for (std::uint32_t i = 0; i < SlotCount; ++i)
        if (has(mTexOffsetSC[i]))
            consts->set(mTexOffsetSC[i], mScrollOffset[i]);
    // The three scales share one vector constant, while each offset has a constant of its own; the
    // component order is the slot order.
    if (has(mTexScaleSC))
        consts->set(mTexScaleSC, Point3F(mTexScale[0], mTexScale[1], mTexScale[2]));
    if (has(mBaseColorSC))
        consts->set(mBaseColorSC, Point3F(mBaseColor.red, mBaseColor.green, mBaseColor.blue));
    if (has(mCoverageSC))
        consts->set(mCoverageSC, mCoverage);
    if (has(mExposureSC))
        consts->set(mExposureSC, mExposure);

    // The shader decides the register, and a negative one means there is nothing to bind. The
    // shared draw state describes sampler 0 only, so wrapping and linear filtering reach this map
    // when the shader places it there.
    if (mNormalHeightMapSC && mNormalHeightMapSC->isValid() && mNormalHeightMapSC->getSamplerRegister() >= 0)
        device->bindTexture(static_cast<std::uint32_t>(mNormalHeightMapSC->getSamplerRegister()),
                            mTexture.getPointer());
    device->bindVertexBuffer(mVertexBuffer.getPointer());
    device->bindPrimitiveBuffer(mPrimitiveBuffer.getPointer());
    device->drawIndexedPrimitive(GFXTriangleList, 0, 0, VertexCount, 0, TriangleCount);

    device->popWorldMatrix();
    // View, projection and viewport go back to the values read on entry, so whatever draws next is
    // not affected by the layer.
    device->setViewMatrix(savedView);
    device->setProjectionMatrix(savedProjection);
    device->setViewport(savedViewport);
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t CloudLayer::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The order of the writes is the wire format and unpackUpdate must read the same sequence:
    // name, then scale, speed and direction for each slot, then colour, coverage, exposure, wind
    // speed and height. The mask matters to the parent alone, whose leftover bits are returned.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    stream->writeString(mTextureName);
    for (std::uint32_t i = 0; i < SlotCount; ++i)
    {
        stream->write(mTexScale[i]);
        stream->write(mTexSpeed[i]);
        stream->write(mTexDirection[i].x);
        stream->write(mTexDirection[i].y);
    }
    stream->writeColorF(mBaseColor);
    stream->write(mCoverage);
    stream->write(mExposure);
    stream->write(mWindSpeed);
    stream->write(mHeight);
    return left;
}

void CloudLayer::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    String texture;
    if (stream->hasError() || !stream->readString(texture))
        return;
    // Everything is read into locals first, and the members change only after the last read
    // succeeds. Each row holds scale, speed, direction x and direction y, as packUpdate wrote
    // them.
    float slots[SlotCount][4] = {};
    for (auto& slot : slots)
        for (float& value : slot)
            if (!stream->read(&value))
                return;
    ColorF baseColor = mBaseColor;
    float coverage = 0.0f, exposure = 0.0f, windSpeed = 0.0f, height = 0.0f;
    if (!stream->readColorF(&baseColor) || !stream->read(&coverage) || !stream->read(&exposure) ||
        !stream->read(&windSpeed) || !stream->read(&height))
        return;

    // The old values are kept to decide below which resources are out of date.
    const String oldTexture = mTextureName;
    const float oldCoverage = mCoverage;
    const float oldHeight = mHeight;
    mTextureName = texture;
    for (std::uint32_t i = 0; i < SlotCount; ++i)
    {
        mTexScale[i] = slots[i][0];
        mTexSpeed[i] = slots[i][1];
        mTexDirection[i] = Point2F(slots[i][2], slots[i][3]);
    }
    mBaseColor = baseColor;
    mCoverage = coverage;
    mExposure = exposure;
    mWindSpeed = windSpeed;
    mHeight = height;
    // Before registration storing the fields is enough, because onAdd loads the texture and builds
    // the buffers from them.
    if (!isProperlyAdded())
        return;
    // A hidden layer holds no texture, whatever hid it, so showing it again
    // loads the texture even under the same name.
    if (oldTexture != mTextureName || ((oldCoverage > 0.0f) != (mCoverage > 0.0f)))
        initTexture();
    // Height alone is part of the mesh. Scale, speed, colour and exposure are read afresh when
    // drawing or scrolling, so changing them rebuilds nothing.
    if (oldHeight != mHeight)
        initBuffers();
}

ENGINE_EXPORT_CREATE(CloudLayer);
ENGINE_EXPORT_STATIC_GET_TYPE(CloudLayer);
