// DecalData: what decals of one kind share: the material they draw with,
// their size and the on-screen sizes at which they fade out.
//
// Contract: main thread only. The material instance is owned by the data.
#pragma once

#include <memory>

#include "console/sim/dataBlock.h"
#include "core/util/str.h"
#include "materials/baseMatInstance.h"

class DecalData : public SimDataBlock
{
public:
    DecalData();
    ~DecalData() override;

    /// The material's name.
    String materialName;
    std::unique_ptr<BaseMatInstance> matInst;
    /// Width and height in metres before a decal's own scale.
    float size = 5.0f;
    /// Decals smaller on screen than the start radius (pixels) begin to fade
    /// and are gone below the end radius.
    float startPixRadius = 2.0f;
    float endPixRadius = 1.0f;
    /// The decal's geometry keeps the clipped surface's normals unless set.
    bool skipVertexNormals = false;
};
