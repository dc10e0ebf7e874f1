// The graphics device: the one device per process the engine draws through.
// The base keeps the rendering state in a cache: setters record a pending
// value and raise change flags, and nothing reaches the API until the
// pending state is applied just before a draw. Derived devices (the null
// device, the Direct3D 9 device) implement the operations that talk to an
// API.
//
// Contract: main thread only. Without a device, callers of GFXDevice::get
// test for null and do nothing. Out of range stages, streams and matrix
// stack overflows are refused with an error line and change nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/util/refBase.h"
#include "core/util/swizzle.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "gfx/gfxAdapter.h"
#include "gfx/gfxCubemap.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxStructs.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mRect.h"
#include "math/viewFrustum.h"
#include "platform/platformTimer.h"

class GFXCardProfiler;
class GFXDrawHelper;
class GFXFence;
class GFXOcclusionQuery;
class GFXShader;
class GFXShaderConstBuffer;
class GFXTexProfile;
class GFXTextureManager;
class PlatformWindow;

/// A fixed-function light as the device caches and hands it on.
struct DeviceLight
{
    enum Kind : std::int32_t
    {
        Point = 0,
        Spot = 1,
        Directional = 2,
        Ambient = 3,
    };
    Kind kind = Point;
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F direction{0.0f, 0.0f, 1.0f};
    ColorF color;
    ColorF ambient;
    float range = 0.0f;
    float innerConeAngle = 0.0f;
    float outerConeAngle = 0.0f;
};

/// The fixed-function material.
struct DeviceLightMaterial
{
    ColorF ambient{0.0f, 0.0f, 0.0f, 0.0f};
    ColorF diffuse{0.0f, 0.0f, 0.0f, 0.0f};
    ColorF specular{0.0f, 0.0f, 0.0f, 0.0f};
    ColorF emissive{0.0f, 0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
};

/// The per-frame counters, published to scripts after every frame.
struct GFXDeviceStatistics
{
    std::uint32_t polyCount = 0;
    std::uint32_t drawCalls = 0;
    std::uint32_t renderTargetChanges = 0;
    String polyCountVar = "polyCount";
    String drawCallsVar = "drawCalls";
    String renderTargetChangesVar = "renderTargetChanges";

    /// The variable names become prefix followed by the counter's name.
    void setPrefix(const String& prefix);
    void clear();
    /// Writes the counters to their script variables.
    void publish() const;
};

class GFXDevice
{
public:
    static constexpr std::uint32_t TextureStageCount = 16;
    static constexpr std::uint32_t LightStageCount = 8;
    static constexpr std::uint32_t VertexStreamCount = 4;
    static constexpr std::int32_t WorldStackSize = 24;

    /// Transform slots of applyMatrix: the API's numbers.
    enum MatrixKind : std::int32_t
    {
        MatrixView = 2,
        MatrixProjection = 3,
        MatrixTexture0 = 16,
        MatrixWorld = 256,
    };

    enum GFXDeviceEventType : std::int32_t
    {
        deCreate = 0,
        deInit = 1,
        deDestroy = 2,
        deStartOfFrame = 3,
        deEndOfFrame = 4,
        dePostFrame = 5,
        deLeftStereoFrameRendered = 6,
        deRightStereoFrameRendered = 7,
    };
    using DeviceEventSignal = Signal<bool(GFXDeviceEventType)>;

    /// Kinds of generic shading for drawing without a material.
    enum GenericShadersType : std::int32_t
    {
        GSColor = 0,
        GSTexture = 1,
        GSModColorTexture = 2,
        GSAddColorTexture = 3,
    };

    GFXDevice();

