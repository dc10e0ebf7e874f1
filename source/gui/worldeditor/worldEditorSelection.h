// WorldEditorSelection: the set of objects the world editor works on. It
// holds its members by reference, caches their centroid and world bounds,
// applies bulk transforms to its scene-object members and, while it is an
// editor's active set, marks them (and their client-side ghosts) Selected.
//
// Contract: main thread only. Requests to add or remove are refused on a
// locked set; a member that is deleted always leaves the set. Every
// transform that moves or scales members marks the cache stale.
#pragma once

#include "console/sim/simPersistSet.h"
#include "core/util/tSignal.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

class SceneObject;

class WorldEditorSelection : public SimPersistSet
{
    using Parent = SimPersistSet;

public:
    static ConcreteClassRep<WorldEditorSelection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    WorldEditorSelection();
    ~WorldEditorSelection() override;

    /// The ghost of a server object on the local client, or null.
    static SceneObject* getClientCounterpart(SceneObject* object);

    /// "%g %g %g" in the script return buffer.
    static const char* formatPoint(const Point3F& point);

    /// Direct membership, or membership of a member selection (recursive).
    /// The time of a hash look-up while no member is a selection itself.
    bool holdsObject(SimObject* object);

    void setCanSave(bool canSave) override;
    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    /// A deleted member leaves the set; the deleted-member signal tells
    /// whoever shows the set (its id, the object itself being half gone).
    void onDeleteNotify(SimObject* object) override;
    /// Stops watching the members' placements (they stay listed).
    void onRemove() override;
    using DeletedMemberSignal = Signal<void(WorldEditorSelection*, SimObjectId)>;
    DeletedMemberSignal& getDeletedMemberSignal() { return mDeletedMemberSignal; }

    void setAutoMark(bool autoMark) { mAutoMark = autoMark; }
    bool getAutoMark() const { return mAutoMark; }
    void markCentroidStale() { mCentroidValid = false; }
    bool isCentroidValid() const { return mCentroidValid; }
    void refreshCentroid();

    const Point3F& getCentroid();
    const Point3F& getBoxCentroid();
    const Box3F& getBounds();
    bool containsGlobalBounds();
    Point3F getBottomCenter();
    void storeCentroid();
    bool centroidMoved();

    void offset(const Point3F& delta, float gridSize);
    void moveCentroidTo(bool useBoxCentre, const Point3F& position);
    void setOrientation(const MatrixF& matrix);
    void rotateLocal(const Point3F& angles);
    void rotateAbout(const Point3F& angles, const Point3F& centre);
    void setRotation(const Point3F& angles);
    void scaleEach(const Point3F& factors);
    void scaleAbout(const Point3F& factors, const Point3F& centre);
    void setScaleAll(const Point3F& scale);
    void setScaleAbout(const Point3F& scale, const Point3F& centre);
    void growSize(const Point3F& delta);
    void fitSize(const Point3F& size);
    void suspendCollision();
    void restoreCollision();
    void syncClientTransforms();

    /// Sets or clears the Selected flag of the object and of its ghost,
    /// with the selected or unselected notification where it changes.
    static void markObject(SimObject* object, bool selected);

private:
    /// Counts the members that are selections themselves, and watches the
    /// placement of the scene members, whichever way they come and go.
    void onMembersChanged(SetModification change, SimSet* set, SimObject* object);
    /// Lets go of the members' placements, once; the cache then folds no
    /// more members in.
    void stopWatchingMembers();
    /// The cache, current and with no member moved since it was made,
    /// takes in one member just appended: the sum and bounds grow as
    /// refreshCentroid would grow them, to the last bit.
    void takeInAppended(SimObject* object);
    /// One scene member into the sum, the bounds and the global flag.
    void takeInSceneMember(SceneObject& object);

    std::uint32_t mNestedSelections = 0;
    /// The sum of the scene members' positions behind mCentroid.
    Point3F mPositionSum{0.0f, 0.0f, 0.0f};
    bool mCentroidValid = false;
    /// The count of watched placement changes when the cache was last walked.
    std::uint64_t mPlacementsAtWalk = 0;
    /// The scene members' placements are watched from the start until the
    /// set is removed.
    bool mWatchesMembers = true;
    bool mGlobalBounds = false;
    bool mAutoMark = false;
    Point3F mCentroid{0.0f, 0.0f, 0.0f};
    Point3F mBoxCentroid{0.0f, 0.0f, 0.0f};
    Box3F mBounds;
    Point3F mStoredCentroid{0.0f, 0.0f, 0.0f};
    DeletedMemberSignal mDeletedMemberSignal;
};

extern std::int32_t TypeWorldEditorSelectionRef;
