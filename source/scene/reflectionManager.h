// ReflectionManager: the one list of registered reflectors. Once per 3D view
// render it updates the most overdue of them within a time budget. It also
// keeps the refraction texture: a scaled copy of the active render target,
// taken at most once per frame and stereo eye, when water first asks.
//
// Contract: main thread only. Made and deleted by the "ReflectionManager"
// module; get answers null outside it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/gfxDevice.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxTextureObject.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "platform/platformTimer.h"

class BaseMatInstance;
class ReflectorBase;

/// The camera a reflection update serves.
struct ReflectionCameraQuery
{
    MatrixF cameraMatrix{true};
    float fov = 1.5707964f;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    /// Side-by-side stereo: each eye's camera-to-world transform, as the
    /// view handed them to the device.
    MatrixF eyeTransforms[2]{MatrixF(true), MatrixF(true)};
};

class ReflectionManager
{
public:
    /// Without a timer the platform's is used; tests give their own.
    explicit ReflectionManager(std::unique_ptr<PlatformTimer> timer = nullptr);
    virtual ~ReflectionManager();
    ReflectionManager(const ReflectionManager&) = delete;
    ReflectionManager& operator=(const ReflectionManager&) = delete;

    static ReflectionManager* get() { return smInstance; }

    void registerReflector(ReflectorBase* reflector);
    void unregisterReflector(ReflectorBase* reflector);
    const std::vector<ReflectorBase*>& getReflectors() const { return mReflectors; }

    /// Scores every reflector and updates them best first until the
    /// "$pref::Reflect::frameLimitMS" share of timeSlice is spent;
    /// reflectors scoring 1000 or more never end the walk.
    virtual void update(float timeSlice, const Point2I& extent, const ReflectionCameraQuery& query);
    /// The same with the update's start time given (the frame's time).
    void update(float timeSlice, const Point2I& extent, const ReflectionCameraQuery& query,
                std::uint32_t startMs);
    std::uint32_t getLastUpdateMs() const { return mLastUpdateMs; }

    /// The format of every reflection texture and cube map.
    GFXFormat getReflectFormat() const { return mReflectFormat; }
    void setReflectFormat(GFXFormat format) { mReflectFormat = format; }
    /// A new reflection texture of that size in the reflection format; an
    /// empty handle without a device.
    GFXTexHandle allocRenderTarget(const Point2I& size);

    /// The active render target scaled by "$pref::Reflect::refractTexScale",
    /// copied when the frame or eye has not copied it yet; an empty handle
    /// when the scaled size is empty or out of range, the last texture
    /// without an active target.
    GFXTexHandle getRefractTex();

    /// The instance reflections draw in place of base: made once per base
    /// instance and kept in its "Reflection" hook. Until materials can
    /// generate their reflection variant, base itself (null for null).
    BaseMatInstance* getReflectionMaterial(BaseMatInstance* base);

    static float smRefractTexScale;
    static std::int32_t smFrameLimitMs;
    static void initConsole();
    static void shutdownConsole();

private:
    bool onDeviceEvent(GFXDevice::GFXDeviceEventType type);

    static ReflectionManager* smInstance;
    std::unique_ptr<PlatformTimer> mTimer;
    std::vector<ReflectorBase*> mReflectors;
    std::uint32_t mLastUpdateMs = 0;
    GFXFormat mReflectFormat = GFXFormatR8G8B8A8;
    GFXTexHandle mRefractTex;
    GFXFormat mRefractFormat = GFXFormatR8G8B8A8;
    bool mRefractTexDirty = true;
};

/// Plane reflections render into textures of this profile.
extern GFXTexProfile ReflectRenderTargetProfile;
/// The refraction texture's profile.
extern GFXTexProfile RefractTextureProfile;
