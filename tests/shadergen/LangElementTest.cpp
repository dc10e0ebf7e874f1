/*
 * Checks how shader language elements print themselves and how they are tracked while a shader is
 * generated. Constructing an element enters it in a shared list, which findByName searches and
 * deleteAllElements empties. Statements are templates whose @ marks are filled with the printed
 * arguments. Temporary names, texture units and broken statements use counters that outlive a
 * single element, so the tests reset them or measure differences.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/stream/memStream.h"
#include "shaderGenTestSupport.h"
#include "shadergen/langElement.h"
#include "support/gfxRecordingDevice.h"

namespace
{
using test::ElementsScope;
using test::printed;

/// A device that reports itself as OpenGL.
class OpenGLAdapterDevice : public test::GFXRecordingDevice
{
public:
    GFXAdapterType adapterType() override { return OpenGL; }
};

} // namespace

TEST(LangElement, VariablesAndDeclarationsPrint)
{
    ElementsScope scope;
    auto* modelview = new Var("modelview", "float4x4");
    auto* col = new Var("col", "float4");
    col->setStructName("OUT");
    auto* wsView = new Var("wsView", "float3");
    struct Case
    {
        LangElement* element;
        const char* text;
    };
    // Marks are filled from left to right, and an argument prints in full, struct prefix included:
    // "@(@)" with col and wsView gives "OUT.col(wsView)". A statement can itself be an argument,
    // as in the last row.
    const Case cases[] = {
        {modelview, "modelview"},
        {new DecOp(modelview), "float4x4 modelview"},
        {new DecOp(wsView), "float3 wsView"},
        {new DecOp(col), "float4 OUT.col"},
        {new EchoOp("text as is"), "text as is"},
        {new GenOp("   @ = @;\r\n", wsView, modelview), "   wsView = modelview;\r\n"},
        {new GenOp("@(@)\r\n", col, wsView), "OUT.col(wsView)\r\n"},
        {new GenOp("@ += @", col, wsView), "OUT.col += wsView"},
        {new GenOp(""), ""},
        {new GenOp("   @;\r\n", new GenOp("@ *= @", col, wsView)), "   OUT.col *= wsView;\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(c.element), c.text);
}

TEST(LangElement, OpenGLMembersJoinWithAnUnderscore)
{
    ElementsScope scope;
    // No call takes the device; its existence alone changes the separator from "." to "_".
    OpenGLAdapterDevice device;
    auto* texCoord = new Var("texCoord", "float2");
    texCoord->setStructName("IN");
    EXPECT_EQ(printed(texCoord), "IN_texCoord");
}

TEST(LangElement, NamesAndFieldsKeep31Characters)
{
    ElementsScope scope;
    // Nine characters over the limit, and given to all four text fields, so each one has to cut
    // the text by itself.
    const std::string forty(40, 'n');
    auto* var = new Var(forty.c_str(), forty.c_str());
    var->setStructName(forty.c_str());
    var->setConnectName(forty.c_str());
    EXPECT_EQ(std::string(var->getName()), forty.substr(0, 31));
    EXPECT_EQ(std::string(var->type), forty.substr(0, 31));
    EXPECT_EQ(std::string(var->structName), forty.substr(0, 31));
    EXPECT_EQ(std::string(var->connectName), forty.substr(0, 31));
}

TEST(LangElement, FindByNameAndDeleteAll)
{
    ElementsScope scope;
    auto* older = new Var("shared", "float");
    // Kept alive only by the element list. With two elements of one name, the lookup returns the
    // one created first.
    new Var("shared", "float2");
    EXPECT_EQ(LangElement::findByName("shared"), older);
    EXPECT_EQ(LangElement::findByName("Shared"), nullptr);

    auto* unnamed = new Var;
    const std::string name = unnamed->getName();
    // Fatal, because the eight characters of "tempName" are skipped next and std::stoi throws if
    // no number follows.
    ASSERT_EQ(name.rfind("tempName", 0), 0u);
    const int number = std::stoi(name.substr(8));
    EXPECT_EQ(std::string(unnamed->type), "float4");

    // Leaves older and unnamed dangling; only the copied name and number may be used afterwards.
    LangElement::deleteAllElements();
    EXPECT_TRUE(LangElement::getElementList().empty());
    EXPECT_EQ(LangElement::findByName("shared"), nullptr);
    auto* next = new Var;
    // Deleting the elements does not restart the numbering: after "tempName5" comes "tempName6".
    EXPECT_EQ(std::string(next->getName()), "tempName" + std::to_string(number + 1));
}

TEST(LangElement, BrokenStatementsPrintNothing)
{
    ElementsScope scope;
    auto* a = new Var("a", "float");
    Var* missing = nullptr;
    // The count is shared by the whole program, so only the increase since this point can be
    // checked.
    const std::uint32_t before = GenOp::getBrokenCount();
    struct Case
    {
        GenOp* op;
        bool broken;
    };
    // A statement is sound when marks and arguments agree in number and no argument is null. The
    // rows try too few, too many, a null, and an argument without marks.
    const Case cases[] = {
        {new GenOp("@ = @", a, a), false}, {new GenOp("@ = @", a), true},
        {new GenOp("@", a, a), true},      {new GenOp("@ = @", a, missing), true},
        {new GenOp("no marks", a), true},
    };
    std::uint32_t broken = 0;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.op->isBroken(), c.broken) << printed(c.op);
        if (c.broken)
        {
            EXPECT_EQ(printed(c.op), "");
            ++broken;
        }
    }
    EXPECT_EQ(GenOp::getBrokenCount(), before + broken);
}

TEST(LangElement, TextureUnitsCountFromZero)
{
    Var::resetTextureUnits();
    EXPECT_EQ(Var::nextTextureUnit(), 0u);
    EXPECT_EQ(Var::nextTextureUnit(), 1u);
    Var::resetTextureUnits();
    EXPECT_EQ(Var::nextTextureUnit(), 0u);
    // Leaves the shared counter at zero for whatever runs next.
    Var::resetTextureUnits();
}
