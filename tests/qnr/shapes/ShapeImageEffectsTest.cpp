// What a client shows of an image's states: the state sequences with their
// prefixes, time scales and spin, and the state emitters.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/processList.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A client copy of a shape.
class ClientCarrier : public ShapeBase
{
public:
    // The flag is set in the constructor so that the object already counts as a client ghost when
    // setDataBlock and addToSim run.
    ClientCarrier() { mNetFlags |= ClientGhost; }
};

/// The sample shape with "Wave" renamed "X_Walk" and a "spin" sequence in
/// place of nothing: sequence 0 "Walk" (cyclic), 1 "X_Walk".
std::string effectShapeBytes()
{
    // Entry 12 of the name table is the second sequence and entry 10 is node 2. The new sequence
    // name is built as prefix, underscore, base name, which is the form the prefix lookup needs to
    // find it.
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[12] = "X_Walk";
    shape->names[10] = "muzzlePoint";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

InternedString fxText(const char* value)
{
    return StringTable::get().insert(value, true);
}

void fxTransition(ShapeBaseImageData& image, std::int32_t state, ShapeBaseImageData::TransitionField field,
                  const char* target)
{
    // The table is indexed by transition field first and state second, the reverse of the
    // parameter order.
    image.fieldTransition[field][state] = fxText(target);
}

// Everything needed to mount an image on a client object: a process list of its own in the global
// pointer, a registered carrier and a way to make loaded images. Images are not owned here, so a
// test must unmount and delete its image before this goes out of scope.
struct ImageWorld
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder{"sbimgfx"};
    ClientProcessList list;
    // Member initialisers run before the constructor body, so this holds the earlier list and not
    // the one put in below.
    ProcessList* saved = gClientProcessList;
    ShapeBaseData* data = nullptr;
    ClientCarrier* carrier = nullptr;

    ImageWorld()
    {
        // The list has to be in place before the carrier is registered, since client objects are
        // processed through this pointer.
        gClientProcessList = &list;
        folder.write("gun.dts", effectShapeBytes());
        data = new ShapeBaseData();
        EXPECT_TRUE(data->addToSim(190));
        carrier = new ClientCarrier();
        EXPECT_TRUE(carrier->setDataBlock(data));
        EXPECT_TRUE(carrier->addToSim());
    }
    ~ImageWorld()
    {
        // The carrier goes before the datablock it uses, and the earlier list comes back only
        // after both are gone.
        carrier->deleteObject();
        data->deleteObject();
        gClientProcessList = saved;
    }
    // The fill function runs before registration, because the state table is built from the script
    // fields at that point. It is a plain function pointer, so a lambda passed here cannot capture
    // anything.
    ShapeBaseImageData* image(SimObjectId id, void (*fill)(ShapeBaseImageData&))
    {
        auto* image = new ShapeBaseImageData();
        image->shapeName[0] = fxText(folder.path("gun.dts").c_str());
        fill(*image);
        EXPECT_TRUE(image->addToSim(id));
        String error;
        EXPECT_TRUE(image->preload(false, error)) << error.c_str();
        return image;
    }
};
} // namespace

