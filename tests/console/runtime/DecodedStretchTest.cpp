// Loops run their numeric stretches from a decoded form kept per code block:
// every result must be what the words give one by one, and a rewritten code
// word must be seen at once, even by a stretch that is running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/compiler/codeInstructions.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/decodedStretchSteps.h"
#include "console/runtime/scriptEvalState.h"
#include "support/codeDisassembler.h"
#include "support/logCapture.h"

namespace
{
class StretchDecoding : public ::testing::Test
{
protected:
    void SetUp() override { Con::initScriptEngine(); }
    void TearDown() override
    {
        StretchCache::setEnabled(true);
        Con::shutdownScriptEngine();
    }

    static std::string eval(const char* text)
    {
        ScriptValueRef result = Con::evaluateText(text);
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }

    static CodeBlock* functionBlock(const char* name)
    {
        NamespaceEntry* entry = Namespace::global()->findEntry(StringTable::get().insert(name));
        return entry ? entry->mCode : nullptr;
    }

    /// Positions of every instruction named opcodeName in the block.
    static std::vector<std::uint32_t> positionsOf(const CodeBlock& block, const std::string& opcodeName)
    {
        test::CodeView view;
        view.code = block.code;
        view.codeSize = block.codeSize;
        view.globalText = block.globalStrings;
        view.globalTextSize = block.globalStringsMaxLen;
        view.functionText = block.functionStrings;
        view.functionTextSize = block.functionStringsMaxLen;
        view.globalFloats = block.globalFloats;
        view.globalFloatCount = block.globalFloatCount;
        view.functionFloats = block.functionFloats;
        view.functionFloatCount = block.functionFloatCount;
        std::istringstream listing(test::disassemble(view));
        std::vector<std::uint32_t> positions;
        std::string line;
        while (std::getline(listing, line))
        {
            std::istringstream fields(line);
            std::uint32_t position = 0;
            std::string name;
            if (fields >> position >> name && name == opcodeName)
                positions.push_back(position);
        }
        return positions;
    }

    /// Runs call decoded (decoding, then from the cache) and word by word,
    /// expecting each run to give expected; what names the case in a failure.
    static void expectEveryWay(const std::string& call, const char* expected, const std::string& what)
    {
        StretchCache::setEnabled(true);
        EXPECT_EQ(eval(call.c_str()), expected) << what;
        EXPECT_EQ(eval(call.c_str()), expected) << what << " (cached)";
        StretchCache::setEnabled(false);
        EXPECT_EQ(eval(call.c_str()), expected) << what << " (word by word)";
        StretchCache::setEnabled(true);
    }

    /// The stretches the block keeps now.
    static std::vector<const DecodedStretch*> cachedStretches(CodeBlock& block)
    {
        std::vector<const DecodedStretch*> found;
        for (std::uint32_t ip = 0; ip < block.codeSize; ++ip)
            if (const DecodedStretch* stretch = block.stretchCache().find(ip))
                found.push_back(stretch);
        return found;
    }

    /// The positions the block keeps a stretch for (marks false), or marks
    /// as handing back at once (marks true).
    static std::vector<std::uint32_t> cachedPositions(CodeBlock& block, bool marks)
    {
        std::vector<std::uint32_t> found;
        for (std::uint32_t ip = 0; ip < block.codeSize; ++ip)
            if (marks ? block.stretchCache().handsBack(ip) : block.stretchCache().find(ip) != nullptr)
                found.push_back(ip);
        return found;
    }
};

int gPatchAfterStores = 0;
CodeBlock* gPatchBlock = nullptr;
std::uint32_t gPatchPosition = 0;
std::uint32_t gPatchOpcode = 0;
void patchOnStore()
{
    if (gPatchAfterStores > 0 && --gPatchAfterStores == 0)
        gPatchBlock->patchOpcode(gPatchPosition, gPatchOpcode);
}

int gEndAfterStores = 0;
void endRunOnStore()
{
    // Recursion past the limit ends the whole script run, the loop's included.
    if (gEndAfterStores > 0 && --gEndAfterStores == 0)
        Con::evaluateText("dsDeep(0);");
}
} // namespace

