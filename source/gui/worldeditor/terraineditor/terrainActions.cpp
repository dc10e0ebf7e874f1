// The nineteen terrain actions.
#include "gui/worldeditor/terraineditor/terrainActions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/sim/simEvents.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/terraineditor/terrainEditor.h"
#include "math/mRandom.h"
#include "terrain/terrData.h"

// Applies the terrain editor's tools to vertices during a mouse stroke or a scripted call. Tools
// that change height or material walk the given selection, store a vertex through record, alter
// the selection's own copy, write it to the grid and then mark an update as pending. The selecting
// tools edit the editor's current selection instead, mostly from the points of a brush. Dragging
// and noise keep state between phases, so the PhaseBegin call has to come before the updates that
// use its plane, start heights or noise field. makeTerrainActions builds the table of tools, which
// share one editor pointer.
void TerrainAction::record(const GridInfo& info)
{
    // Selection::add refuses a location it already holds, so when a stroke passes over a vertex
    // again the first recorded state stays and undo can return to it. Without an undo selection
    // the change goes ahead unrecorded.
    if (Selection* undo = mEditor->getUndoSelection())
        undo->add(info);
}

// Both values are written even when an action changed just one of them, so the info has to carry
// the vertex's current height and material. A stale field here would overwrite the grid.
void TerrainAction::writeBack(const GridInfo& info)
{
    mEditor->writeGridHeight(info, info.height);
    mEditor->writeGridMaterial(info, info.material);
}

namespace
{
constexpr float kTerrainPi = 3.1415927f;

bool isCtrlHeld(const Editor3DMouseEvent& event)
{
    return (event.modifier & Editor3DMouseEvent::CtrlBits) != 0;
}

// Merges the brush's points into the current selection, or takes them out while Ctrl is held. A
// point that is already selected keeps the stronger state: primary if either is, and the larger
// weight. Held 0.4 under a brush weight of 0.7 becomes 0.7, and a later 0.2 leaves it there.
class SelectAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "select"; }
    void apply(Selection& selection, const Editor3DMouseEvent& event, bool selectionChanged,
               TerrainActionPhase phase) override
    {
        Selection* current = mEditor->getCurrentSelection();
        // The input must not be the current selection itself: remove moves the last record into
        // the freed slot, so a walk by index over the same container would skip records.
        if (&selection == current || phase == PhaseScripted || !selectionChanged)
            return;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            const GridInfo& info = selection[i];
            if (isCtrlHeld(event))
            {
                current->remove(info.location);
                continue;
            }
            // held is a copy, so the merged values reach the selection through updateInfo, which
            // keeps the stored record's chain links.
            GridInfo held;
            if (!current->copyInfo(info.location, held))
            {
                current->add(info);
                continue;
            }
            held.primary = held.primary || info.primary;
            held.weight = std::max(held.weight, info.weight);
            current->updateInfo(held);
        }
    }
};

// Takes the brush's points out of the current selection whatever keys are held. Locations that are
// not selected need no test, because remove then just returns false.
class DeselectAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "deselect"; }
    void apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged,
               TerrainActionPhase phase) override
    {
        Selection* current = mEditor->getCurrentSelection();
        if (&selection == current || phase == PhaseScripted || !selectionChanged)
            return;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
            current->remove(selection[i].location);
    }
};

// The clearing sits in usesBrush, which is asked when the action becomes current: choosing the
// tool empties the selection at once, and strokes with it do nothing. Calling usesBrush as a mere
// query would lose the selection.
class ClearAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "clear"; }
    void apply(Selection&, const Editor3DMouseEvent&, bool, TerrainActionPhase) override {}
    bool usesBrush() override
    {
        mEditor->getCurrentSelection()->clear();
        return true;
    }
};

