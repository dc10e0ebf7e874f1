// The projectile and mounted-item datablocks as scripts write them, as the
// server sends them and as a client prepares them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qv/units/mountedItemData.h"
#include "qv/units/projectileData.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
/// Packs the datablock and unpacks it into a fresh one (or into received);
/// bits gets the length of the form.
template <class T>
std::unique_ptr<T> sendDatablock(T& sent, std::int32_t* bits = nullptr, std::unique_ptr<T> received = nullptr)
{
    // 4096 bytes is the room for one packed form; a datablock that outgrows it shows up as an
    // error on the out stream rather than as a short form.
    std::vector<std::uint8_t> buffer(4096);
    BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    sent.packData(&out);
    EXPECT_FALSE(out.hasError());
    if (bits)
        *bits = out.getBitPosition();
    // The buffer is cut to the bytes written, so an unpackData that reads more than packData wrote
    // runs off the end and the check on the in stream sees it. Up to 7 padding bits in the last
    // byte can still hide a small overrun.
    buffer.resize(out.getPosition());
    BitStream in(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    if (!received)
        received = std::make_unique<T>();
    // A datablock handed in by the caller is unpacked over as it stands, which lets a test see
    // which of its fields the form leaves alone.
    received->unpackData(&in);
    EXPECT_FALSE(in.hasError());
    return received;
}

/// The sample shape with node 1 named "mountPoint" (or not) and a node
/// name the caller varies by one letter.
std::string itemShapeBytes(bool withMountPoint, const char* otherName = "aaaa")
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[1] = withMountPoint ? "mountPoint" : "notMount";
    shape->names[10] = otherName;
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

// Compares whole lines, so a message with extra text before or after it does not count.
bool logged(const test::LogCapture& log, const std::string& text)
{
    for (const test::LoggedLine& line : log.lines())
        if (line.text == text)
            return true;
    return false;
}
} // namespace

TEST(ProjectileData, TimesAreTicksSeenAsMilliseconds)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // A tick is 32 ms and the division drops the rest: 100 gives 3 ticks, read back as 96. The
    // error text shows the ticks before they are clamped: -40 gives -1 and ends as 0, while 200000
    // gives 6250 and ends as 4095, which reads back as 4095 * 32 = 131040. A null error means that
    // no message is looked for; such a row does not check that the log stayed quiet.
    const struct
    {
        const char* written;
        std::int32_t ticks;
        const char* readBack;
        const char* error;
    } cases[] = {
        {"100", 3, "96", nullptr},
        {"-40", 0, "0",
         "ProjectileData::scaleValue(S32 value = -1, bool down = 1) - Scaled value must be between 0 and "
         "4095"},
        {"200000", 4095, "131040",
         "ProjectileData::scaleValue(S32 value = 6250, bool down = 1) - Scaled value must be between 0 and "
         "4095"},
        {"131040", 4095, "131040", nullptr},
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each row keeps the message of an earlier row from satisfying this
        // one.
        test::LogCapture log;
        Con::evaluateText((std::string("datablock ProjectileData(PdTimeTest) { lifetime = ") + c.written +
                           "; armingDelay = " + c.written + "; }; $pdLife = PdTimeTest.lifetime;")
                              .c_str());
        auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject("PdTimeTest"));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->lifetime, c.ticks) << c.written;
        EXPECT_EQ(data->armingDelay, c.ticks) << c.written;
        // The script did not write fadeDelay, so it keeps the default of 625 ticks, which is 20000
        // ms.
        EXPECT_EQ(data->fadeDelay, 625);
        EXPECT_STREQ(Con::getVariableText("$pdLife"), c.readBack) << c.written;
        if (c.error)
        {
            EXPECT_TRUE(logged(log, c.error)) << c.written;
        }
        data->deleteObject();
    }
}

