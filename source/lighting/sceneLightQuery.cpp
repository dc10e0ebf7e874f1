// Scoring and handing out the lights of one object.
#include "lighting/sceneLightQuery.h"

#include <algorithm>
#include <limits>

#include "lighting/lightManager.h"
#include "math/mColor.h"

// Ranks the frame's lights against a sphere that stands for one object and hands out the
// strongest. The init calls set the sphere and empty the list, which makes the next copyLights
// score afresh. Scores are stored in the shared lights and read back while copying, so copy a
// query's result before another query scores the same lights.
void SceneLightQuery::clear()
{
    mLights.clear();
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
    // Half the box's diagonal: a box from (0,0,0) to (2,2,2) gets centre (1,1,1) and radius 1.73.
    initFromSphere(center, (box.maxExtents - center).length());
}

void SceneLightQuery::scoreLights()
{
    clear();
    LightManager* manager = LightManager::findActive();
    if (!manager)
        return;
    mLights = manager->getFrameLights();
    const LightInfo* sun = manager->getSpecialLight(LightManager::slSunLightType, true);
    for (LightInfo* light : mLights)
    {
        float score = 0.0f;
        const LightInfo::Type type = light->getType();
        if (type == LightInfo::Point || type == LightInfo::Spot)
        {
            const float reach = light->getRange().x + mRadius;
            // Positive only where the light's range overlaps the sphere. Range 10, radius 2 and a
            // light 5 away give 144 - 25 = 119, a factor of 0.000119; the factor stops growing at
            // a margin of one million.
            const float margin = reach * reach - (mCenter - light->getPosition()).lenSquared();
            const float distance = margin > 0.0f ? std::min(1.0f, margin / 1000000.0f) : 0.0f;
            const ColorF& color = light->getColor();
            const float luminance =
                (color.red * 0.2125f + color.green * 0.7154f + color.blue * 0.0721f) * light->getBrightness();
            score = light->getPriority() * luminance * distance;
        }
        else if (light == sun)
            score = std::numeric_limits<float>::max();
        light->setScore(score);
    }
    std::sort(mLights.begin(), mLights.end(),
              [](const LightInfo* a, const LightInfo* b) { return a->getScore() > b->getScore(); });
}

void SceneLightQuery::copyLights(LightInfo** out, std::uint32_t capacity)
{
    if (mLights.empty())
        scoreLights();
    const std::size_t count = std::min<std::size_t>({capacity, mMaxLights, mLights.size()});
    // The list is sorted by falling score, so the first score that is not positive ends the copy.
    for (std::size_t i = 0; i < count && mLights[i]->getScore() > 0.0f; ++i)
        out[i] = mLights[i];
}