// Selects the input points as primary and surrounds each with softer points whose weight follows
// the falloff curve out to the editor's soft select radius. Where neighbourhoods overlap, a point
// keeps the largest weight it was given, and primary points are not weakened.
class SoftSelectAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "softSelect"; }
    void apply(Selection& input, const Editor3DMouseEvent&, bool selectionChanged,
               TerrainActionPhase phase) override
    {
        TerrainBlock* block = mEditor->getActiveTerrain();
        if (!block)
            return;
        Selection* current = mEditor->getCurrentSelection();
        // When the input is the current selection, the loop below would add to the container it
        // walks and treat each new soft point as another centre. The copy fixes the set of centres
        // first.
        Selection copy;
        Selection* points = &input;
        if (&input == current)
        {
            for (std::uint32_t i = 0; i < current->size(); ++i)
                copy.add((*current)[i]);
            points = &copy;
        }
        // The curve is read at the press or for a scripted call and then kept, so the updates of
        // one stroke share the same falloff. It comes before the early return so that a press with
        // an unchanged selection still loads it.
        if (phase == PhaseBegin || phase == PhaseScripted)
        {
            const char* text = mEditor->mSoftSelectFilter.c_str() ? mEditor->mSoftSelectFilter.c_str() : "";
            mFalloff.set(1, &text);
        }
        const float radius = mEditor->mSoftSelectRadius;
        if (!selectionChanged || radius == 0.0f)
            return;
        // Distances are counted in whole squares. Squares below 1 keep their
        // own size: truncated they would be 0, an endless neighbourhood.
        float square = block->getSquareSize();
        if (square >= 1.0f)
            square = std::trunc(square);
        // Written as a negated test so that a NaN square size is refused too. An infinite radius
        // has to stop here because the step count below is converted to an integer.
        if (!(square > 0.0f) || !std::isfinite(radius))
            return;
        // Half the side of the block of cells to visit. Radius 5 with squares of 2 gives
        // trunc(2.5) + 1 = 3, so cells from -3 to +3 are tried and the distance test drops those
        // beyond 5.
        const auto steps = std::int32_t(std::trunc(radius / square)) + 1;

        Vector<GridInfo> found;
        for (std::uint32_t p = 0; p < points->size(); ++p)
        {
            GridInfo centre = (*points)[p];
            centre.primary = true;
            centre.weight = mFalloff.getValue(0.0f);
            // add fails when the point is already selected, perhaps as a soft neighbour of an
            // earlier centre; updateInfo then promotes it to primary with full centre weight.
            if (!current->add(centre))
                current->updateInfo(centre);
            const std::int32_t cx = centre.location.x;
            const std::int32_t cy = centre.location.y;
            for (std::int32_t x = cx - steps; x <= cx + steps; ++x)
                for (std::int32_t y = cy - steps; y <= cy + steps; ++y)
                {
                    const float dx = float(x - cx);
                    const float dy = float(y - cy);
                    const float d = std::sqrt(dx * dx + dy * dy) * square;
                    if (d > radius)
                        continue;
                    const float v = mFalloff.getValue(d / radius);
                    const std::int32_t index = current->indexOf(x, y);
                    if (index >= 0)
                    {
                        // The centre itself is also visited by this loop and ends here: it is
                        // primary, so its weight stays as set above.
                        GridInfo& held = (*current)[std::uint32_t(index)];
                        if (!held.primary && v > held.weight)
                            held.weight = v;
                        continue;
                    }
                    GridLocation location = centre.location;
                    location.x = x;
                    location.y = y;
                    found.clear();
                    mEditor->collectGridInfos(location, found);
                    for (GridInfo& info : found)
                    {
                        info.weight = v;
                        info.primary = false;
                        current->add(info);
                    }
                }
        }
    }

private:
    Filter mFalloff;
};

// At the press, starts a new selection unless Shift is held to keep the old one. Later phases are
// ignored, and no brush is asked for.
class OutlineSelectAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "outlineSelect"; }
    void apply(Selection&, const Editor3DMouseEvent& event, bool, TerrainActionPhase phase) override
    {
        if (phase != PhaseBegin)
            return;
        if (!(event.modifier & Editor3DMouseEvent::ShiftBits))
            mEditor->getCurrentSelection()->clear();
        mLastEvent = event;
    }
    bool usesBrush() override { return false; }

