/*
 * Feeds short HLSL snippets to the HlslText functions and compares the exact text or values that
 * come back. The rewrites edit their string in place, so the tests work on copies and also check
 * that the number of lines stays the same. Snippets mix real matches with lookalikes in comments,
 * conditional expressions and member names, which must be left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shim/d3dx9/d3dxHlslText.h"

namespace
{
// Counts newlines only, so a last line without one is not included. That is enough to compare a
// text before and after a rewrite.
std::size_t lineCount(const std::string& s)
{
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}
} // namespace

TEST(HlslText, HoistsUniformParametersKeepingLines)
{
    // {text, expected after the rewrite}
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // A hoisted declaration lands in front of the return type, on that same line, even when main
    // stands on the next one as in the second case. The comma goes with the parameter but its
    // newline stays behind, which keeps later lines at their numbers.
    const Case cases[] = {
        {"float4 main(float2 uv : TEXCOORD0,\n  uniform float4 c : register(C2)) : COLOR\n{ return c; }\n",
         "uniform float4 c : register(C2); float4 main(float2 uv : TEXCOORD0\n) : COLOR\n{ return c; }\n"},
        {"// main(uniform float x) in a comment\nstruct S { float a; };\nS\nmain(uniform float4x4 m[2] : "
         "register(c4), S s)\n{ return s; }\n",
         "// main(uniform float x) in a comment\nstruct S { float a; };\nuniform float4x4 m[2] : "
         "register(c4); S\n"
         "main(S s)\n{ return s; }\n"},
        {"float4 main(float4 p : POSITION) : POSITION { return p; }\n",
         "float4 main(float4 p : POSITION) : POSITION { return p; }\n"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        // True means the entry point and its closing parenthesis were found, not that anything
        // changed: the third case has no uniforms and stays as it was.
        EXPECT_TRUE(HlslText::hoistUniformParameters(text, "main"));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(lineCount(text), lineCount(c.text));
    }
    std::string noEntry = "float4 other() : COLOR { return 0; }\n";
    EXPECT_FALSE(HlslText::hoistUniformParameters(noEntry, "main"));
    // The parameter list never closes, so the call must fail and leave the text untouched, not
    // half rewritten.
    std::string unclosed = "float4 main(uniform float4 c";
    EXPECT_FALSE(HlslText::hoistUniformParameters(unclosed, "main"));
    EXPECT_EQ(unclosed, "float4 main(uniform float4 c");
}

TEST(HlslText, AssignedUniformParametersWorkOnACopy)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // A hoisted uniform becomes a global, which GLSL does not let a shader assign. The copy is
    // declared right behind the opening brace, without a new line. Writing one component, as in
    // c.x = 1, is enough to need it, while == is not an assignment.
    const Case cases[] = {
        // Assigned: the body uses a copy; members of the same name stay.
        {"float4 main(S IN,\n  uniform float v : register(C0)) : COLOR\n{ v *= IN.v; return v; }\n",
         "uniform float v : register(C0); float4 main(S IN\n) : COLOR\n{ float q_copy_v = v; q_copy_v *= "
         "IN.v; "
         "return q_copy_v; }\n"},
        {"float4 main(uniform float4 c : register(C1)) : COLOR\n{ c.x = 1; return c; }\n",
         "uniform float4 c : register(C1); float4 main() : COLOR\n{ float4 q_copy_c = c; q_copy_c.x = 1; "
         "return "
         "q_copy_c; }\n"},
        // Only read or compared: unchanged beyond the hoist.
        {"float4 main(uniform float v : register(C0)) : COLOR\n{ return v == 1 ? v : 0; }\n",
         "uniform float v : register(C0); float4 main() : COLOR\n{ return v == 1 ? v : 0; }\n"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        EXPECT_TRUE(HlslText::hoistUniformParameters(text, "main"));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(lineCount(text), lineCount(c.text));
    }
}

TEST(HlslText, ArrayElementsTakeTheFollowingSemantics)
{
    EXPECT_EQ(HlslText::offsetSemantic("TEXCOORD2", 0), "TEXCOORD2");
    EXPECT_EQ(HlslText::offsetSemantic("TEXCOORD2", 3), "TEXCOORD5");
    EXPECT_EQ(HlslText::offsetSemantic("COLOR0", 1), "COLOR1");
    // An index too large for 32 bits is returned unchanged instead of wrapping round.
    EXPECT_EQ(HlslText::offsetSemantic("TEXCOORD12345678901", 1), "TEXCOORD12345678901");
}

TEST(HlslText, PositionSemanticBecomesSvPosition)
{
    // Only index 0 is renamed, whether written or implied, in upper or lower case and with or
    // without spaces. The colon of a conditional expression, the comment and POSITION1 must
    // survive.
    std::string text = "float4 p : POSITION;\nfloat4 q:position0;\nfloat x = a ? b : position;\n"
                       "// : POSITION\nfloat4 r : POSITION1;\n";
    HlslText::renamePositionSemantic(text);
    EXPECT_EQ(text, "float4 p : SV_Position;\nfloat4 q:SV_Position;\nfloat x = a ? b : position;\n"
                    "// : POSITION\nfloat4 r : POSITION1;\n");
}

TEST(HlslText, SemanticsNormalize)
{
    EXPECT_EQ(HlslText::normalizedSemantic("texcoord"), "TEXCOORD0");
    EXPECT_EQ(HlslText::normalizedSemantic("TEXCOORD3"), "TEXCOORD3");
    // The system-value spelling maps to the same name as plain POSITION, so the two compare equal.
    EXPECT_EQ(HlslText::normalizedSemantic("SV_POSITION"), "POSITION0");
    EXPECT_EQ(HlslText::normalizedSemantic("COLOR"), "COLOR0");
}

TEST(HlslText, DeclaredRegistersByName)
{
    // Set letters come back in lower case and the stage argument is skipped, so REGISTER( ps_3_0 ,
    // B7 ) reads as b, 7.
    const auto regs = HlslText::declaredRegisters(
        "uniform int4 loops : register(i2);\nbool flags[3]:REGISTER( ps_3_0 , B7 );\n"
        "// int commented : register(i9);\nfloat x = a ? b : register(c1);\n"
        "float4 main(uniform float4 tint : register(c12), float4 p : TEXCOORD0) : COLOR\n"
        "int4 bad : register(ix);\nint4 huge : register(i12345678);\n");
    // Only loops, flags and tint qualify. The commented register, the one in a conditional
    // expression, the one without digits and the one with too long a number leave no entry.
    ASSERT_EQ(regs.size(), 3u);
    EXPECT_EQ(regs.at("loops").set, 'i');
    EXPECT_EQ(regs.at("loops").index, 2u);
    EXPECT_EQ(regs.at("flags").set, 'b');
    EXPECT_EQ(regs.at("flags").index, 7u);
    EXPECT_EQ(regs.at("tint").set, 'c');
    EXPECT_EQ(regs.at("tint").index, 12u);
}