// Each loop runs twice decoded (decoding, then from the cache) and once word
// by word; all three give the expected text.
TEST_F(StretchDecoding, LoopsGiveWhatTheWordsGive)
{
    struct Case
    {
        const char* body;
        const char* expected;
    };
    const Case cases[] = {
        {"%s = 0; for (%i = 0; %i <= 999; %i++) %s += %i; return %s;", "499500"},
        {"%s = 1; for (%i = 1; %i < 20; %i += 2) %s *= %i; return %s;", "6.54729e+08"},
        {"%n = 0; for (%i = 10; %i > 0; %i -= 3) %n++; return %n @ \" \" @ %i;", "4 -2"},
        {"%n = 100; for (%i = 0; %i != 6; %i += 2) %n /= 2; return %n;", "12.5"},
        {"%s = 0; %k = 3; while (%k) { %k -= 1; %s -= %k; } return %s;", "-3"},
        // Nested loops; the inner one starts its own stretch.
        {"%s = 0; for (%i = 0; %i < 4; %i++) for (%j = 0; %j < %i; %j++) %s += %i * %j; return %s;", "11"},
        // Globals are selected by name on every turn.
        {"$dsG = 0; for ($dsI = 0; $dsI < 5; $dsI++) $dsG += $dsI; return $dsG @ \" \" @ $dsI;", "10 5"},
        {"%s = 0; for ($dsJ = 0; $dsJ < 5; $dsJ++) %s += $dsJ * 2; return %s;", "20"},
        // Values left on F for the interpreter, and texts between stretches.
        {"%t = \"\"; for (%i = 0; %i < 4; %i++) %t = %t @ (%i * 2 + %i) @ \",\"; return %t;", "0,3,6,9,"},
        {"%t = 0; for (%i = 0; %i < 5; %i++) { %x = %i - 2; %t += -%x; %t = %t + (%i < 2); } return %t;",
         "2"},
        {"%t = \"\"; for (%i = 0; %i < 3; %i++) %t = %t @ dsArg(%i + 1, %i * 0.5); return %t;",
         "1/02/0.53/1"},
        // Single precision stores and a missing variable read as 0.
        {"%s = 16777216; for (%i = 0; %i < 4; %i++) %s += 1; return %s;", "1.67772e+07"},
        // A counter that starts as an owned text.
        {"%s = 0; for (%i = \"1\" @ \"\"; %i < 5; %i++) %s += %i; return %s;", "10"},
        {"for (%i = 0; %i < 3; %i++) %u += %never; return %u @ \"|\" @ %i;", "0|3"},
        // Comparisons as values, and the int reading of a stored float.
        {"%c = 0; for (%i = 0; %i < 6; %i++) %c += (%i >= 3) + (%i == 1); return %c;", "4"},
        {"%t = \"\"; for (%i = 0.5; %i < 3; %i++) %t = %t @ (%i | 0); return %t;", "012"},
        // Bodies that run word by word, with the count and a test against
        // another variable after them.
        {"%n = 5; %t = \"\"; for (%i = 0; %i < %n; %i++) %t = %t @ %i; return %t;", "01234"},
        {"%n = 6; %t = \"\"; for (%i = 0; %i < %n; %i++) { %t = %t @ %i; %n = (%n - 1) @ \"\"; }"
         "return %t @ \"|\" @ %n;",
         "012|3"},
        {"%t = \"x\"; for (%i = 2; %i > %never; %i--) %t = %t @ %i; return %t @ %i;", "x210"},
        {"$dsN = 3; %t = \"\"; for (%i = 0; %i < $dsN; %i++) %t = %t @ %i; return %t;", "012"},
        {"%m = 2; %t = \"\"; for (%i = 5; %m <= %i; %i--) %t = %t @ %i; return %t;", "5432"},
        {"%e = 4; %t = \"\"; for (%i = 0; %i != %e; %i++) %t = %t @ %i; return %t;", "0123"},
        // Loops on locals held in registers: the variables' cells after the
        // loop, and whenever the body leaves the loop's own steps.
        {"%n = 123456789; %s = 0; for (%i = 0; %i < %n; %i += 100000000) %s++; return %n @ \" \" @ %s @ \" "
         "\" @ %i;",
         "123456789 2 2e+08"},
        {"%s = 0; for (%i = 0; %i < 5; %i++) %s += %s + %i; return %s @ \" \" @ (%s | 0) @ \" \" @ (%i | 0);",
         "26 26 5"},
        {"%s = 1; for (%i = 0; %i < 30; %i++) %s += %s; return %s @ \" \" @ (%s | 0) @ \" \" @ (%i | 0);",
         "1.07374e+09 1073741824 30"},
        {"%s = 0.1; for (%i = 0; %i < 3; %i++) %s += 0.1; return %s * 1000000;", "400000"},
        {"%t = \"\"; %s = 0; for (%i = 0; %i < 4; %i++) { %s += %i; %t = %t @ dsArg(%s, %i) @ \",\"; }"
         "return %t;",
         "0/0,1/1,3/2,6/3,"},
        {"%k = 0; %n = 7; %d = 2; while (%k < %n) %k += %d; return %k @ \" \" @ %n;", "8 7"},
        {"%s = 0; for (%i = 0; %i < 3; %i++) for (%j = 0; %j < 3; %j++) %s += %j; return %s @ %i @ %j;",
         "933"},
        {"%i = \"2\"; %s = 0; for (; %i < 6; %i++) %s += %i; return %s;", "14"},
        // The turns of `%s += %i` and its count held in locals, and the
        // shapes that turn step by step: a bound or counter stored by the body.
        {"%n = 10; %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return %s @ \" \" @ %i @ \" \" @ %n;",
         "45 10 10"},
        {"%s = 0; for (%i = 10; %i > 0; %i--) %s -= %i; return %s @ \" \" @ %i;", "-55 0"},
        {"%s = 10; for (%i = 0; %i < %s; %i++) %s -= %i; return %s @ \" \" @ %i;", "4 4"},
        {"for (%i = 1; %i < 100; %i++) %i += %i; return %i;", "127"},
        // The int stack's words: operations, conversions and int stores;
        // modulo by 0 and -1, floats beyond the int range, and a negative
        // int stored as its low 32 bits.
        {"%s = 0; for (%i = 0; %i < 50; %i++) %s = (%s + %i * 3) % 101; return %s;", "39"},
        {"%s = 0; for (%i = 0; %i < 40; %i++) %s += (%i & 7) | ((%i >> 2) ^ (%i << 3)); return %s;", "6438"},
        {"%t = \"\"; for (%i = -3; %i < 3; %i++) { %m = 7 % %i; %t = %t @ %m @ \",\"; } return %t;",
         "1,1,0,0,0,1,"},
        {"%t = \"\"; for (%i = -2; %i < 2; %i++) { %m = (%i * 1.5) % 5; %t = %t @ %m @ \",\"; } return %t;",
         "-3,-1,0,1,"},
        {"%s = 0; for (%i = 0; %i < 4; %i++) %s = %s - 1 | 0; return %s @ \" \" @ (%s + 0);",
         "-1 4.29497e+09"},
        {"%s = 0; for (%i = 0; %i < 3; %i++) %s = (%i * 1e30) % 7 + (1 << 40) % 1000; return %s;", "776"},
        // Int stores in a loop on registers keep the int and its text; an
        // int load reads a float store's int reading.
        {"%s = 0; for (%i = 0; %i < 3; %i++) %s = (%s + 16777216) | 1; return %s @ \" \" @ (%s + 0);",
         "50331649 5.03316e+07"},
        {"%s = 0.5; %k = 0; for (%i = 0; %i < 6; %i++) { %s = %s * 3; %k = %k ^ (%s % 1000); }"
         "return %k @ \" \" @ %s;",
         "309 364.5"},
        {"%n = 7 | 0; %s = 0; for (%i = 0; %i < %n; %i++) %s = (%s << 1) | (%i & 1); return %s @ %n;", "427"},
        {"%t = \"\"; %n = 3; for (%i = 0; %i < %n; %i++) for (%j = 0; %j < %i; %j++) %t = %t @ %i @ %j;"
         "return %t;",
         "102021"},
        {"%t = \"\"; %n = 4; for (%i = 0; %i < %n; %i++) { %t = %t @ \",\"; %k = %i * 2 + 1; } return %t @ "
         "%k;",
         ",,,,7"},
        // Global array elements indexed by a local: made by the first run,
        // found by the next ones; copies and float stores, loads into a sum.
        {"for (%i = 0; %i < 5; %i++) $dsA[%i] = %i; %s = 0; for (%i = 0; %i < 5; %i++) %s += $dsA[%i];"
         "return %s @ \" \" @ $dsA0 @ $dsA4;",
         "10 04"},
        {"for (%i = 0; %i < 4; %i++) $dsB[%i] = %i * 2.5; %s = 0; for (%i = 3; %i >= 0; %i--) %s += $dsB[%i] "
         "* 2;"
         "return %s @ \" \" @ $dsB1 @ \" \" @ $dsB3;",
         "30 2.5 7.5"},
        {"for (%i = 0; %i < 3; %i++) { $dsC[%i] = \"x\" @ %i; %c = $dsC[%i]; $dsD[%i] = %c; } %s = 0;"
         "for (%i = 0; %i < 3; %i++) %s += $dsD[%i]; return %s @ $dsD2 @ %c;",
         "0x2x2"},
        // Indexes that are not plain digits: -0, fractions, 2^31, a million
        // and above, ints; a missing element read as 0; bases switching.
        {"%i = 0 * -1; $dsE[%i] = 3; %s = 0; for (%k = 0; %k < 2; %k++) %s += $dsE[%i]; return %s @ %i;",
         "6-0"},
        {"for (%i = 0; %i < 3; %i += 1.5) $dsF[%i] = %i; return $dsF0 @ \"|\" @ $dsF[\"1.5\"] @ \"|\" @ "
         "$dsF3;",
         "0|1.5|"},
        {"for (%k = 0; %k < 2; %k++) { %i = 2147483648 * %k; $dsG[%i] = %k + 1; }"
         "return $dsG0 @ \",\" @ $dsG[\"2.14748e+09\"] @ \",\" @ $dsG2147483648;",
         "1,2,"},
        {"for (%i = 999999; %i < 1000001; %i++) $dsH[%i] = %i; return $dsH999999 @ \" \" @ $dsH[\"1e+06\"];",
         "999999 1e+06"},
        {"%s = 0; for (%k = 0; %k < 4; %k++) { %i = %k | 0; $dsI[%i] = %k + 1; %s += $dsI[%i]; } return %s;",
         "10"},
        {"%s = 0; for (%i = 0; %i < 3; %i++) %s += $dsMissing[%i]; return %s @ \"|\" @ $dsMissing1;", "0|"},
        {"for (%i = 0; %i < 4; %i++) { $dsJ[%i] = %i; $dsK[%i] = %i * 10; } %s = 0;"
         "for (%i = 0; %i < 4; %i++) %s += $dsJ[%i] + $dsK[%i]; return %s;",
         "66"},
        {"$dsL9 = 1; $dsL10 = 2; %s = 0; for (%i = 9; %i < 11; %i++) %s += $dsL[%i] * %i; return %s;", "29"},
        // Element loops on registers: texts read as numbers, elements that
        // held texts overwritten, the kind of a copy, indexes that leave
        // the registers (-0, a text spelling of its own, a million), two
        // bases in one loop, a sum read after the loop.
        {"$dsP1 = \"007\"; $dsP2 = \"\"; $dsP3 = \"abc\"; $dsP4 = \"1.5x\"; %s = 0;"
         "for (%i = 1; %i <= 5; %i++) %s += $dsP[%i]; return %s @ \"|\" @ $dsP1 @ \"|\" @ $dsP5;",
         "8.5|007|"},
        {"$dsQ1 = \"abc\"; for (%i = 1; %i < 3; %i++) $dsQ[%i] = %i;"
         "return $dsQ1 @ $dsQ2 @ $dsQ[\"1\"] @ ($dsQ2 $= \"2\") @ ($dsQ1 * 3);",
         "12113"},
        {"for (%i = 0 * -1; %i < 2; %i++) $dsU[%i] = %i; return $dsU[\"-0\"] @ \"|\" @ $dsU1 @ \"|\" @ "
         "$dsU0;",
         "-0|1|"},
        {"$dsAB01 = 10; $dsAB1 = 1; $dsAB2 = 2; %s = 0; for (%i = \"01\"; %i < 3; %i++) %s += $dsAB[%i];"
         "return %s;",
         "12"},
        {"%i = 1 << 30; for (%k = 0; %k < 2; %k++) $dsAC[%k] = %i; return $dsAC0 @ \" \" @ $dsAC1;",
         "1073741824 1073741824"},
        {"%s = 0; for (%i = 999998; %i < 1000002; %i++) %s += $dsAD[%i]; return %s @ \"|\" @ $dsAD999999;",
         "0|"},
        {"for (%i = 0; %i < 4; %i++) { $dsW[%i] = %i; $dsX[%i] = %i; } %s = 0;"
         "for (%i = 0; %i < 4; %i++) { %s += $dsW[%i]; %s += $dsX[%i]; } return %s @ \" \" @ %i @ $dsX3;",
         "12 43"},
        {"for (%i = 0; %i < 1000; %i++) $dsY[%i] = %i; %s = 0; %n = 1000;"
         "for (%i = 0; %i < %n; %i++) %s += $dsY[%i]; return %s @ \" \" @ $dsY999 @ \" \" @ $dsY[\"500\"];",
         "499500 999 500"},
        {"$dsAE0 = 1; $dsAE1 = 2; $dsAE2 = 3; $dsAE4 = 5; %s = 0; for (%i = 0; %i < 5; %i++) %s += $dsAE[%i];"
         "return %s @ \" \" @ %i;",
         "11 5"},
        {"for (%i = 1100; %i >= 0; %i -= 1) $dsAF[%i] = %i; %s = 0; for (%i = 0; %i <= 1100; %i++) %s += "
         "$dsAF[%i];"
         "return %s @ \" \" @ $dsAF1024 @ \" \" @ $dsAF[\"0\"];",
         "605550 1024 0"},
        // A constant text joined with a local's number and stored, and
        // locals passed as their texts to natives of numbers: digits of
        // growing length; numbers not printed as plain digits, a joined
        // text and a text local passed, which the words join and pass;
        // two texts passed, a result dropped; a script function and a
        // native of texts called the same way; a global stored into.
        {"%n = 0; for (%i = 1; %i <= 12; %i++) { %t = \"item\" @ %i; %n += strlen(%t); } return %n @ \" \" @ "
         "%t;",
         "63 item12"},
        {"%n = 0; for (%i = -1; %i < 1; %i += 0.5) { %t = \"v\" @ %i; %n += strlen(%t); } return %n @ %t;",
         "14v0.5"},
        {"%k = \"ab\"; %n = 0; for (%i = 0; %i < 3; %i++) { %t = \"x\" @ %k; %n += strlen(%t); %k = %k @ %i; "
         "}"
         "return %n @ %t;",
         "12xab01"},
        {"%n = 0; %u = \"k1\"; for (%i = 0; %i < 3; %i++) { %t = \"k\" @ %i; strlen(%t); %n += strcmp(%t, "
         "%u) * 10 "
         "+ strstr(%u, %t); } return %n;",
         "-2"},
        {"%n = 0; for (%i = 0; %i < 4; %i++) { %t = \"n\" @ %i; %n += dsLen(%t); %n += getSubStr(%t, 1, 1); }"
         "return %n;",
         "22"},
        {"%n = 0; for (%i = 0; %i < 3; %i++) { $dsT = \"g\" @ %i; %t = $dsT; %n += strlen(%t); } return %n @ "
         "$dsT;",
         "6g2"},
        // Locals of every kind passed as their texts: numbers as plain
        // digits, fractions, ints, the empty text, a text whose readings
        // were made, and the same local twice.
        {"%n = 0; %e = \"\"; %u = \"12x\"; for (%i = 0; %i < 2; %i += 0.5) { %k = %i | 0; %z = %u + 1;"
         "%n += strlen(%i) + strlen(%k) * 10 + strlen(%e) + strcmp(%e, %i) + strlen(%u) * 100 + strcmp(%u, "
         "%u); } return %n @ \" \" @ %z;",
         "1244 13"},
        // Natives of texts given the texts of text locals: a text longer
        // than the first bytes measured one by one, comparisons with and
        // without case, codes, trailing numbers, found and missing texts;
        // the empty text, a text that reads as a number, and a text passed
        // with a number local beside it, which goes through the cells.
        {"%a = %b = %c = %d = %e = %f = %g = %h = 0; %u = \"Item10\"; for (%i = 0; %i < 5; %i++) {"
         "%t = \"item\" @ %i; %w = \"abcdefghijklmnopqrstuvwxyz0123456789\" @ %i; %a += strlen(%w);"
         "%b += strnatcmp(%t, %u); %c += strinatcmp(%u, %t); %d += strasc(%t); %e += getTrailingNumber(%t);"
         "%f += strstr(%w, %t); %g += stricmp(%t, %u); %h += strcmp(%u, %t); }"
         "return %a SPC %b SPC %c SPC %d SPC %e SPC %f SPC %g SPC %h;",
         "185 5 5 525 10 -5 -43 -5"},
        {"%a = %b = %c = %d = %f = %g = 0; %e = \"\"; %s = \"12\"; for (%i = 0; %i < 5; %i++) {"
         "%t = \"1\" @ %i; %a += strlen(%e); %b += strcmp(%e, %s); %c += strasc(%e); %d += getTrailingNumber(%e);"
         "%f += strlen(%t); %g += strcmp(%t, %s); %g += strcmp(%s, %i); }"
         "return %a SPC %b SPC %c SPC %d SPC %f SPC %g;",
         "0 -5 0 -5 10 -1"},
    };
    Con::evaluateText("function dsArg(%a, %b) { return %a @ \"/\" @ %b; }");
    Con::evaluateText("function dsLen(%s) { return strlen(%s) * 2; }");
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "dsCase" + std::to_string(index++);
        Con::evaluateText(("function " + name + "() { " + c.body + " }").c_str());
        expectEveryWay("return " + name + "();", c.expected, c.body);
    }
    Con::evaluateText("$dsG = $dsI = $dsJ = $dsN = \"\"; deleteVariables(\"$ds*\");");
}

