// One decal: its draw priority, its placement and its size on screen.
#include "qnr/decal/decalInstance.h"

#include <limits>

#include "math/mPoint3.h"
#include "qnr/decal/decalData.h"

// Works out draw priority, placement and screen size from the decal's own fields, asking the
// datablock for a default priority and whether screen-size fading is on.
std::uint8_t DecalInstance::getRenderPriority() const
{
    return renderPriority ? renderPriority : (dataBlock ? dataBlock->renderPriority : 0);
}

void DecalInstance::getWorldMatrix(MatrixF* matrix) const
{
    matrix->setColumn(0, tangent);
    matrix->setColumn(1, mCross(normal, tangent));
    matrix->setColumn(2, normal);
    matrix->setPosition(position);
}

float DecalInstance::calcPixelSize(std::uint32_t viewportHeight, const Point3F& cameraPos,
                                   float worldToScreenY) const
{
    if (dataBlock && dataBlock->fadeStartPixelSize < 0.0f)
        return std::numeric_limits<float>::max();
    const float distance = (cameraPos - position).length() - size * 0.5f;
    if (distance <= 0.0f)
        return std::numeric_limits<float>::max();
    // Size 2 seen from 11 units leaves a distance of 10; with scale 300 and height 600 the result
    // is 2 / 10 * 300 * 2 = 120.
    return size / distance * worldToScreenY * (float(viewportHeight) / 300.0f);
}
