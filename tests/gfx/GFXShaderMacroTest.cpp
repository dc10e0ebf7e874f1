/*
 * Checks the list of global shader macros, which GFXShader keeps as static state, from three
 * sides: the entries a device adds, the C++ calls, and the script and exported functions. That
 * list outlives a test, so each one declares a GlobalMacroGuard first; being destroyed last, it
 * restores the list after devices and script engine are gone.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"

#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxShader.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
using MacroTestDevice = GFXNullDevice;

// Leaves the global list as the test found it.
class GlobalMacroGuard
{
public:
    GlobalMacroGuard() : mSaved(GFXShader::getGlobalMacros()) {}
    ~GlobalMacroGuard()
    {
        // Empties the list from the front and then adds the saved entries in their old order. New
        // names go to the end, so this brings back the sequence as well as the contents.
        while (!GFXShader::getGlobalMacros().empty())
            GFXShader::removeGlobalMacro(GFXShader::getGlobalMacros()[0].name);
        for (const ShaderMacro& macro : mSaved)
            GFXShader::addGlobalMacro(macro.name, macro.value);
    }

private:
    Vector<ShaderMacro> mSaved;
};
} // namespace

TEST(GFXShaderMacros, DeviceAddsEngineMacros)
{
    GlobalMacroGuard guard;
    MacroTestDevice device;
    // An entry with a value prints as name=value and one without as the bare name, both closed by
    // a semicolon.
    EXPECT_STREQ(ShaderMacro::stringize(GFXShader::getGlobalMacros()).c_str(),
                 "QUENOR=1;QUENOR_VERSION=3630;QUENOR_OS_WIN;");
    // A second device replaces, never duplicates.
    MacroTestDevice again;
    EXPECT_EQ(GFXShader::getGlobalMacros().size(), 3u);
}

TEST(GFXShaderMacros, AddReplacesInPlaceAndRemoveKeepsOrder)
{
    GlobalMacroGuard guard;
    // The exact text is compared below, so entries already in the list have to go first.
    while (!GFXShader::getGlobalMacros().empty())
        GFXShader::removeGlobalMacro(GFXShader::getGlobalMacros()[0].name);

    GFXShader::addGlobalMacro("A", "x");
    GFXShader::addGlobalMacro("FOO", "1");
    GFXShader::addGlobalMacro("B");
    // FOO takes its new value in its old place between A and B, and repeating the same value adds
    // nothing. The name foo is a separate entry, as names are compared with case.
    GFXShader::addGlobalMacro("FOO", "2");
    GFXShader::addGlobalMacro("FOO", "2");
    GFXShader::addGlobalMacro("foo", "3");
    EXPECT_STREQ(ShaderMacro::stringize(GFXShader::getGlobalMacros()).c_str(), "A=x;FOO=2;B;foo=3;");

    // The second removal finds nothing and says so. The entries after the gap move up in order;
    // the last one is not swapped into it.
    EXPECT_TRUE(GFXShader::removeGlobalMacro("FOO"));
    EXPECT_FALSE(GFXShader::removeGlobalMacro("FOO"));
    EXPECT_STREQ(ShaderMacro::stringize(GFXShader::getGlobalMacros()).c_str(), "A=x;B;foo=3;");
}

TEST(GFXShaderMacros, ScriptFunctionsAndExportsEditTheGlobalList)
{
    GlobalMacroGuard guard;
    test::ScriptEngine engine;
    auto eval = [](const char* text) { return std::string(Con::evaluateText(text).getText()); };
    // The number arrives as text. Setting A to 3 after B was added leaves A in front, which the
    // search below relies on.
    eval("addGlobalShaderMacro(\"SHADER_MACRO_TEST_A\", 2);");
    eval("addGlobalShaderMacro(\"SHADER_MACRO_TEST_B\");");
    eval("addGlobalShaderMacro(\"SHADER_MACRO_TEST_A\", 3);");
    const std::string text = ShaderMacro::stringize(GFXShader::getGlobalMacros()).c_str();
    // Searches for a part of the text, since the list may hold entries from before the test.
    EXPECT_NE(text.find("SHADER_MACRO_TEST_A=3;SHADER_MACRO_TEST_B;"), std::string::npos) << text;
    EXPECT_EQ(eval("return removeGlobalShaderMacro(\"SHADER_MACRO_TEST_A\");"), "1");
    EXPECT_EQ(eval("return removeGlobalShaderMacro(\"SHADER_MACRO_TEST_A\");"), "0");

    const test::FunctionExport<void(const char16_t*, const char16_t*)> add("fnaddGlobalShaderMacro");
    // A record of one pointer goes by value.
    const test::FunctionExport<bool(const char16_t*)> remove("fnremoveGlobalShaderMacro");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(remove, nullptr);
    {
        // Before the engine counts as initialized, both exports log an error and change nothing.
        // The refused removal returns false although B is in the list, and the later call that
        // returns true proves it was still there.
        test::LogCapture log;
        add(u"SHADER_MACRO_TEST_C", u"x");
        EXPECT_FALSE(remove(u"SHADER_MACRO_TEST_B"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling addGlobalShaderMacro"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling removeGlobalShaderMacro"));
    }
    EngineAPI::setEngineInitialized(true);
    add(u"SHADER_MACRO_TEST_C", u"x");
    EXPECT_TRUE(remove(u"SHADER_MACRO_TEST_B"));
    // The flag is global, so it is set back before the test ends.
    EngineAPI::setEngineInitialized(false);
    const std::string after = ShaderMacro::stringize(GFXShader::getGlobalMacros()).c_str();
    EXPECT_EQ(after.find("SHADER_MACRO_TEST_B"), std::string::npos) << after;
    EXPECT_NE(after.find("SHADER_MACRO_TEST_C=x;"), std::string::npos) << after;
}
