// The matrices of node transform elements, and elements that hold too few values.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "support/logCapture.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaTransforms.h"

namespace
{
/// The error handler of the import for the length of a test.
class ColladaTransformsTest : public ::testing::Test
{
protected:
    ColladaTransformsTest() : mPrevious(daeErrorHandler::get())
    {
        // The import's handler passes the library's messages to the log. The previous one was
        // saved in the initializer list, before this line replaces it.
        daeErrorHandler::setErrorHandler(&myErrorHandler);
    }
    ~ColladaTransformsTest() override { daeErrorHandler::setErrorHandler(mPrevious); }

    // Elements are compared in row order, so the translation stands at 3, 7 and 11. Only as many
    // elements as the list holds are checked; the callers pass all 16.
    static void expectMatrix(const MatrixF& matrix, std::initializer_list<float> expected)
    {
        int k = 0;
        for (float value : expected)
        {
            EXPECT_NEAR(matrix[k], value, 1e-6f) << "element " << k;
            ++k;
        }
    }

    daeErrorHandler* mPrevious;
};
} // namespace

TEST_F(ColladaTransformsTest, ElementsBecomeMatrices)
{
    const double translate[] = {1, 2, 3};
    expectMatrix(translateMatrix(translate, 3), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
    const double scale[] = {2, 3, 4};
    expectMatrix(scaleMatrix(scale, 3), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});

    // Angles turn the other way round: 90 degrees about Z is the engine's -90.
    const double rotate[] = {0, 0, 1, 90};
    // The quaternion holds the half angle: sin 45 and cos 45 degrees are both 0.7071068, and the
    // turned direction shows as the minus sign of z.
    const QuaternionF q = rotateQuaternion(rotate, 4);
    EXPECT_NEAR(q.x, 0.0f, 1e-7f);
    EXPECT_NEAR(q.y, 0.0f, 1e-7f);
    EXPECT_NEAR(q.z, -0.7071068f, 1e-6f);
    EXPECT_NEAR(q.w, 0.7071068f, 1e-6f);
    MatrixF fromQuaternion(true);
    q.setMatrix(fromQuaternion);
    // Has to match the quaternion's matrix exactly, not nearly, so the two ways of reading a
    // <rotate> cannot drift apart.
    const MatrixF rotated = rotateMatrix(rotate, 4);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(rotated[k], fromQuaternion[k]) << k;

    // The values are the angle, then two axes. With both axes the same there is no direction to
    // shear in, and the result is the identity whatever the angle.
    const double skewSame[] = {30, 1, 0, 0, 1, 0, 0};
    EXPECT_TRUE(skewMatrix(skewSame, 7).isIdentity());
    // 45 degrees of Y along X: a shear of tan(-45 degrees).
    const double skew[] = {45, 0, 1, 0, 1, 0, 0};
    expectMatrix(skewMatrix(skew, 7), {1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    // From (1, 2, 3) towards (1, 3, 3) is straight along Y with Z up, so the axes stay as they are
    // and only the position is left.
    const double look[] = {1, 2, 3, 1, 3, 3, 0, 0, 1};
    expectMatrix(lookatMatrix(look, 9), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
    // Looking at its own position gives no direction, so the three axes come out as zeros while
    // the position is kept.
    const double lookAtSelf[] = {1, 2, 3, 1, 2, 3, 0, 0, 1};
    expectMatrix(lookatMatrix(lookAtSelf, 9), {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1});
}

TEST_F(ColladaTransformsTest, MissingValuesReadAsZero)
{
    test::LogCapture log;
    const double two[] = {1, 2};
    // The missing third value is Z, so the result is the translation (1, 2, 0).
    expectMatrix(translateMatrix(two, 2), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_TRUE(log.contains("Warning: <translate> has 2 of its 3 values; the missing ones read as 0"));

    // No axis and no angle: the zero quaternion's matrix, the identity.
    EXPECT_TRUE(rotateMatrix(nullptr, 0).isIdentity());
    EXPECT_TRUE(log.contains("Warning: <rotate> has 0 of its 4 values; the missing ones read as 0"));

    const double three[] = {1, 2, 3};
    // Missing elements are zeros and are not taken from the identity, so even the last one, 1 in
    // an ordinary transform, is 0 here.
    const MatrixF matrix = matrixFromValues(three, 3);
    EXPECT_EQ(matrix[0], 1.0f);
    EXPECT_EQ(matrix[2], 3.0f);
    EXPECT_EQ(matrix[15], 0.0f);
    EXPECT_TRUE(log.contains("Warning: <matrix> has 3 of its 16 values; the missing ones read as 0"));

    // Drops the warnings of the calls above, so the empty log at the end speaks for the full
    // matrix alone.
    log.clear();
    const double full[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(matrixFromValues(full, 16).isIdentity());
    EXPECT_TRUE(log.lines().empty());
}
