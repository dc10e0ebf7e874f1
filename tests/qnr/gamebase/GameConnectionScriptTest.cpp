// The game connection's script methods, their engine exports and the
// native handler slots of its callbacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
using test::variable;

// The result is returned as a std::string of its own, so a caller can keep it while later script
// text is evaluated.
std::string eval(const std::string& text)
{
    return Con::evaluateText(text.c_str()).getText();
}

class GameConnectionScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // onDrop puts its reason in brackets so that a drop with an empty reason leaves "[]",
        // while a drop that never happened leaves the variable empty. setLagIcon appends instead
        // of assigning, so a second call would show as a second digit.
        Con::evaluateText("function GameConnection::onDrop(%this, %reason) { $dropped = \"[\" @ %reason @ "
                          "\"]\"; }\n"
                          "function GameConnection::setLagIcon(%this, %on) { $lag = $lag @ %on; }\n");
        Con::setVariableText("$dropped", "");
        Con::setVariableText("$lag", "");
    }

    // Members are destroyed in reverse order: the pair's connections go first, while the kernel
    // and the script engine they are registered with still exist. Keep this order when adding
    // members.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::GamePair mPair;
};

// The exports take a plain function pointer with no room for user data, so the handler can report
// only through variables at namespace scope. Each test that uses them has to reset the counter
// itself.
std::int32_t gNativeLagCalls = 0;
bool gNativeLagState = false;
void nativeLagIcon(GameConnection*, bool state)
{
    ++gNativeLagCalls;
    gNativeLagState = state;
}
} // namespace

