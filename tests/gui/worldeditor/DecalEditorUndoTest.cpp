// The decal editor's undo steps through "EUndoManager": stamps, deletions of
// one instance and of a datablock's instances, retargets, their callbacks,
// and restores after the manager's data was cleared.
#include <gtest/gtest.h>

#include <string>

#include "DecalEditorWorld.h"
#include "console/sim/sim.h"

namespace
{
using decaled::DecalEditorFixture;
// Drives the decal editor with simulated clicks and script calls, then undoes and redoes the
// recorded steps and compares decals, selection and callback log with what they were before. Steps
// sit in the undo manager in the order the edits were made, so a test reaches one by counting its
// earlier edits from 0. A stamp's id is its slot in the decal manager's instance table, and it is
// what links a step to its decal once the instance itself has been deleted. After a restore the
// tests therefore fetch the decal again by id instead of trusting an older pointer.
class DecalUndo : public DecalEditorFixture
{
protected:
    /// The placement and look of a decal, to compare a restored one with.
    static std::string describe(const DecalInstance& decal)
    {
        // Longer text would be cut off at 319 characters, so a field added to the format needs
        // room here, or two different decals could compare equal.
        char text[320];
        // Only the two flags named at the end take part, so a difference in other flag bits does
        // not fail a comparison. The id is included, which means equal texts also prove that the
        // decal came back under its old id.
        std::snprintf(text, sizeof(text), "%d %s %g %g %g n %g %g %g t %g %g %g s %g f %d flags %d", decal.id,
                      decal.dataBlock ? decal.dataBlock->lookupName.c_str() : "-", double(decal.position.x),
                      double(decal.position.y), double(decal.position.z), double(decal.normal.x),
                      double(decal.normal.y), double(decal.normal.z), double(decal.tangent.x),
                      double(decal.tangent.y), double(decal.tangent.z), double(decal.size),
                      decal.textureRectIdx, decal.flags & (SaveDecal | PermanentDecal));
        return text;
    }
};

// Normal and tangent for decals added directly through the manager, without a click on the
// terrain.
const Point3F kUndoUp(0.0f, 0.0f, 1.0f);
const Point3F kUndoEast(1.0f, 0.0f, 0.0f);
} // namespace