    // ---- Virtual operations, in slot order ------------------------------
    /// Destroys the draw helper, if any.
    virtual void releaseDrawHelper();
    /// The device's draw helper, made on first use.
    GFXDrawHelper* getDrawHelper();
    /// Copies the adapter record into the device.
    virtual void assignAdapter(const GFXAdapter& adapter);
    /// Called by the derived device once its API device works: raises the
    /// init event and makes the common textures.
    virtual void completeInitialization();
    /// Stops being the process-wide device; detaches remaining resources.
    virtual ~GFXDevice();
    /// Creates the API device for the mode and window.
    virtual void initDevice(const GFXVideoMode& mode, PlatformWindow* window) = 0;
    virtual GFXAdapterType adapterType() = 0;
    virtual const GFXAdapter& adapterInfo() const { return mAdapter; }
    virtual void beginDebugEvent(ColorI color, const char* name) = 0;
    virtual void endDebugEvent() = 0;
    virtual void setDebugMarker(ColorI color, const char* name) = 0;
    /// Counts the live resources by kind and prints the counts.
    virtual void listResources(bool unflaggedOnly);
    virtual void flagCurrentResources();
    virtual void clearResourceFlags();
    /// Writes one line per resource of the kinds the filter names, to the
    /// file (through the mount system) or to the console.
    virtual void describeResources(const char* resourceTypes, const char* filePath, bool unflaggedOnly);
    /// Sorts the resources into nine lists, one per kind.
    virtual void collectResources(const char* resourceTypes, bool unflaggedOnly,
                                  Vector<GFXResource*>& textureObjects, Vector<GFXResource*>& textureTargets,
                                  Vector<GFXResource*>& windowTargets, Vector<GFXResource*>& vertexBuffers,
                                  Vector<GFXResource*>& primitiveBuffers, Vector<GFXResource*>& fences,
                                  Vector<GFXResource*>& cubemaps, Vector<GFXResource*>& shaders,
                                  Vector<GFXResource*>& stateBlocks);
    virtual void enumerateVideoModes() = 0;
    /// The first candidate the hardware supports, else GFXFormatR8G8B8A8.
    virtual GFXFormat selectSupportedFormat(GFXTexProfile* profile, const Vector<GFXFormat>& formats,
                                            bool texture, bool mustBlend, bool mustFilter) = 0;

protected:
    /// A new device block for the description.
    virtual GFXStateBlockRef buildStateBlock(const GFXStateBlockSpec& spec) = 0;
    /// Pushes the block; without force only what differs from the current.
    virtual void applyStateBlock(GFXStateBlock* block, bool force) = 0;
    virtual void applyShaderConstBuffer(GFXShaderConstBuffer* buffer) = 0;
    virtual void applyTexture(std::uint32_t stage, GFXTextureObject* texture) = 0;
    virtual void applyLight(std::uint32_t stage, const DeviceLight& light, bool enabled) = 0;
    virtual void applyGlobalAmbient(const ColorF& color) = 0;
    virtual void applyLightMaterial(const DeviceLightMaterial& material) = 0;
    /// Begins the API scene and sets mCanCurrentlyRender to the outcome.
    virtual bool beginSceneInternal() = 0;
    virtual void endSceneInternal() = 0;

public:
    virtual void applyDefaultStates() = 0;

protected:
    virtual void applyMatrix(MatrixKind kind, const MatrixF& matrix) = 0;

public:
    /// A new buffer of numVerts vertices; type 2 is per-draw data.
    virtual GFXVertexBuffer* allocVertexBuffer(std::uint32_t numVerts, const GFXVertexLayout* layout,
                                               std::uint32_t vertexSize, GFXBufferUsage usage) = 0;
    virtual GFXPrimitiveBuffer* allocPrimitiveBuffer(std::uint32_t numIndices, std::uint32_t numPrimitives,
                                                     GFXBufferUsage usage) = 0;
    /// The declaration of the layout, shared between equal layouts; null
    /// when the device has none.
    virtual GFXVertexDecl* allocVertexDecl(const GFXVertexLayout* layout) = 0;

protected:
    virtual void setVertexDecl(const GFXVertexDecl* decl) = 0;
    virtual void setVertexStream(std::uint32_t stream, GFXVertexBuffer* buffer) = 0;
    virtual void setVertexStreamFrequency(std::uint32_t stream, std::uint32_t frequency) = 0;
    /// Applies a pending target change (deactivate, count, activate) and a
    /// pending viewport.
    virtual void _updateRenderTargets() = 0;

public:
    virtual GFXCubemap* createCubemap() = 0;
    virtual GFXTextureTarget* allocTextureTarget() = 0;
    virtual GFXWindowTarget* allocWindowTarget(PlatformWindow* window) = 0;
    virtual float getPixelShaderVersion() const = 0;
    virtual void setPixelShaderVersion(float version) = 0;
    /// Usable sampler stages, at most 16.
    virtual std::uint32_t samplerCount() const = 0;
    virtual std::uint32_t renderTargetCount() const = 0;
    virtual void bindShader(GFXShader* shader, bool force = false) {}
    virtual void unbindShaders(bool force = false) {}
    /// A new, uninitialised shader; null when the device has none.
    virtual GFXShader* createShader() = 0;
    /// Clears the current target: flag 1 colour, 2 depth, 4 stencil.
    virtual void clear(std::uint32_t flags, ColorI color, float z, std::uint32_t stencil) = 0;
    /// Starts a frame: zeroes the counters, raises the start event, begins
    /// the API scene.
    virtual bool beginScene();
    /// Raises the end event, ends the API scene and publishes the counters.
    virtual void endScene();
    virtual bool beginStereoSide();
    virtual bool endStereoSide();
    virtual GFXTexHandle& currentFrameTexture() { return mFrameTexture[mCurrentFrameTexture]; }
    virtual void drawPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
    virtual void drawIndexedPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t minIndex,
                                      std::uint32_t vertexCount, std::uint32_t startIndex,
                                      std::uint32_t primitiveCount) = 0;
    virtual GFXFence* createFence() = 0;
    virtual GFXOcclusionQuery* createOcclusionQuery() { return nullptr; }
    /// The cached block for the description, built on first request. Equal
    /// descriptions share one block; descriptions that only share a hash
    /// get blocks of their own.
    virtual GFXStateBlockRef acquireStateBlock(const GFXStateBlockSpec& spec);
    /// Makes block pending; setting the current block again cancels a
    /// pending change.
    virtual void setStateBlock(GFXStateBlock* block);
    virtual void setStateBlockBySpec(const GFXStateBlockSpec& spec);
    /// The rectangle for pixel-space 2D drawing, clipped to the target; sets
    /// an orthographic projection onto it and the viewport.
    virtual void setClipRect(const RectI& rect) = 0;
    virtual const RectI& getClipRect() const = 0;
    virtual void setFrustum(const ViewFrustum& frustum, bool rotate = true);
    virtual void setFrustum(float left, float right, float bottom, float top, float nearPlane, float farPlane,
                            bool rotate = true);
    virtual void useGenericShaders(GenericShadersType type) {}
    /// Binds shaders for the draw helper's held-back quads, for the next
    /// draw only: what the generic shading of the type gives with stage 0
    /// as the helper and the font batcher set it (the vertex colour alone,
    /// times the texture, or plus the texture's colour and times its alpha),
    /// through the pending world, view and projection; nothing else of the
    /// fixed-function state. False when the device has none for the type;
    /// unbindShaders drops them.
    virtual bool bindBatchShaders(GenericShadersType type) { return false; }
    virtual float texelCenterOffset() const = 0;
    virtual std::uint32_t maxDynamicVertices() = 0;
    virtual std::uint32_t maxDynamicIndices() = 0;
    virtual void verifyStates() {}