private:
    Editor3DMouseEvent mLastEvent{};
};

// Paints the editor's chosen material on the points that pass the slope range and a random draw
// against the brush pressure. A negative paint index means nothing is chosen, and the stroke is
// ignored.
class PaintMaterialAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "paintMaterial"; }
    void apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged, TerrainActionPhase) override
    {
        const std::int32_t paintIndex = mEditor->mPaintIndex;
        if (!selectionChanged || paintIndex < 0)
            return;
        const float minAngle = mEditor->getSlopeMinAngle();
        const float maxAngle = mEditor->getSlopeMaxAngle();
        const bool slopeCheck = minAngle > 0.0f || maxAngle < 90.0f;
        // For a unit normal, z is the cosine of the slope, and sin(90 - a) equals cos(a). The
        // smaller angle therefore gives the upper limit: with 30 to 60 degrees z must lie between
        // 0.5 and 0.866, so a slope of 45 (0.707) is painted and flat ground (1.0) is not.
        const float maxNormalZ = std::sin((90.0f - minAngle) * kTerrainPi / 180.0f);
        const float minNormalZ = std::sin((90.0f - maxAngle) * kTerrainPi / 180.0f);
        TerrainBlock* block = mEditor->getActiveTerrain();
        if (!block)
            return;
        const float square = block->getSquareSize();
        const float pressure = mEditor->getBrushPressure();
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            GridInfo& info = selection[i];
            if (slopeCheck)
            {
                Point3F normal;
                const Point2F at(float(info.location.x) * square, float(info.location.y) * square);
                if (!block->getNormal(at, normal, true) || normal.z > maxNormalZ || normal.z < minNormalZ)
                    continue;
            }
            // Points that already have the material need no undo record, and holes stay holes
            // whatever is painted over them.
            if (info.material == std::uint8_t(paintIndex) || info.material == TerrainFile::HoleLayer)
                continue;
            // Pressure acts as a chance rather than a strength: each point draws its own number
            // and is left alone when the draw is above the pressure, so lower pressure gives a
            // sparser scatter.
            const float r = float(globalRandom.nextInt()) * (1.0f / 2147483648.0f);
            if (r > pressure)
                continue;
            // Set before record so that the undo copy carries the flag as well, together with the
            // old material.
            info.materialEdited = true;
            record(info);
            info.material = std::uint8_t(paintIndex);
            writeBack(info);
        }
        mEditor->setMaterialUpdatePending();
    }
};

// Puts each given point back to material 0. Unlike painting it does not skip holes, so a hole in
// the selection becomes layer 0 too.
class ClearMaterialsAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "clearMaterials"; }
    void apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged, TerrainActionPhase) override
    {
        if (!selectionChanged)
            return;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            GridInfo& info = selection[i];
            info.materialEdited = true;
            record(info);
            info.material = 0;
            writeBack(info);
        }
        mEditor->setMaterialUpdatePending();
    }
};

