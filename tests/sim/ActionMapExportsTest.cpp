// The engine interface of action maps: the guarded exports before start-up,
// and the typed exports running the script methods after it.
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/strings/unicode.h"
#include "platform/input/inputEventManager.h"
#include "sim/actionMap.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// Calls action maps through the exports a host looks up by name, so device and key texts go in as
// UTF-16 and results come back as plain C++ types. The fixture brings up a script engine, a
// simulation and the input event manager for each test. Whether an export does its work depends on
// the engine-initialized flag: one test calls while it is unset and expects refusals, the other
// sets it first and follows a map from creation to deletion. That flag and the active maps outlive
// a test unless TearDown clears them.
class ActionMapExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Noted before create(), because afterwards the pointer no longer tells whether the
        // manager was already there. TearDown destroys it just when this fixture brought it up.
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
    }
    void TearDown() override
    {
        // The flag is static, so leaving it set would let the refusal test reach the real methods
        // if it ran later in the same process.
        EngineAPI::setEngineInitialized(false);
        ActionMap::releaseAll();
        if (mOwnsManager)
            InputEventManager::destroy();
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    bool mOwnsManager = false;
};

using DeviceAction = test::MethodExport<bool(ActionMap*, const char16_t*, const char16_t*)>;
using DeviceActionText = test::MethodExport<const char16_t*(ActionMap*, const char16_t*, const char16_t*)>;
using Push = test::MethodExport<void(ActionMap*)>;
using Current = test::FunctionExport<const char16_t*()>;
} // namespace

TEST_F(ActionMapExports, BeforeStartUpEveryExportRefusesNamingItself)
{
    // Built and registered in C++, so the map handed to the exports is valid and a refusal can
    // come just from the flag.
    auto map = new ActionMap();
    ASSERT_TRUE(map->addToSim("amExportsEarly"));
    struct Case
    {
        const char* binding;
        const char* name;
    };
    const Case cases[] = {
        {"fnActionMap_unbind", "ActionMap::unbind"},
        {"fnActionMap_isInverted", "ActionMap::isInverted"},
        {"fnActionMap_getCommand", "ActionMap::getCommand"},
        {"fnActionMap_push", "ActionMap::push"},
        {"fngetCurrentActionMap", "getCurrentActionMap"},
    };
    for (const Case& c : cases)
    {
        // Checked before the call, since a name that does not resolve leaves nothing to call
        // through.
        ASSERT_NE(test::exportedFunction<void*>(c.binding), nullptr) << c.binding;
        // A new capture for each case, so the message of an earlier export cannot satisfy the
        // check for this one.
        test::LogCapture log;
        std::string result;
        // The lookup by name carries no signature, so each name is paired here with the matching
        // typed wrapper. A wrong pairing would call the function with the wrong arguments.
        if (std::string(c.binding) == "fnActionMap_unbind" ||
            std::string(c.binding) == "fnActionMap_isInverted")
            result = std::to_string(DeviceAction(c.binding)(map, u"keyboard", u"a"));
        else if (std::string(c.binding) == "fnActionMap_getCommand")
            result = "[" + test::fromUtf16(DeviceActionText(c.binding)(map, u"keyboard", u"a")) + "]";
        else if (std::string(c.binding) == "fnActionMap_push")
            Push{c.binding}(map);
        else
            result = "[" + test::fromUtf16(Current(c.binding)()) + "]";
        // A refused export returns its type's empty value: false becomes "0", an empty text
        // becomes "[]", and push, which returns nothing, leaves the result empty.
        EXPECT_TRUE(result == "0" || result == "[]" || result.empty()) << c.binding << ": " << result;
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error,
                         (std::string("EngineAPI: Engine not initialized when calling ") + c.name).c_str()))
            << c.binding;
    }
    // The refused push must have had no effect on the active maps.
    EXPECT_EQ(ActionMap::getCurrent(), nullptr);
    map->deleteObject();
}

TEST_F(ActionMapExports, TypedExportsRunTheScriptMethods)
{
    EngineAPI::setEngineInitialized(true);
    const test::FunctionExport<ActionMap*()> create("fnActionMap_create");
    const test::MethodExport<bool(ActionMap*, const char16_t*, const char16_t*, const char16_t*,
                                  const char16_t*)>
        bindCmd("fnActionMap_bindCmd");
    const DeviceActionText getCommand("fnActionMap_getCommand");
    const test::MethodExport<float(ActionMap*, const char16_t*, const char16_t*)> getScale(
        "fnActionMap_getScale");
    const DeviceAction unbind("fnActionMap_unbind");
    const Push push("fnActionMap_push");
    const Push pop("fnActionMap_pop");
    const Current current("fngetCurrentActionMap");
    // Resolves all the exports up front, so a missing one stops the test before a map exists.
    ASSERT_TRUE(create && bindCmd && getCommand && getScale && unbind && push && pop && current);
    ASSERT_NE(test::exportedFunction<void*>("fnActionMap_staticGetType"), nullptr);
    ASSERT_NE(test::exportedFunction<void*>("fnActionMap_save_noDelete"), nullptr);

    ActionMap* map = create();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isProperlyAdded());
    EXPECT_EQ(map->getGroup(), Sim::lookupObject("ActionMapGroup"));

    EXPECT_TRUE(bindCmd(map, u"keyboard", u"x", u"echo(\"down\");", u"echo(\"up\");"));
    // A command pair comes back as one text, the press command and the release command joined by a
    // tab.
    EXPECT_EQ(test::fromUtf16(getCommand(map, u"keyboard", u"x")), "echo(\"down\");\techo(\"up\");");
    EXPECT_FLOAT_EQ(getScale(map, u"keyboard", u"x"), 1.0f);

    push(map);
    EXPECT_EQ(test::fromUtf16(current()), map->getIdString());
    pop(map);
    EXPECT_TRUE(unbind(map, u"keyboard", u"x"));
    // The true result above does not prove removal, as unbinding an unbound key also succeeds. The
    // empty command does.
    EXPECT_EQ(test::fromUtf16(getCommand(map, u"keyboard", u"x")), "");
    map->deleteObject();
}