TEST(ProjectileData, NetworkFormCarriesWhatClientsUse)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ProjectileData sent;
    // These three differ from what a fresh datablock holds (50, 1 and -1), so the checks below can
    // tell a field that travelled from one that did not.
    sent.muzzleVelocity = 80.0f;
    sent.velInheritFactor = 0.25f;
    sent.charImpactEmitterIdx = 2;
    sent.impactForce = 3.5f;
    sent.lifetime = 100;
    sent.armingDelay = 10;
    sent.fadeDelay = 50;
    sent.gravityMod = 4.0f;
    sent.bounceFriction = 0.9f;
    sent.projectileShapeName = StringTable::get().insert("art/arrow.dts");

    std::int32_t plainBits = 0;
    auto plain = sendDatablock(sent, &plainBits);
    EXPECT_STREQ(plain->projectileShapeName.c_str(), "art/arrow.dts");
    EXPECT_EQ(plain->scale, Point3F(1, 1, 1));
    EXPECT_EQ(plain->impactForce, 3.5f);
    EXPECT_EQ(plain->lifetime, 100);
    EXPECT_EQ(plain->armingDelay, 10);
    EXPECT_EQ(plain->fadeDelay, 50);
    // What the form leaves out keeps the client's own values.
    EXPECT_EQ(plain->muzzleVelocity, 50.0f);
    EXPECT_EQ(plain->velInheritFactor, 1.0f);
    EXPECT_EQ(plain->charImpactEmitterIdx, -1);
    auto client = std::make_unique<ProjectileData>();
    // The values match neither the sender's nor the defaults. If unpacking a straight flight reset
    // the fields it does not receive, or if the sender's gravity of 4 came through, the checks
    // would fail.
    client->gravityMod = 2.0f;
    client->bounceElasticity = 0.5f;
    client->bounceFriction = 0.1f;
    client = sendDatablock(sent, nullptr, std::move(client));
    EXPECT_FALSE(client->isBallistic);
    EXPECT_EQ(client->gravityMod, 2.0f);
    EXPECT_EQ(client->bounceElasticity, 0.5f);
    EXPECT_EQ(client->bounceFriction, 0.1f);

    // scale (1, 1, 1) and a straight flight cost one bit each.
    sent.scale.set(2, 1, 0.5f);
    std::int32_t scaledBits = 0;
    auto scaled = sendDatablock(sent, &scaledBits);
    // The flag bit is present in both forms, so the difference is the payload alone: three floats
    // of 32 bits for x, y and z.
    EXPECT_EQ(scaledBits - plainBits, 96);
    EXPECT_EQ(scaled->scale, Point3F(2, 1, 0.5f));
    // Scale goes back to (1, 1, 1) so that the next comparison with plainBits measures the
    // ballistic fields alone.
    sent.scale.set(1, 1, 1);
    sent.isBallistic = true;
    std::int32_t ballisticBits = 0;
    auto ballistic = sendDatablock(sent, &ballisticBits);
    // Gravity, elasticity and friction take 32 bits each, 96 together. Elasticity was not set on
    // the sender, so the 0.999 checked below is its default, sent like the others.
    EXPECT_EQ(ballisticBits - plainBits, 96);
    EXPECT_TRUE(ballistic->isBallistic);
    EXPECT_EQ(ballistic->gravityMod, 4.0f);
    EXPECT_EQ(ballistic->bounceElasticity, 0.999f);
    EXPECT_EQ(ballistic->bounceFriction, 0.9f);
}

TEST(ProjectileData, ClientPreloadReportsBadIdsAndMissingShapes)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("pdpreload");
    std::unique_ptr<TSShape> model = test::makeSampleShape();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*model);
    folder.write("arrow.dts", std::string(bytes.begin(), bytes.end()));

    ProjectileData sent;
    // No object has id 700 or 701. The ids travel unchecked and are looked up in the client's
    // preload, which is where the two complaints come from.
    sent.explosionId = 700;
    sent.lightDescId = 701;
    // A track that exists only on the server travels by name.
    sent.pendingSound.name = StringTable::get().insert("PdLocalTrack");
    sent.projectileShapeName = StringTable::get().insert("arrow.dts");
    auto client = sendDatablock(sent);
    EXPECT_EQ(client->explosionId, 700);
    {
        test::LogCapture log;
        String error;
        // Preload succeeds in spite of three unresolved references: each one is logged and does
        // without its effect, while the shape, which can be found, still loads. A failure here
        // would turn a missing sound into a rejected datablock.
        EXPECT_TRUE(client->preload(false, error)) << error.c_str();
        EXPECT_TRUE(logged(log, "ProjectileData::preload: Invalid packet, bad datablockId(explosion): 700"));
        EXPECT_TRUE(logged(log, "ProjectileData::preload: Invalid packet, bad datablockid(lightDesc): 701"));
        EXPECT_TRUE(logged(log,
                           "ProjectileData::preload: Invalid packet: sfxResolve - Could not resolve local "
                           "SFXTrack datablock with name 'PdLocalTrack'"));
        EXPECT_FALSE(client->pendingSound.isPending());
        EXPECT_EQ(client->explosion, nullptr);
        EXPECT_FALSE(client->projectileShape.isNull());
        // The sample model has neither sequence.
        EXPECT_EQ(client->activateSeq, -1);
        EXPECT_EQ(client->maintainSeq, -1);
    }
    // The second name climbs out of the mounted folder and has to end like a file that does not
    // exist, with the name quoted as it was written.
    for (const char* name : {"x.dts", "../../x.dts"})
    {
        ProjectileData missing;
        missing.projectileShapeName = StringTable::get().insert(name);
        for (bool server : {true, false})
        {
            String error;
            EXPECT_FALSE(missing.preload(server, error)) << name;
            EXPECT_STREQ(error.c_str(),
                         (std::string("ProjectileData::load: Couldn't load shape \"") + name + "\"").c_str());
        }
    }
    // No model at all is no failure.
    ProjectileData bare;
    String error;
    EXPECT_TRUE(bare.preload(false, error));
}