// A loop that joins a text with its counter and passes the result to a
// native runs both statements as steps of its stretch; a native replaced by
// a script function in the middle of a loop is called as the function from
// then on, in that loop and in the stretches decoded before.
TEST_F(StretchDecoding, JoinsAndNativeCallsOnTextsRunAsSteps)
{
    Con::evaluateText("function dsJoin(%m) { %n = 0; for (%i = 0; %i < %m; %i++) { %t = \"item\" @ %i;"
                      "%n += strlen(%t); } return %n @ \" \" @ %t; }");
    EXPECT_EQ(eval("return dsJoin(12);"), "62 item11");
    CodeBlock* block = functionBlock("dsJoin");
    ASSERT_NE(block, nullptr);
    bool joins = false;
    bool calls = false;
    for (const DecodedStretch* stretch : cachedStretches(*block))
        for (const StretchOp& op : stretch->ops)
        {
            joins = joins || op.step == StretchStep::TextJoinStore;
            calls = calls || (op.step == StretchStep::TextArgumentCall && op.shape.count == 1);
            EXPECT_FALSE(op.inRegisters &&
                         (op.step == StretchStep::TextJoinStore || op.step == StretchStep::TextArgumentCall));
        }
    EXPECT_TRUE(joins);
    EXPECT_TRUE(calls);

    Con::evaluateText("function dsSwap(%m) { %n = 0; for (%i = 0; %i < %m; %i++) { %t = \"ab\" @ %i;"
                      "%n += strlen(%t); if (%i == 1) eval(\"function strlen(%s) { return 100; }\"); }"
                      "return %n; }");
    EXPECT_EQ(eval("return dsSwap(4);"), "206");
    // A stretch decoded before the native was replaced calls the function.
    EXPECT_EQ(eval("return dsJoin(3);"), "300 item2");
}

