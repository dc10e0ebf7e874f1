// Reflectors render the scene into textures that reflective objects sample.
// ReflectorDesc says how (size, distances, types, priority, rate);
// ReflectorBase is what every reflector shares: registration with the
// reflection manager, the occlusion query and the score that decides which
// reflectors update this frame.
//
// Contract: main thread only. A reflector stays registered until it
// unregisters or is destroyed.
#pragma once

#include <cstdint>
#include <memory>

#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/viewFrustum.h"
#include "scene/reflectorDesc.h"

class GFXOcclusionQuery;
class SceneObject;
class SceneRenderState;

/// What one reflection update knows of the view it serves.
struct ReflectParams
{
    MatrixF cameraMatrix{true};
    /// Tests are non-const, so readers get their own copy to update.
    mutable ViewFrustum culler;
    Point2I viewportExtent{0, 0};
    std::uint32_t startOfUpdateMs = 0;
    /// The camera's lens, for reflectors that render from a mirrored camera.
    float fov = 1.5707964f;
    float nearDist = 0.1f;
    float farDist = 1000.0f;
    /// Side-by-side stereo: each eye's camera-to-world transform.
    MatrixF eyeTransforms[2]{MatrixF(true), MatrixF(true)};
};

/// Makes the render state draw materials in their reflection variant.
void setReflectionMaterialDelegate(SceneRenderState& state);

class ReflectorBase
{
public:
    /// Score of a reflector whose description asks for every frame.
    static constexpr float kAlwaysScore = 1000.0f;

    ReflectorBase();
    virtual ~ReflectorBase();
    ReflectorBase(const ReflectorBase&) = delete;
    ReflectorBase& operator=(const ReflectorBase&) = delete;

    /// Joins the manager's list unless already there.
    virtual void registerReflector(SceneObject* object, ReflectorDesc* desc);
    virtual void unregisterReflector();
    /// Stores and returns this frame's score: 0 when disabled, occluded or
    /// out of view, 1000 for priority -1, else how overdue it is times its
    /// priority.
    virtual float calcScore(const ReflectParams& params);
    virtual void updateReflection(const ReflectParams& params) {}

    bool isEnabled() const { return mEnabled; }
    bool isRendering() const { return mIsRendering; }
    bool isOccluded() const { return mOccluded; }
    /// The query its object's occluder is drawn into; null without one.
    GFXOcclusionQuery* getOcclusionQuery() const { return mOcclusionQuery; }
    /// The last query still waits for its answer (as of the last score).
    bool isQueryPending() const { return mQueryPending; }
    SceneObject* getObject() const { return mObject; }
    ReflectorDesc* getDesc() const { return mDesc; }
    float getScore() const { return mScore; }
    void setScore(float score) { mScore = score; }
    std::uint32_t getLastUpdateMs() const { return mLastUpdateMs; }
    void setLastUpdateMs(std::uint32_t ms) { mLastUpdateMs = ms; }

protected:
    bool mQueryPending = false;
    bool mEnabled = false;
    bool mIsRendering = false;
    GFXOcclusionQuery* mOcclusionQuery = nullptr;
    bool mOccluded = false;
    SceneObject* mObject = nullptr;
    ReflectorDesc* mDesc = nullptr;
    float mScore = 0.0f;
    std::uint32_t mLastUpdateMs = 0;
};