TEST_F(DecalUndo, AStampUndoneAndRedoneReturnsToItsSlotSelected)
{
    // The moss stamp takes slot 0 and step 0, so the rock stamp below has id 1 and step 1. A step
    // that mixed up its id with a default of 0 would show.
    ASSERT_NE(stampAt(moss, -20.0f, 0.0f), nullptr);
    DecalInstance* decal = stampAt(rock, 3.0f, 4.0f);
    ASSERT_NE(decal, nullptr);
    auto* action = dynamic_cast<DICreateUndoAction*>(undo()->getUndoAction(1));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(std::string(action->getActionName().c_str()), "Create Decal");
    EXPECT_EQ(action->getInstanceCopy().id, 1);
    const std::string stamped = describe(*decal);
    move(3.0f, 4.0f);
    // A stamp leaves its decal selected, and a selected decal is not hovered. Selecting decal 0
    // frees decal 1 to be hovered by the next move, which the undo then has to clear.
    Con::evaluateText("DecEd224.selectDecal(0);");
    move(3.0f, 4.0f);
    ASSERT_EQ(editor->getHoveredDecal(), decal);

    clearLog();
    undo()->undo();
    EXPECT_EQ(gDecalManager->getDecal(1), nullptr);
    // Undo empties the slot but does not shorten the table, so the redo finds slot 1 free and puts
    // the decal back there.
    EXPECT_EQ(tableSize(), 2u);
    EXPECT_EQ(editor->getHoveredDecal(), nullptr);
    EXPECT_EQ(log(), "onDeleteInstance 1 de224Rock;");

    clearLog();
    undo()->redo();
    DecalInstance* back = gDecalManager->getDecal(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(describe(*back), stamped);
    EXPECT_EQ(editor->getSelectedDecal(), back);
    EXPECT_EQ(log(), "onCreateInstance 1 de224Rock;");
    EXPECT_EQ(tableSize(), 2u);
}

TEST_F(DecalUndo, UndoingADeleteRestoresTheInstanceWithItsIdAndSelectsIt)
{
    DecalInstance* decal = stampAt(rock, 3.0f, 4.0f);
    ASSERT_NE(decal, nullptr);
    decal->textureRectIdx = 0;
    const std::string before = describe(*decal);
    clearLog();
    Con::evaluateText("DecEd224.deleteSelectedDecal();");
    EXPECT_EQ(log(), "onDeleteInstance 0 de224Rock;");
    EXPECT_EQ(gDecalManager->getDecal(0), nullptr);
    // Step 0 is the stamp and step 1 the deletion.
    ASSERT_EQ(undo()->getUndoCount(), 2u);
    EXPECT_EQ(std::string(undo()->getUndoName(1)), "Delete Decal");

    clearLog();
    undo()->undo();
    DecalInstance* back = gDecalManager->getDecal(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(describe(*back), before);
    EXPECT_EQ(editor->getSelectedDecal(), back);
    EXPECT_EQ(log(), "onCreateInstance 0 de224Rock;");
    // A restored decal is a saved one again: the pick finds it.
    editor->setMode(String("SelectDecalMode"));
    Con::evaluateText("DecEd224.selectDecal(-1);");
    move(3.0f, 4.0f);
    EXPECT_EQ(editor->getHoveredDecal(), nullptr) << "the selected one is never hovered";

    clearLog();
    undo()->redo();
    EXPECT_EQ(gDecalManager->getDecal(0), nullptr);
    EXPECT_EQ(editor->getSelectedDecal(), nullptr);
    EXPECT_EQ(log(), "onDeleteInstance 0 de224Rock;");
}

TEST_F(DecalUndo, UndoingADatablockDeleteBringsItsInstancesBackInReverseOrder)
{
    // These get ids 0, 1 and 2 and the moss stamp id 3, each with its own undo step, so the
    // datablock's deletion is step 4.
    for (float x : {0.0f, 20.0f, 40.0f})
        ASSERT_NE(stampAt(rock, x, 0.0f), nullptr);
    ASSERT_NE(stampAt(moss, -20.0f, 0.0f), nullptr);
    // Made from code without an id: removed with the datablock, never back.
    ASSERT_NE(gDecalManager->addDecal(Point3F(-40, 0, 0), kUndoUp, kUndoEast, rock, 1.0f, 0, SaveDecal),
              nullptr);
    // Taken as text because the deletion destroys the instances, and pointers to them could not be
    // compared afterwards.
    std::string before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = describe(*gDecalManager->getDecal(i));
    clearLog();
    Con::evaluateText("DecEd224.deleteDecalDatablock(\"de224Rock\");");
    auto* action = dynamic_cast<DBDeleteUndoAction*>(undo()->getUndoAction(4));
    ASSERT_NE(action, nullptr);
    // Four rock decals exist at this point, but only the three that have an id are recorded.
    ASSERT_EQ(action->getInstanceCopies().size(), 3u);
    std::string order;
    std::string reversed;
    for (const DecalInstance& copy : action->getInstanceCopies())
    {
        order += "onDeleteInstance " + std::to_string(copy.id) + " de224Rock;";
        // Each new entry is put in front, so copies 0, 1, 2 would give deletions 0, 1, 2 and
        // creations 2, 1, 0. Building both texts from the recorded copies keeps the test
        // independent of the order in which the step collected them.
        reversed = "onCreateInstance " + std::to_string(copy.id) + " de224Rock;" + reversed;
    }
    EXPECT_EQ(log(), order);

    clearLog();
    undo()->undo();
    // The datablock's own callback comes before the first creation, so script knows the datablock
    // again when its instances arrive. On redo it comes last, after the deletions.
    EXPECT_EQ(log(), "undoDeleteDecalDatablock de224Rock;" + reversed);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(gDecalManager->getDecal(i), nullptr) << i;
        EXPECT_EQ(describe(*gDecalManager->getDecal(i)), before[i]);
    }
    // Counted in the spheres, not through the table, because a decal without an id is not in the
    // table. A count of 4 would mean that the one made from code had come back.
    std::size_t rocks = 0;
    for (const auto& sphere : gDecalManager->getDataFile()->getSpheres())
        for (DecalInstance* decal : sphere->items)
            rocks += decal->dataBlock == rock ? 1 : 0;
    EXPECT_EQ(rocks, 3u);
    // The selection (the last stamp) is not changed by it.
    EXPECT_EQ(editor->getSelectedDecal(), gDecalManager->getDecal(3));

    clearLog();
    undo()->redo();
    EXPECT_EQ(log(), order + "redoDeleteDecalDatablock de224Rock;");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gDecalManager->getDecal(i), nullptr) << i;
}