// A native of texts called from a loop's steps is called as the words call
// it on every turn: a local that holds a number on one turn, a package that
// overrides the native for some turns, and a local found only later.
TEST_F(StretchDecoding, NativesOfTextsFollowTheirLocalsAndNamespaces)
{
    Con::evaluateText("package dsPk { function strlen(%s) { return 50; } };"
                      "function dsKinds() { %n = 0; for (%i = 0; %i < 6; %i++) { %t = \"ab\" @ %i;"
                      "if (%i == 3) %t = %i * 1.5; %n += strlen(%t); } return %n; }"
                      "function dsPackaged() { %n = 0; for (%i = 0; %i < 6; %i++) { %t = \"ab\" @ %i;"
                      "%n += strlen(%t); if (%i == 2) activatePackage(dsPk); if (%i == 4) deactivatePackage(dsPk); }"
                      "return %n; }"
                      "function dsLater() { %n = 0; for (%i = 0; %i < 6; %i++) { %t = \"ab\" @ %i; %n += strlen(%t);"
                      "%n += strcmp(%t, %u); if (%i == 2) %u = \"ab2\"; } return %n; }");
    expectEveryWay("return dsKinds();", "18", "a local holding a number on one turn");
    expectEveryWay("return dsPackaged() @ \" \" @ dsPackaged();", "112 112", "a package over some turns");
    expectEveryWay("return dsLater();", "24", "a local found later");
}

// Parameters passed joined texts hold them where the caller's join left
// them; passed on to natives from a loop, each goes as its number when it
// prints as one and as its text otherwise, decoded or word by word.
TEST_F(StretchDecoding, JoinedParametersPassedToNatives)
{
    Con::evaluateText("function dsParams(%a, %b) { %n = 0; for (%i = 0; %i < 3; %i++) %n += strlen(%a) + "
                      "strlen(%b) * 10 + strcmp(%a, %b) * 100 + getSubStr(%a, 1, 1); return %n; }");
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"return dsParams(\"1\" @ \"2\", \"x\" @ \"y\");", "-228"},
        {"return dsParams(\"3\" @ \"4\", \"3\" @ \"4\");", "78"},
        {"return dsParams(\"05\" @ \"\", 7 @ \"\");", "-249"},
    };
    for (const auto& c : cases)
        expectEveryWay(c.call, c.expected, c.call);
}

// The usual counted loop turns in two steps: the body's add of one local
// into another, and the increment with the comparison and its jump.
TEST_F(StretchDecoding, CountedLoopTurnsInTwoSteps)
{
    Con::evaluateText("function dsCount() { %s = 0; for (%i = 0; %i <= 99; %i++) %s += %i; return %s; }");
    EXPECT_EQ(eval("return dsCount();"), "4950");
    CodeBlock* block = functionBlock("dsCount");
    ASSERT_NE(block, nullptr);
    const std::vector<const DecodedStretch*> stretches = cachedStretches(*block);
    ASSERT_EQ(stretches.size(), 1u);
    const std::vector<StretchOp>& ops = stretches[0]->ops;
    // After those, the selection of the returned %s, then the hand-back;
    // the steps fused into others stay for other ways in.
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].step, StretchStep::PushThenOperateStore);
    EXPECT_EQ(ops[0].targetOp, &ops[2]);
    EXPECT_EQ(ops[2].step, StretchStep::CountThenCompareJump);
    EXPECT_EQ(ops[2].secondOp, &ops[3]);
    EXPECT_EQ(ops[3].step, StretchStep::ConstCompareJump);
    EXPECT_EQ(ops[3].targetOp, &ops[0]);
    EXPECT_EQ(ops[4].step, StretchStep::Select);
    EXPECT_EQ(ops[5].step, StretchStep::Exit);
    EXPECT_NE(stretches[0]->scope, 0u);
    // Both steps run on %s and %i held in registers; the selection after
    // the loop does not.
    EXPECT_EQ(stretches[0]->registerSlots.size(), 2u);
    EXPECT_TRUE(ops[0].inRegisters);
    EXPECT_TRUE(ops[2].inRegisters);
    EXPECT_FALSE(ops[4].inRegisters);
    // The body and the count turn together.
    EXPECT_TRUE(ops[0].turnsWithCount);
}

// After a body that runs word by word, the count and the test against a
// local run from the count's constant as one step.
TEST_F(StretchDecoding, HeadAfterAWordByWordBodyTurnsInOneStep)
{
    Con::evaluateText("function dsHead() { %t = \"\"; %n = 50; for (%i = 0; %i < %n; %i++) %t = %t @ \"x\";"
                      "return strlen(%t); }");
    EXPECT_EQ(eval("return dsHead();"), "50");
    CodeBlock* block = functionBlock("dsHead");
    ASSERT_NE(block, nullptr);
    // The count's constant is the block's last.
    const std::vector<std::uint32_t> pushes = positionsOf(*block, "OpPushFloat");
    ASSERT_FALSE(pushes.empty());
    const DecodedStretch* stretch = block->stretchCache().find(pushes.back());
    ASSERT_NE(stretch, nullptr);
    EXPECT_FALSE(stretch->handBack);
    const StretchOp& count = stretch->ops[0];
    EXPECT_EQ(count.step, StretchStep::CountThenCompareLocalJump);
    ASSERT_NE(count.secondOp, nullptr);
    EXPECT_EQ(count.secondOp->step, StretchStep::PushThenCompareJump);
    EXPECT_EQ(count.secondOp->secondSlot, count.slot);
    EXPECT_NE(count.secondOp->slot, 0u);
}

// A word of the loop's head rewritten by a store of its body: the next
// test runs the new word.
TEST_F(StretchDecoding, HeadRewrittenByTheBody)
{
    Con::evaluateText("function dsLiveHead() { %n = 10; $dsLive = \"\"; for (%i = 0; %i < %n; %i++)"
                      "$dsLive = $dsLive @ %i; return $dsLive; }");
    CodeBlock* block = functionBlock("dsLiveHead");
    ASSERT_NE(block, nullptr);
    // The comparison at the loop's foot, after the one before the first turn.
    const std::vector<std::uint32_t> positions = positionsOf(*block, "OpFloatLess");
    ASSERT_EQ(positions.size(), 2u);
    Con::evaluateText("$dsLive = 0;");
    Con::addVariableNotify("$dsLive", VariableNotify(patchOnStore));
    for (const bool decoded : {true, false})
    {
        StretchCache::setEnabled(decoded);
        gPatchAfterStores = 0;
        EXPECT_EQ(eval("return dsLiveHead();"), "0123456789");
        EXPECT_EQ(eval("return dsLiveHead();"), "0123456789");
        gPatchBlock = block;
        gPatchPosition = positions[1];
        gPatchOpcode = OpFloatGreater;
        // The reset and five turns: the sixth test fails.
        gPatchAfterStores = 6;
        EXPECT_EQ(eval("return dsLiveHead();"), "01234") << decoded;
        block->patchOpcode(positions[1], OpFloatLess);
    }
    Con::removeVariableNotify("$dsLive", VariableNotify(patchOnStore));
    Con::evaluateText("$dsLive = \"\";");
}