    // ---- Process-wide ----------------------------------------------------
    /// The process-wide device, or null.
    static GFXDevice* get() { return smGFXDevice; }
    /// True when a device exists and it is not the null device.
    static bool devicePresent();
    /// Releases the common textures, raises the destroy event and deletes
    /// the device; true.
    static bool destroyDevice();
    /// The device event signal; it outlives every device.
    static DeviceEventSignal& getDeviceEventSignal();
    /// Raises an event; false when a listener stopped it.
    static bool raiseDeviceEvent(GFXDeviceEventType type);
    /// Registers the device layer's script variables.
    static void initConsole();

    /// The order in which colours are written into vertex data: an identity
    /// copy unless the device's API wants another.
    static inline const Swizzle<std::uint8_t, 4>* smGFXVertexColorSwizzle = &SwizzleNull;

    // Script-visible switches of the device layer.
    static inline bool smWireframe = false;
    static inline bool smDisassembleAllShaders = false;
    static inline bool smDisableOcclusionQuery = false;
    static inline bool smDisableVSync = true;
    static inline float smForcedPixVersion = -1.0f;

    // ---- Textures ----------------------------------------------------------
    void bindTexture(std::uint32_t stage, GFXTextureObject* texture);
    void bindCubemap(std::uint32_t stage, GFXCubemap* cubemap);

    // ---- State blocks ------------------------------------------------------
    GFXStateBlock* getStateBlock() const { return mCurrentStateBlock; }
    GFXStateBlock* getPendingStateBlock() const { return mNewStateBlock; }
    /// Blocks the cache holds.
    std::uint32_t getStateBlockCacheSize() const;
    void setShaderConstBuffer(GFXShaderConstBuffer* buffer) { mCurrentShaderConstBuffer = buffer; }

