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
class ActionMapExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
    }
    void TearDown() override
    {
        EngineAPI::setEngineInitialized(false);
        ActionMap::releaseAll();
        if (mOwnsManager)
            InputEventManager::destroy();
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    bool mOwnsManager = false;
};

// Exports of more than one argument take them packed in one block.
struct __attribute__((packed)) DeviceActionArgs
{
    const char16_t* device;
    const char16_t* action;
};
struct __attribute__((packed)) BindCmdArgs
{
    const char16_t* device;
    const char16_t* action;
    const char16_t* makeCmd;
    const char16_t* breakCmd;
};

using Create = ActionMap* (*)();
using BindCmd = bool (*)(ActionMap*, const BindCmdArgs*);
using DeviceAction = bool (*)(ActionMap*, const DeviceActionArgs*);
using DeviceActionText = const char16_t* (*)(ActionMap*, const DeviceActionArgs*);
using GetScale = float (*)(ActionMap*, const DeviceActionArgs*);
using Push = void (*)(ActionMap*);
using Current = const char16_t* (*)();
} // namespace

TEST_F(ActionMapExports, BeforeStartUpEveryExportRefusesNamingItself)
{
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
        void* symbol = test::exportedFunction<void*>(c.binding);
        ASSERT_NE(symbol, nullptr) << c.binding;
        test::LogCapture log;
        std::string result;
        const DeviceActionArgs keyA{u"keyboard", u"a"};
        if (std::string(c.binding) == "fnActionMap_unbind" ||
            std::string(c.binding) == "fnActionMap_isInverted")
            result = std::to_string(reinterpret_cast<DeviceAction>(symbol)(map, &keyA));
        else if (std::string(c.binding) == "fnActionMap_getCommand")
            result = "[" + test::fromUtf16(reinterpret_cast<DeviceActionText>(symbol)(map, &keyA)) + "]";
        else if (std::string(c.binding) == "fnActionMap_push")
            reinterpret_cast<Push>(symbol)(map);
        else
            result = "[" + test::fromUtf16(reinterpret_cast<Current>(symbol)()) + "]";
        EXPECT_TRUE(result == "0" || result == "[]" || result.empty()) << c.binding << ": " << result;
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error,
                         (std::string("EngineAPI: Engine not initialized when calling ") + c.name).c_str()))
            << c.binding;
    }
    EXPECT_EQ(ActionMap::getCurrent(), nullptr);
    map->deleteObject();
}

TEST_F(ActionMapExports, TypedExportsRunTheScriptMethods)
{
    EngineAPI::setEngineInitialized(true);
    auto create = test::exportedFunction<Create>("fnActionMap_create");
    auto bindCmd = test::exportedFunction<BindCmd>("fnActionMap_bindCmd");
    auto getCommand = test::exportedFunction<DeviceActionText>("fnActionMap_getCommand");
    auto getScale = test::exportedFunction<GetScale>("fnActionMap_getScale");
    auto unbind = test::exportedFunction<DeviceAction>("fnActionMap_unbind");
    auto push = test::exportedFunction<Push>("fnActionMap_push");
    auto pop = test::exportedFunction<Push>("fnActionMap_pop");
    auto current = test::exportedFunction<Current>("fngetCurrentActionMap");
    ASSERT_TRUE(create && bindCmd && getCommand && getScale && unbind && push && pop && current);
    ASSERT_NE(test::exportedFunction<void*>("fnActionMap_staticGetType"), nullptr);
    ASSERT_NE(test::exportedFunction<void*>("fnActionMap_save_noDelete"), nullptr);

    ActionMap* map = create();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isProperlyAdded());
    EXPECT_EQ(map->getGroup(), Sim::lookupObject("ActionMapGroup"));

    const BindCmdArgs bind{u"keyboard", u"x", u"echo(\"down\");", u"echo(\"up\");"};
    const DeviceActionArgs keyX{u"keyboard", u"x"};
    EXPECT_TRUE(bindCmd(map, &bind));
    EXPECT_EQ(test::fromUtf16(getCommand(map, &keyX)), "echo(\"down\");\techo(\"up\");");
    EXPECT_FLOAT_EQ(getScale(map, &keyX), 1.0f);

    push(map);
    EXPECT_EQ(test::fromUtf16(current()), map->getIdString());
    pop(map);
    EXPECT_TRUE(unbind(map, &keyX));
    EXPECT_EQ(test::fromUtf16(getCommand(map, &keyX)), "");
    map->deleteObject();
}