TEST_F(DecalUndo, ARetargetSwapsExactlyTheRecordedInstances)
{
    DecalData* sand = test::registeredDecalData("de224Sand");
    ASSERT_NE(sand, nullptr);
    DecalInstance* a = stampAt(rock, 0.0f, 0.0f);
    DecalInstance* b = stampAt(rock, 20.0f, 0.0f);
    // Already moss before the retarget, so it is not recorded. An undo that turned every moss
    // decal into rock, instead of going by the ids 0 and 1, would change this one too.
    DecalInstance* other = stampAt(moss, 40.0f, 0.0f);
    ASSERT_TRUE(a && b && other);
    Con::evaluateText("DecEd224.retargetDecalDatablock(\"de224Rock\", \"de224Moss\");");
    auto* action = dynamic_cast<DBRetargetUndoAction*>(undo()->getUndoAction(3));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getInstanceIds(), (std::vector<std::int32_t>{0, 1}));
    // Given yet another datablock by other means, b still follows the step.
    b->dataBlock = sand;

    // Saved first, so that the dirty check below speaks for the undo and not for the stamps before
    // it.
    gDecalManager->saveDecals("m.mis.decals");
    clearLog();
    undo()->undo();
    EXPECT_EQ(a->dataBlock, rock);
    EXPECT_EQ(b->dataBlock, rock);
    EXPECT_EQ(other->dataBlock, moss);
    EXPECT_EQ(log(), "rebuildInstanceTree;");
    EXPECT_TRUE(gDecalManager->isDirty());
    clearLog();
    undo()->redo();
    EXPECT_EQ(a->dataBlock, moss);
    EXPECT_EQ(b->dataBlock, moss);
    EXPECT_EQ(other->dataBlock, moss);
    EXPECT_EQ(log(), "rebuildInstanceTree;");

    // Retarget, delete one of them, undo both: the deleted one comes back
    // with its id and the step finds it by that id.
    Con::evaluateText("DecEd224.selectDecal(1);");
    Con::evaluateText("DecEd224.deleteSelectedDecal();");
    // The first undo takes back the deletion, and decal 1 returns as moss, the look it had when
    // deleted. The second one takes back the retarget and turns 0 and 1 into rock.
    undo()->undo();
    DecalInstance* backB = gDecalManager->getDecal(1);
    ASSERT_NE(backB, nullptr);
    EXPECT_EQ(backB->dataBlock, moss);
    undo()->undo();
    EXPECT_EQ(gDecalManager->getDecal(0)->dataBlock, rock);
    EXPECT_EQ(gDecalManager->getDecal(1)->dataBlock, rock);
    EXPECT_EQ(gDecalManager->getDecal(2)->dataBlock, moss);

    // A datablock gone by then: the step does nothing.
    undo()->redo();
    Con::evaluateText("de224Sand.delete();");
    EXPECT_EQ(gDecalManager->getDecal(0)->dataBlock, moss);
}