    // ---- Vertex and index data -------------------------------------------
    /// Binds buffer (or none) to a stream with an instancing frequency; a
    /// buffer on stream 0 makes its layout current.
    void bindVertexBuffer(GFXVertexBuffer* buffer, std::uint32_t stream = 0, std::uint32_t frequency = 0);
    void applyVertexLayout(GFXVertexLayout* layout);
    void bindPrimitiveBuffer(GFXPrimitiveBuffer* buffer);
    GFXVertexBuffer* getVertexBuffer(std::uint32_t stream) const;
    GFXPrimitiveBuffer* getPrimitiveBuffer() const { return mCurrentPrimitiveBuffer; }
    /// Draws record index of the bound primitive buffer.
    void drawBufferPrimitive(std::uint32_t index);
    void drawBufferPrimitive(const GFXPrimitiveRecord& record);
    void drawBufferPrimitives();

    // ---- Matrices and frustum ----------------------------------------------
    void pushWorldMatrix();
    void popWorldMatrix();
    void setWorldMatrix(const MatrixF& matrix);
    void multiplyWorldMatrix(const MatrixF& matrix);
    const MatrixF& getWorldMatrix() const { return mWorldMatrix[mWorldStackIndex]; }
    std::int32_t getWorldStackDepth() const { return mWorldStackIndex; }
    void setProjectionMatrix(const MatrixF& matrix);
    const MatrixF& getProjectionMatrix() const { return mProjectionMatrix; }
    void setViewMatrix(const MatrixF& matrix);
    const MatrixF& getViewMatrix() const { return mViewMatrix; }
    void setOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane,
                  bool rotate = false);
    void getFrustum(float* left, float* right, float* bottom, float* top, float* nearPlane, float* farPlane,
                    bool* isOrtho) const;
    const ViewFrustum& getFrustum() const { return mFrustum; }
    /// Pixels per unit at the near plane, from the viewport and frustum.
    Point2F getWorldToScreenScale() const;

    // ---- Stereo --------------------------------------------------------------
    /// The view tangents of one eye: up, down, left, right.
    struct EyeFovPort
    {
        float upTan = 0.0f;
        float downTan = 0.0f;
        float leftTan = 0.0f;
        float rightTan = 0.0f;
    };
    enum RenderStyle : std::int32_t
    {
        RS_Standard = 0,
        RS_StereoSideBySide = 1,
    };
    // The stereo setters only store; the renderers read the values back.
    void setRenderStyle(std::int32_t style) { mCurrentRenderStyle = style; }
    std::int32_t getRenderStyle() const { return mCurrentRenderStyle; }
    void setProjectionOffset(const Point2F& offset) { mStereoProjectionOffset = offset; }
    const Point2F& getProjectionOffset() const { return mStereoProjectionOffset; }
    void setStereoEyeOffsets(const Point3F* offsets);
    const Point3F* getStereoEyeOffsets() const { return mStereoEyeOffsets; }
    /// Keeps the inverses too.
    void setStereoEyeTransforms(const MatrixF* transforms);
    const MatrixF* getStereoEyeTransforms() const { return mStereoEyeTransforms; }
    const MatrixF* getInverseStereoEyeTransforms() const { return mStereoInverseEyeTransforms; }
    void setStereoFovPorts(const EyeFovPort* ports);
    const EyeFovPort* getStereoFovPorts() const { return mStereoFovPorts; }
    void setStereoViewports(const RectI* viewports);
    const RectI* getStereoViewports() const { return mStereoViewports; }
    void setStereoTargets(GFXTextureTarget* const* targets);
    GFXTextureTarget* getStereoTarget(std::uint32_t eye) const { return mStereoTargets[eye & 1u]; }
    /// -1: stereo target 0 becomes active with the viewport covering it
    /// (nothing when null). 0 or 1: that eye's target becomes active when
    /// present, and the viewport becomes the eye's viewport in every case.
    void activateStereoTarget(std::int32_t eye);

    // ---- Fixed-function lighting -------------------------------------------
    /// Enables the stage with a copy of light, or disables it (keeping the
    /// old record) when light is null.
    void setLight(std::uint32_t stage, const DeviceLight* light);
    void setLightMaterial(const DeviceLightMaterial& material);
    void setGlobalAmbientColor(const ColorF& color);
    const ColorF& getGlobalAmbientColor() const { return mGlobalAmbientColor; }

    // ---- Render targets and frames -----------------------------------------
    /// Makes target current (activated by the next application); with
    /// updateViewport the viewport covers it whole.
    void setActiveRenderTarget(GFXTarget* target, bool updateViewport = true);
    void pushActiveRenderTarget();
    void popActiveRenderTarget();
    GFXTarget* getActiveRenderTarget() const { return mCurrentRT; }
    /// Stores the rectangle clipped to the current target; negative sizes
    /// and rectangles outside it become empty.
    void setViewport(const RectI& rect);
    const RectI& getViewport() const { return mViewport; }
    GFXDeviceStatistics& getDeviceStatistics() { return mStats; }
    bool canCurrentlyRender() const { return mCanCurrentlyRender; }
    bool allowRender() const { return mAllowRender; }
    void setAllowRender(bool allow) { mAllowRender = allow; }

    /// Pushes the changed parts of the pending state to the API; with force
    /// everything, leaving the flags as they are.
    void applyPendingState(bool force);
    /// True while a setter's change waits for the next application.
    bool isStateDirty() const { return mStateDirty; }
    /// The next draw applies the pending state again (after a reset).
    void markStateDirty() { mStateDirty = true; }

    // ---- Held-back 2D draws -----------------------------------------------
    // The draw helper may hold pixel-space quads back and draw many in one
    // call. Every operation that reads the device state or the pixels (a
    // draw, a clear, a target change, a scene's start or end, a present, a
    // read-back, a texture lock) draws them first, so that every pixel comes
    // out as if each quad had been drawn when it was asked for. A device
    // whose bindShader reaches the API at once must flush before it.

    /// True while world, view, projection and viewport are what the last
    /// setClipRect made of a non-empty rectangle with an identity view: the
    /// target's pixel space, clipped to getClipRect.
    bool isClipRectSpace() const { return mClipRectSpace; }
    /// Raised by the draw helper while it holds quads back.
    void setDrawBatchPending(bool pending) { mDrawBatchPending = pending; }
    /// Draws what the draw helper holds back, if anything.
    void flushDrawBatch()
    {
        if (mDrawBatchPending)
            flushHeldDraws();
    }

    /// The pending state a held-back draw sets for itself: captured before
    /// it and restored after, so that the caller finds the state it set.
    struct PendingState
    {
        GFXStateBlockRef stateBlock;
        GFXTexHandle texture0;
        GFXCubemapHandle cubemap0;
        bool cubemapInStage0 = false;
        GFXVertexBufferRef vertexBuffer0;
        std::uint32_t frequency0 = 0;
        GFXVertexDecl* vertexDecl = nullptr;
        GFXShaderConstBuffer* shaderConstBuffer = nullptr;
        MatrixF world{true};
        MatrixF view{true};
        MatrixF projection{true};
        RectI viewport;
        RectI clipRect;
        bool clipRectSpace = false;
    };
    PendingState capturePendingState() const;
    void restorePendingState(const PendingState& state);

    // ---- Other -------------------------------------------------------------
    /// The modes the device can show full screen.
    const Vector<GFXVideoMode>& getVideoModeList() const { return mVideoModeList; }
    GFXCardProfiler* getCardProfiler() const { return mCardProfiler; }
    GFXTextureManager* getTextureManager() const { return mTextureManager; }
    /// The timer restarted at every beginScene.
    PlatformTimer* getFrameTimer() const { return mFrameTime.get(); }
    GFXResource* getResourceListHead() const { return mResourceListHead; }
    bool isInitialized() const { return mInitialized; }