TEST(MountedItemData, ChecksumMismatchFailsTheClient)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // Declared outside the block because it outlives the server's folder. Once that folder is
    // gone, the "x.dts" found below can only be the client's.
    std::unique_ptr<MountedItemData> client;
    {
        test::MountedFolder serverFolder("midserver");
        serverFolder.write("x.dts", itemShapeBytes(true, "aaaa"));
        MountedItemData server;
        server.shapeFile = StringTable::get().insert("x.dts");
        server.computeCRC = true;
        String error;
        ASSERT_TRUE(server.preload(true, error)) << error.c_str();
        // 0xffffffff is what the form carries when no checksum was asked for, as the unchecked
        // copy shows, so a computed checksum has to be something else.
        EXPECT_NE(server.shapeChecksum, 0xffffffffu);
        client = sendDatablock(server);
        EXPECT_EQ(client->shapeChecksum, server.shapeChecksum);
        // The server still holds the checksum it computed. Switching the flag off makes the form
        // carry 0xffffffff instead, so it is the flag, and not the stored number, that decides
        // what is sent.
        server.computeCRC = false;
        std::int32_t bits = 0;
        auto unchecked = sendDatablock(server, &bits);
        EXPECT_EQ(unchecked->shapeChecksum, 0xffffffffu);
    }
    test::MountedFolder clientFolder("midclient");
    // The file has the same name and length as the server's and differs in one letter of a node
    // name, so the mismatch has to come from the contents.
    clientFolder.write("x.dts", itemShapeBytes(true, "aaab"));
    String error;
    EXPECT_FALSE(client->preload(false, error));
    EXPECT_STREQ(error.c_str(), "Shape \"x.dts\" does not match version on server.");
    // Without the check the differing file is accepted.
    client->computeCRC = false;
    // Holds the reason of the failure above; cleared so that a message printed here belongs to
    // this attempt.
    error = "";
    EXPECT_TRUE(client->preload(false, error)) << error.c_str();
}

TEST(MountedItemData, PreloadFailures)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("midfail");
    folder.write("plain.dts", itemShapeBytes(false));
    const struct
    {
        const char* shapeFile;
        const char* error;
    } cases[] = {
        {"", "Bad Datablock from server"},
        {"x.dts", "Unable to load shape: x.dts"},
        {"../../x.dts", "Unable to load shape: ../../x.dts"},
        // A model without a mount point fails with no reason.
        {"plain.dts", ""},
    };
    for (const auto& c : cases)
    {
        // A new datablock for each row, so that no shape or checksum from an earlier attempt can
        // change the outcome.
        MountedItemData data;
        data.shapeFile = StringTable::get().insert(c.shapeFile);
        String error;
        EXPECT_FALSE(data.preload(false, error)) << c.shapeFile;
        EXPECT_STREQ(error.c_str(), c.error) << c.shapeFile;
    }
}