TEST(ShapeImageEffects, StateSequencesTakeThePrefixAndTheStateTime)
{
    ImageWorld world;
    // Both states play the same sequence. They differ in direction and in state time, so changes
    // in the thread come from the state settings and not from the animation.
    ShapeBaseImageData* gun = world.image(191,
                                          [](ShapeBaseImageData& image)
                                          {
                                              image.fieldStateName[0] = fxText("Idle");
                                              image.fieldSequence[0] = fxText("Walk");
                                              image.fieldStateName[1] = fxText("Back");
                                              image.fieldSequence[1] = fxText("Walk");
                                              image.fieldDirection[1] = false;
                                              image.fieldTimeoutValue[1] = 3.0f;
                                          });
    ShapeBase* carrier = world.carrier;
    ASSERT_TRUE(carrier->mountImage(gun, 0, true, NetStringRef()));
    const MountedImage& slot = carrier->getImageSlot(0);
    TSThread* thread = slot.stateThread[0];
    ASSERT_NE(thread, nullptr);
    // Scaled to a state time of 0: plays at 1.
    EXPECT_EQ(thread->getSequence(), 0);
    EXPECT_FLOAT_EQ(thread->getTimeScale(), 1.0f);
    // Backward and scaled to 3 s: from the end at minus duration / 3.
    carrier->enterImageState(0, 1, true);
    EXPECT_NEAR(thread->getPos(), 1.0f, 1e-3f);
    // At a rate of duration / 3 the whole sequence takes three seconds, whatever its length: one
    // of 1.5 s would play at 0.5. The minus sign is the reversed direction.
    EXPECT_FLOAT_EQ(thread->getTimeScale(), -thread->getDuration() / 3.0f);

    // A prefix with a sequence of its own takes it; one without keeps the
    // state's sequence.
    struct Case
    {
        const char* prefix;
        std::int32_t sequence;
    };
    // "X" leads to "X_Walk", sequence 1. There is no "Y_Walk", so "Y" goes back to "Walk",
    // sequence 0, and does not keep what the previous prefix had chosen.
    for (const Case& c : {Case{"X", 1}, Case{"Y", 0}})
    {
        // The state is entered again after the prefix is set, because the sequence is chosen on
        // entering a state.
        carrier->setImageScriptAnimPrefix(0, NetStringRef(c.prefix));
        carrier->enterImageState(0, 0, true);
        EXPECT_EQ(thread->getSequence(), c.sequence) << c.prefix;
    }
    // The slot refers to the image datablock, so it is unmounted before the datablock is deleted.
    carrier->unmountImage(0);
    gun->deleteObject();
}

TEST(ShapeImageEffects, EmittersExtendTheirLikeAndDisplaceTheShortest)
{
    ImageWorld world;
    auto* particle = new ParticleData;
    particle->lifetimeMS = 1000;
    ASSERT_TRUE(particle->addToSim());
    Sim::getDataBlockGroup()->addObject(particle);
    ParticleEmitterData* kinds[4] = {};
    for (auto*& kind : kinds)
    {
        kind = new ParticleEmitterData;
        // The emitter names its particle by id, so the particle has to be registered before the
        // emitter's preload looks it up.
        kind->particleIds = {particle->getId()};
        ASSERT_TRUE(kind->addToSim());
        Sim::getDataBlockGroup()->addObject(kind);
        String error;
        ASSERT_TRUE(kind->preload(false, error)) << error.c_str();
    }
    // The fill lambda cannot capture the local array, so the pointers reach it through a static
    // one, set again on each run.
    static ParticleEmitterData* sKinds[4];
    for (std::int32_t i = 0; i < 4; ++i)
        sKinds[i] = kinds[i];
    ShapeBaseImageData* gun = world.image(192,
                                          [](ShapeBaseImageData& image)
                                          {
                                              // States A and B share one emitter datablock and
                                              // differ in time only; C, D and E have one each.
                                              // Entered in turn they give times of 1, 2, 0.5, 3
                                              // and 4 seconds.
                                              const float times[] = {1.0f, 2.0f, 0.5f, 3.0f, 4.0f};
                                              const std::int32_t kind[] = {0, 0, 1, 2, 3};
                                              const char* names[] = {"A", "B", "C", "D", "E"};
                                              for (std::int32_t i = 0; i < 5; ++i)
                                              {
                                                  image.fieldStateName[i] = fxText(names[i]);
                                                  image.fieldEmitter[i] = sKinds[kind[i]];
                                                  image.fieldEmitterTime[i] = times[i];
                                                  // The state time is longer than the 5 s of frames
                                                  // run at the end, so the emitters stop because of
                                                  // their own times.
                                                  image.fieldTimeoutValue[i] = 10.0f;
                                              }
                                          });
    ShapeBase* carrier = world.carrier;
    ASSERT_TRUE(carrier->mountImage(gun, 0, true, NetStringRef()));
    const MountedImage& slot = carrier->getImageSlot(0);
    const auto running = [&]()
    {
        std::int32_t count = 0;
        for (const MountedImage::EmitterSlot& e : slot.emitters)
            count += e.emitter.getPointer() ? 1 : 0;
        return count;
    };
    // Mounting enters state 0, which already starts the emitter of state A.
    EXPECT_EQ(running(), 1);
    // The same datablock at the same node: the running one lasts longer.
    carrier->enterImageState(0, 1, true);
    EXPECT_EQ(running(), 1);
    float longest = 0.0f;
    for (const MountedImage::EmitterSlot& e : slot.emitters)
        longest = std::max(longest, e.time);
    EXPECT_FLOAT_EQ(longest, 2.0f);
    // All emit from the muzzle, the shape's node 2.
    for (const MountedImage::EmitterSlot& e : slot.emitters)
    {
        if (e.emitter.getPointer())
        {
            EXPECT_EQ(e.node, 2);
        }
    }
    carrier->enterImageState(0, 2, true);
    carrier->enterImageState(0, 3, true);
    // The slots now hold 2, 0.5 and 3 seconds.
    EXPECT_EQ(running(), 3);
    // A fourth takes the place of the one with the least time (0.5 s).
    carrier->enterImageState(0, 4, true);
    EXPECT_EQ(running(), 3);
    bool shortGone = true;
    // The exact comparison works because 0.5 has an exact float form and no frame has run yet to
    // count the times down. After state E the times are 2, 3 and 4.
    for (const MountedImage::EmitterSlot& e : slot.emitters)
        shortGone = shortGone && e.time != 0.5f;
    EXPECT_TRUE(shortGone);
    // Frames run the time out and retire them.
    carrier->advanceImageFrame(0, 5.0f);
    // Five seconds exceed the longest time, the 4 s of state E.
    EXPECT_EQ(running(), 0);
    carrier->unmountImage(0);
    gun->deleteObject();
}

