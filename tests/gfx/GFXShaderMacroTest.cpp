#include <gtest/gtest.h>

#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxShader.h"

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
    EXPECT_STREQ(ShaderMacro::stringize(GFXShader::getGlobalMacros()).c_str(),
                 "QUENOR=1;QUENOR_VERSION=3630;QUENOR_OS_WIN;");
    // A second device replaces, never duplicates.
    MacroTestDevice again;
    EXPECT_EQ(GFXShader::getGlobalMacros().size(), 3u);
}

TEST(GFXShaderMacros, AddReplacesInPlaceAndRemoveKeepsOrder)
{
    GlobalMacroGuard guard;
    while (!GFXShader::getGlobalMacros().empty())
        GFXShader::removeGlobalMacro(GFXShader::getGlobalMacros()[0].name);

    GFXShader::addGlobalMacro("A", "x");
    GFXShader::addGlobalMacro("FOO", "1");
    GFXShader::addGlobalMacro("B");
    GFXShader::addGlobalMacro("FOO", "2");
    GFXShader::addGlobalMacro("FOO", "2");
    GFXShader::addGlobalMacro("foo", "3");
    EXPECT_STREQ(ShaderMacro::stringize(GFXShader::getGlobalMacros()).c_str(), "A=x;FOO=2;B;foo=3;");

    EXPECT_TRUE(GFXShader::removeGlobalMacro("FOO"));
    EXPECT_FALSE(GFXShader::removeGlobalMacro("FOO"));
    EXPECT_STREQ(ShaderMacro::stringize(GFXShader::getGlobalMacros()).c_str(), "A=x;B;foo=3;");
}
