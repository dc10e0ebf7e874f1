/*
 * Feeds a matrix set its object, camera and projection inputs and checks the combined and inverse
 * matrices read back from it. The inputs go in through setters and everything else is derived from
 * them, so a read must reflect the latest accepted input. Expected products come from a local
 * helper that uses the shared math function table.
 */
#include <gtest/gtest.h>

#include "math/lazyMatrixSet.h"
#include "mathTestUtil.h"

namespace
{
// The right factor applies first: product(wtc, otw) takes object space to world and then to
// camera.
MatrixF product(const MatrixF& a, const MatrixF& b)
{
    MatrixF out;
    gMathFunctions.matrixMultiply(a, b, out);
    return out;
}
} // namespace

TEST(LazyMatrixSet, DerivedMatricesFollowInputs)
{
    LazyMatrixSet set;
    const MatrixF otw(Point3F(0.1f, 0.2f, 0.3f), Point3F(1, 2, 3));
    const MatrixF wtc(Point3F(-0.4f, 0, 0.5f), Point3F(0, -5, 1));
    MatrixF cts(true);
    // A projection that differs from identity makes a dropped factor visible in the screen
    // matrices.
    cts[0] = 2.0f;
    set.setObjectToWorld(otw);
    set.setWorldToCamera(wtc);
    set.setCameraToScreen(cts);

    test::expectNear(set.get(LazyMatrixSet::ObjectToCamera), product(wtc, otw));
    test::expectNear(set.get(LazyMatrixSet::WorldToScreen), product(cts, wtc));
    test::expectNear(set.get(LazyMatrixSet::ObjectToScreen), product(product(cts, wtc), otw));
    // Inverses are checked by multiplying back to identity, which needs no second inversion
    // routine to compare with.
    test::expectNear(product(set.get(LazyMatrixSet::WorldToObject), otw), MatrixF(true));
    test::expectNear(product(set.get(LazyMatrixSet::CameraToWorld), wtc), MatrixF(true));
    test::expectNear(product(set.get(LazyMatrixSet::CameraToObject), product(wtc, otw)), MatrixF(true));

    // A new object transform is picked up on the next read.
    const MatrixF otw2(Point3F(0, 0, 1), Point3F(9, 9, 9));
    set.setObjectToWorld(otw2);
    test::expectNear(set.get(LazyMatrixSet::ObjectToCamera), product(wtc, otw2));
}

TEST(LazyMatrixSet, SameSourceIsNotCopiedAgainAndSceneRestores)
{
    LazyMatrixSet set;
    MatrixF view(true);
    set.setWorldToCamera(view);
    // The set has its own copy, so this change does not reach it. Passing the same matrix again
    // does not help either: the source is recognised although its contents differ, and the
    // position read stays 0.
    view.setPosition(Point3F(1, 2, 3));
    set.setWorldToCamera(view); // same source: ignored
    EXPECT_EQ(set.get(LazyMatrixSet::WorldToCamera).getPosition(), Point3F(0, 0, 0));

    MatrixF sceneView(true), sceneProj(true);
    sceneView.setPosition(Point3F(4, 5, 6));
    sceneProj[5] = 3.0f;
    set.setSceneMatrices(sceneView, sceneProj);
    // After the restore the scene pair is current, and WorldToScreen must be rebuilt from it
    // instead of keeping a product of the earlier view.
    set.restoreSceneMatrices();
    EXPECT_EQ(set.get(LazyMatrixSet::WorldToCamera), sceneView);
    EXPECT_EQ(set.get(LazyMatrixSet::CameraToScreen), sceneProj);
    test::expectNear(set.get(LazyMatrixSet::WorldToScreen), product(sceneProj, sceneView));
    set.setWorldToCamera(view); // a different source is taken again
    EXPECT_EQ(set.get(LazyMatrixSet::WorldToCamera).getPosition(), Point3F(1, 2, 3));
}
