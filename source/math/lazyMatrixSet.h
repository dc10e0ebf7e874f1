// The render matrices of a view: three inputs and the products and inverses
// derived from them, each computed at most once per change of an input.
// Reading a matrix goes through its evaluator, which computes, stores and
// then rebinds itself to a plain return of the stored matrix.
#pragma once

#include <cstdint>

#include "math/mMatrix.h"

class LazyMatrixSet
{
public:
    enum Index : std::uint32_t
    {
        ObjectToWorld,       // input
        WorldToCamera,       // input
        CameraToScreen,      // input
        ObjectToScreen,      // world-to-screen x object-to-world
        ObjectToCamera,      // world-to-camera x object-to-world
        WorldToObject,       // inverse of object-to-world
        CameraToWorld,       // inverse of world-to-camera
        CameraToObject,      // inverse of object-to-camera
        WorldToScreen,       // camera-to-screen x world-to-camera
        SceneWorldToCamera,  // saved scene view
        SceneCameraToScreen, // saved scene projection
        MatrixCount,
    };
    using EvaluateFn = const MatrixF* (*)(LazyMatrixSet& set, std::uint32_t index);
    struct Evaluator
    {
        LazyMatrixSet* object;
        EvaluateFn function;
    };

    LazyMatrixSet();
    // Evaluators point at the set itself, so a copy would read the original.
    LazyMatrixSet(const LazyMatrixSet&) = delete;
    LazyMatrixSet& operator=(const LazyMatrixSet&) = delete;

    const MatrixF& get(Index i)
    {
        const Evaluator& e = mEvaluators[i];
        return *e.function(*e.object, i);
    }

    void setObjectToWorld(const MatrixF& m);
    /// Nothing when given the same source object as last time.
    void setWorldToCamera(const MatrixF& m);
    /// Nothing when given the same source object as last time.
    void setCameraToScreen(const MatrixF& m);
    /// Stores the scene's view and projection for a later restore.
    void setSceneMatrices(const MatrixF& worldToCamera, const MatrixF& cameraToScreen);
    /// Makes the saved scene matrices the inputs again.
    void restoreSceneMatrices();
    /// Makes m the scene's saved view (projection) and the current input,
    /// whatever source was copied in before.
    void setSceneWorldToCamera(const MatrixF& m);
    void setSceneCameraToScreen(const MatrixF& m);

    /// The plain evaluator: returns the stored matrix.
    static const MatrixF* evaluateStored(LazyMatrixSet& set, std::uint32_t index);

private:
    void bind(Index i, EvaluateFn fn) { mEvaluators[i] = {this, fn}; }
    static const MatrixF* computeProduct(LazyMatrixSet& set, std::uint32_t index);
    static const MatrixF* computeInverse(LazyMatrixSet& set, std::uint32_t index);

    MatrixF mMatrices[MatrixCount];
    Evaluator mEvaluators[MatrixCount];
    const MatrixF* mLastWorldToCamera = nullptr;
    const MatrixF* mLastCameraToScreen = nullptr;
};
