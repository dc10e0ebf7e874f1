// The wind manager: the instance and its module, the emitter list, the
// tick that advances the winds and the trees' springs, and the state lookup.
#include "forest/forestWindMgr.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "console/sim/simEvents.h"
#include "core/module.h"
#include "forest/forestItem.h"
#include "forest/forestWindEmitter.h"
#include "math/mathUtils.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameConnection.h"

namespace
{
ForestWindMgr* gForestWindMgr = nullptr;

/// The point of the segment a-b closest to p.
Point3F forestClosestOnSegment(const Point3F& a, const Point3F& b, const Point3F& p)
{
    const Point3F ab = b - a;
    const float length2 = mDot(ab, ab);
    // A segment without length has no direction to project on, so its start is the answer and the
    // division below is avoided.
    if (!(length2 > 0.0f))
        return a;
    // For a trunk from height 0 to 10, a point beside height 4 gives t = 0.4, and one beside
    // height 15 gives 1.5, clamped to 1, the top.
    const float t = std::clamp(mDot(p - a, ab) / length2, 0.0f, 1.0f);
    return a + ab * t;
}
} // namespace

// The newest manager becomes the shared instance. The destructor clears the pointer only if it
// still names this object, so destroying an older manager does not unregister a newer one.
ForestWindMgr::ForestWindMgr()
{
    gForestWindMgr = this;
}

ForestWindMgr::~ForestWindMgr()
{
    if (gForestWindMgr == this)
        gForestWindMgr = nullptr;
}

ForestWindMgr* ForestWindMgr::getInstance()
{
    return gForestWindMgr;
}

ForestWindMgr::TreeCollectionSignal& ForestWindMgr::treeCollectionSignal()
{
    // Built on the first call, so a listener can connect during start-up without depending on the
    // order in which static objects are constructed.
    static TreeCollectionSignal sSignal;
    return sSignal;
}

// The pointer leads into the table that processWind clears and refills, so it must not be kept
// beyond the current tick. Null means the tree was not among those collected last.
TreeWindState* ForestWindMgr::findTreeState(std::uint32_t key)
{
    auto* node = currentStates.find(key);
    return node ? &node->value : nullptr;
}

// The list does not own its emitters and does not look for duplicates; an emitter added twice
// would be ticked twice and push trees twice. Each one must be removed before it is destroyed.
void ForestWindMgr::addEmitter(ForestWindEmitter* emitter)
{
    mEmitters.push_back(emitter);
}

void ForestWindMgr::removeEmitter(ForestWindEmitter* emitter)
{
    const auto at = std::find(mEmitters.begin(), mEmitters.end(), emitter);
    if (at != mEmitters.end())
        mEmitters.erase(at);
}

void ForestWindMgr::processTick()
{
    Point3F camera;
    const Point3F* at = nullptr;
    if (GameConnection* connection = GameConnection::getConnectionToServer())
        if (GameBase* viewer = connection->getViewObject())
        {
            camera = viewer->getPosition();
            at = &camera;
        }
    processWind(at);
}

// Works in a fixed order: mounted emitters are moved and winds advanced first, then the trees are
// updated from the results. Without a camera the winds still advance, but the tree states stay as
// they are.
void ForestWindMgr::processWind(const Point3F* camera)
{
    if (mEmitters.empty())
        return;
    const float now = float(Sim::getCurrentTime());
    for (ForestWindEmitter* emitter : mEmitters)
    {
        ForestWind* wind = emitter->getWind();
        if (!wind || !emitter->windEnabled)
            continue;
        SceneObject* mount = emitter->getAttachedObject();
        if (emitter->hasMount && mount)
        {
            // Only the mount's position is taken over, with no rotation. The qualified call skips
            // the emitter's own setTransform, so following a mount neither marks network updates
            // nor resets the wind's direction from the transform.
            MatrixF placed(true);
            placed.setPosition(mount->getPosition());
            emitter->SceneObject::setTransform(placed);
        }
        wind->processTick(now);
    }

    Point3F global(0.0f, 0.0f, 0.0f);
    for (ForestWindEmitter* emitter : mEmitters)
        if (!emitter->radialEmitter)
        {
            // For particles the first global emitter in the list decides and later ones add
            // nothing; trees, by contrast, sum the emitters in updateTree.
            if (ForestWind* wind = emitter->getWind())
                global = wind->getDirection() * wind->getStrength();
            break;
        }
    globalParticleWind = global;

    if (!camera)
        return;
    treeCollectionSignal().notify(*camera, smWindEffectRadius, &mPlacements);

    // The old states move aside so that the current table holds only trees collected this tick. A
    // tree that drops out loses its state and is warmed up afresh when it returns.
    mPreviousStates.clear();
    for (auto& node : currentStates)
        (void)mPreviousStates.insertUnique(node.key, node.value);
    currentStates.clear();
    for (const TreePlacementInfo& info : mPlacements)
        // Two forests over one planting file hand over the same trees.
        if (!currentStates.find(info.key))
            updateTree(info, TickSeconds, now);
    mPlacements.clear();
    mPreviousStates.clear();
}

