// GJK distance with Johnson's sub-distance algorithm.
#include "collision/gjk.h"

#include <cmath>
#include <cstring>

#include "collision/convex.h"

// Measures how far apart two convex shapes are by refining a simplex of at most four support-point
// differences. Each pass of distance picks a free slot, asks both shapes for support points along
// the current separating vector, updates a lower bound and lets findClosestSubset cut the simplex
// down to the vertices nearest the origin, which gives the next vector. mBits marks the slots in
// use, mLast and mLastBit the newest one, and the dot product and determinant tables carry over
// between passes. gGjkIterations is also the loop's own pass counter, so it must not be changed
// during a call.
std::uint32_t gGjkIterations = 0;
std::uint32_t gGjkFailures = 0;

namespace
{
constexpr std::uint32_t MaxIterations = 15;
constexpr float ConvergeTolerance = 0.00001f;
constexpr float DistanceEpsilon = 0.001f;

float euclideanLength(const VectorF& v)
{
    return std::sqrt(v.lenSquared());
}
} // namespace

CollisionState::~CollisionState()
{
    StateLink::free(mLink[0]);
    StateLink::free(mLink[1]);
}

GjkCollisionState::GjkCollisionState()
{
    std::memset(mDet, 0, sizeof(mDet));
    std::memset(mDP, 0, sizeof(mDP));
}

// mDist is the same in both directions and stays. The stored simplex keeps its old order, but
// distance starts from an empty one.
void GjkCollisionState::swap()
{
    Convex* a = mA;
    mA = mB;
    mB = a;
    StateLink* link = mLink[0];
    mLink[0] = mLink[1];
    mLink[1] = link;
    mDistvec = -mDistvec;
}

void GjkCollisionState::set(Convex* a, Convex* b, const MatrixF& aToWorld, const MatrixF& bToWorld)
{
    mA = a;
    mB = b;
    mBits = mAllBits = 0;
    reset(aToWorld, bToWorld);
    mLink[0] = StateLink::alloc();
    mLink[0]->mState = this;
    mLink[1] = StateLink::alloc();
    mLink[1]->mState = this;
}

void GjkCollisionState::reset(const MatrixF& aToWorld, const MatrixF& bToWorld)
{
    const VectorF zero(0.0f, 0.0f, 0.0f);
    Point3F pa = mA->support(zero);
    Point3F pb = mB->support(zero);
    aToWorld.mulP(pa);
    bToWorld.mulP(pb);
    mDistvec = pa - pb;
    mDist = euclideanLength(mDistvec);
}

// Takes the lowest clear slot of 0 to 2, else 3. With mBits 5 (slots 0 and 2) it picks slot 1 and
// mLastBit becomes 2.
void GjkCollisionState::findFreeSlot()
{
    mLast = 0;
    while (mLast < 3 && (mBits & (1 << mLast)))
        ++mLast;
    mLastBit = 1 << mLast;
}

// mAllBits still covers vertices the last findClosestSubset dropped, so a support point that comes
// straight back is noticed too.
bool GjkCollisionState::isDegenerate(const Point3F& w) const
{
    for (int i = 0; i < 4; ++i)
        if ((mAllBits & (1 << i)) && mY[i] == w)
            return true;
    return false;
}

// mDet[s][i] is the unnormalised weight of vertex i in the point nearest the origin on the span of
// subset s. Only subsets with the newest vertex are filled here; the others keep their values from
// the pass that added their own newest member. Each size builds on sets one vertex smaller, so the
// order of the steps matters.
void GjkCollisionState::computeDeterminants()
{
    const int n = mLast;
    const int nBit = mLastBit;
    for (int i = 0; i < 4; ++i)
        if (mBits & (1 << i))
            mDP[i][n] = mDP[n][i] = mDot(mY[i], mY[n]);
    mDP[n][n] = mDot(mY[n], mY[n]);
    mDet[nBit][n] = 1.0f;

    for (int j = 0; j < 4; ++j)
    {
        const int sj = 1 << j;
        if (!(mBits & sj))
            continue;
        const int x = sj | nBit;
        mDet[x][j] = mDP[n][n] - mDP[n][j];
        mDet[x][n] = mDP[j][j] - mDP[j][n];
        for (int k = 0; k < j; ++k)
        {
            const int sk = 1 << k;
            if (!(mBits & sk))
                continue;
            const int y = sk | x;
            mDet[y][k] = mDet[x][j] * (mDP[j][j] - mDP[j][k]) + mDet[x][n] * (mDP[n][j] - mDP[n][k]);
            mDet[y][j] =
                mDet[sk | nBit][k] * (mDP[k][k] - mDP[k][j]) + mDet[sk | nBit][n] * (mDP[n][k] - mDP[n][j]);
            mDet[y][n] =
                mDet[sk | sj][k] * (mDP[k][k] - mDP[k][n]) + mDet[sk | sj][j] * (mDP[j][k] - mDP[j][n]);
        }
    }

    if (mAllBits == 15)
    {
        mDet[15][0] = mDet[14][1] * (mDP[1][1] - mDP[1][0]) + mDet[14][2] * (mDP[2][1] - mDP[2][0]) +
                      mDet[14][3] * (mDP[3][1] - mDP[3][0]);
        mDet[15][1] = mDet[13][0] * (mDP[0][0] - mDP[0][1]) + mDet[13][2] * (mDP[2][0] - mDP[2][1]) +
                      mDet[13][3] * (mDP[3][0] - mDP[3][1]);
        mDet[15][2] = mDet[11][0] * (mDP[0][0] - mDP[0][2]) + mDet[11][1] * (mDP[1][0] - mDP[1][2]) +
                      mDet[11][3] * (mDP[3][0] - mDP[3][2]);
        mDet[15][3] = mDet[7][0] * (mDP[0][0] - mDP[0][3]) + mDet[7][1] * (mDP[1][0] - mDP[1][3]) +
                      mDet[7][2] * (mDP[2][0] - mDP[2][3]);
    }
}