protected:
    /// The common start of every draw: the non-forced application when a
    /// setter changed something, then the shader constants.
    void prepareDraw();
    /// Counts a draw of primitiveCount primitives (times the instancing
    /// frequency of stream 0 when it is 2 or more).
    void countDraw(std::uint32_t primitiveCount);

    /// See isClipRectSpace: raised by a device's setClipRect, lowered by
    /// every setter of a transform, the viewport or the target.
    bool mClipRectSpace = false;

    GFXAdapter mAdapter;
    Vector<GFXVideoMode> mVideoModeList;
    GFXCardProfiler* mCardProfiler = nullptr;
    bool mCanCurrentlyRender = false;
    bool mAllowRender = true;
    std::int32_t mCurrentRenderStyle = 0;
    bool mInitialized = false;
    GFXDeviceStatistics mStats;

    GFXShaderConstBuffer* mCurrentShaderConstBuffer = nullptr;

    std::vector<StrongRef<GFXTarget>> mRTStack;
    StrongRef<GFXTarget> mCurrentRT;
    StrongRef<GFXTarget> mRTDeactivate;
    bool mRTDirty = false;
    RectI mViewport;
    bool mViewportDirty = false;

    GFXTextureManager* mTextureManager = nullptr;
    /// The API's channel orders for colours and image data; null when the
    /// device copies them as they are.
    const Swizzle<std::uint8_t, 4>* mDeviceSwizzle32 = nullptr;
    const Swizzle<std::uint8_t, 3>* mDeviceSwizzle24 = nullptr;