TEST_F(DecalUndo, ARestoreAfterAClearGrowsTheTableToItsSlot)
{
    for (float x : {0.0f, 10.0f, 20.0f})
        ASSERT_NE(stampAt(rock, x, 0.0f), nullptr);
    undo()->undo();
    EXPECT_EQ(gDecalManager->getDecal(2), nullptr);
    // Empties the table but leaves the undo steps in place, so the redo has to restore into slot 2
    // of a table of length 0. It grows to 3, the slot plus one.
    Con::evaluateText("decalManagerClear();");
    EXPECT_EQ(tableSize(), 0u);
    undo()->redo();
    EXPECT_EQ(tableSize(), 3u);
    DecalInstance* back = gDecalManager->getDecal(2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, 2);
    EXPECT_EQ(editor->getSelectedDecal(), back);

    // The slot taken by another decal meanwhile: the restored one goes to
    // the next slot, and the step follows it there.
    undo()->undo();
    DecalInstance* squatter =
        gDecalManager->addDecal(Point3F(5, 5, 0), kUndoUp, kUndoEast, moss, 1.0f, 0, SaveDecal);
    ASSERT_NE(squatter, nullptr);
    // A decal added from code has no slot until it is placed. This one takes slot 2, which the
    // undone stamp had left free.
    ASSERT_TRUE(gDecalManager->placeInTable(squatter, 2));
    DecalInstance* another =
        gDecalManager->addDecal(Point3F(6, 5, 0), kUndoUp, kUndoEast, moss, 1.0f, 0, SaveDecal);
    ASSERT_NE(another, nullptr);
    // An occupied slot is refused and the decal keeps id -1. A negative slot is refused as well.
    EXPECT_FALSE(gDecalManager->placeInTable(another, 2));
    EXPECT_EQ(another->id, -1);
    EXPECT_FALSE(gDecalManager->placeInTable(squatter, -1));
    undo()->redo();
    EXPECT_EQ(gDecalManager->getDecal(2), squatter);
    DecalInstance* moved = gDecalManager->getDecal(3);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->dataBlock, rock);
    // The step must have taken over the new id 3. Had it kept 2, this undo would remove the
    // squatter and leave the restored decal behind.
    undo()->undo();
    EXPECT_EQ(gDecalManager->getDecal(3), nullptr);
    EXPECT_EQ(gDecalManager->getDecal(2), squatter);
}

TEST_F(DecalUndo, ASizeZeroDatablockRestoresItsInstancesAtTheirSize)
{
    DecalData* dot = test::registeredDecalData("de224Dot");
    ASSERT_NE(dot, nullptr);
    dot->size = 0.0f;
    DecalInstance* decal = stampAt(dot, 0.0f, 0.0f);
    ASSERT_NE(decal, nullptr);
    EXPECT_FLOAT_EQ(decal->size, 0.0f);
    // No multiple of a datablock size of 0 gives 2.5, so the restore has to use the recorded size
    // itself and not a scale of the datablock's.
    decal->size = 2.5f;
    Con::evaluateText("DecEd224.deleteSelectedDecal();");
    undo()->undo();
    DecalInstance* back = gDecalManager->getDecal(0);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->size, 2.5f);
    Con::evaluateText("de224Dot.delete();");
}

TEST_F(DecalUndo, StepsWhoseDatablockOrEditorIsGoneStillRemoveButDoNotRestore)
{
    DecalData* gone = test::registeredDecalData("de224Gone");
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(stampAt(gone, 0.0f, 0.0f), nullptr);
    undo()->undo();
    // Deleted while the stamp is undone, so the redo has no datablock to create the decal from and
    // slot 0 stays empty.
    gone->deleteObject();
    undo()->redo();
    EXPECT_EQ(gDecalManager->getDecal(0), nullptr);

    // Steps made from script have no editor and no record.
    for (const char* cls :
         {"DICreateUndoAction", "DIDeleteUndoAction", "DBDeleteUndoAction", "DBRetargetUndoAction"})
    {
        SCOPED_TRACE(cls);
        Con::evaluateFormatted("$de224Step = new %s(); $de224Step.addToManager(EUndoManager);", cls);
        // There is nothing to check afterwards: the point is that both calls return without an
        // editor, ids or copies to work on.
        undo()->undo();
        undo()->redo();
    }
    Con::removeVariable("$de224Step");
    EXPECT_EQ(eval("new DICreateUndoAction().actionName"), "Create Decal ");

    // An editor deleted before its step runs: the decals still change.
    ASSERT_NE(stampAt(rock, 10.0f, 0.0f), nullptr);
    // The fixture's editor pointer is invalid from here on, so helpers such as stampAt and move
    // must not be called any more.
    editor->deleteObject();
    undo()->undo();
    EXPECT_EQ(gDecalManager->getDecal(1), nullptr);
    undo()->redo();
    EXPECT_NE(gDecalManager->getDecal(1), nullptr);
}