// Every way of rewriting a code word drops the block's stretches, and the
// next turn runs the word as it now stands.
TEST_F(StretchDecoding, RewrittenWordsReachTheNextRun)
{
    Con::evaluateText("function dsPatched()\n{\n   %s = 0;\n   for (%i = 0; %i < 10; %i++)\n      %s += %i;\n"
                      "   return %s;\n}");
    CodeBlock* block = functionBlock("dsPatched");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(eval("return dsPatched();"), "45");
    ASSERT_FALSE(cachedStretches(*block).empty());

    const std::vector<std::uint32_t> adds = positionsOf(*block, "OpFloatAdd");
    ASSERT_EQ(adds.size(), 2u); // the body's add, then the increment's
    block->patchOpcode(adds[0], OpFloatSubtract);
    EXPECT_TRUE(cachedStretches(*block).empty());
    EXPECT_EQ(eval("return dsPatched();"), "-45");
    block->patchOpcode(adds[0], OpFloatAdd);
    EXPECT_EQ(eval("return dsPatched();"), "45");

    // Breakpoints on every line: each covered word still runs.
    EXPECT_FALSE(cachedStretches(*block).empty());
    block->setAllBreaks();
    EXPECT_TRUE(cachedStretches(*block).empty());
    EXPECT_EQ(eval("return dsPatched();"), "45");
    block->clearAllBreaks();
    EXPECT_TRUE(cachedStretches(*block).empty());
    EXPECT_TRUE(block->setBreakpoint(5));
    EXPECT_TRUE(cachedStretches(*block).empty());
    EXPECT_EQ(eval("return dsPatched();"), "45");
    block->clearBreakpoint(5);
    EXPECT_TRUE(cachedStretches(*block).empty());
    EXPECT_EQ(eval("return dsPatched();"), "45");
}

// A breakpoint on a loop's count leaves its start a stretch of one shape: the
// start is marked, the handlers run the loop and nothing is kept for it.
// Whatever rewrites a word drops the marks with the stretches, so the loop
// runs decoded again once the word is back.
TEST_F(StretchDecoding, HandBackMarksGoWithTheStretches)
{
    Con::evaluateText("function dsMarked()\n{\n   %s = 0;\n   %i = 0;\n   while (%i < 10)\n   {\n"
                      "      %s += %i;\n      %i++;\n   }\n   return %s;\n}");
    CodeBlock* block = functionBlock("dsMarked");
    ASSERT_NE(block, nullptr);
    struct Case
    {
        const char* what;
        void (*set)(CodeBlock&);
        void (*clear)(CodeBlock&);
        /// Whether the loop's start still selects (with every line broken,
        /// its own first word is the breakpoint, which never enters a stretch).
        bool startSelects;
    };
    const Case cases[] = {
        {"a breakpoint on the count's line", [](CodeBlock& code) { EXPECT_TRUE(code.setBreakpoint(8)); },
         [](CodeBlock& code) { code.clearBreakpoint(8); }, true},
        {"breakpoints on every line", [](CodeBlock& code) { code.setAllBreaks(); },
         [](CodeBlock& code) { code.clearAllBreaks(); }, false},
    };
    for (const Case& c : cases)
    {
        expectEveryWay("return dsMarked();", "45", c.what);
        const std::vector<std::uint32_t> starts = cachedPositions(*block, false);
        ASSERT_FALSE(starts.empty()) << c.what;
        const std::uint32_t loop = starts.front();
        EXPECT_FALSE(block->stretchCache().handsBack(loop)) << c.what;

        c.set(*block);
        EXPECT_TRUE(cachedPositions(*block, false).empty()) << c.what;
        EXPECT_TRUE(cachedPositions(*block, true).empty()) << c.what;
        expectEveryWay("return dsMarked();", "45", c.what);
        EXPECT_EQ(block->stretchCache().handsBack(loop), c.startSelects) << c.what;
        EXPECT_EQ(block->stretchCache().find(loop), nullptr) << c.what;

        c.clear(*block);
        EXPECT_TRUE(cachedPositions(*block, true).empty()) << c.what;
        expectEveryWay("return dsMarked();", "45", c.what);
        EXPECT_FALSE(block->stretchCache().handsBack(loop)) << c.what;
        EXPECT_NE(block->stretchCache().find(loop), nullptr) << c.what;
    }
}

// A listener that rewrites a word of the running loop: the turns after the
// store that told it run the new word, decoded or not.
TEST_F(StretchDecoding, WordRewrittenWhileTheLoopRuns)
{
    Con::evaluateText("function dsLive() { $dsLive = 0; for (%i = 0; %i < 10; %i++) $dsLive += %i;"
                      "return $dsLive; }");
    CodeBlock* block = functionBlock("dsLive");
    ASSERT_NE(block, nullptr);
    struct Case
    {
        const char* word;
        std::uint32_t index; ///< which of the words named so
        std::uint32_t replacement;
        const char* expected;
    };
    // The sixth store (0 + ... + 4) rewrites the word.
    const Case cases[] = {
        // The body's add becomes a subtraction: 10 - 5 - 6 - 7 - 8 - 9.
        {"OpFloatAdd", 0, OpFloatSubtract, "-25"},
        // The condition at the loop's foot (the second, after the one before
        // the first turn) fails at once: the step right after the store's.
        {"OpFloatLess", 1, OpFloatGreater, "10"},
    };
    Con::evaluateText("$dsLive = 0;");
    Con::addVariableNotify("$dsLive", VariableNotify(patchOnStore));
    for (const Case& c : cases)
    {
        const std::vector<std::uint32_t> positions = positionsOf(*block, c.word);
        ASSERT_GT(positions.size(), c.index) << c.word;
        const std::uint32_t position = positions[c.index];
        const std::uint32_t original = block->code[position];
        for (const bool decoded : {true, false})
        {
            StretchCache::setEnabled(decoded);
            gPatchAfterStores = 0;
            EXPECT_EQ(eval("return dsLive();"), "45");
            gPatchBlock = block;
            gPatchPosition = position;
            gPatchOpcode = c.replacement;
            gPatchAfterStores = 6;
            EXPECT_EQ(eval("return dsLive();"), c.expected) << c.word << " " << decoded;
            block->patchOpcode(position, original);
        }
    }
    Con::removeVariableNotify("$dsLive", VariableNotify(patchOnStore));
    Con::evaluateText("$dsLive = \"\";");
}