TEST(MountedItemData, LightAndOffsetOnTheWire)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    MountedItemData sent;
    sent.shapeFile = StringTable::get().insert("art/sword.dts");
    sent.mountKeyword = "blade";
    // The light fields are filled in while lightType is left at NoLight, which sets up the first
    // half: they must stay behind on the sender.
    sent.lightRadius = 3.0f;
    sent.lightDuration = 20;
    sent.lightColor = ColorF(0.5f, 1.0f, 2.0f, -1.0f);
    sent.lightBrightness = 0.25f;

    std::int32_t identityBits = 0;
    auto dark = sendDatablock(sent, &identityBits);
    EXPECT_STREQ(dark->shapeFile.c_str(), "art/sword.dts");
    EXPECT_STREQ(dark->mountKeyword.c_str(), "blade");
    EXPECT_TRUE(dark->mountOffset.isIdentity());
    EXPECT_EQ(dark->lightType, MountedItemData::NoLight);
    // These are the defaults of a fresh datablock. With NoLight the sender's radius of 3, duration
    // of 20, colour and brightness are not written, so nothing replaces them.
    EXPECT_EQ(dark->lightRadius, 10.0f);
    EXPECT_EQ(dark->lightDuration, 1000);
    EXPECT_EQ(dark->lightColor, ColorF(1, 1, 1, 1));
    EXPECT_EQ(dark->lightBrightness, 1.0f);

    sent.lightType = MountedItemData::PulsingLight;
    // An offset this small passes for identity under a tolerant comparison and would then be
    // dropped from the form. It has to arrive exactly, so the test for identity must be exact too.
    sent.mountOffset.setPosition(Point3F(0, 0, 1e-6f));
    std::int32_t litBits = 0;
    auto lit = sendDatablock(sent, &litBits);
    // A lower bound and not an exact size. Four colour channels of 7 bits make the 28; the offset
    // and the other light fields come on top.
    EXPECT_GT(litBits - identityBits, 28 + 96);
    EXPECT_EQ(lit->mountOffset.getPosition(), Point3F(0, 0, 1e-6f));
    EXPECT_EQ(lit->lightType, MountedItemData::PulsingLight);
    EXPECT_EQ(lit->lightRadius, 3.0f);
    EXPECT_EQ(lit->lightDuration, 20);
    // 0.5 * 127 is 63.5, which is cut to 63 in the 7 bits, so the channel comes back as 63 / 127,
    // about 0.496. Radius and brightness are not cut this way and compare exactly.
    EXPECT_FLOAT_EQ(lit->lightColor.red, 63.0f / 127.0f);
    EXPECT_EQ(lit->lightColor.green, 1.0f);
    // Out-of-range channels are clamped before they are cut to 7 bits.
    EXPECT_EQ(lit->lightColor.blue, 1.0f);
    EXPECT_EQ(lit->lightColor.alpha, 0.0f);
    EXPECT_EQ(lit->lightBrightness, 0.25f);
}

TEST(MountedItemData, UnknownReceivedLightTypesGiveNoLight)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    MountedItemData sent;
    // The length of one valid form, measured first, tells where its last field begins.
    std::int32_t bits = 0;
    (void)sendDatablock(sent, &bits);
    // Three bits hold 0 to 7; the values tried here fit the field but name no light type.
    for (std::uint32_t light : {5u, 6u, 7u})
    {
        // The light type is the last 3 bits of an unlit form.
        std::vector<std::uint8_t> buffer(512);
        BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        sent.packData(&out);
        // Steps back over the NoLight just written and replaces it, leaving the rest of the form
        // as it was, so the light type is the one bad field the reader meets.
        out.setBitPosition(bits - 3);
        out.writeInt(static_cast<std::int32_t>(light), 3);
        BitStream in(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        MountedItemData received;
        test::LogCapture log;
        received.unpackData(&in);
        EXPECT_EQ(received.lightType, MountedItemData::NoLight) << light;
        EXPECT_TRUE(logged(log, "MountedItemData::unpackData: Invalid packet, bad lightType: " +
                                    std::to_string(light)));
    }
}

TEST(MountedItemData, AFailedDeclarationLeavesNothingSelected)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    // Declaration and read are one script text, so the read runs right after the failure. If the
    // failed object were still reachable, it would give 4.
    Con::evaluateText("datablock MountedItemData(MidGoneTest) { shapeFile = \"x.dts\"; lightRadius = 4; };"
                      "$midGone = MidGoneTest.lightRadius;");
    EXPECT_EQ(Sim::lookupObject("MidGoneTest"), nullptr);
    EXPECT_STREQ(Con::getVariableText("$midGone"), "");
    bool failed = false;
    for (const test::LoggedLine& line : log.lines())
        failed |= line.text.find("preload failed for MidGoneTest: Unable to load shape: x.dts.") !=
                  std::string::npos;
    EXPECT_TRUE(failed);
}

