// CubemapData: a script-declared object naming the six face images of a
// static cube map. Materials, the sky box and water ask it to build the cube
// map the first time they need it, then bind mCubemap.
//
// Contract: createMap builds once; a face that fails to load leaves mCubemap
// as it was (null the first time) and the next call tries again. Main thread
// only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "gfx/gfxCubemap.h"
#include "gfx/gfxTextureObject.h"

/// The console types of fields that name a CubemapData.
extern std::int32_t TypeCubemapDataRef;

class CubemapData : public SimObject
{
public:
    static constexpr std::uint32_t FaceCount = 6;

    static ConcreteClassRep<CubemapData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    CubemapData() = default;
    ~CubemapData() override;

    bool onAdd() override;

    /// Loads the faces and builds the cube map unless one exists.
    void createMap();
    /// Loads the faces again and replaces the cube map; on a failed face the
    /// old cube map stays.
    void updateFaces();

    GFXCubemapHandle mCubemap;
    /// Face order: -X, +X, -Z, +Z, -Y, +Y.
    String mCubeFaceFile[FaceCount];
    GFXTexHandle mCubeFace[FaceCount];

private:
    /// Loads every named face; false when any failed (all are still tried).
    bool loadFaces(const char* caller, std::int32_t line);
    void buildFromFaces();
};
