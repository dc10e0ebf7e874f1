// The engine interface of action maps: the guarded exports before start-up,
// and the typed exports running the script methods after it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#include "console/engineAPI.h"
#include "console/simTestSupport.h"
#include "core/strings/unicode.h"
#include "platform/input/inputEventManager.h"
#include "sim/actionMap.h"
#include "support/logCapture.h"

namespace
{
template <class F>
F exportedFunction(const char* binding)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    void* symbol = library ? dlsym(library, binding) : nullptr;
    if (library)
        dlclose(library);
    return reinterpret_cast<F>(symbol);
}

std::string fromUtf16(const char16_t* text)
{
    char* converted = utf16ToNewUtf8(text);
    std::string result = converted ? converted : "";
    delete[] converted;
    return result;
}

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
        void* symbol = exportedFunction<void*>(c.binding);
        ASSERT_NE(symbol, nullptr) << c.binding;
        test::LogCapture log;
        std::string result;
        const DeviceActionArgs keyA{u"keyboard", u"a"};
        if (std::string(c.binding) == "fnActionMap_unbind" || std::string(c.binding) == "fnActionMap_isInverted")
            result = std::to_string(reinterpret_cast<DeviceAction>(symbol)(map, &keyA));
        else if (std::string(c.binding) == "fnActionMap_getCommand")
            result = "[" + fromUtf16(reinterpret_cast<DeviceActionText>(symbol)(map, &keyA)) + "]";
        else if (std::string(c.binding) == "fnActionMap_push")
            reinterpret_cast<Push>(symbol)(map);
        else
            result = "[" + fromUtf16(reinterpret_cast<Current>(symbol)()) + "]";
        EXPECT_TRUE(result == "0" || result == "[]" || result.empty()) << c.binding << ": " << result;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 (std::string("EngineAPI: Engine not initialized when calling ") + c.name).c_str()))
            << c.binding;
    }
    EXPECT_EQ(ActionMap::getCurrent(), nullptr);
    map->deleteObject();
}

TEST_F(ActionMapExports, TypedExportsRunTheScriptMethods)
{
    EngineAPI::setEngineInitialized(true);
    auto create = exportedFunction<Create>("fnActionMap_create");
    auto bindCmd = exportedFunction<BindCmd>("fnActionMap_bindCmd");
    auto getCommand = exportedFunction<DeviceActionText>("fnActionMap_getCommand");
    auto getScale = exportedFunction<GetScale>("fnActionMap_getScale");
    auto unbind = exportedFunction<DeviceAction>("fnActionMap_unbind");
    auto push = exportedFunction<Push>("fnActionMap_push");
    auto pop = exportedFunction<Push>("fnActionMap_pop");
    auto current = exportedFunction<Current>("fngetCurrentActionMap");
    ASSERT_TRUE(create && bindCmd && getCommand && getScale && unbind && push && pop && current);
    ASSERT_NE(exportedFunction<void*>("fnActionMap_staticGetType"), nullptr);
    ASSERT_NE(exportedFunction<void*>("fnActionMap_save_noDelete"), nullptr);

    ActionMap* map = create();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isProperlyAdded());
    EXPECT_EQ(map->getGroup(), Sim::lookupObject("ActionMapGroup"));

    const BindCmdArgs bind{u"keyboard", u"x", u"echo(\"down\");", u"echo(\"up\");"};
    const DeviceActionArgs keyX{u"keyboard", u"x"};
    EXPECT_TRUE(bindCmd(map, &bind));
    EXPECT_EQ(fromUtf16(getCommand(map, &keyX)), "echo(\"down\");\techo(\"up\");");
    EXPECT_FLOAT_EQ(getScale(map, &keyX), 1.0f);

    push(map);
    EXPECT_EQ(fromUtf16(current()), map->getIdString());
    pop(map);
    EXPECT_TRUE(unbind(map, &keyX));
    EXPECT_EQ(fromUtf16(getCommand(map, &keyX)), "");
    map->deleteObject();
}
