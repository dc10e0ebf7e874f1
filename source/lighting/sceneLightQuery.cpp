// Scoring and handing out the lights of one object.
#include "lighting/sceneLightQuery.h"

#include <algorithm>
#include <limits>

#include "lighting/lightManager.h"

void SceneLightQuery::clear()
{
    mLights.clear();
    mScores.clear();
}

void SceneLightQuery::initFromCamera(const Point3F& position, const Point3F&, float viewDistance)
{
    initFromSphere(position, viewDistance);
}

void SceneLightQuery::initFromSphere(const Point3F& center, float radius)
{
    mCenter = center;
    mRadius = radius;
    clear();
}

void SceneLightQuery::initFromBox(const Box3F& box)
{
    const Point3F center = (box.minExtents + box.maxExtents) * 0.5f;
    initFromSphere(center, (box.maxExtents - center).length());
}

void SceneLightQuery::scoreLights()
{
    clear();
    LightManager* manager = LightManager::findActive();
    if (!manager)
        return;
    // The sun outranks every other light; it is the only one scored so far,
    // so the list is sorted as it stands.
    if (LightInfo* sun = manager->getSpecialLight(LightManager::slSunLightType, true))
    {
        mLights.push_back(sun);
        mScores.push_back(std::numeric_limits<float>::max());
    }
}

void SceneLightQuery::copyLights(LightInfo** out, std::uint32_t capacity)
{
    if (mLights.empty())
        scoreLights();
    const std::size_t count = std::min<std::size_t>({capacity, mMaxLights, mLights.size()});
    for (std::size_t i = 0; i < count && mScores[i] > 0.0f; ++i)
        out[i] = mLights[i];
}