TEST(ShapeImageEffects, SpinWithoutAStateTimeIsFullOrStopped)
{
    ImageWorld world;
    ShapeBaseImageData* gun =
        world.image(193,
                    [](ShapeBaseImageData& image)
                    {
                        // Neither state has a timeout, so there is no span over which the spin
                        // could ramp up or down.
                        image.fieldStateName[0] = fxText("Up");
                        image.fieldSpin[0] = ShapeBaseImageData::StateData::SpinUp;
                        fxTransition(image, 0, ShapeBaseImageData::OnTriggerDown, "Down");
                        image.fieldStateName[1] = fxText("Down");
                        image.fieldSpin[1] = ShapeBaseImageData::StateData::SpinDown;
                    });
    // The sample shape has no "spin": give the slot a thread on Walk.
    ShapeBase* carrier = world.carrier;
    ASSERT_TRUE(carrier->mountImage(gun, 0, true, NetStringRef()));
    // The slot is handed out as const, but the test has to put in a spin thread and press the
    // trigger by hand.
    auto& slot = const_cast<MountedImage&>(carrier->getImageSlot(0));
    slot.spinThread[0] = slot.shapeInstance[0]->createThread();
    slot.shapeInstance[0]->setThreadSequence(slot.spinThread[0], 0, 0.0f);
    carrier->tickImageState(0, 0.032f);
    EXPECT_FLOAT_EQ(slot.spinThread[0]->getTimeScale(), 1.0f);
    // The next tick sees the trigger and moves to "Down". The spin is checked one tick later, when
    // the new state has had a tick of its own.
    slot.triggerDown = true;
    carrier->tickImageState(0, 0.032f);
    EXPECT_STREQ(carrier->getImageState(0), "Down");
    carrier->tickImageState(0, 0.032f);
    EXPECT_FLOAT_EQ(slot.spinThread[0]->getTimeScale(), 0.0f);
    // With no timeout the time left stays at exactly zero and is not counted below it by the
    // ticks.
    EXPECT_EQ(slot.stateTimeLeft, 0.0f);
    carrier->unmountImage(0);
    gun->deleteObject();
}