/// Raise and lower: toward the brush centre's height plus one step.
class StepHeightAction : public TerrainAction
{
public:
    StepHeightAction(TerrainEditor* editor, bool raise) : TerrainAction(editor), mRaise(raise) {}
    const char* name() const override { return mRaise ? "raiseHeight" : "lowerHeight"; }
    // Ignores selectionChanged on purpose of its phases: a brush that stays in place moves the
    // ground again with each update until PhaseEnd. It needs the brush's location, so a plain
    // selection is refused.
    void apply(Selection& selection, const Editor3DMouseEvent&, bool, TerrainActionPhase phase) override
    {
        auto* brush = dynamic_cast<Brush*>(&selection);
        if (!brush || phase == PhaseEnd)
            return;
        Vector<GridInfo> centre;
        mEditor->collectGridInfos(brush->location(), centre);
        if (centre.empty())
            return;
        // The setting is divided by 30, with the sign giving the direction: 15 makes a step of 0.5
        // up or down.
        const float step = mEditor->mAdjustHeightVal / (mRaise ? 30.0f : -30.0f);
        // The centre height was copied before the loop, so the limit stays put while the points
        // change. With the centre at 50 and a step of 0.5 the limit is 50.5: a point at 50.2 with
        // weight 1 stops at 50.5, and one at 60 is not touched. Lowering does not aim below 0.
        const float limit = mRaise ? centre[0].height + step : std::max(0.0f, centre[0].height + step);
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            GridInfo& info = selection[i];
            record(info);
            if (mRaise && info.height < limit)
                info.height = std::min(info.height + step * info.weight, limit);
            else if (!mRaise && info.height > limit)
                info.height = std::max(info.height + step * info.weight, limit);
            writeBack(info);
        }
        mEditor->setGridUpdatePending();
    }

private:
    bool mRaise;
};

/// The actions that give every point a height of its own.
template <class Rule>
class HeightRuleAction : public TerrainAction
{
public:
    HeightRuleAction(TerrainEditor* editor, const char* name, Rule rule)
        : TerrainAction(editor), mName(name), mRule(rule)
    {
    }
    const char* name() const override { return mName; }
    // The rule sees just the editor and the old height, so the point's weight has no effect here:
    // soft points get the full change.
    void apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged, TerrainActionPhase) override
    {
        if (!selectionChanged)
            return;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            GridInfo& info = selection[i];
            record(info);
            info.height = mRule(mEditor, info.height);
            writeBack(info);
        }
        mEditor->setGridUpdatePending();
    }

private:
    const char* mName;
    Rule mRule;
};

// Deduces the rule's type from the argument, since a lambda's type cannot be written out in
// make_unique. The name is kept as a pointer and must outlive the action, as a string literal
// does.
template <class Rule>
std::unique_ptr<TerrainAction> makeHeightRule(TerrainEditor* editor, const char* name, Rule rule)
{
    return std::make_unique<HeightRuleAction<Rule>>(editor, name, rule);
}

/// Set and clear holes.
class EmptyAction : public TerrainAction
{
public:
    EmptyAction(TerrainEditor* editor, bool makeEmpty) : TerrainAction(editor), mMakeEmpty(makeEmpty) {}
    const char* name() const override { return mMakeEmpty ? "setEmpty" : "clearEmpty"; }
    void apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged, TerrainActionPhase) override
    {
        if (!selectionChanged)
            return;
        mEditor->mIsMissionDirty = true;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            GridInfo& info = selection[i];
            // Skips points already in the wanted state. Clearing therefore touches holes alone,
            // and an ordinary material is not reset to 0 by it.
            if ((info.material == TerrainFile::HoleLayer) == mMakeEmpty)
                continue;
            info.materialEdited = true;
            record(info);
            // The layer that was there before the hole is not kept in the point, so a cleared hole
            // starts again with layer 0; undo restores from the recorded info instead.
            info.material = mMakeEmpty ? TerrainFile::HoleLayer : 0;
            writeBack(info);
        }
        mEditor->setGridUpdatePending();
    }

private:
    bool mMakeEmpty;
};

// The same mouse drag as its base, applied to the editor's current selection whatever selection is
// passed in. The start heights are thus stored in the current selection's records.
class AdjustHeightAction : public BrushAdjustHeightAction
{
public:
    using BrushAdjustHeightAction::BrushAdjustHeightAction;
    const char* name() const override { return "adjustHeight"; }
    void apply(Selection&, const Editor3DMouseEvent& event, bool selectionChanged, TerrainActionPhase phase) override
    {
        BrushAdjustHeightAction::apply(*mEditor->getCurrentSelection(), event, selectionChanged, phase);
    }
    bool usesBrush() override { return false; }
};