TEST_F(GameConnectionScript, MethodsReachTheConnection)
{
    ASSERT_TRUE(mPair.connect());
    const std::string server = std::to_string(mPair.server->getId());
    auto* object = new test::TestControlObject();
    ASSERT_TRUE(object->addToSim());
    const std::string objectId = std::to_string(object->getId());
    // This object exists and has an id but is no GameBase. It separates a refusal by type from a
    // refusal because the name finds nothing, which NoSuchThing covers.
    SimObject* plain = test::newRegisteredObject();

    struct Case
    {
        std::string call;
        std::string result;
    };
    // The rows run in order on one connection and build on each other. getControlObject gives ""
    // until the row that sets the object, and its id afterwards. The refused setCameraObject
    // leaves the camera as it was, so getCameraObject still answers with the control object.
    // Methods that return nothing read back as "".
    const Case cases[] = {
        {server + ".setControlObject(NoSuchThing);", "0"},
        {server + ".setControlObject(" + std::to_string(plain->getId()) + ");", "0"},
        {server + ".getControlObject();", ""},
        {server + ".setControlObject(" + objectId + ");", "1"},
        {server + ".getControlObject();", objectId},
        {server + ".setCameraObject(" + std::to_string(plain->getId()) + ");", "0"},
        {server + ".getCameraObject();", objectId},
        {server + ".isAIControlled();", "0"},
        {server + ".setVisibleGhostDistance(12.5);", ""},
        {server + ".getVisibleGhostDistance();", "12.5"},
        {server + ".setControlSchemeParameters(1, 0, 1);", ""},
        {server + ".getControlSchemeAbsoluteRotation();", "1"},
        {server + ".chaseCam(0);", "0"},
        {"GameConnection::getServerConnection();", std::to_string(mPair.client->getId())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval("return " + c.call), c.result) << c.call;
    // The script calls must have changed the connection itself, so the native getter is asked as
    // well.
    EXPECT_EQ(mPair.server->getControlObject(), object);

    // In first person the view is the control object, whatever the camera.
    auto* camera = new test::TestControlObject();
    ASSERT_TRUE(camera->addToSim());
    EXPECT_EQ(eval("return " + server + ".setCameraObject(" + std::to_string(camera->getId()) + ");"), "1");
    EXPECT_EQ(eval("return " + server + ".getCameraObject();"), objectId);
    // The same camera object is still set; only the view mode changes, and with it the answer of
    // getCameraObject.
    mPair.server->setFirstPerson(false);
    EXPECT_EQ(eval("return " + server + ".getCameraObject();"), std::to_string(camera->getId()));

    // Connect arguments: one, and the fifteen the console can pass.
    const std::string client = std::to_string(mPair.client->getId());
    // The native getters check what the script call stored. The second call replaces the first
    // list instead of adding to it: the count is 15 and not 16.
    eval(client + ".setConnectArgs(a);");
    EXPECT_EQ(mPair.client->getConnectArgCount(), 1u);
    eval(client + ".setConnectArgs(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15);");
    EXPECT_EQ(mPair.client->getConnectArgCount(), 15u);
    // Indices start at 0, so 14 is the last of the fifteen arguments.
    EXPECT_STREQ(mPair.client->getConnectArg(14), "15");

    // The connection outlives these objects, because the pair is destroyed with the fixture. It
    // lets go of both before they are deleted.
    mPair.server->setControlObject(nullptr);
    mPair.server->clearCameraObject();
    camera->deleteObject();
    object->deleteObject();
    plain->deleteObject();
}

TEST_F(GameConnectionScript, DeleteWithoutReasonDropsWithTheEmptyText)
{
    ASSERT_TRUE(mPair.connect());
    eval(std::to_string(mPair.server->getId()) + ".delete();");
    // The pair holds its server end weakly, so the pointer reads as null once the script has
    // deleted the object.
    EXPECT_EQ(mPair.server.getPointer(), nullptr);
    // "[]" proves that onDrop ran and was given an empty text. Without the call the variable would
    // still hold the "" from SetUp.
    EXPECT_EQ(variable("$dropped"), "[]");
}

TEST_F(GameConnectionScript, ExportsRefuseBeforeTheEngineRuns)
{
    ASSERT_TRUE(mPair.connect());
    // The exports are found by name at run time, so the signatures written here have to agree with
    // the exported functions.
    const test::MethodExport<bool(GameConnection*, GameBase*)> setControl(
        "fnGameConnection_setControlObject");
    const test::MethodExport<GameBase*(GameConnection*)> getControl("fnGameConnection_getControlObject");
    ASSERT_TRUE(setControl && getControl);
    // These are only looked up, never called. The cast to void (*)() is there to have one type for
    // all the names and does not match their real parameters.
    for (const char* name :
         {"fnGameConnection_activateGhosting", "fnGameConnection_resetGhosting", "fnGameConnection_delete",
          "fnGameConnection_transmitDataBlocks", "fnGameConnection_setMissionCRC",
          "fnGameConnection_getServerConnection", "fnGameConnection_create", "fnGameConnection_staticGetType",
          "set_cbGameConnection_onFlash", "set_cbGameConnection_onDataBlocksDone",
          "set_cbonDataBlockObjectReceived"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;

    auto* object = new test::TestControlObject();
    ASSERT_TRUE(object->addToSim());
    {
        // The capture has its own block, so it ends before the engine is marked as initialized and
        // the calls that succeed are made.
        test::LogCapture log;
        EXPECT_FALSE(setControl(mPair.server.getPointer(), object));
        EXPECT_TRUE(
            log.contains("EngineAPI: Engine not initialized when calling GameConnection::setControlObject"));
        EXPECT_EQ(mPair.server->getControlObject(), nullptr);
    }
    // From here the same call with the same arguments goes through. The flag is global state, so
    // it is set back to false below for the tests that follow.
    EngineAPI::setEngineInitialized(true);
    EXPECT_TRUE(setControl(mPair.server.getPointer(), object));
    EXPECT_EQ(getControl(mPair.server.getPointer()), object);
    // A null object is a valid call that answers false, unlike the refusal above, which never
    // reaches the method.
    EXPECT_FALSE(setControl(mPair.server.getPointer(), nullptr));
    EngineAPI::setEngineInitialized(false);
    mPair.server->setControlObject(nullptr);
    object->deleteObject();
}

TEST_F(GameConnectionScript, NativeHandlerReplacesTheScriptCallback)
{
    using SetLag = void (*)(void (*)(GameConnection*, bool));
    const auto setLag = test::exportedFunction<SetLag>("set_cbGameConnection_setLagIcon");
    ASSERT_NE(setLag, nullptr);
    ASSERT_TRUE(mPair.connect());
    // Lag begins when the time since the last packet is greater than the threshold. With -1 even a
    // wait of 0 counts, as 0 > -1, so one updateLagState call reports lag without any time having
    // to pass.
    Con::setVariableInt("$pref::Net::LagThreshold", -1);
    gNativeLagCalls = 0;
    setLag(&nativeLagIcon);
    mPair.client->updateLagState();
    // The handler slot is process-wide. It is emptied right after the call, before the checks, so
    // the script callback is back for later tests.
    setLag(nullptr);
    EXPECT_EQ(gNativeLagCalls, 1);
    EXPECT_TRUE(gNativeLagState);
    // SetUp defined a script setLagIcon that would have appended a digit. The empty text shows
    // that the native handler ran instead of it and not in addition to it.
    EXPECT_EQ(variable("$lag"), "");
    Con::setVariableInt("$pref::Net::LagThreshold", 0);
}

namespace
{
std::int32_t gNativeFlashCalls = 0;
void nativeFlash(GameConnection*, bool)
{
    ++gNativeFlashCalls;
}
} // namespace

TEST_F(GameConnectionScript, NativeFlashHandlerReplacesTheScriptMethod)
{
    using SetFlash = void (*)(void (*)(GameConnection*, bool));
    const auto setFlash = test::exportedFunction<SetFlash>("set_cbGameConnection_onFlash");
    ASSERT_NE(setFlash, nullptr);
    // This method exists only to prove that it stays silent: any call while the native handler is
    // set would leave a digit in $flash.
    Con::evaluateText("function GameConnection::onFlash(%this, %on) { $flash = $flash @ %on; }\n");
    Con::setVariableText("$flash", "");
    ASSERT_TRUE(mPair.connect());
    auto* object = new test::TestControlObject();
    ASSERT_TRUE(object->addToSim());
    mPair.server->activateGhosting();
    mPair.server->setControlObject(object);
    // These steps let the control object reach the client first. The counter is reset after them,
    // so that only the change of flash below is counted.
    mPair.step(12);
    gNativeFlashCalls = 0;
    setFlash(&nativeFlash);
    object->flash = 0.5f;
    mPair.step(8);
    setFlash(nullptr);
    // Eight steps with the value above zero still give one call, so the handler hears of the
    // change and not of every step.
    EXPECT_EQ(gNativeFlashCalls, 1);
    EXPECT_EQ(variable("$flash"), "");
    mPair.server->setControlObject(nullptr);
    object->deleteObject();
}

TEST_F(GameConnectionScript, ReferenceTypeFindsOnlyGameConnections)
{
    ASSERT_TRUE(mPair.connect());
    // This object can be found by name but is no GameConnection, so the type has to turn it down
    // by class.
    SimObject* plain = test::newRegisteredObject("GcsRefPlain");
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeGameConnectionRef);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->getTypeName(), "TypeGameConnectionRef");
    // A connection reads back by its name (the local pair names its server side).
    const std::string server = std::to_string(mPair.server->getId());
    const std::string serverName = mPair.server->getName().c_str();
    ASSERT_FALSE(serverName.empty());
    // Only the first row names a connection. A wrong class, an unknown name and an empty text all
    // have to read back as "", that is, as no reference.
    const struct
    {
        std::string text;
        std::string expected;
    } cases[] = {{server, serverName}, {"GcsRefPlain", ""}, {"NoSuchConnection", ""}, {"", ""}};
    for (const auto& c : cases)
    {
        // The type allocates the value and frees it again, so the test never needs to know its
        // size or layout. Each row gets a fresh one, and no reference from the row before can be
        // read back by mistake.
        void* value = type->newNativeValue();
        const char* argv[] = {c.text.c_str()};
        type->setData(value, 1, argv, nullptr, 0);
        EXPECT_EQ(std::string(type->getData(value, nullptr, 0)), c.expected) << c.text;
        type->deleteNativeValue(value);
    }
    plain->deleteObject();
}
