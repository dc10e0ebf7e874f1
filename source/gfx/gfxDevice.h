// The graphics device: the one active device the engine draws through. The
// base keeps the rendering state in a cache: setters record a pending value
// and raise change flags, and nothing reaches the API until the pending
// state is applied just before a draw.
//
// Contract: main thread only. Without an active device drawing calls do
// nothing. A device stays active until it is replaced or destroyed. Out of
// range stages and stack overflows are refused with an error line.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxStructs.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mRect.h"

/// A position with a colour, the vertex of immediate drawing.
struct GFXVertexPC
{
    Point3F point;
    ColorI color;
};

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

class PlatformWindow;

/// Something the device renders into.
class GFXTarget : public StrongRefBase
{
public:
    /// Size in pixels.
    virtual Point2I getSize() { return Point2I(0, 0); }
    /// Makes the target the API's current one; called by the device only.
    virtual void activate() {}
    /// Finishes drawing into the target when another becomes current.
    virtual void deactivate() {}
};

/// What the device renders a window into.
class GFXWindowTarget : public GFXTarget
{
public:
    /// Adapts the target to the window's new size or mode.
    virtual void resetForWindow() {}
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
    static constexpr std::uint32_t LightStageCount = 8;
    static constexpr std::int32_t WorldStackSize = 24;
    /// Transform slots of applyMatrix.
    enum MatrixKind : std::int32_t
    {
        MatrixView = 2,
        MatrixProjection = 3,
        MatrixWorld = 256,
    };

    GFXDevice();
    /// Stops being the active device.
    virtual ~GFXDevice();
    GFXDevice(const GFXDevice&) = delete;
    GFXDevice& operator=(const GFXDevice&) = delete;

    /// The active device, or null.
    static GFXDevice* get() { return smActive; }
    /// Makes device (or null) the active device.
    static void setActive(GFXDevice* device) { smActive = device; }

    // --- State blocks -----------------------------------------------------
    /// The cached block for the description, built on first request. Equal
    /// descriptions share one block; descriptions that only share a hash
    /// get blocks of their own.
    virtual GFXStateBlockRef acquireStateBlock(const GFXStateBlockSpec& spec);
    /// Makes block pending; setting the current block again cancels a
    /// pending change.
    virtual void setStateBlock(GFXStateBlock* block);
    void setStateBlockBySpec(const GFXStateBlockSpec& spec);
    GFXStateBlock* getStateBlock() const { return mCurrentStateBlock; }
    /// Blocks the cache holds.
    std::uint32_t getStateBlockCacheSize() const;

    // --- Matrices ---------------------------------------------------------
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

    // --- Fixed-function lighting ------------------------------------------
    /// Enables the stage with a copy of light, or disables it (keeping the
    /// old record) when light is null.
    void setLight(std::uint32_t stage, const DeviceLight* light);
    void setLightMaterial(const DeviceLightMaterial& material);
    void setGlobalAmbientColor(const ColorF& color);
    const ColorF& getGlobalAmbientColor() const { return mGlobalAmbientColor; }

    // --- Render targets and frames -----------------------------------------
    /// Makes target current (activated by the next application); with
    /// updateViewport the viewport covers it whole.
    void setActiveRenderTarget(GFXTarget* target, bool updateViewport = true);
    void pushActiveRenderTarget();
    void popActiveRenderTarget();
    GFXTarget* getActiveRenderTarget() const { return mCurrentRT; }
    /// Stores the rectangle clipped to the current target; a rectangle
    /// outside it becomes empty.
    void setViewport(const RectI& rect);
    const RectI& getViewport() const { return mViewport; }

    /// Starts a frame: zeroes the counters and begins the API scene.
    bool beginScene();
    /// Ends the API scene and publishes the counters.
    void endScene();
    GFXDeviceStatistics& getDeviceStatistics() { return mStats; }
    bool canCurrentlyRender() const { return mCanCurrentlyRender; }

    /// Pushes the changed parts of the pending state to the API; with force
    /// everything, leaving the flags as they are.
    void applyPendingState(bool force);
    /// True while a setter's change waits for the next application.
    bool isStateDirty() const { return mStateDirty; }

    /// Draws count vertices as one primitive of the type.
    virtual void drawImmediate(GFXPrimType type, const GFXVertexPC* vertices, std::uint32_t count) = 0;

    /// The modes the device can show full screen.
    const Vector<GFXVideoMode>& getVideoModeList() const { return mVideoModeList; }
    /// A target for the window; null when the device cannot make one. The
    /// window keeps a counted reference.
    virtual GFXWindowTarget* createWindowTarget(PlatformWindow* window) { return nullptr; }

protected:
    // API hooks of the pending-state application; the base does nothing.
    /// A new device block for the description.
    virtual GFXStateBlockRef buildStateBlock(const GFXStateBlockSpec& spec);
    virtual void applyStateBlock(GFXStateBlock* block, bool force) {}
    virtual void applyMatrix(MatrixKind kind, const MatrixF& matrix) {}
    virtual void applyLight(std::uint32_t stage, const DeviceLight& light, bool enabled) {}
    virtual void applyLightMaterial(const DeviceLightMaterial& material) {}
    /// Begins the API scene and sets mCanCurrentlyRender to the outcome.
    virtual bool beginSceneInternal()
    {
        mCanCurrentlyRender = true;
        return true;
    }
    virtual void endSceneInternal() { mCanCurrentlyRender = false; }
    /// Applies a pending target change (activate, count) and viewport.
    virtual void updateRenderTargets();

    GFXDeviceStatistics mStats;
    bool mCanCurrentlyRender = false;

    std::vector<StrongRef<GFXTarget>> mRTStack;
    StrongRef<GFXTarget> mCurrentRT;
    StrongRef<GFXTarget> mRTDeactivate;
    bool mRTDirty = false;
    RectI mViewport;
    bool mViewportDirty = false;

    Vector<GFXVideoMode> mVideoModeList;

private:
    bool mStateDirty = false;

    std::unordered_map<std::uint32_t, std::vector<GFXStateBlockRef>> mStateBlockCache;
    bool mStateBlockDirty = false;
    GFXStateBlockRef mCurrentStateBlock;
    GFXStateBlockRef mNewStateBlock;

    MatrixF mWorldMatrix[WorldStackSize];
    bool mWorldMatrixDirty = false;
    std::int32_t mWorldStackIndex = 0;
    MatrixF mProjectionMatrix{true};
    bool mProjectionMatrixDirty = false;
    MatrixF mViewMatrix{true};
    bool mViewMatrixDirty = false;

    DeviceLight mLight[LightStageCount];
    bool mLightEnable[LightStageCount] = {};
    bool mLightDirty[LightStageCount] = {};
    bool mLightsDirty = false;
    ColorF mGlobalAmbientColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mGlobalAmbientColorDirty = false;
    DeviceLightMaterial mLightMaterial;
    bool mLightMaterialDirty = false;

    static inline GFXDevice* smActive = nullptr;
};