// Levels the primary points to their mean height and pulls the others toward it by weight.
// Primaries at 10 and 20 both become 15, and a soft point at 25 with weight 0.5 moves to 20.
class FlattenHeightAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "flattenHeight"; }
    void apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged, TerrainActionPhase) override
    {
        if (selection.empty() || !selectionChanged)
            return;
        float sum = 0.0f;
        std::uint32_t primaries = 0;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
            if (selection[i].primary)
            {
                sum += selection[i].height;
                ++primaries;
            }
        // Without a primary point there is no mean to pull toward.
        if (primaries == 0)
            return;
        const float mean = sum / float(primaries);
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            GridInfo& info = selection[i];
            record(info);
            info.height = info.primary ? mean : info.height + (mean - info.height) * info.weight;
            writeBack(info);
        }
        mEditor->setGridUpdatePending();
    }
};

// Moves each point toward the mean of the whole selection, scaled by the smooth factor and the
// point's weight. With a mean of 10, a factor of 0.5 and a weight of 0.5, a height of 14 becomes
// 13.
class SmoothHeightAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "smoothHeight"; }
    void apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged, TerrainActionPhase) override
    {
        if (selection.empty() || !selectionChanged)
            return;
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            record(selection[i]);
            sum += selection[i].height;
        }
        const float mean = sum / float(selection.size());
        // The clamped value is stored back in the editor. A factor above 1 would carry points past
        // the mean, and a negative one would push them away from it.
        mEditor->mSmoothFactor = std::clamp(mEditor->mSmoothFactor, 0.0f, 1.0f);
        const float factor = mEditor->mSmoothFactor;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            GridInfo& info = selection[i];
            info.height += (mean - info.height) * factor * info.weight;
            writeBack(info);
        }
        mEditor->setGridUpdatePending();
    }
};

class SmoothSlopeAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "smoothSlope"; }
    void apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged, TerrainActionPhase) override
    {
        if (selection.empty() || !selectionChanged)
            return;
        const float n = float(selection.size());
        // Sums for fitting a sloped plane in grid coordinates. They are complete before the second
        // loop changes any height, so the target does not depend on the order of the points.
        float sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, sxz = 0, syz = 0;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            const GridInfo& info = selection[i];
            record(info);
            const float x = float(info.location.x);
            const float y = float(info.location.y);
            sx += x;
            sy += y;
            sz += info.height;
            sxx += x * x;
            syy += y * y;
            sxz += x * info.height;
            syz += y * info.height;
        }
        const float mx = sx / n;
        const float my = sy / n;
        const float mz = sz / n;
        const float varX = sxx / n - mx * mx;
        const float varY = syy / n - my * my;
        // All points on one row, one column or one point give no plane.
        if (!(varX > 0.0f) || !(varY > 0.0f))
            return;
        // Each slope is the covariance with height divided by the variance along that axis. Four
        // corners of one square with heights 0 at x = 0 and 2 at x = 1 give 0.5 / 0.25 = 2 along x
        // and 0 along y.
        const float slopeX = (sxz / n - mx * mz) / varX;
        const float slopeY = (syz / n - my * mz) / varY;
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            GridInfo& info = selection[i];
            // The plane passes through the mean position at the mean height. A weight of 1 puts
            // the point on the plane, and 0 leaves it as it was.
            const float target =
                (float(info.location.x) - mx) * slopeX + mz + (float(info.location.y) - my) * slopeY;
            info.height += (target - info.height) * info.weight;
            writeBack(info);
        }
        mEditor->setGridUpdatePending();
    }
};
} // namespace

// ---- Dragging heights with the mouse ------------------------------------------------------

