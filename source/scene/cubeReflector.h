// CubeReflector: renders the scene around an object into the six faces of
// a dynamic cube map that the object's materials sample. Shapes own one
// when their datablock names a cube reflector description. Each face also
// exists as a reflector of its own, scored by how much the camera looks
// towards it, so that a budget can update the faces that show first.
//
// Contract: main thread only; the owner outlives the reflector and keeps
// the description alive while it is registered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gfx/gfxCubemap.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureObject.h"
#include "scene/reflector.h"

class CubeReflector;

class CubeFaceReflector : public ReflectorBase
{
public:
    CubeFaceReflector(CubeReflector* cube, std::uint32_t faceIndex) : mCube(cube), mFaceIndex(faceIndex) {}

    /// The cube's score weighted by how far the camera looks towards this
    /// face (never below a tenth); also stored as the cube's score.
    float calcScore(const ReflectParams& params) override;
    /// Renders this face only.
    void updateReflection(const ReflectParams& params) override;
    std::uint32_t getFaceIndex() const { return mFaceIndex; }

private:
    CubeReflector* mCube;
    std::uint32_t mFaceIndex;
};

class CubeReflector : public ReflectorBase
{
public:
    /// The view direction, up vector and scoring direction of each face, in
    /// the cube map's face order +X, -X, +Y, -Y, +Z, -Z.
    struct FaceView
    {
        Point3F viewDir;
        Point3F up;
    };
    static const FaceView& getFaceView(std::uint32_t face);

    CubeReflector();
    ~CubeReflector() override;

    /// Renders all six faces.
    void updateReflection(const ReflectParams& params) override;

    GFXCubemap* getCubemap() const { return mCubemap.getPointer(); }
    std::int32_t getLastTexSize() const { return mLastTexSize; }
    /// The face's own reflector, made when first asked for: most cubes are
    /// scored and rendered whole and never need one.
    CubeFaceReflector& getFace(std::uint32_t face);
    /// How many of the six face reflectors have been made.
    std::uint32_t getFaceCount() const;

private:
    friend class CubeFaceReflector;

    /// Sizes the cube map and targets and saves the scene's view distance;
    /// false when there is nothing to render with.
    bool beginUpdate(const ReflectParams& params);
    void endUpdate();
    void renderFace(std::uint32_t face);

    GFXTexHandle mDepthTarget;
    StrongRef<GFXTextureTarget> mRenderTarget;
    GFXCubemapHandle mCubemap;
    std::int32_t mLastTexSize = 0;
    std::array<std::unique_ptr<CubeFaceReflector>, GFXCubemap::FaceCount> mFaces;
    // Between beginUpdate and endUpdate.
    std::int32_t mUpdateSize = 0;
    float mSavedVisibleDistance = 0.0f;
    MatrixF mUpdateCamera{true};
};