void ForestWindMgr::updateTree(const TreePlacementInfo& info, float dt, float now)
{
    TreeWindState state;
    bool known = false;
    if (auto* node = mPreviousStates.find(info.key))
    {
        state = node->value;
        known = true;
        (void)mPreviousStates.erase(node);
    }

    Point3F top = info.position;
    if (info.itemData)
    {
        const Box3F box = info.itemData->getObjectBox();
        // The trunk is taken as a line from the item's position upward by its scaled box height: a
        // box from -1 to 9 at scale 2 puts the top 20 above the position. A tree already swaying
        // has its top shifted by its last displacement.
        top.z += (box.maxExtents.z - box.minExtents.z) * info.scale;
    }
    if (known && info.scale != 0.0f)
    {
        top.x += state.displacement.x / info.scale;
        top.y += state.displacement.y / info.scale;
    }

    Point3F force(0.0f, 0.0f, 0.0f);
    const double seconds = double(now) / 1000.0;
    for (ForestWindEmitter* emitter : mEmitters)
    {
        ForestWind* wind = emitter->getWind();
        if (!emitter->windEnabled || !wind)
            continue;
        const float s = wind->getStrength();
        if (emitter->radialEmitter)
        {
            const Point3F centre = emitter->getPosition();
            const Point3F v = forestClosestOnSegment(info.position, top, centre) - centre;
            const float length2 = mDot(v, v);
            const float radius2 = emitter->radius * emitter->radius;
            // A trunk through the emitter's own position has no direction
            // to be pushed in.
            if (length2 > radius2 || !(length2 > 0.0f))
                continue;
            // Pushes away from the emitter, fading to nothing at the radius. With strength 2,
            // radius 5 and a trunk 3 away the force is 2 * (1 - 9/25) = 1.28. Dividing by the
            // distance turns v into a pure direction.
            force += v * (s * (1.0f - length2 / radius2) / std::sqrt(length2));
        }
        else
        {
            // The factor swings between 0.5 and 1.5 about once every 63 seconds. The tree's
            // position shifts the phase, so neighbouring trees do not sway in step.
            const double k =
                std::sin(seconds / 10.0 + info.position.x + info.position.y + info.position.z) * 0.5 + 1.0;
            force += wind->getDirection() * (s * float(k));
        }
    }

    if (!known)
    {
        state = TreeWindState{};
        state.position = info.position;
        state.scale = info.scale;
        state.itemData = info.itemData;
        // A tree seen for the first time is run through several steps under the present force, so
        // it appears already bent instead of visibly starting from rest.
        for (std::uint32_t i = 0; i < WarmUpSteps; ++i)
            updateState(state, force, TickSeconds);
    }
    else
        updateState(state, force, dt);
    (void)currentStates.insertUnique(info.key, state);
}

void ForestWindMgr::updateState(TreeWindState& state, const Point3F& force, float dt)
{
    const ForestItemData* type = state.itemData;
    if (!type)
        return;
    // A type without mass, or a tree of no size, takes no force: the ratio
    // would be undefined and reach the shader as NaN.
    const float rigid = state.scale * type->rigidity * 0.001f;
    const float heavy = state.scale * type->mass * 0.001f;
    // The scale cancels out of the ratio: rigidity 10 and mass 5 give 2 at any positive scale in
    // normal range.
    const float a = heavy > 0.0f && std::isfinite(rigid / heavy) ? rigid / heavy : 0.0f;
    const float c = type->tightnessCoefficient;
    // The spring offset carries over between ticks like a velocity and is driven by the gap
    // between force and displacement, so a tree can swing past the balance point and back. The
    // 0.989 below damps that swing.
    state.springOffset.x += (force.x - state.displacement.x) * c * a * dt * dt;
    state.springOffset.y += (force.y - state.displacement.y) * c * a * dt * dt;
    state.displacement.x = state.displacement.x * 0.989f + state.springOffset.x;
    state.displacement.y = state.displacement.y * 0.989f + state.springOffset.y;
    // Under a steady force this settles at 49 times force times dt, since each step adds a share
    // and then keeps 98 percent of the sum; without force it fades away.
    state.strength = (force.length() * dt + state.strength) * 0.98f;
}

namespace _ForestWindMgr
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "ForestWindMgr"; }
    // The manager lives from the module's initialize to its shutdown; outside that span
    // getInstance returns null unless another manager exists, which is why emitters test the
    // result.
    void initialize() override { mManager = std::make_unique<ForestWindMgr>(); }
    void shutdown() override { mManager.reset(); }
    std::unique_ptr<ForestWindMgr> mManager;
} gInstance;
} // namespace _ForestWindMgr