void BrushAdjustHeightAction::apply(Selection& selection, const Editor3DMouseEvent& event, bool,
                                    TerrainActionPhase phase)
{
    // The drag is measured from a press and the rays of later mouse events, so a scripted call is
    // not acted on.
    if (phase == PhaseScripted)
        return;
    TerrainBlock* block = mEditor->getActiveTerrain();
    if (!block)
        return;
    GuiCanvas* canvas = mEditor->getRoot();
    if (phase == PhaseBegin)
    {
        // Reset first, so that a press that misses the terrain cannot go on with the plane of the
        // stroke before it.
        mHasStart = false;
        mEditor->setBrushFrozen(true);
        if (canvas)
            canvas->lockMouse(mEditor);
        const MatrixF& transform = block->getTransform();
        mTerrainUp = transform.getColumn3F(2);
        const Point3F forward = EditTSCtrl::lastCameraMatrix.getColumn3F(1);
        // Crossing twice leaves the part of the camera's forward direction that is at right angles
        // to the terrain's up axis. The drag plane thus contains the up axis and faces the viewer,
        // and moving the mouse up or down slides along it.
        Point3F side = mCross(forward, mTerrainUp);
        side.normalizeSafe();
        Point3F normal = mCross(mTerrainUp, side);
        normal.normalizeSafe();
        Point3F hit;
        // Pressed where no terrain lies under the mouse, the drag has no
        // plane to follow: that stroke changes nothing.
        if (!mEditor->pickTerrainUnderMouse(event, hit))
            return;
        // The last term makes the picked point lie on the plane, and its height along the up axis
        // becomes the zero mark of the drag.
        mDragPlane = Plane3F(normal.x, normal.y, normal.z, -mDot(normal, hit));
        mStartElevation = mDot(hit, mTerrainUp);
        mHasStart = true;
        // Undo states and start heights are taken once, at the press. The updates rely on
        // heightAtStart in these same records, so the selection must keep them until the drag
        // ends.
        for (std::uint32_t i = 0; i < selection.size(); ++i)
        {
            record(selection[i]);
            selection[i].heightAtStart = selection[i].height;
        }
        return;
    }
    // Handled before the mHasStart test, so the mouse locked at the press is released even when
    // that press found no terrain.
    if (phase == PhaseEnd)
    {
        if (canvas)
            canvas->unlockMouse(mEditor);
        return;
    }
    if (!mHasStart)
        return;
    const Point3F normal(mDragPlane.x, mDragPlane.y, mDragPlane.z);
    const Point3F origin = event.pos;
    // The length just sets the scale of t. Since t is not limited to 0 to 1, the plane may be met
    // beyond the end of this segment.
    const Point3F end = origin + event.vec * 1000.0f;
    const float den = mDot(normal, end - origin);
    // A ray almost parallel to the plane gets a huge t in place of a division by nearly zero.
    const float t = (den > -1e-6f && den < 1e-6f) ? 1e20f : -(mDot(normal, origin) + mDragPlane.d) / den;
    const Point3F q = origin + (end - origin) * t;
    const float delta = mDot(q, mTerrainUp) - mStartElevation;
    for (std::uint32_t i = 0; i < selection.size(); ++i)
    {
        GridInfo& info = selection[i];
        // Worked out from the start height each time, so updates do not add up and moving the
        // mouse back restores the shape. A delta of 6 with weight 0.5 takes a start height of 10
        // to 13. The material is left alone, hence no writeBack.
        info.height = std::clamp(delta * info.weight + info.heightAtStart, 0.0f, 2047.0f);
        mEditor->writeGridHeight(info, info.height);
    }
    mEditor->setGridUpdatePending();
}

// ---- Noise -------------------------------------------------------------------------------

namespace
{
// The noise a stroke paints before any press has picked a seed of its own.
constexpr std::int32_t kFirstNoiseSeed = 5342219;
} // namespace

PaintNoiseAction::PaintNoiseAction(TerrainEditor* editor) : TerrainAction(editor) {}

void PaintNoiseAction::makeFirstField()
{
    // An editor that never paints noise never pays for the field; a press
    // makes its own, so only a scripted stroke or a reader needs this one.
    if (mNoiseField.empty())
        generate(kFirstNoiseSeed);
}