// Listeners hear every store and constants refuse every store, decoded or
// not, including the fused add of one variable to another.
TEST_F(StretchDecoding, ListenersAndConstantsOnLoopVariables)
{
    static int stores = 0;
    stores = 0;
    auto count = []() { ++stores; };
    Con::evaluateText("$dsHeard = 0; $dsFixed = 5;");
    Con::addVariableNotify("$dsHeard", VariableNotify(+count));
    VariableEntry* fixed = scriptEvalState().getGlobals().find(StringTable::get().insert("$dsFixed"));
    ASSERT_NE(fixed, nullptr);
    scriptEvalState().getGlobals().setConstant(fixed, true);
    Con::evaluateText("function dsHear() { %s = 0; for (%i = 0; %i < 4; %i++) { $dsHeard += %i; %s += 1; }"
                      "return $dsHeard; }"
                      "function dsFix() { for (%i = 0; %i < 3; %i++) $dsFixed += %i; return $dsFixed; }");
    for (const bool decoded : {true, false})
    {
        StretchCache::setEnabled(decoded);
        stores = 0;
        Con::evaluateText("$dsHeard = 0;");
        EXPECT_EQ(eval("return dsHear();"), "6");
        EXPECT_EQ(stores, 5) << decoded; // the reset and four turns
        test::LogCapture log;
        EXPECT_EQ(eval("return dsFix();"), "5");
        std::size_t refused = 0;
        for (const test::LoggedLine& line : log.lines())
            refused += line.text == "Cannot assign value to constant '$dsFixed'.";
        EXPECT_EQ(refused, 3u) << decoded;
    }
    scriptEvalState().getGlobals().setConstant(fixed, false);
    Con::removeVariableNotify("$dsHeard", VariableNotify(+count));
    Con::evaluateText("$dsHeard = $dsFixed = \"\";");
}

// A run ended from a listener ends before the loop's next step.
TEST_F(StretchDecoding, RunEndedByAListenerStopsTheLoop)
{
    Con::evaluateText("function dsDeep(%n) { return dsDeep(%n + 1); }"
                      "function dsEnding() { for (%i = 0; %i < 10; %i++) { $dsEnd += 1; $dsAfter += 1; } }");
    Con::evaluateText("$dsEnd = 0;");
    Con::addVariableNotify("$dsEnd", VariableNotify(endRunOnStore));
    for (const bool decoded : {true, false})
    {
        StretchCache::setEnabled(decoded);
        test::LogCapture log;
        gEndAfterStores = 0;
        Con::evaluateText("$dsEnd = $dsAfter = 0; dsEnding();");
        EXPECT_EQ(eval("return $dsEnd @ \" \" @ $dsAfter;"), "10 10");
        // The reset is the first store; the fourth turn's store ends the run.
        gEndAfterStores = 5;
        Con::evaluateText("$dsEnd = $dsAfter = 0; dsEnding(); $dsAfter = \"late\";");
        EXPECT_EQ(eval("return $dsEnd @ \" \" @ $dsAfter;"), "4 3") << decoded;
        EXPECT_TRUE(log.contains(
            "CodeBlock::execute - dsDeep: script calls nested deeper than 1000; the script run ends"));
    }
    Con::removeVariableNotify("$dsEnd", VariableNotify(endRunOnStore));
    Con::evaluateText("$dsEnd = $dsAfter = \"\";");
}

// A listener on a loop's variable hears each store in order, with the value
// stored, decoded or not; the loop's locals beside it run in registers.
TEST_F(StretchDecoding, ListenerHearsEveryStoreInOrder)
{
    static std::string heard;
    auto record = []() { heard += Con::getVariableText("$dsOrder") + std::string(","); };
    Con::evaluateText("$dsOrder = 0;");
    Con::addVariableNotify("$dsOrder", VariableNotify(+record));
    Con::evaluateText("function dsOrder() { %s = 0; for (%i = 0; %i < 4; %i++) { %s += %i; $dsOrder += %s; }"
                      "return %s; }");
    for (const bool decoded : {true, false})
    {
        StretchCache::setEnabled(decoded);
        Con::evaluateText("$dsOrder = 0;");
        heard.clear();
        EXPECT_EQ(eval("return dsOrder();"), "6");
        EXPECT_EQ(heard, "0,1,4,10,") << decoded;
    }
    Con::removeVariableNotify("$dsOrder", VariableNotify(+record));
    Con::evaluateText("$dsOrder = \"\";");
}

// A loop whose body uses the int stack runs whole in its decoded stretch:
// the int constant, the conversion, the modulo and the int store are steps.
TEST_F(StretchDecoding, IntWordsAreSteps)
{
    Con::evaluateText("function dsMod(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s = (%s + %i * 3) % 1000003;"
                      "return %s; }");
    EXPECT_EQ(eval("return dsMod(1000);"), "498497");
    CodeBlock* block = functionBlock("dsMod");
    ASSERT_NE(block, nullptr);
    std::vector<StretchStep> steps;
    std::vector<StretchTail> tails;
    for (const DecodedStretch* stretch : cachedStretches(*block))
        for (const StretchOp& op : stretch->ops)
        {
            steps.push_back(op.step);
            tails.push_back(op.tail);
        }
    for (const StretchStep step : {StretchStep::PushInt, StretchStep::FloatToInt, StretchStep::IntOperation})
        EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << static_cast<int>(step);
    EXPECT_NE(std::find(tails.begin(), tails.end(), StretchTail::StoreIntDrop), tails.end());
}

// An array's fill and sum run whole in their decoded stretches: the
// elements are selected by base and number as steps, with copy stores.
TEST_F(StretchDecoding, ArrayElementsAreSteps)
{
    Con::evaluateText("function dsArray(%n) { for (%i = 1; %i <= %n; %i++) $dsArr[%i] = %i; %s = 0;"
                      "for (%i = 1; %i <= %n; %i++) %s += $dsArr[%i]; return %s; }");
    EXPECT_EQ(eval("return dsArray(100);"), "5050");
    CodeBlock* block = functionBlock("dsArray");
    ASSERT_NE(block, nullptr);
    std::size_t elements = 0;
    std::vector<StretchTail> tails;
    for (const DecodedStretch* stretch : cachedStretches(*block))
        for (const StretchOp& op : stretch->ops)
        {
            // The sum's element load is fused with the add it feeds.
            elements +=
                op.step == StretchStep::SelectElement || op.step == StretchStep::ElementThenOperateStore;
            tails.push_back(op.tail);
        }
    EXPECT_GE(elements, 2u);
    for (const StretchTail tail : {StretchTail::MarkCopy, StretchTail::StoreCopyClear})
        EXPECT_NE(std::find(tails.begin(), tails.end(), tail), tails.end()) << static_cast<int>(tail);
    Con::evaluateText("deleteVariables(\"$dsArr*\");");
}

// Elements with a listener or made constant are stored as the words store
// them: every store heard in order, every refused one reported.
TEST_F(StretchDecoding, ElementsWithListenersAndConstants)
{
    static std::string heard;
    auto record = []() { heard += Con::getVariableText("$dsM2") + std::string(","); };
    Con::evaluateText("$dsM2 = 0; $dsN1 = 5;");
    Con::addVariableNotify("$dsM2", VariableNotify(+record));
    VariableEntry* fixed = scriptEvalState().getGlobals().find(StringTable::get().insert("$dsN1"));
    ASSERT_NE(fixed, nullptr);
    scriptEvalState().getGlobals().setConstant(fixed, true);
    Con::evaluateText(
        "function dsElements() { for (%k = 0; %k < 3; %k++) for (%i = 0; %i < 4; %i++)"
        "{ $dsM[%i] = %i * %k + 1; $dsN[%i] = %k; } return $dsM2 @ \" \" @ $dsN1 @ \" \" @ $dsN3; }");
    for (const bool decoded : {true, false})
    {
        StretchCache::setEnabled(decoded);
        heard.clear();
        test::LogCapture log;
        EXPECT_EQ(eval("return dsElements();"), "5 5 2") << decoded;
        EXPECT_EQ(heard, "1,3,5,") << decoded;
        std::size_t refused = 0;
        for (const test::LoggedLine& line : log.lines())
            refused += line.text == "Cannot assign value to constant '$dsN1'.";
        EXPECT_EQ(refused, 3u) << decoded;
    }
    scriptEvalState().getGlobals().setConstant(fixed, false);
    Con::removeVariableNotify("$dsM2", VariableNotify(+record));
    Con::evaluateText("deleteVariables(\"$dsM*\"); deleteVariables(\"$dsN*\");");
}

