// Sound console types, the track datablock and the network form of sound
// references: the enumeration and name types in one table, the messages of
// a multiple-argument set, the bits of a reference, resolution on clients
// and the description a track falls back to.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxCommon.h"
#include "sfx/sfxController.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxEnvironment.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxPlayList.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxState.h"
#include "sfx/sfxTrack.h"
#include "sfxTestSupport.h"
#include "support/logCapture.h"

namespace
{
class SFXTrackTest : public ::testing::Test
{
protected:
    test::SFXScriptFixture mScript;
};

/// A track kind of the tests' own: the base class itself refuses creation.
class TrackTestProfile : public SFXTrack
{
public:
    using SFXTrack::SFXTrack;
    // The reference read from the stream is protected in SFXTrack. The tests need to see it before
    // it is resolved, and to plant one without a stream.
    SFXPendingReference& pending() { return mPendingDescription; }
};

/// A description registered under a forced id and name.
SFXDescription* registeredDescription(SimObjectId id, const char* name)
{
    // The caller picks the id, so that a test can name the same number in a pending reference. The
    // name is given only after registration.
    auto* description = new SFXDescription;
    description->setId(id);
    EXPECT_TRUE(description->addToSim(id));
    if (name)
        description->assignName(name);
    return description;
}

TEST_F(SFXTrackTest, ConsoleTypesConvertByTheirTables)
{
    // This object is a description and the only one of that name. The slot checks further down
    // look it up by name.
    auto* profile =
        test::scriptObject<SFXDescription>("new SFXDescription(TrackTestTypesDesc);", "TrackTestTypesDesc");
    ASSERT_NE(profile, nullptr);
    struct Case
    {
        const char* name;
        // The type ids are held by address and read when a row runs, not when the table is
        // written.
        std::int32_t* type;
        const char* text;
        std::int32_t stored;
    };
    const Case toValue[] = {
        {"status by name without case", &TypeSFXStatus, "paused", SFXStatusPaused},
        {"status unknown", &TypeSFXStatus, "Running", 0},
        {"channel by name without case", &TypeSFXChannel, "user3", SFXChannelUser3},
        {"channel unknown is Volume", &TypeSFXChannel, "Loudness", SFXChannelVolume},
        {"distance model", &TypeSFXDistanceModel, "logarithmic", SFXDistanceModelLogarithmic},
    };
    for (const Case& c : toValue)
    {
        SCOPED_TRACE(c.name);
        // Starting at -1 shows that unknown text is stored as a real value: "Running" writes 0
        // rather than leaving the variable alone.
        std::int32_t value = -1;
        const char* argv[] = {c.text};
        Con::setTypedValue(*c.type, &value, 0, 1, argv);
        EXPECT_EQ(value, c.stored);
    }
    struct TextCase
    {
        std::int32_t* type;
        std::int32_t value;
        const char* text;
    };
    // The way back has no text for a status outside its table: 2 gives "Stopped", while 0 and 4
    // give an empty string.
    const TextCase toText[] = {
        {&TypeSFXStatus, 2, "Stopped"},
        {&TypeSFXStatus, 0, ""},
        {&TypeSFXStatus, 4, ""},
        {&TypeSFXChannel, 22, "User3"},
        {&TypeSFXDistanceModel, 0, "Linear"},
    };
    for (const TextCase& c : toText)
        EXPECT_STREQ(Con::getTypedValueText(*c.type, &c.value, 0), c.text) << c.value;

    struct NameCase
    {
        std::int32_t* type;
        const char* className;
    };
    // The parameter type reports "string" because its slot holds a name. The others report the
    // class of the object they refer to.
    const NameCase names[] = {
        {&TypeSFXStatus, "SFXStatus"},
        {&TypeSFXDistanceModel, "SFXDistanceModel"},
        {&TypeSFXChannel, "SFXChannel"},
        {&TypeSFXParameterName, "string"},
        {&TypeSFXDescriptionName, "SFXDescription"},
        {&TypeSFXTrackName, "SFXTrack"},
        {&TypeSFXEnvironmentName, "SFXEnvironment"},
        {&TypeSFXStateName, "SFXState"},
        {&TypeSFXSourceName, "SFXSource"},
    };
    for (const NameCase& c : names)
        EXPECT_STREQ(ConsoleBaseType::getType(*c.type)->typeClassName(), c.className);

    // A track slot refuses a description.
    WeakRefPtr<SFXTrack> track;
    // The same argument goes into two slots. The object exists, so the track slot stays null
    // because of its class and not because the look-up failed.
    const char* argv[] = {"TrackTestTypesDesc"};
    Con::setTypedValue(TypeSFXTrackName, &track, 0, 1, argv);
    EXPECT_TRUE(track.isNull());
    WeakRefPtr<SFXDescription> description;
    Con::setTypedValue(TypeSFXDescriptionName, &description, 0, 1, argv);
    EXPECT_EQ(description.getPointer(), profile);

    // A parameter name stays even when no parameter has it.
    InternedString parameter;
    const char* parameterArgv[] = {"NoSuchParameter"};
    Con::setTypedValue(TypeSFXParameterName, &parameter, 0, 1, parameterArgv);
    // The slot keeps the text itself, so a parameter may be named before it is created.
    EXPECT_STREQ(Con::getTypedValueText(TypeSFXParameterName, &parameter, 0), "NoSuchParameter");
}

TEST_F(SFXTrackTest, SettingSeveralArgumentsPrintsTheTypesLine)
{
    struct Case
    {
        std::int32_t* type;
        const char* line;
        ConsoleLogEntry::Level level;
    };
    // The source type prints its line at the normal level and the other five as errors, so the
    // level belongs to each row.
    const Case cases[] = {
        {&TypeSFXSourceName, "(TypeSFXSourceName) Cannot set multiple args to a single SFXSource.",
         ConsoleLogEntry::Normal},
        {&TypeSFXTrackName, "(TypeSFXTrackName) Cannot set multiple args to a single SFXTrack.",
         ConsoleLogEntry::Error},
        {&TypeSFXDescriptionName,
         "(TypeSFXDescriptionName) Cannot set multiple args to a single SFXDescription.",
         ConsoleLogEntry::Error},
        {&TypeSFXEnvironmentName,
         "(TypeSFXEnvironmentName) Cannot set multiple args to a single SFXEnvironment.",
         ConsoleLogEntry::Error},
        {&TypeSFXStateName, "(TypeSFXStateName) Cannot set multiple args to a single SFXState.",
         ConsoleLogEntry::Error},
        {&TypeSFXParameterName, "(TypeSFXParameterName) Cannot set multiple args to a single SFXParameter.",
         ConsoleLogEntry::Error},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        // The slots are of different kinds, weak references in some and a name in another, so each
        // type makes its own storage. The same type has to free it.
        void* value = ConsoleBaseType::getType(*c.type)->newNativeValue();
        const char* argv[] = {"a", "b"};
        // Two arguments are given on purpose, since each of these types takes a single value.
        Con::setTypedValue(*c.type, value, 0, 2, argv);
        EXPECT_TRUE(log.contains(c.level, c.line)) << c.line;
        ConsoleBaseType::getType(*c.type)->deleteNativeValue(value);
    }
}

TEST_F(SFXTrackTest, DescriptionReferencesTravelByIdInsideTheDataBlockRangeElseByName)
{
    struct Case
    {
        SimObjectId id;
        bool byName;
    };
    // Fourteen bits hold 0 to 16383 and the id is sent less 3, so 3 to 16386 fit: 16386 - 3 =
    // 16383. The rows take both ends of that range and the first id beyond each, which must travel
    // by name.
    const Case cases[] = {{3, false}, {16386, false}, {2, true}, {16387, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        SFXDescription description;
        // The description is given its id directly and never registered, so packing can use only
        // what the object itself holds.
        description.setId(c.id);
        description.assignName("TrackTestWireDesc");
        TrackTestProfile sent(&description);

        std::uint8_t buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        sent.packData(&out);
        BitStream in(buffer, sizeof(buffer));
        // The first flag says that a reference follows, and the second whether it is a name.
        EXPECT_TRUE(in.readFlag());
        EXPECT_EQ(in.readFlag(), c.byName);
        if (c.byName)
        {
            char name[256] = {};
            ASSERT_TRUE(in.readString(name));
            EXPECT_STREQ(name, "TrackTestWireDesc");
        }
        else
            EXPECT_EQ(in.getBitPosition(), 2) << "then 14 bits of id - 3";

        // The hand-made reads have moved the first stream on, so unpacking starts over on the same
        // bytes.
        BitStream again(buffer, sizeof(buffer));
        TrackTestProfile received;
        received.unpackData(&again);
        // The reader must use up exactly the bits that were written, or whatever follows in a real
        // packet would be read from the wrong place.
        EXPECT_EQ(again.getBitPosition(), out.getBitPosition());
        if (!c.byName)
        {
            // Two flags, 14 bits of id and the 8 bits a track without parameters adds make 24.
            EXPECT_EQ(out.getBitPosition(), 2 + 14 + 8);
        }
        // Unpacking only notes the reference, as an id or as a name with id 0. Finding the object
        // is left to preload.
        EXPECT_EQ(received.pending().id, c.byName ? 0u : c.id);
        EXPECT_STREQ(received.pending().name.isNull() ? "" : received.pending().name.c_str(),
                     c.byName ? "TrackTestWireDesc" : "");
    }
}

TEST_F(SFXTrackTest, ParameterNamesAreCutTo255Characters)
{
    TrackTestProfile sent;
    // The name is 45 characters over the limit, and all of them are the same letter, so only the
    // length can differ.
    const std::string longName(300, 'p');
    sent.setParameter(0, StringTable::get().insert(longName.c_str()));
    // The gap between slots 0 and 5 shows that each name returns to its own slot and is not packed
    // together with the others.
    sent.setParameter(5, StringTable::get().insert("TrackTestThrottle"));
    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);
    BitStream in(buffer, sizeof(buffer));
    TrackTestProfile received;
    received.unpackData(&in);
    EXPECT_EQ(std::string(received.getParameter(0).c_str()), std::string(255, 'p'));
    EXPECT_TRUE(received.getParameter(1).isNull());
    // This name was sent after the long one. It arrives whole only if the cut was made when
    // writing, so that both ends agree on the length.
    EXPECT_STREQ(received.getParameter(5).c_str(), "TrackTestThrottle");
}

TEST_F(SFXTrackTest, ClientPreloadResolvesOrFailsWithTheClassAndIdOrName)
{
    SFXDescription* description = registeredDescription(100, "TrackTestResolvedDesc");
    auto* environment = new SFXEnvironment;
    // The environment takes the next id, so there is a row whose id finds an object of the wrong
    // class, as well as one whose id finds nothing.
    ASSERT_TRUE(environment->addToSim(101));
    environment->assignName("TrackTestEnvironment");

    struct Case
    {
        const char* name;
        std::uint32_t id;
        const char* pendingName;
        bool server;
        bool ok;
        const char* error;
    };
    // The messages are compared in full, and they differ by kind: an id is reported as a networked
    // reference and a name as a local one. Any change of wording in the resolver has to be made
    // here too.
    const Case cases[] = {
        {"id of a description", 100, nullptr, false, true, ""},
        {"name of a description", 0, "TrackTestResolvedDesc", false, true, ""},
        {"id of an environment", 101, nullptr, false, false,
         "sfxResolve - Could not resolve networked SFXDescription datalock with id '101'"},
        {"id of nothing", 900, nullptr, false, false,
         "sfxResolve - Could not resolve networked SFXDescription datalock with id '900'"},
        {"name of an environment", 0, "TrackTestEnvironment", false, false,
         "sfxResolve - Could not resolve local SFXDescription datablock with name 'TrackTestEnvironment'"},
        {"server does not resolve", 101, nullptr, true, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrackTestProfile track;
        // An id of 0 means that the name decides, so the rows by name leave it at 0.
        track.pending().id = c.id;
        if (c.pendingName)
            track.pending().name = StringTable::get().insert(c.pendingName);
        String error;
        // The server row uses id 101, which fails on a client. That it succeeds here, with no
        // message, shows that a server skips the look-up.
        EXPECT_EQ(track.preload(c.server, error), c.ok);
        EXPECT_STREQ(error.c_str(), c.error);
        if (!c.server)
        {
            EXPECT_EQ(track.getDescription(), c.ok ? description : nullptr);
            // The pending reference is cleared even when it could not be resolved, so a failed one
            // is not left waiting. The description is then null.
            EXPECT_FALSE(track.pending().isPending());
        }
    }
}

TEST_F(SFXTrackTest, SourceReferencesTravelByNameAndKeepTheSlotWhenUnknown)
{
    auto* source = test::plainSource("TrackTestGroup");
    ASSERT_NE(source, nullptr);
    std::uint8_t buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    // A named source and a null one go into the same stream, one after the other, and are read
    // back in that order.
    sfxWrite(&out, source);
    sfxWrite(&out, static_cast<SFXSource*>(nullptr));
    // Renaming after writing leaves the old name in the stream with no object to match, while the
    // source itself lives on.
    source->assignName("TrackTestRenamed");

    BitStream in(buffer, sizeof(buffer));
    // The slot starts with a valid pointer, so the test can tell a slot left alone from one set to
    // null.
    SFXSource* slot = source;
    String error;
    EXPECT_FALSE(sfxReadAndResolve(&in, &slot, error));
    EXPECT_STREQ(error.c_str(), "sfxReadAndResolve - no SFXSource 'TrackTestGroup'");
    EXPECT_EQ(slot, source);
    // This read works only if the failed one before it consumed its whole name. A null reference
    // is not an error: it succeeds and clears the slot.
    EXPECT_TRUE(sfxReadAndResolve(&in, &slot, error));
    EXPECT_EQ(slot, nullptr);
}

TEST_F(SFXTrackTest, TrackWithoutDescriptionTakesAudioEffectsElseTheFirstElseFails)
{
    test::LogCapture log;
    Con::evaluateText("new SFXDescription(TrackTestFirstDesc);");
    // Subclasses keep the base's onAdd; register one of the tests' own.
    auto* first = new TrackTestProfile;
    // Registration is what fills in the missing description, so the track has none to show before
    // this call.
    ASSERT_TRUE(first->addToSim("TrackTestFirstTrack"));
    EXPECT_STREQ(first->getDescription()->getName().c_str(), "TrackTestFirstDesc");

    // This description is made after the other one. Its being chosen shows that the name counts
    // for more than the order.
    Con::evaluateText("new SFXDescription(AudioEffects);");
    auto* second = new TrackTestProfile;
    ASSERT_TRUE(second->addToSim("TrackTestSecondTrack"));
    EXPECT_STREQ(second->getDescription()->getName().c_str(), "AudioEffects");
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXTrackSet"));
    ASSERT_NE(set, nullptr);
    // A track joins the set on registration without being told to.
    EXPECT_TRUE(set->isMember(second));

    // Both descriptions have to go, since either would serve as a fallback for the next track.
    Con::evaluateText("AudioEffects.delete(); TrackTestFirstDesc.delete();");
    auto* orphan = new TrackTestProfile;
    EXPECT_FALSE(orphan->addToSim("TrackTestOrphan"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SFXTrack(TrackTestOrphan)::onAdd: The profile is missing a description!"));
    // A failed registration leaves the object with its maker, so the test still has to delete it.
    orphan->deleteObject();

    // Objects outside every group are not deleted with the simulation.
    first->deleteObject();
    second->deleteObject();

    Con::evaluateText("new SFXTrack(TrackTestAbstract);");
    // Script cannot create the base class: the object is refused and no name is left behind.
    EXPECT_EQ(Sim::lookupObject("TrackTestAbstract"), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SFXTrack is an abstract base class that cannot be instantiated directly!"));
}
} // namespace

// This test needs no script world, as the console types are there without one.
TEST(SFXReferenceTypes, EverySoundClassHasItsReferenceType)
{
    for (const char* name : {"SFXAmbience", "SFXController", "SFXDescription", "SFXEnvironment", "SFXParameter",
                             "SFXPlayList", "SFXProfile", "SFXSound", "SFXSource", "SFXState", "SFXTrack"})
    {
        SCOPED_TRACE(name);
        // The type is looked up by its built name, such as "TypeSFXSoundRef", so a class without
        // its declaration fails here by name and not when compiling.
        ConsoleBaseType* ref = ConsoleBaseType::getTypeByName((std::string("Type") + name + "Ref").c_str());
        ASSERT_NE(ref, nullptr);
        EXPECT_STREQ(ref->typeClassName(), name);
    }
}

// The engine's type records follow the class tree: a host that asks for a
// sound's or a play list controller's parent is told it is a source.
TEST(SFXEngineTypes, EverySoundClassNamesItsParentClass)
{
    // Each row names the direct parent only, so a class put one level too high or too low fails.
    // SFXParameter sits under SimObject and is no datablock, unlike the descriptions,
    // environments, ambiences and states.
    const struct
    {
        const EngineTypeInfo* type;
        const EngineTypeInfo* parent;
    } rows[] = {
        {SFXSource::staticGetType(), SimGroup::staticGetType()},
        {SFXSound::staticGetType(), SFXSource::staticGetType()},
        {SFXController::staticGetType(), SFXSource::staticGetType()},
        {SFXTrack::staticGetType(), SimDataBlock::staticGetType()},
        {SFXProfile::staticGetType(), SFXTrack::staticGetType()},
        {SFXPlayList::staticGetType(), SFXTrack::staticGetType()},
        {SFXDescription::staticGetType(), SimDataBlock::staticGetType()},
        {SFXEnvironment::staticGetType(), SimDataBlock::staticGetType()},
        {SFXAmbience::staticGetType(), SimDataBlock::staticGetType()},
        {SFXState::staticGetType(), SimDataBlock::staticGetType()},
        {SFXParameter::staticGetType(), SimObject::staticGetType()},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type->getExportName());
        // The records are compared by address, which works because a class hands out the same
        // record each time.
        EXPECT_EQ(row.type->getSuperType(), row.parent);
    }
}