// A subset holds the closest point when each of its vertices has a positive weight and no vertex
// outside it would gain one by joining.
bool GjkCollisionState::isValidSubset(std::int32_t s) const
{
    for (int i = 0; i < 4; ++i)
    {
        const int bit = 1 << i;
        if (!(mAllBits & bit))
            continue;
        if (s & bit)
        {
            if (!(mDet[s][i] > 0.0f))
                return false;
        }
        else if (mDet[s | bit][i] > 0.0f)
            return false;
    }
    return true;
}

// For vertices (2,1,0) and (-1,1,0) the weights are 3 and 6, so the sum is (0,9,0) and v becomes
// (0,1,0).
void GjkCollisionState::computeClosestVector(std::int32_t s, VectorF& v) const
{
    float sum = 0.0f;
    v.set(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
        if (s & (1 << i))
        {
            sum += mDet[s][i];
            v += mY[i] * mDet[s][i];
        }
    v *= 1.0f / sum;
}

bool GjkCollisionState::findClosestSubset(VectorF& v)
{
    computeDeterminants();
    // With mBits 5 and mLastBit 2, s passes the filter as 5, 4 and 1, giving the candidates 7, 6
    // and 3. The newest vertex alone is tried after the loop.
    for (int s = mBits; s; --s)
    {
        if ((s & mBits) != s)
            continue;
        const int c = s | mLastBit;
        if (isValidSubset(c))
        {
            mBits = c;
            // A full simplex has no closest vector to compute; v keeps its old value and mBits 15
            // ends the loop in distance.
            if (mBits != 15)
                computeClosestVector(mBits, v);
            return true;
        }
    }
    if (isValidSubset(mLastBit))
    {
        mBits = mLastBit;
        v = mY[mLast];
        return true;
    }
    return false;
}

float GjkCollisionState::distance(const MatrixF& aToWorld, const MatrixF& bToWorld, float limit,
                                  const MatrixF* worldToA, const MatrixF* worldToB)
{
    MatrixF toA;
    MatrixF toB;
    if (worldToA && worldToB)
    {
        toA = *worldToA;
        toB = *worldToB;
    }
    else
    {
        toA = aToWorld;
        toA.inverse();
        toB = bToWorld;
        toB.inverse();
    }

    reset(aToWorld, bToWorld);
    mBits = mAllBits = 0;
    float mu = 0.0f;
    gGjkIterations = 0;

    // Coinciding first supports: the pair touches, and the lower bound below
    // would divide by zero. Bad (NaN) geometry is answered the same way.
    if (!(mDist > 0.0f))
    {
        if (std::isnan(mDist))
            mDistvec.set(0.0f, 0.0f, 0.0f);
        mDist = 0.0f;
        return 0.0f;
    }

    VectorF& v = mDistvec;
    do
    {
        findFreeSlot();
        VectorF va = -v;
        toA.mulV(va);
        mP[mLast] = mA->support(va);
        VectorF vb = v;
        toB.mulV(vb);
        mQ[mLast] = mB->support(vb);

        Point3F pa = mP[mLast];
        Point3F pb = mQ[mLast];
        aToWorld.mulP(pa);
        bToWorld.mulP(pb);
        const Point3F w = pa - pb;

        // The shapes are at least this far apart along v. With v (0,2,0), mDist 2 and w (5,1.5,0)
        // the bound is 1.5.
        const float bound = mDot(v, w) / mDist;
        if (bound > mu)
            mu = bound;
        if (mu > limit)
            return mu;
        // The true distance lies between mu and mDist, so the loop can stop when they nearly meet:
        // at mDist 2, within 0.00002.
        if (std::fabs(mDist - mu) <= mDist * ConvergeTolerance)
            return mDist;

        ++gGjkIterations;
        if (isDegenerate(w) || gGjkIterations > MaxIterations)
        {
            ++gGjkFailures;
            return mDist;
        }
        mY[mLast] = w;
        mAllBits = mBits | mLastBit;
        if (!findClosestSubset(v))
        {
            ++gGjkFailures;
            return mDist;
        }
        mDist = euclideanLength(v);
    } while (mBits < 15 && mDist > DistanceEpsilon);

    // A NaN length fails the loop's comparison with DistanceEpsilon and so ends the loop.
    if (std::isnan(mDist))
    {
        // Only bad geometry gets here; answer as for touching shapes.
        ++gGjkFailures;
        mDistvec.set(0.0f, 0.0f, 0.0f);
        mDist = 0.0f;
    }
    // mu starts at 0 and never falls, so this asks whether no pass found a separating gap.
    if (mBits == 15 && mu <= 0.0f)
        mDist = 0.0f;
    return mDist;
}
