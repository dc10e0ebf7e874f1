/*
 * Creates custom materials from script text and checks what registration accepts, how samplers
 * find their shader registers and when a texture name is mapped to a material. Each test evaluates
 * script against the material world held by the fixture, then reads the result from the C++
 * object, the manager or the captured log. SetUp declares the shader cmShader first, because the
 * materials refer to it by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "materialTestSupport.h"
#include "materials/customMaterialDefinition.h"
#include "materials/matInstance.h"
#include "materials/shaderData.h"
#include "support/logCapture.h"

namespace
{
// Shares one shader and one material world among the tests and wraps the world's static helpers
// under short names.
class CustomMaterialTest : public ::testing::Test
{
protected:
    static std::string eval(const std::string& text) { return test::MaterialWorld::eval(text); }
    static CustomMaterial* find(const char* name) { return test::MaterialWorld::find<CustomMaterial>(name); }

    /// Whether a logged error of the object ends with the text.
    static bool loggedError(const test::LogCapture& log, const std::string& object, const std::string& text)
    {
        // Matches only the start and the end of the line, since what follows the opening bracket
        // after the object name is not known to the caller. The size check comes before the
        // subtraction, which would wrap around for a line shorter than the text.
        for (const auto& line : log.lines())
            if (line.level == ConsoleLogEntry::Error &&
                line.text.rfind("CustomMaterial - " + object + "(", 0) == 0 &&
                line.text.size() >= text.size() &&
                line.text.compare(line.text.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    }

    void SetUp() override
    {
        // The index of a sampler name is its register, and the gaps are intended: a material that
        // numbered its samplers in order would not hit 3 and 5. bumpMap is written without the
        // dollar sign to show that both spellings bind.
        eval("new ShaderData(cmShader) { samplerNames[0] = \"$lightMap\"; samplerNames[3] = \"$diffuseMap\"; "
             "samplerNames[5] = \"bumpMap\"; };");
    }

    test::MaterialWorld mWorld;
};

/// Sampler declarations s0 .. s(count - 1) as script field lines.
std::string samplers(int count)
{
    // For a count of 2 the result holds sampler["s0"] = "tex0.png"; and sampler["s1"] =
    // "tex1.png"; each followed by a space.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "sampler[\"s" + std::to_string(i) + "\"] = \"tex" + std::to_string(i) + ".png\"; ";
    return text;
}
} // namespace

// Goes through the reasons for refusing a material, with accepted neighbours next to them: eight
// samplers pass and nine do not.
TEST_F(CustomMaterialTest, RegistrationChecksShaderAndSamplers)
{
    test::LogCapture log;
    // {name, fields, registers, error of the object ending the same}
    struct Case
    {
        const char* name;
        std::string fields;
        bool registers;
        // Null means that no particular error is looked for; the log is not checked to be empty in
        // that case.
        const char* error;
    };
    // cmOther guards the field matching: samplerOne and notASampler resemble sampler declarations
    // but are ordinary fields, so they must not trigger the missing-name error.
    const Case cases[] = {
        {"cmPlain", "", true, nullptr},
        {"cmEight", "shader = cmShader; " + samplers(8), true, nullptr},
        {"cmNine", "shader = cmShader; " + samplers(9), false,
         "Too many sampler declarations, you may only have 8"},
        {"cmMissing", "shader = cmNoSuchShader;", false, "Failed to find ShaderData cmNoSuchShader"},
        {"cmNoShader", "sampler[\"diffuseMap\"] = \"a.png\";", false,
         "sampler declarations need a shader, and \"shader\" is empty"},
        {"cmNameless", "shader = cmShader; sampler = \"a.png\";", false,
         "sampler declarations must have a sampler name, e.g. sampler[\"diffuseMap\"]"},
        {"cmOther", "shader = cmShader; samplerOne = \"a.png\"; notASampler = 1;", true, nullptr},
    };
    for (const Case& c : cases)
    {
        // Drops the messages of the previous case so that an error is credited to the right
        // material.
        log.clear();
        eval(std::string("new CustomMaterial(") + c.name + ") { " + c.fields + " };");
        // A refused material leaves no object behind under its name, so isObject tells whether
        // registration succeeded.
        EXPECT_EQ(eval(std::string("return isObject(") + c.name + ");"), c.registers ? "1" : "0") << c.name;
        if (c.error)
        {
            EXPECT_TRUE(loggedError(log, c.name, c.error)) << c.name;
        }
    }
    // A material with neither shader nor samplers is accepted and simply has no shader data.
    EXPECT_EQ(find("cmPlain")->getShaderData(), nullptr);
    EXPECT_EQ(find("cmEight")->getShaderData(), test::MaterialWorld::find<ShaderData>("cmShader"));
    // Neither field was set in the script, so these are the defaults.
    EXPECT_EQ(eval("return cmEight.version;"), "1.1");
    EXPECT_EQ(eval("return cmEight.forwardLit;"), "0");
}

TEST_F(CustomMaterialTest, SamplersBindToTheShadersRegisters)
{
    test::LogCapture log;
    // The fallback and the state block are created ahead of the material that names them, so both
    // names can be resolved.
    eval("new Material(cmFallback);");
    eval("new GFXStateBlockData(cmBlock);");
    // The sampler keys differ from the shader's in letter case and lack the dollar sign, yet the
    // first two must end up in registers 3 and 5. The third is absent from the shader and is
    // expected to cause an error without stopping the registration.
    eval("new CustomMaterial(cmBound) { shader = cmShader; fallback = cmFallback; stateBlock = cmBlock; "
         "version = 2.0; target = \"cmTarget\"; sampler[\"diffusemap\"] = \"$backbuff\"; "
         "sampler[\"BUMPMAP\"] = \"bump.png\"; sampler[\"cmUnknownMap\"] = \"other.png\"; };");
    CustomMaterial* material = find("cmBound");
    ASSERT_NE(material, nullptr);
    // Field names are interned: the first spelling of a name in the process wins.
    EXPECT_TRUE(material->getSamplerName(3).equal("$diffuseMap", String::NoCase));
    EXPECT_EQ(material->getTexFilename(3), String("$backbuff"));
    EXPECT_TRUE(material->getSamplerName(5).equal("$bumpMap", String::NoCase));
    EXPECT_EQ(material->getTexFilename(5), String("bump.png"));
    EXPECT_EQ(material->mFallback, test::MaterialWorld::find<Material>("cmFallback"));
    EXPECT_NE(material->mStateBlockData, nullptr);
    EXPECT_FLOAT_EQ(material->mVersion, 2.0f);
    EXPECT_EQ(eval("return cmBound.fallback;"), "cmFallback");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "CustomMaterial(cmBound) bind sampler[$cmUnknownMap] and is not present on "
                             "ShaderData(cmShader)"));
    // The undeclared sampler takes the slot of its declaration order.
    std::uint32_t unknownSlots = 0;
    // Adds up the matches over all the slots, so a sampler that was lost (0) fails just like one
    // bound twice (2). The slot number itself is left open.
    for (std::uint32_t slot = 0; slot < CustomMaterial::MaxTexUnits; ++slot)
        unknownSlots += material->getSamplerName(slot).equal("$cmUnknownMap", String::NoCase);
    EXPECT_EQ(unknownSlots, 1u);

    std::unique_ptr<BaseMatInstance> instance(material->createMatInstance());
    // The static_cast is unchecked and relies on createMatInstance returning a MatInstance for a
    // custom material.
    EXPECT_TRUE(static_cast<MatInstance*>(instance.get())->isCustomMaterial());
    // Creating the instance also enters it in the manager's list; it is the only one while the
    // unique_ptr holds it.
    EXPECT_EQ(mWorld.manager.getInstances().size(), 1u);
}

// A map entry leads from a texture name to a material name, so both have to be present. Each half
// is left out once before the complete pair is tried.
TEST_F(CustomMaterialTest, MappingNeedsANameAndAMapTo)
{
    test::LogCapture log;
    eval("new CustomMaterial() { mapTo = \"cmUnnamedTex\"; };");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Unnamed Material!  Could not map to: cmUnnamedTex"));
    EXPECT_EQ(mWorld.manager.getMapEntry("cmUnnamedTex"), String());

    // The diffuse map does not stand in for an empty mapTo.
    eval("new CustomMaterial(cmNoMapTo) { diffuseMap[0] = \"a/cmDiffuse.png\"; };");
    // Looks up the file name without its folder, the key that would exist had the diffuse map been
    // used for the mapping.
    EXPECT_EQ(mWorld.manager.getMapEntry("cmDiffuse.png"), String());
    EXPECT_EQ(eval("return cmNoMapTo.mapTo;"), "");
    eval("new CustomMaterial(cmMapped) { mapTo = \"cmMappedTex\"; };");
    EXPECT_EQ(mWorld.manager.getMapEntry("cmMappedTex"), String("cmMapped"));
}