namespace
{
std::vector<std::uint8_t> packProjectile(Projectile& sent, std::uint32_t mask, std::uint32_t* stillDirty,
                                         std::int32_t* bits)
{
    // Packs without a connection, so no ghost can be named. The returned mask holds the parts that
    // still have to be sent, and the buffer is cut to the bytes used, which the truncation loop
    // below depends on.
    std::vector<std::uint8_t> buffer(1024);
    BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    *stillDirty = sent.packUpdate(nullptr, mask, &out);
    EXPECT_FALSE(out.hasError());
    *bits = out.getBitPosition();
    buffer.resize(out.getPosition());
    return buffer;
}
} // namespace

TEST(Projectile, UpdateCarriesTheFlightAndWaitsForTheSourcesGhost)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    Projectile sent;
    sent.mStartPosition.set(1, 2, 3);
    sent.mStartTime = 4000;
    sent.mTargetPosition.set(10, 2, 3);
    sent.mGravity = 9.81f;
    sent.mCurrPosition.set(2, 2, 3);
    sent.mCurrVelocity.set(50, 0, 0);
    // Packing the initial block sets the tick count back to 0; starting from 7 makes that visible.
    sent.mTickCount = 7;
    const std::uint32_t all = SceneObject::InitialUpdateMask | Projectile::BounceMask;
    std::uint32_t stillDirty = 0;
    std::int32_t bits = 0;
    std::vector<std::uint8_t> wire = packProjectile(sent, all, &stillDirty, &bits);
    EXPECT_EQ(stillDirty & SceneObject::InitialUpdateMask, 0u);
    EXPECT_EQ(sent.mTickCount, 0u);

    Projectile received;
    // The old position lets the test see the smoothing: the base becomes the new point and the
    // back delta is old minus new, (0, 2, 3) - (2, 2, 3) = (-2, 0, 0). The source id of 5 is there
    // to be replaced by -1, since the sender has no source.
    received.mCurrPosition.set(0, 2, 3);
    received.mSourceObjectId = 5;
    BitStream in(wire.data(), static_cast<std::int32_t>(wire.size()));
    received.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(received.mStartPosition, Point3F(1, 2, 3));
    EXPECT_EQ(received.mStartTime, 4000u);
    EXPECT_EQ(received.mTargetPosition, Point3F(10, 2, 3));
    EXPECT_EQ(received.mGravity, 9.81f);
    EXPECT_EQ(received.mSourceObjectId, -1);
    EXPECT_EQ(received.mCurrPosition, Point3F(2, 2, 3));
    EXPECT_EQ(received.mCurrVelocity, Point3F(50, 0, 0));
    EXPECT_EQ(received.mDeltaBase, Point3F(2, 2, 3));
    EXPECT_EQ(received.mBackDelta, Point3F(-2, 0, 0));

    // A source the connection cannot name keeps the initial block dirty.
    auto* source = new GameBase();
    ASSERT_TRUE(source->addToSim());
    // With a null connection the source has no ghost to refer to, so the returned mask keeps
    // InitialUpdateMask and the block is due again. The tick count is reset all the same.
    sent.mSourceObject = source;
    sent.mTickCount = 3;
    (void)packProjectile(sent, SceneObject::InitialUpdateMask, &stillDirty, &bits);
    EXPECT_NE(stillDirty & SceneObject::InitialUpdateMask, 0u);
    EXPECT_EQ(sent.mTickCount, 0u);
    source->deleteObject();

    // An update cut anywhere is read without error past its end and leaves
    // every point a number.
    for (std::size_t length = 0; length < wire.size(); ++length)
    {
        // A separate copy of exactly this length, down to none at all, makes the stream end where
        // the cut is. The fresh projectile keeps values from a longer or shorter cut out of the
        // check.
        std::vector<std::uint8_t> cut(wire.begin(), wire.begin() + std::ptrdiff_t(length));
        BitStream cutIn(cut.data(), static_cast<std::int32_t>(cut.size()));
        Projectile partial;
        partial.unpackUpdate(nullptr, &cutIn);
        for (const Point3F& p : {partial.mStartPosition, partial.mCurrPosition, partial.mCurrVelocity})
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << length;
    }
}