// Loops on ints, and on floats alone, run on registers and give what the
// words give.
TEST_F(StretchDecoding, NumericLoopsRunOnRegisters)
{
    const struct
    {
        const char* function;
        const char* definition;
        const char* call;
        const char* expected;
        std::size_t intSteps;
    } cases[] = {
        {"dsRegInt",
         "function dsRegInt(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s = (%s + %i * 3) % 1000003;"
         "return %s @ \" \" @ %i; }",
         "return dsRegInt(2000);",
         "996985 2000",
         3},
        {"dsRegFloat",
         "function dsRegFloat(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s = %s + %i * 2;"
         "return %s @ \" \" @ %i; }",
         "return dsRegFloat(3000);",
         "8.997e+06 3000",
         0},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText(c.definition);
        EXPECT_EQ(eval(c.call), c.expected);
        CodeBlock* block = functionBlock(c.function);
        ASSERT_NE(block, nullptr);
        std::size_t intSteps = 0;
        std::size_t registerSlots = 0;
        for (const DecodedStretch* stretch : cachedStretches(*block))
        {
            registerSlots += stretch->registerSlots.size();
            for (const StretchOp& op : stretch->ops)
                intSteps += op.inRegisters &&
                            (op.step == StretchStep::IntOperation || op.step == StretchStep::FloatToInt ||
                             op.tail == StretchTail::StoreIntDrop);
        }
        EXPECT_EQ(registerSlots, 3u) << c.function;
        EXPECT_EQ(intSteps, c.intSteps) << c.function;
        StretchCache::setEnabled(false);
        EXPECT_EQ(eval(c.call), c.expected);
        StretchCache::setEnabled(true);
    }
}

// Loops whose tests are computed, joined by `&&` and `||`, negated, or
// made in the body (a `break`, an `if`) run on registers with their tests:
// the same results decoded, cached and word by word, the side effect of a
// test's second half only where the first lets it run, and the locals'
// cells as the words leave them when the loop is left.
TEST_F(StretchDecoding, LoopTestsRunOnRegisters)
{
    const struct
    {
        const char* function;
        const char* definition;
        const char* expected;
    } cases[] = {
        // Float stores rounded as their words round them, mixed with an int
        // count, the test's second half a sum compared with a constant.
        {"dsTestEscape",
         "function dsTestEscape(%cr, %ci) { %zr = 0; %zi = 0; %zr2 = 0; %zi2 = 0; %i = 0;"
         "while (%i < 50 && %zr2 + %zi2 <= 4.0) { %zi = 2.0 * %zr * %zi + %ci; %zr = %zr2 - %zi2 + %cr;"
         "%zr2 = %zr * %zr; %zi2 = %zi * %zi; %i++; } return %i @ \" \" @ %zr @ \" \" @ %zi2; }",
         "33 -0.747159 6.75583"},
        // A store inside the second half runs only while the first holds.
        {"dsTestSideEffect",
         "function dsTestSideEffect(%n) { %k = 0; %m = 1; %t = 0;"
         "while (%k < %n && (%m = %m * 2) < 1000) { %k += 1.5; %t += %m; } return %k @ \" \" @ %m @ \" \" @ %t; }",
         "9 64 126"},
        {"dsTestOr",
         "function dsTestOr(%n) { %a = 0; %b = 0; while (!(%a >= %n) || %b < 3) { %a++; %b += 0.25; }"
         "return %a @ \" \" @ %b; }",
         "12 3"},
        // An `if` and a `break` on computed tests, and ints compared.
        {"dsTestBranch",
         "function dsTestBranch(%n) { %c = 0; %d = 0; for (%i = 0; %i < %n; %i++) {"
         "if (%i * %i > %n) %c++; else %d += 0.1; if ((%i % 7) == 6 && %c > 3) break; }"
         "return %c @ \" \" @ %d @ \" \" @ %i; }",
         "7 0.7 13"},
        // Nested loops on more locals than fit in a byte's bits of registers.
        {"dsTestNested",
         "function dsTestNested(%n) { %s = 0; %t = 0; %u = 1; for (%y = 0; %y < %n; %y++) {"
         "%a = %y * 0.5; for (%x = 0; %x < %n; %x++) { %b = %x - %a; %j = 0;"
         "while (%j < 3 && %b * %b < 40) { %b += 1.25; %j++; } %s += %j; %t += %b; %u = -%u; } }"
         "return %s @ \" \" @ %t @ \" \" @ %u @ \" \" @ %x @ %y; }",
         "136 243.5 -1 77"},
        // A local loaded before a store into it in the same statement
        // reads what it held then; stores inside expressions round while
        // the expression goes on with the unrounded value; constants
        // operated with constants.
        {"dsTestStores",
         "function dsTestStores(%n) { %a = 0.1; %b = 1; %c = 0; for (%i = 0; %i < %n && %a < 100; %i++) {"
         "%c = %a + (%a = %a * 1.3) - %a; %b = %c = %b * 0.7 + %i / 3; %d = -(%a - %b) * 2 * 3;"
         "%e = (%a = %a * 0.9) * (1 / 3) + %a; } return %a @ \" \" @ %b @ \" \" @ %c @ \" \" @ %d @ \" \" @ %e; }",
         "0.658006 9.69473 9.69473 53.7817 0.950454"},
        // A return from inside the loop finds the locals as the last turn
        // left them.
        {"dsTestReturn",
         "function dsTestReturn(%n) { %s = 0.5; for (%i = 0; %i < %n; %i++) { %s = %s * 1.5 + %i;"
         "if (%s > 1000 && %i > 3) return %s @ \" \" @ %i; } return \"none\"; }",
         "1281.68 13"},
        // Int steps on locals: remainders of negatives, by zero and by -1,
        // shifts past 32 bits, an int kept in a temporary while another
        // is made, ints stored and read as floats and floats read as ints,
        // a float beyond the int range converted, and int compares.
        {"dsTestInts",
         "function dsTestInts(%n) { %s = 7; %t = 0; %u = 0; %v = 0; %w = 1; %z = 0;"
         "for (%i = -%n; %i < %n; %i++) { %s = (%s * 1103 + 12345) % 65536;"
         "%t = %t + (%i % 7) + (%s % 5) * 2; %u = (%u ^ (%i << 33)) >> 31;"
         "%v = (%v + %i % 0 + %s % -1 + (%i & 6)) | 1; %w = %w * 3 + %i % 3;"
         "%z = %z + %w % 1000 + (%i * 4294967296) % 7; if ((%s % 6) == 2 && (%i % 4) != 0) %t += 0.5; }"
         "return %s @ \" \" @ %t @ \" \" @ %u @ \" \" @ %v @ \" \" @ %w @ \" \" @ %z; }",
         "39719 248.5 116 181 3.09781e+28 6626"},
    };
    const char* calls[] = {"return dsTestEscape(-0.75, 0.1);", "return dsTestSideEffect(9);",
                           "return dsTestOr(5);",           "return dsTestBranch(40);",
                           "return dsTestNested(7);",       "return dsTestStores(12);",
                           "return dsTestReturn(100);",     "return dsTestInts(30);"};
    std::size_t index = 0;
    for (const auto& c : cases)
    {
        Con::evaluateText(c.definition);
        const char* const call = calls[index++];
        expectEveryWay(call, c.expected, c.function);
        CodeBlock* block = functionBlock(c.function);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(eval(call), c.expected) << c.function;
        std::size_t tests = 0;
        std::size_t runs = 0;
        std::size_t intRuns = 0;
        for (const DecodedStretch* stretch : cachedStretches(*block))
            for (const StretchOp& op : stretch->ops)
            {
                runs += op.inRegisters && op.instructions != nullptr;
                if (op.inRegisters && op.instructions)
                    intRuns += std::any_of(op.instructions, op.instructions + op.instructionCount,
                                           [](const RegisterInstruction& instruction)
                                           { return instruction.code >= RegisterInstruction::IntOperation; });
                tests += op.inRegisters &&
                         (op.step == StretchStep::IntJump || op.step == StretchStep::IntJumpKeep ||
                          op.step == StretchStep::CompareJump || op.tail == StretchTail::LoadCompare ||
                          op.tail == StretchTail::LoadCompareJump);
            }
        EXPECT_GE(tests, 1u) << c.function;
        EXPECT_GE(runs, 1u) << c.function;
        if (std::string(c.function) == "dsTestInts")
        {
            EXPECT_GE(intRuns, 4u);
        }
    }
}