private:
    friend class GFXResource;

    struct CachedStateBlock
    {
        GFXStateBlockSpec spec;
        GFXStateBlockRef block;
    };

    /// Applies one sampler stage by its kind.
    void applyTextureStage(std::uint32_t stage);
    bool checkTextureStage(std::uint32_t stage, const char* caller) const;

    void flushHeldDraws();

    GFXResource* mResourceListHead = nullptr;
    bool mStateDirty = false;
    bool mDrawBatchPending = false;

    enum TexType : std::int32_t
    {
        TexTypeTexture = 0,
        TexTypeCubemap = 1,
    };
    GFXTexHandle mCurrentTexture[TextureStageCount];
    GFXTexHandle mNewTexture[TextureStageCount];
    GFXCubemapHandle mCurrentCubemap[TextureStageCount];
    GFXCubemapHandle mNewCubemap[TextureStageCount];
    TexType mTexType[TextureStageCount] = {};
    bool mTextureDirty[TextureStageCount] = {};
    bool mTexturesDirty = false;

    // Each entry keeps the description it was requested with: a device may
    // build a block that does not echo it, and a CRC-32 can collide.
    std::unordered_map<std::uint32_t, std::vector<CachedStateBlock>> mStateBlockCache;
    bool mStateBlockDirty = false;
    GFXStateBlockRef mCurrentStateBlock;
    GFXStateBlockRef mNewStateBlock;

    DeviceLight mLight[LightStageCount];
    bool mLightEnable[LightStageCount] = {};
    bool mLightDirty[LightStageCount] = {};
    bool mLightsDirty = false;
    ColorF mGlobalAmbientColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mGlobalAmbientColorDirty = false;
    DeviceLightMaterial mLightMaterial;
    bool mLightMaterialDirty = false;

    MatrixF mWorldMatrix[WorldStackSize];
    bool mWorldMatrixDirty = false;
    std::int32_t mWorldStackIndex = 0;
    MatrixF mProjectionMatrix{true};
    bool mProjectionMatrixDirty = false;
    MatrixF mViewMatrix{true};
    bool mViewMatrixDirty = false;
    ViewFrustum mFrustum;
    Point2F mStereoProjectionOffset{0.0f, 0.0f};
    Point3F mStereoEyeOffsets[2];
    MatrixF mStereoEyeTransforms[2];
    MatrixF mStereoInverseEyeTransforms[2];
    EyeFovPort mStereoFovPorts[2];
    RectI mStereoViewports[2];
    StrongRef<GFXTextureTarget> mStereoTargets[2];

    GFXVertexBufferRef mCurrentVertexBuffer[VertexStreamCount];
    bool mVertexBufferDirty[VertexStreamCount] = {};
    std::uint32_t mVertexBufferFrequency[VertexStreamCount] = {};
    bool mVertexBufferFrequencyDirty[VertexStreamCount] = {};
    GFXVertexDecl* mCurrVertexDecl = nullptr;
    bool mVertexDeclDirty = false;
    GFXPrimitiveBufferRef mCurrentPrimitiveBuffer;
    bool mPrimitiveBufferDirty = false;

    GFXTexHandle mFrameTexture[2];
    std::uint32_t mCurrentFrameTexture = 0;

    std::unique_ptr<PlatformTimer> mFrameTime;
    GFXDrawHelper* mDrawHelper = nullptr;

    static inline GFXDevice* smGFXDevice = nullptr;
};

/// Saves the viewport, projection and view and pushes the world matrix;
/// restores them on restore() or, when asked, on destruction.
class GFXTransformGuard
{
public:
    explicit GFXTransformGuard(bool restoreOnDestruction = true);
    ~GFXTransformGuard();
    GFXTransformGuard(const GFXTransformGuard&) = delete;
    GFXTransformGuard& operator=(const GFXTransformGuard&) = delete;

    void save();
    void restore();

private:
    bool mRestoreOnDestruction;
    bool mSaved = false;
    RectI mViewport;
    MatrixF mProjection{true};
    MatrixF mView{true};
};

/// The process-wide device, or null.
inline GFXDevice* GFX()
{
    return GFXDevice::get();
}
