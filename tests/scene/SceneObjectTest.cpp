/*
 * Exercises scene objects alone, mounted on one another and linked to trackers, checking both
 * their end state and the hooks and tracker calls made along the way. Many cases use objects on
 * the stack and call them directly. Those that need registration, persistent ids or script access
 * start a ScriptEngine and a SimKernel first, create their objects on the heap and release them
 * with deleteObject() while the kernel is still alive. HookCountingObject and RecordingTracker
 * store the calls they receive, so a test can compare an exact sequence and notice a call too many
 * as well as one too few.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/simTestSupport.h"
#include "core/strings/stringTable.h"
#include "scene/sceneObject.h"
#include "scene/sceneTracker.h"
#include "support/logCapture.h"

namespace
{
// Fields are identified by interned strings, so a literal goes through the string table before it
// reaches setDataField, getDataField or fieldWriteFilter.
InternedString sceneFieldName(const char* name)
{
    return StringTable::get().insert(name);
}

/// Counts the hooks the base class calls.
class HookCountingObject : public SceneObject
{
public:
    // Unlike the mount hooks below, this one does not forward to the base class; it only counts.
    void onScaleChanged() override { ++mScaleChanges; }
    void onMount(SceneObject* parent, std::int32_t node) override
    {
        SceneObject::onMount(parent, node);
        // The parent is stored by address, so two parents of the same type still give different
        // entries. The base hook has already run by then.
        mEvents.push_back("mount " + std::to_string(reinterpret_cast<std::uintptr_t>(parent)));
    }
    void onUnmount(SceneObject* parent, std::int32_t node) override
    {
        SceneObject::onUnmount(parent, node);
        mEvents.push_back("unmount " + std::to_string(reinterpret_cast<std::uintptr_t>(parent)));
    }
    std::int32_t mScaleChanges = 0;
    std::vector<std::string> mEvents;
};

// Builds the text that HookCountingObject records. The word, the single space and the decimal
// address must match its hooks exactly, or every event comparison fails.
std::string sceneEvent(const char* what, const SceneObject& parent)
{
    return std::string(what) + " " + std::to_string(reinterpret_cast<std::uintptr_t>(&parent));
}

// Additions pass through acceptsObject(), so mAdded shows what the base class's filter lets in.
// Removals and refreshes are recorded unfiltered.
class RecordingTracker : public SceneTracker
{
public:
    using SceneTracker::SceneTracker;
    void addObject(SceneObject* object) override
    {
        if (acceptsObject(object))
            mAdded.push_back(object);
    }
    void removeObject(SceneObject* object) override { mRemoved.push_back(object); }
    // A refresh arrives with the link rather than the object, so the object is read back from the
    // link.
    void refreshObject(SceneObjectLink* link) override { mRefreshed.push_back(link->getObject()); }
    std::vector<SceneObject*> mAdded, mRemoved, mRefreshed;
};
} // namespace

TEST(SceneObject, StartsAtTheOriginWithDefaultState)
{
    SceneObject object;
    EXPECT_TRUE(object.getTransform().isIdentity());
    EXPECT_TRUE(object.getWorldTransform().isIdentity());
    EXPECT_TRUE(object.getRenderTransform().isIdentity());
    EXPECT_EQ(object.getScale(), Point3F(1, 1, 1));
    EXPECT_EQ(object.getObjBox(), Box3F());
    EXPECT_EQ(object.getWorldBox(), Box3F());
    // 7 has the three lowest bits set, while the maximum checked further down, 63, has the six
    // lowest.
    EXPECT_EQ(object.getSceneFlags(), 7u);
    EXPECT_EQ(object.getMountNode(), -1);
    EXPECT_EQ(object.getTypeMask(), 0u);
    EXPECT_EQ(object.getMountObject(), nullptr);
    EXPECT_FALSE(object.isGlobalBounds());
    EXPECT_EQ(object.getContainer(), nullptr);
    EXPECT_EQ(object.getSceneFlagsMax(), 63u);
}

TEST(SceneObject, TinyScaleChangesAreIgnored)
{
    HookCountingObject object;
    // Two axes differ from 1 by 0.00005, which counts as no change: the old scale stays, the hook
    // is not called and no dirty bit is set.
    object.setScale(Point3F(1.00005f, 0.99995f, 1.0f));
    EXPECT_EQ(object.getScale(), Point3F(1, 1, 1));
    EXPECT_EQ(object.mScaleChanges, 0);
    EXPECT_EQ(object.getDirtyMask(), 0u);
    object.setScale(Point3F(2, 1, 1));
    EXPECT_EQ(object.mScaleChanges, 1);
    // The mask was 0 before this change, so equality also proves that setScale marks nothing
    // besides the scale.
    EXPECT_EQ(object.getDirtyMask(), static_cast<std::uint32_t>(SceneObject::ScaleMask));
}

TEST(SceneObject, PointInsideIsHalfOpenAndSafeAtZeroScale)
{
    SceneObject object;
    object.setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
    object.setPosition(Point3F(10, 0, 0));
    // The box spans 9 to 11 on x and -1 to 1 on y and z. Its minimum corner belongs to it, but a
    // point on the maximum face, x = 11, does not.
    EXPECT_TRUE(object.isPointInside(Point3F(9, -1, -1)));
    EXPECT_FALSE(object.isPointInside(Point3F(11, 0, 0)));
    EXPECT_TRUE(object.isPointInside(Point3F(10.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(object.isPointInside(Point3F(12, 0, 0)));

    // Zero scale squeezes the box to x = 10 exactly. A half-open range from 10 to 10 holds no
    // point, not even the object's own position.
    object.setScale(Point3F(0, 1, 1));
    EXPECT_FALSE(object.isPointInside(Point3F(10, 0, 0))); // the world box is flat
    // The flat box still reaches from -1 to 1 on y, so the point at y = 5 is 5 - 1 = 4 away.
    EXPECT_EQ(object.distanceToPoint(Point3F(10, 5, 0)), 4.0f);
}

TEST(SceneObject, CollideBoxIgnoresSegmentsStartingInside)
{
    SceneObject object;
    object.setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
    RayHitInfo inside;
    // The segment leaves through the face at x = 1, yet that exit is not reported as a hit.
    EXPECT_FALSE(object.collideBox(Point3F(0, 0, 0), Point3F(5, 0, 0), &inside));
    RayHitInfo hit;
    // The segment is 4 long and meets the face at x = -1 after 2 units, so t is 2 / 4 = 0.5. The
    // normal points back towards the start.
    ASSERT_TRUE(object.collideBox(Point3F(-3, 0, 0), Point3F(1, 0, 0), &hit));
    EXPECT_FLOAT_EQ(hit.t, 0.5f);
    EXPECT_EQ(hit.normal, Point3F(-1, 0, 0));
    RayHitInfo fromAbove;
    ASSERT_TRUE(object.collideBox(Point3F(0, 0, 5), Point3F(0, 0, -5), &fromAbove));
    EXPECT_EQ(fromAbove.normal, Point3F(0, 0, 1));
    RayHitInfo miss;
    // At y = 3 the segment runs parallel to the box, 2 units beyond its face at y = 1.
    EXPECT_FALSE(object.collideBox(Point3F(-3, 3, 0), Point3F(3, 3, 0), &miss));
}

TEST(SceneObject, SavedFieldsSkipDefaults)
{
    SceneObject object;
    // Values are compared by meaning, not spelling: "1" and "TRUE" both match a default of on and
    // are skipped. Not every field is filtered, as isRenderShadowEnabled is written even when
    // "true" and position even at the origin.
    const struct
    {
        const char* field;
        const char* value;
        bool written;
    } cases[] = {
        {"isRenderEnabled", "1", false},
        {"isRenderEnabled", "TRUE", false},
        {"isRenderEnabled", "0", true},
        {"isSelectionEnabled", "true", false},
        {"isSelectionEnabled", "false", true},
        {"isRenderShadowEnabled", "true", true},
        {"mountNode", "-1", false},
        {"mountPos", "0 0 0", false},
        {"mountRot", "1 0 0 0", false},
        {"position", "0 0 0", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(object.fieldWriteFilter(sceneFieldName(c.field), c.value), c.written) << c.field << c.value;
}

TEST(SceneObject, FieldsGoThroughTheSetters)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // On the heap, because deleteObject() at the end destroys it.
    auto* object = new SceneObject;
    ASSERT_TRUE(object->addToSim());
    object->setDataField(sceneFieldName("position"), nullptr, "1 2 3");
    EXPECT_EQ(object->getPosition(), Point3F(1, 2, 3));
    object->setDataField(sceneFieldName("scale"), nullptr, "2 2 2");
    EXPECT_EQ(object->getScale(), Point3F(2, 2, 2));
    object->setDataField(sceneFieldName("isRenderEnabled"), nullptr, "0");
    EXPECT_EQ(object->getSceneFlags() & SceneObject::RenderEnabledFlag, 0u);
    // Reading a flag back does not give a matching pair of words: the one switched off reads "0",
    // the one still on reads "true".
    EXPECT_STREQ(object->getDataField(sceneFieldName("isRenderEnabled"), nullptr), "0");
    EXPECT_STREQ(object->getDataField(sceneFieldName("isSelectionEnabled"), nullptr), "true");
    {
        // The bad node is refused rather than clamped: 40 leaves the node at -1, not 31, and logs
        // an error. A valid value is still accepted afterwards.
        test::LogCapture log;
        object->setDataField(sceneFieldName("mountNode"), nullptr, "40");
        EXPECT_EQ(object->getMountNode(), -1);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "SceneObject::mountNode - node 40 is outside -1 to 31."));
    }
    object->setDataField(sceneFieldName("mountNode"), nullptr, "3");
    EXPECT_EQ(object->getMountNode(), 3);
    object->deleteObject();
}

TEST(SceneObject, MountingKeepsNewestFirstAndRemountsInPlace)
{
    SceneObject parentA, parentB;
    HookCountingObject child;
    SceneObject other;
    MatrixF offset(true);
    offset.setPosition(Point3F(1, 0, 0));
    ASSERT_TRUE(parentA.mountObject(&child, 2, MatrixF(true)));
    ASSERT_TRUE(parentA.mountObject(&other, -1, MatrixF(true)));
    // The child was mounted first and the other object second, so the later one takes index 0 and
    // pushes the child to index 1.
    EXPECT_EQ(parentA.getMountedObject(0), &other);
    EXPECT_EQ(parentA.getMountedObject(1), &child);
    EXPECT_EQ(parentA.getMountedObject(-1), nullptr);
    EXPECT_EQ(parentA.getMountedObject(2), nullptr);
    EXPECT_EQ(parentA.getMountedObjectNode(1), 2);
    // The -1 for a bad index is also the node of an object mounted at -1, such as the other one
    // here, so the result alone cannot tell the two apart.
    EXPECT_EQ(parentA.getMountedObjectNode(5), -1);
    EXPECT_EQ(parentA.getMountNodeObject(2), &child);
    EXPECT_EQ(parentA.getMountedObjectCount(), 2);

    // Again on the same parent: node and offset only, no hooks.
    ASSERT_TRUE(parentA.mountObject(&child, 4, offset));
    EXPECT_EQ(child.getMountNode(), 4);
    EXPECT_EQ(child.getMountTransform(), offset);
    // Still a single entry: the second call updated the existing mount and did not go through
    // unmount and mount.
    EXPECT_EQ(child.mEvents, std::vector<std::string>{sceneEvent("mount", parentA)});

    // Moving to B unmounts from A once, then mounts on B.
    ASSERT_TRUE(parentB.mountObject(&child, 1, MatrixF(true)));
    EXPECT_EQ(child.mEvents,
              (std::vector<std::string>{sceneEvent("mount", parentA), sceneEvent("unmount", parentA),
                                        sceneEvent("mount", parentB)}));
    EXPECT_EQ(parentA.getMountedObjectCount(), 1);
    EXPECT_EQ(child.getMountObject(), &parentB);

    // Unmounting from an object it is not mounted on changes nothing.
    parentA.unmountObject(&child);
    EXPECT_EQ(child.getMountObject(), &parentB);
    child.unmount();
    EXPECT_EQ(child.getMountObject(), nullptr);
    // Unmounting clears the parent but leaves the last node number in place, so only
    // getMountObject() tells whether an object is mounted.
    EXPECT_EQ(child.getMountNode(), 1);
    other.unmount();
}

TEST(SceneObject, MountCyclesAndBadNodesAreRefused)
{
    // The two mounts below build a chain with b on a and c on b. The refused calls must leave that
    // chain as it is.
    SceneObject a, b, c;
    ASSERT_TRUE(a.mountObject(&b, -1, MatrixF(true)));
    ASSERT_TRUE(b.mountObject(&c, -1, MatrixF(true)));
    test::LogCapture log;
    EXPECT_FALSE(a.mountObject(&a, 0, MatrixF(true)));
    // Mounting a on c would close a loop through b, so the check has to look beyond the direct
    // parent.
    EXPECT_FALSE(c.mountObject(&a, 0, MatrixF(true)));
    EXPECT_FALSE(c.mountObject(&b, 0, MatrixF(true)));
    // 32 and -2 are the first values outside the range on either side. Moving c from b to a would
    // otherwise be allowed, so the node alone causes the refusal.
    EXPECT_FALSE(a.mountObject(&c, 32, MatrixF(true)));
    EXPECT_FALSE(a.mountObject(&c, -2, MatrixF(true)));
    EXPECT_FALSE(a.mountObject(nullptr, 0, MatrixF(true)));
    EXPECT_EQ(b.getMountObject(), &a);
    EXPECT_EQ(c.getMountObject(), &b);
    EXPECT_EQ(a.getMountObject(), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SceneObject::mountObject - node 32 is outside -1 to 31."));
    c.unmount();
    b.unmount();
}

TEST(SceneObject, DestroyedParentsAndChildrenLetGo)
{
    SceneObject child;
    {
        // Locals die in reverse order, so the grandchild goes first and the parent second, while
        // the child outlives both. Each must remove itself from the child, or it would keep a
        // dangling pointer.
        SceneObject parent;
        SceneObject grandChild;
        ASSERT_TRUE(parent.mountObject(&child, -1, MatrixF(true)));
        ASSERT_TRUE(child.mountObject(&grandChild, -1, MatrixF(true)));
    }
    EXPECT_EQ(child.getMountObject(), nullptr);
    EXPECT_EQ(child.getFirstMounted(), nullptr);
}

TEST(SceneObject, MountTransformScalesTheOffset)
{
    SceneObject parent;
    parent.setPosition(Point3F(5, 0, 0));
    parent.setScale(Point3F(2, 2, 2));
    MatrixF offset(true);
    offset.setPosition(Point3F(1, 0, 0));
    MatrixF out;
    // The parent's scale stretches the offset before its position is added: 5 + 2 * 1 = 7. An
    // unscaled offset would give 6.
    parent.computeMountTransform(-1, offset, &out);
    EXPECT_EQ(out.getPosition(), Point3F(7, 0, 0));
}

TEST(SceneObject, MountPersistentIdResolvesWhenTheParentAppears)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    const char* uuid = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    auto* child = new SceneObject;
    // Set before either object is registered, so the child can only remember the id for now.
    child->setDataField(sceneFieldName("mountPID"), nullptr, uuid);
    ASSERT_NE(child->getMountPersistentId(), nullptr);
    ASSERT_TRUE(child->addToSim());
    // An id that matches nothing yet is no error: registration succeeds and the child waits
    // unmounted.
    EXPECT_EQ(child->getMountObject(), nullptr);

    auto* parent = new SceneObject;
    SimObject::setPersistentIdField(parent, nullptr, uuid);
    // Registering the parent is what completes the mount; nothing is called on the child.
    ASSERT_TRUE(parent->addToSim());
    EXPECT_TRUE(child->isMounted());
    EXPECT_EQ(child->getMountObject(), parent);
    EXPECT_EQ(test::callMethod(child, {"getObjectMount"}), parent->getIdString());

    // Deleting the parent unmounts the child through its deletion notice.
    parent->deleteObject();
    EXPECT_EQ(child->getMountObject(), nullptr);
    child->deleteObject();
}

TEST(SceneObject, MountPersistentIdNamingItselfIsRefused)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    const char* uuid = "3F2504E0-4F89-11D3-9A0C-0305E82C3302";
    auto* self = new SceneObject;
    SimObject::setPersistentIdField(self, nullptr, uuid);
    self->setDataField(sceneFieldName("mountPID"), nullptr, uuid);
    test::LogCapture log;
    // The refusal comes while the object is being registered and does not make the registration
    // fail. The capture has to exist before this call to catch the message.
    ASSERT_TRUE(self->addToSim());
    EXPECT_FALSE(self->isMounted());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SceneObject::mountPID - object " + std::string(self->getIdString()) +
                                 " cannot be mounted on itself or on an object mounted on it."));
    self->setDataField(sceneFieldName("mountPID"), nullptr, "00000000-0000-0000-0000-0000000000AA");
    EXPECT_FALSE(self->isMounted()); // names nothing loaded
    self->deleteObject();
}

TEST(SceneTracker, FollowsItsSideOnlyAndRefreshesOnMoves)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    RecordingTracker clientTracker(true, StaticObjectType);
    auto* server = new SceneObject;
    server->setTypeMask(StaticObjectType);
    ASSERT_TRUE(server->addToSim());
    // The server object has the right type but lacks the ClientGhost flag, so the side alone keeps
    // it out.
    EXPECT_TRUE(clientTracker.mAdded.empty());

    auto* client = new SceneObject;
    client->setTypeMask(StaticObjectType);
    // The flag is set before addToSim(), since the tracker hears of the object during that call.
    // The other net flags are kept.
    client->setNetFlags(client->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(client->addToSim());
    EXPECT_EQ(clientTracker.mAdded, std::vector<SceneObject*>{client});

    RecordingTracker other(true, StaticObjectType);
    {
        // Constructing a link attaches it at the front of the object's list, so the one built
        // second becomes the head.
        SceneObjectLink first(&clientTracker, client);
        SceneObjectLink second(&other, client);
        EXPECT_EQ(client->getTrackerLinks(), &second);
        EXPECT_EQ(SceneObjectLink::findLink(client, &clientTracker), &first);
        // One move reaches each linked tracker exactly once.
        client->setPosition(Point3F(1, 0, 0));
        EXPECT_EQ(clientTracker.mRefreshed, std::vector<SceneObject*>{client});
        EXPECT_EQ(other.mRefreshed, std::vector<SceneObject*>{client});
    }
    // Both links have gone out of scope, and each took itself off the list in its destructor.
    EXPECT_EQ(client->getTrackerLinks(), nullptr);
    {
        // Unlinking the head makes the next link the head.
        SceneObjectLink tail(&clientTracker, client);
        auto* head = new SceneObjectLink(&other, client);
        ASSERT_EQ(client->getTrackerLinks(), head);
        delete head;
        EXPECT_EQ(client->getTrackerLinks(), &tail);
        EXPECT_EQ(tail.getNextLink(), nullptr);
    }
    client->deleteObject();
    // Deleting the object tells the tracker although no link is left.
    EXPECT_EQ(clientTracker.mRemoved.back(), client);
    server->deleteObject();
}