// A function's fill and sum of an array run as two loops on registers: the
// index, the counted local and the sum held in registers, the elements
// read and written in the global table.
TEST_F(StretchDecoding, ElementLoopsRunOnRegisters)
{
    Con::evaluateText("function dsRegArray(%n) { for (%i = 1; %i <= %n; %i++) $dsRA[%i] = %i; %s = 0;"
                      "for (%i = 1; %i <= %n; %i++) %s += $dsRA[%i]; return %s; }");
    EXPECT_EQ(eval("return dsRegArray(600);"), "180300");
    CodeBlock* block = functionBlock("dsRegArray");
    ASSERT_NE(block, nullptr);
    const std::vector<const DecodedStretch*> stretches = cachedStretches(*block);
    ASSERT_FALSE(stretches.empty());
    std::size_t stores = 0;
    std::size_t loads = 0;
    std::size_t loops = 0;
    std::size_t turns = 0;
    for (const DecodedStretch* stretch : stretches)
    {
        loops += !stretch->registerSlots.empty();
        for (const StretchOp& op : stretch->ops)
        {
            stores += op.inRegisters && op.step == StretchStep::SelectElement;
            loads += op.inRegisters && op.step == StretchStep::ElementThenOperateStore;
            // The fill's mark and the sum's load each turn with the count.
            turns += op.inRegisters && op.turnsWithCount &&
                     (op.step == StretchStep::Select || op.step == StretchStep::ElementThenOperateStore);
        }
    }
    EXPECT_EQ(loops, 2u);
    EXPECT_GE(stores, 1u);
    EXPECT_GE(loads, 1u);
    EXPECT_EQ(turns, 2u);
    // Made in registers, every element is found by every other way, with
    // the text and number it was given.
    EXPECT_EQ(eval("return $dsRA1 @ \" \" @ $dsRA[\"600\"] @ \" \" @ $dsRA[300 + 2] @ \" \" @ $dsRA601;"),
              "1 600 302 ");
    EXPECT_EQ(eval("return eval(\"return $dsRA512;\") + $dsRA513;"), "1025");
    EXPECT_EQ(eval("$dsRA7 += 0.5; return $dsRA7;"), "7.5");
    EXPECT_EQ(eval("return dsRegArray(600);"), "180300");
    Con::evaluateText("deleteVariables(\"$dsRA*\");");
    EXPECT_EQ(eval("return $dsRA1 @ $dsRA600 @ \"|\";"), "|");
    // Made again after the deletion.
    EXPECT_EQ(eval("return dsRegArray(10);"), "55");
    EXPECT_EQ(eval("return $dsRA10;"), "10");
    Con::evaluateText("deleteVariables(\"$dsRA*\");");
}

// An element with a listener, or made constant, before a loop that stores
// copies into the array: the loop leaves its registers there, and every
// store is heard or refused as the words do it.
TEST_F(StretchDecoding, ElementLoopsOnRegistersHandBack)
{
    static std::string heard;
    auto record = []() { heard += Con::getVariableText("$dsHB2") + std::string(","); };
    Con::evaluateText("$dsHB2 = 0; $dsHC1 = 5;");
    Con::addVariableNotify("$dsHB2", VariableNotify(+record));
    VariableEntry* fixed = scriptEvalState().getGlobals().find(StringTable::get().insert("$dsHC1"));
    ASSERT_NE(fixed, nullptr);
    scriptEvalState().getGlobals().setConstant(fixed, true);
    Con::evaluateText("function dsHandBack() { for (%k = 0; %k < 2; %k++) {"
                      "for (%i = 0; %i < 4; %i++) $dsHB[%i] = %i;"
                      "for (%i = 0; %i < 3; %i++) $dsHC[%i] = %i; }"
                      "%s = 0; for (%i = 0; %i < 4; %i++) %s += $dsHB[%i] + $dsHC[%i];"
                      "return %s @ \" \" @ $dsHB3 @ \" \" @ $dsHC1 @ \" \" @ $dsHC2; }");
    for (const bool decoded : {true, false})
    {
        StretchCache::setEnabled(decoded);
        heard.clear();
        test::LogCapture log;
        EXPECT_EQ(eval("return dsHandBack();"), "13 3 5 2") << decoded;
        EXPECT_EQ(heard, "2,2,") << decoded;
        std::size_t refused = 0;
        for (const test::LoggedLine& line : log.lines())
            refused += line.text == "Cannot assign value to constant '$dsHC1'.";
        EXPECT_EQ(refused, 2u) << decoded;
    }
    scriptEvalState().getGlobals().setConstant(fixed, false);
    Con::removeVariableNotify("$dsHB2", VariableNotify(+record));
    Con::evaluateText("deleteVariables(\"$dsHB*\"); deleteVariables(\"$dsHC*\");");
}

// The register steps add floats in single precision where the interpreter
// adds their doubles and narrows the sum: the same bits for every pair of
// floats, and a constant that is no float still takes the double sum.
TEST(StretchFloatSteps, SingleStepsKeepTheBitsOfTheNarrowedDoubleOperation)
{
    std::mt19937 random(20261231);
    const auto anyFloat = [&random]
    {
        // Every pattern: zeros of both signs, subnormals, infinities and not-a-numbers among them.
        const std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    };
    const auto sameBits = [](float a, float b)
    { return std::memcmp(&a, &b, sizeof(a)) == 0 || (std::isnan(a) && std::isnan(b)); };
    const std::uint32_t operations[] = {OpFloatAdd, OpFloatSubtract, OpFloatMultiply, OpFloatDivide};
    for (int i = 0; i < 200000; ++i)
    {
        const float a = anyFloat();
        // Nearby magnitudes as well, where the sums round.
        const float b = i % 2 ? anyFloat() : a * std::ldexp(1.0f, static_cast<int>(random() % 60) - 30);
        for (const std::uint32_t op : operations)
        {
            const float plain = static_cast<float>(
                ::CompiledEval::loopOperate(op, static_cast<double>(a), static_cast<double>(b)));
            ASSERT_TRUE(sameBits(::CompiledEval::operatedFloats(op, a, b), plain))
                << a << " op " << op << " " << b;
            ASSERT_TRUE(sameBits(::CompiledEval::countedFloat(op, a, static_cast<double>(b)), plain))
                << a << " op " << op << " " << b;
        }
        const double notAFloat = static_cast<double>(b) * (1.0 + 0x1p-40);
        const float plain =
            static_cast<float>(::CompiledEval::loopOperate(OpFloatAdd, static_cast<double>(a), notAFloat));
        ASSERT_TRUE(sameBits(::CompiledEval::countedFloat(OpFloatAdd, a, notAFloat), plain))
            << a << " + " << notAFloat;
    }
}
