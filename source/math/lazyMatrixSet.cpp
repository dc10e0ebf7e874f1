// Lazily evaluated render matrices.
#include "math/lazyMatrixSet.h"

// Holds the render matrices and works out the derived ones only when they are read. A setter
// stores its matrix and binds the slots that depend on it to a computing evaluator; the first read
// computes, stores the result and binds the slot to evaluateStored, so later reads cost no math
// until the next change. All slots start as identity, which is already consistent, since products
// and inverses of identity are identity.
LazyMatrixSet::LazyMatrixSet()
{
    for (std::uint32_t i = 0; i < MatrixCount; ++i)
    {
        mMatrices[i].identity();
        bind(Index(i), evaluateStored);
    }
}

const MatrixF* LazyMatrixSet::evaluateStored(LazyMatrixSet& set, std::uint32_t index)
{
    return &set.mMatrices[index];
}

const MatrixF* LazyMatrixSet::computeProduct(LazyMatrixSet& set, std::uint32_t index)
{
    // Operands are read through their evaluators, so world-to-screen is brought
    // up to date before object-to-screen uses it.
    Index left, right;
    switch (index)
    {
    case ObjectToScreen:
        left = WorldToScreen;
        right = ObjectToWorld;
        break;
    case ObjectToCamera:
        left = WorldToCamera;
        right = ObjectToWorld;
        break;
    default: // WorldToScreen
        left = CameraToScreen;
        right = WorldToCamera;
        break;
    }
    const MatrixF& a = set.get(left);
    const MatrixF& b = set.get(right);
    gMathFunctions.matrixMultiply2(a, b, set.mMatrices[index]);
    // Without this rebinding each read would repeat the multiplication.
    set.bind(Index(index), evaluateStored);
    return &set.mMatrices[index];
}

const MatrixF* LazyMatrixSet::computeInverse(LazyMatrixSet& set, std::uint32_t index)
{
    const Index source = index == WorldToObject   ? ObjectToWorld
                         : index == CameraToWorld ? WorldToCamera
                                                  : ObjectToCamera;
    const MatrixF& m = set.get(source);
    gMathFunctions.matrixInverseTo(m, set.mMatrices[index]);
    set.bind(Index(index), evaluateStored);
    return &set.mMatrices[index];
}

// WorldToScreen and CameraToWorld are left alone because neither depends on the object's
// transform.
void LazyMatrixSet::setObjectToWorld(const MatrixF& m)
{
    mMatrices[ObjectToWorld] = m;
    bind(ObjectToScreen, computeProduct);
    bind(ObjectToCamera, computeProduct);
    bind(WorldToObject, computeInverse);
    bind(CameraToObject, computeInverse);
}

void LazyMatrixSet::setWorldToCamera(const MatrixF& m)
{
    // Compares addresses, not contents: a matrix changed in place is taken up again only after the
    // remembered pointer is cleared.
    if (&m == mLastWorldToCamera)
        return;
    mLastWorldToCamera = &m;
    mMatrices[WorldToCamera] = m;
    bind(ObjectToScreen, computeProduct);
    bind(ObjectToCamera, computeProduct);
    bind(CameraToWorld, computeInverse);
    bind(CameraToObject, computeInverse);
    bind(WorldToScreen, computeProduct);
}

void LazyMatrixSet::setCameraToScreen(const MatrixF& m)
{
    if (&m == mLastCameraToScreen)
        return;
    mLastCameraToScreen = &m;
    mMatrices[CameraToScreen] = m;
    bind(ObjectToScreen, computeProduct);
    bind(WorldToScreen, computeProduct);
}

// Only stores the pair; the active matrices change when restoreSceneMatrices runs.
void LazyMatrixSet::setSceneMatrices(const MatrixF& worldToCamera, const MatrixF& cameraToScreen)
{
    mMatrices[SceneWorldToCamera] = worldToCamera;
    mMatrices[SceneCameraToScreen] = cameraToScreen;
}

void LazyMatrixSet::restoreSceneMatrices()
{
    // Cleared first so that neither setter can return early.
    mLastWorldToCamera = nullptr;
    mLastCameraToScreen = nullptr;
    setWorldToCamera(mMatrices[SceneWorldToCamera]);
    setCameraToScreen(mMatrices[SceneCameraToScreen]);
    mLastWorldToCamera = &mMatrices[WorldToCamera];
    mLastCameraToScreen = &mMatrices[CameraToScreen];
}

void LazyMatrixSet::setSceneWorldToCamera(const MatrixF& m)
{
    mLastWorldToCamera = nullptr;
    setWorldToCamera(m);
    // Remembering the set's own slot instead of the caller's address keeps a different matrix
    // later placed at that address from being mistaken for this one.
    mLastWorldToCamera = &mMatrices[WorldToCamera];
    mMatrices[SceneWorldToCamera] = m;
}

void LazyMatrixSet::setSceneCameraToScreen(const MatrixF& m)
{
    mLastCameraToScreen = nullptr;
    setCameraToScreen(m);
    mLastCameraToScreen = &mMatrices[CameraToScreen];
    mMatrices[SceneCameraToScreen] = m;
}