// Replaces the field and the values derived from it together, so the minimum, maximum and scale
// belong to the field now held. The buffer gets its full size, 256 x 256 entries by default,
// before its pointer is handed on.
void PaintNoiseAction::generate(std::int32_t seed)
{
    mNoise.setSeed(seed);
    mNoiseField.assign(std::size_t(mNoiseSize) * mNoiseSize, 0.0f);
    (void)mNoise.fBm(mNoiseField.data(), mNoiseSize, 12, 1.0f, 5.0f);
    Noise2D::getMinMax(mNoiseField.data(), mNoiseSize, mNoiseMin, mNoiseMax);
    mNoiseScale = 1.5f / (mNoiseMin - mNoiseMax);
}

void PaintNoiseAction::apply(Selection& selection, const Editor3DMouseEvent&, bool selectionChanged,
                             TerrainActionPhase phase)
{
    // Each press seeds a new pattern from the simulation time, even if the selection has not
    // changed; the rest of the stroke keeps that pattern.
    if (phase == PhaseBegin)
        generate(std::int32_t(Sim::getCurrentTime()));
    if (!selectionChanged)
        return;
    makeFirstField();
    for (std::uint32_t i = 0; i < selection.size(); ++i)
    {
        GridInfo& info = selection[i];
        record(info);
        // The field repeats across the terrain every 256 squares: 300 reads column 44. The cast
        // lets negative coordinates wrap as well, -1 to 255, because 256 divides the unsigned
        // range evenly.
        const std::uint32_t x = std::uint32_t(info.location.x) % mNoiseSize;
        const std::uint32_t y = std::uint32_t(info.location.y) % mNoiseSize;
        const float v = mNoiseField[x + mNoiseSize * y];
        // Added to the present height, so going over a vertex again builds the noise up, unlike a
        // drag, which starts from the height at the press.
        info.height += (v - mNoiseScale * mNoiseMax) * info.weight * mEditor->mNoiseFactor;
        writeBack(info);
    }
    mEditor->setGridUpdatePending();
}

// The vector owns the actions, while each action holds the editor as a plain pointer, so the
// editor must outlive the table. Raise and lower, like set and clear holes, are one class built
// twice with a different flag.
std::vector<std::unique_ptr<TerrainAction>> makeTerrainActions(TerrainEditor* editor)
{
    std::vector<std::unique_ptr<TerrainAction>> actions;
    actions.push_back(std::make_unique<SelectAction>(editor));
    actions.push_back(std::make_unique<DeselectAction>(editor));
    actions.push_back(std::make_unique<ClearAction>(editor));
    actions.push_back(std::make_unique<SoftSelectAction>(editor));
    actions.push_back(std::make_unique<OutlineSelectAction>(editor));
    actions.push_back(std::make_unique<PaintMaterialAction>(editor));
    actions.push_back(std::make_unique<ClearMaterialsAction>(editor));
    actions.push_back(std::make_unique<StepHeightAction>(editor, true));
    actions.push_back(std::make_unique<StepHeightAction>(editor, false));
    // The rule reads the editor's value when it is applied, not when the table is built, so later
    // changes of the setting take effect. The old height is ignored.
    actions.push_back(makeHeightRule(editor, "setHeight", [](TerrainEditor* e, float) { return e->mSetHeightVal; }));
    actions.push_back(std::make_unique<EmptyAction>(editor, true));
    actions.push_back(std::make_unique<EmptyAction>(editor, false));
    actions.push_back(
        makeHeightRule(editor, "scaleHeight", [](TerrainEditor* e, float h) { return h * e->mScaleVal; }));
    actions.push_back(std::make_unique<BrushAdjustHeightAction>(editor));
    actions.push_back(std::make_unique<AdjustHeightAction>(editor));
    actions.push_back(std::make_unique<FlattenHeightAction>(editor));
    actions.push_back(std::make_unique<SmoothHeightAction>(editor));
    actions.push_back(std::make_unique<SmoothSlopeAction>(editor));
    actions.push_back(std::make_unique<PaintNoiseAction>(editor));
    return actions;
}
