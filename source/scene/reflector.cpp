// Reflector registration and scoring.
#include "scene/reflector.h"

#include <algorithm>

#include "gfx/gfxDevice.h"
#include "gfx/gfxOcclusionQuery.h"
#include "scene/reflectionManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"

ReflectorBase::ReflectorBase()
{
    // With no device the query stays null, and calcScore then skips the occlusion test altogether.
    if (GFXDevice* device = GFXDevice::get())
        mOcclusionQuery = device->createOcclusionQuery();
}

ReflectorBase::~ReflectorBase()
{
    // Leave the manager's list first, so that it holds no pointer to a dead reflector. In a
    // destructor the virtual call runs this class's version.
    unregisterReflector();
    delete mOcclusionQuery;
}

void ReflectorBase::registerReflector(SceneObject* object, ReflectorDesc* desc)
{
    // A second call changes nothing: the first object and description stay until
    // unregisterReflector.
    if (mEnabled)
        return;
    mEnabled = true;
    mObject = object;
    mDesc = desc;
    if (ReflectionManager* manager = ReflectionManager::get())
        manager->registerReflector(this);
}

void ReflectorBase::unregisterReflector()
{
    if (!mEnabled)
        return;
    if (ReflectionManager* manager = ReflectionManager::get())
        manager->unregisterReflector(this);
    mEnabled = false;
}

float ReflectorBase::calcScore(const ReflectParams& params)
{
    if (mDesc && mDesc->mUseOcclusionQuery && mOcclusionQuery)
    {
        const auto status = mOcclusionQuery->getStatus(false);
        // While an answer is pending, mOccluded keeps its last value.
        mQueryPending = status == GFXOcclusionQuery::Waiting;
        if (status == GFXOcclusionQuery::Occluded)
            mOccluded = true;
        else if (status == GFXOcclusionQuery::NotOccluded)
            mOccluded = false;
    }

    if (!mEnabled || !mDesc || !mObject || mOccluded || params.culler.isBoxOutside(mObject->getWorldBox()))
        mScore = 0.0f;
    else if (mDesc->mPriority == -1.0f)
        mScore = kAlwaysScore;
    else
    {
        // Unsigned subtraction survives a clock wrap. With a rate of 15 ms, 45 ms elapsed and
        // priority 2, the score is (45 / 15 - 1) * 2 = 4. A rate of 0 is raised to 1 to avoid
        // dividing by zero.
        const std::uint32_t elapsed = params.startOfUpdateMs - mLastUpdateMs;
        const auto rate = static_cast<float>(std::max(mDesc->mMaxRateMs, 1));
        mScore = std::max(static_cast<float>(elapsed) / rate - 1.0f, 0.0f) * mDesc->mPriority;
    }
    return mScore;
}

void setReflectionMaterialDelegate(SceneRenderState& state)
{
    if (ReflectionManager* manager = ReflectionManager::get())
        state.getMaterialDelegate() =
            SceneRenderState::MatDelegate::fromMethod<&ReflectionManager::getReflectionMaterial>(manager);
}
