// Every executor of the interpreter (decoded functions, decoded stretches,
// the word-by-word handlers; from source and from ".dso") gives the plain
// interpreter's output for scripts that once told them apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <strings.h>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/decodedFunctionSteps.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/sim/simFindObject.h"
#include "console/sim/simObject.h"
#include "executorRuns.h"

namespace
{
// What the scripts below leave that a later one could see: their globals,
// all named "$ea...". (A script that redefines a native keeps to the end of
// its list.) Each executor runs a list in one engine start, which cost most
// of these tests when it was made anew for every script.
const char* const kAgreementReset = "deleteVariables(\"$ea*\");";

/// Each script's lines, [executor][script], the executors in allExecutors' order.
std::vector<std::vector<std::string>> runUnderEveryExecutor(const std::vector<std::string>& scripts,
                                                            const std::function<void()>& beforeEach = {})
{
    std::vector<std::vector<std::string>> outputs;
    for (const test::Executors& executors : test::allExecutors())
        outputs.push_back(test::runEachUnder(executors, scripts, kAgreementReset, beforeEach));
    return outputs;
}

/// Expects every executor's lines of each script (runUnderEveryExecutor's
/// outputs) to be the plain interpreter's, which are some.
void expectAgreeWithThePlainRun(const std::vector<std::string>& scripts,
                                const std::vector<std::vector<std::string>>& outputs)
{
    const std::vector<test::Executors> executors = test::allExecutors();
    for (std::size_t i = 0; i < scripts.size(); ++i)
    {
        const std::string& plain = outputs[0][i];
        EXPECT_FALSE(plain.empty()) << scripts[i];
        for (std::size_t e = 1; e < executors.size(); ++e)
            EXPECT_EQ(outputs[e][i], plain) << scripts[i] << " (" << executors[e].describe() << ")";
    }
}

/// A script and the lines it prints.
struct PrintCase
{
    const char* script;
    const char* expected;
};

/// Runs the scripts under every executor and expects each one's lines.
template <std::size_t N>
void expectEveryExecutorPrints(const PrintCase (&cases)[N])
{
    std::vector<std::string> scripts;
    for (const PrintCase& c : cases)
        scripts.push_back(c.script);
    const std::vector<test::Executors> executors = test::allExecutors();
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor(scripts);
    for (std::size_t e = 0; e < executors.size(); ++e)
        for (std::size_t i = 0; i < scripts.size(); ++i)
            EXPECT_EQ(outputs[e][i], cases[i].expected)
                << scripts[i] << " (" << executors[e].describe() << ")";
    Sim::shutdown();
    Con::shutdownScriptEngine();
}
} // namespace

TEST(ExecutorAgreement, ScriptsPrintThePlainResult)
{
    const PrintCase cases[] = {
        // Global array elements filled and summed by loops, which keep a
        // new element's float in the numbered index until something needs
        // its entry, read every other way: by other spellings of their
        // names, with indices that do not name them ("01", negative and
        // fractional ones), deleted by pattern between and inside loops,
        // made again, exported.
        {"function eaElFill(%n) { for (%i = 0; %i < %n; %i++) $eaEl[%i] = %i; } eaElFill(600);"
         "$eaEl[\"01\"] = \"one\";"
         "echo($eaEl1 @ \"|\" @ $eaEl01 @ \"|\" @ $eaEl[\"01\"] @ \"|\" @ $EAEL[1] @ \"|\" @ $eaEl[599] @ "
         "\"|\""
         " @ $eaEl[600] @ \"|\");"
         "function eaElHalves() { for (%i = -2; %i <= 2; %i += 0.5) $eaEl[%i] = %i * 10; } eaElHalves();"
         "echo($eaEl[-2] @ \"|\" @ $eaEl[\"-1.5\"] @ \"|\" @ $eaEl[0.5] @ \"|\" @ $eaEl0 @ \"|\" @ $eaEl[1]"
         " @ \"|\" @ $eaEl[\"1.5\"] @ \"|\" @ $eaEl2 @ \"|\" @ $eaEl3);"
         "function eaElSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += $eaEl[%i]; return %s; }"
         "echo(eaElSum(600));",
         "1|one|one|1|599||\n-20|-15|5|0|10|15|20|3\n179727\n"},
        {"function eaDelFill(%from, %to) { for (%i = %from; %i < %to; %i++) $eaDel[%i] = %i; }"
         "function eaDelSum(%from, %to) { %s = 0; for (%i = %from; %i < %to; %i++) %s += $eaDel[%i]; "
         "return %s; }"
         "eaDelFill(0, 1200); deleteVariables(\"$eaDel1*\");"
         "echo(eaDelSum(0, 1200) @ \" \" @ $eaDel1 @ \"|\" @ $eaDel15 @ \"|\" @ $eaDel1100 @ \"|\" @ "
         "$eaDel200);"
         "eaDelFill(1100, 1300); echo(eaDelSum(0, 1300) @ \" \" @ $eaDel1150 @ \" \" @ $eaDel150 @ \"|\");"
         "function eaDelMid(%n) { for (%i = 0; %i < %n; %i++) { $eaMid[%i] = %i;"
         "if (%i % 100 == 99) deleteVariables(\"$eaMid\" @ (%i - 50) @ \"*\"); } } eaDelMid(300);"
         "%t = \"\"; for (%i = 45; %i < 55; %i++) %t = %t @ $eaMid[%i] @ \",\"; echo(%t);"
         "%t = \"\"; for (%i = 245; %i < 255; %i++) %t = %t @ $eaMid[%i] @ \",\"; echo(%t);"
         "deleteVariables(\"$eaDel*\"); echo(eaDelSum(0, 1300) @ \" \" @ $eaDel5 @ \"|\");"
         "eaDelFill(0, 3); echo(eaDelSum(0, 3));",
         "484404 |||200\n724304 1150 |\n45,46,47,48,,50,51,52,53,54,\n245,246,247,248,,250,251,252,253,254,\n"
         "0 |\n3\n"},
        {"function eaExFill() { for (%i = 8; %i < 12; %i++) $EaExp[%i] = %i;"
         "for (%i = 0; %i < 2; %i++) $eaExpB[%i] = -%i; } eaExFill(); $eaexp9 = \"nine\"; "
         "export(\"$eaexp*\");"
         "function eaExHalf() { for (%i = 0; %i < 3; %i++) $eaExH[%i] = %i;"
         "for (%i = 0; %i < 3; %i++) $eaExH[%i] = %i / 4; } eaExHalf(); export(\"$eaExH*\");"
         "$eaExH1 = $eaExH1 @ \"x\"; %s = 0; for (%i = 0; %i < 3; %i++) %s += $eaExH[%i]; echo(%s);",
         "$EaExp10 = 10;\n$EaExp11 = 11;\n$EaExp8 = 8;\n$eaexp9 = \"nine\";\n$eaExpB0 = -0;\n$eaExpB1 = -1;\n"
         "$eaExH0 = 0;\n$eaExH1 = 0.25;\n$eaExH2 = 0.5;\n0.75\n"},
        // Stretches of turns end where the count leaves its shape: a bound
        // between whole numbers, a float index, one met before the loop.
        {"function eaRun(%from, %to) { for (%i = %from; %i < %to; %i++) $eaRun[%i] = %i;"
         "%s = 0; for (%i = %from; %i <= %to; %i++) %s += $eaRun[%i]; return %s; }"
         "echo(eaRun(0, 1000.5) SPC eaRun(0.5, 3) SPC eaRun(510, 515) SPC eaRun(7, 7) SPC $eaRun1000"
         " SPC $eaRun[\"2.5\"] SPC $eaRun1001 @ \"|\");",
         "500500 4.5 3075 7 1000 2.5 |\n"},
        // Global array elements indexed by numbers computed on F: read back
        // by every spelling; fractions, negative numbers, -0, a million and
        // more, a base ending in a digit, and plain variables the names
        // collide with are found by the names the words join; locals too.
        {"function eaElOf(%n) { for (%i = 0; %i < %n; %i++) $eaOf[%i * 2 + 1] = %i; %s = 0;"
         "for (%i = 0; %i < %n; %i++) %s += $eaOf[%i * 2 + 1];"
         "return %s SPC $eaOf1 SPC $eaOf[\"7\"] SPC $EAOF[3 + 2]; } echo(eaElOf(600));"
         "$eaOfT5 = \"five\"; $eaOf2x = 1; for (%i = -2; %i <= 2; %i += 0.5) $eaOfH[%i + 0] = %i * 10;"
         "echo($eaOfH[-2] SPC $eaOfH[\"-1.5\"] SPC $eaOfH[0.5 + 0] SPC $eaOfH0 SPC $eaOfH[\"1.5\"] SPC"
         "$eaOfT[2 + 3] SPC $eaOfT[4 + 1] @ \"|\");"
         "$eaOf2[3 + 4] = \"d\"; $eaOf[1e6 + 1] = \"big\"; %z = 0; $eaOfZ[-%z * 1] = \"negzero\";"
         "%x = $eaOfZ[0 * 1]; echo($eaOf27 SPC $eaOf[1000001] SPC $eaOf[\"1e+06\"] SPC $eaOfZ[\"-0\"] SPC"
         "%x @ \"|\" SPC $eaOf[5 * 1]);"
         "%t[%i + 1] = 4; %u = %t[%i + 1]; echo(%u SPC %t[3 + 0] SPC %t3);",
         "179700 0 3 2\n-20 -15 5 0 15 five five|\nd  big negzero | 2\n4  \n"},
        // Global arrays whose pages loops on registers keep as floats: filled
        // from the middle of a page across pages, summed over ranges wider
        // than the fill, filled again over themselves, read by name, by
        // another spelling and by text, given a text, deleted by pattern in
        // part and filled again, summed past a missing element, filled with
        // a copy, exported.
        {"function eaFpFill(%from, %to) { for (%i = %from; %i < %to; %i++) $eaFp[%i] = %i; }function "
         "eaFpSum(%from, %to) { %s = 0; for (%i = %from; %i < %to; %i++) %s += $eaFp[%i]; return %s; "
         "}function eaFpHalf(%from, %to) { for (%i = %from; %i < %to; %i++) $eaFp[%i] = %i / 2; "
         "}eaFpFill(700, 1300); echo(eaFpSum(700, 1300) SPC eaFpSum(0, 2000) SPC $eaFp700 SPC "
         "$EAFP[1299] SPC $eaFp[\"1000\"] SPC $eaFp1300 @ \"|\");eaFpHalf(1000, 1100); echo(eaFpSum(700, "
         "1300) SPC $eaFp1001 SPC $eaFp[1099]);$eaFp[800] = \"abc\"; echo(eaFpSum(700, 1300) SPC "
         "$eaFp800);eaFpFill(1200, 1600); echo(eaFpSum(1100, 1700) SPC $eaFp1599 SPC $eaFp[1600] @ "
         "\"|\");deleteVariables(\"$eaFp12*\"); echo(eaFpSum(700, 1600) SPC $eaFp1250 @ \"|\" SPC "
         "$eaFp1300);eaFpFill(1200, 1300); echo(eaFpSum(700, 1600));function eaFpGap() { for (%i = 0; "
         "%i < 600; %i++) $eaFq[%i] = %i; $eaFq[300] = \"\"; %s = 0; for (%i = 0; %i < 600; %i++) %s += "
         "$eaFq[%i]; return %s; }echo(eaFpGap());function eaFpCopy(%v) { for (%i = 0; %i < 520; %i++) "
         "$eaFr[%i] = %v; %s = 0; for (%i = 0; %i < 520; %i++) %s += $eaFr[%i]; return %s; "
         "}echo(eaFpCopy(2.5) SPC $eaFr519 SPC eaFpCopy(1) SPC $eaFr[3]);export(\"$eaFr51*\");function "
         "eaFpNew() { for (%i = 0; %i < 3; %i++) $eaFs[%i] = %i; } eaFpNew(); $eaFs1 = $eaFs1 @ \"x\"; "
         "echo($eaFs0 @ $eaFs1 @ $eaFs2);",
         "599700 599700 700 1299 1000 |\n547225 500.5 549.5\n546425 abc\n674750 1599 |\n"
         "856325 | 1300\n981275\n179400\n1300 2.5 520 1\n$eaFr51 = 1;\n$eaFr510 = 1;\n"
         "$eaFr511 = 1;\n$eaFr512 = 1;\n$eaFr513 = 1;\n$eaFr514 = 1;\n$eaFr515 = 1;\n"
         "$eaFr516 = 1;\n$eaFr517 = 1;\n$eaFr518 = 1;\n$eaFr519 = 1;\n01x2\n"},
        // Local array elements: found by their base and number where the
        // index prints as plain digits (a local, a computed number, a loop
        // on registers), read back by every spelling of their names; the
        // indices that go the way of their names (fractions, negative
        // numbers, -0, a million and more, a base ending in a digit, texts,
        // several indices); each frame of a recursion with its own, a call
        // made in the middle of a fill, frames of a function called again
        // after small and large arrays, a parameter named as an element, and
        // locals at the top level.
        {"function eaLoc(%n) { for (%i = 0; %i < %n; %i++) %t[%i] = %i; %s = 0; for (%i = 0; %i < %n; "
         "%i++) %s += %t[%i];for (%i = 0; %i < %n; %i++) %u[%i * 2 + 1] = %i; %v = 0; for (%i = 0; %i "
         "< %n; %i++) %v += %u[%i * 2 + 1];%t[\"7\"] = \"seven\"; %w = %t[%n - 1] + %u[2 * %n - 1];return "
         "%s SPC %v SPC %t1 SPC %t[\"3\"] SPC %T[5] SPC %t7 SPC %u[3 + 0] SPC %u3 SPC %t[%n] @ \"|\" SPC "
         "%w; }echo(eaLoc(600)); echo(eaLoc(3));",
         "179700 179700 1 3 5 seven 1 1 | 1198\n3 3 1   seven 1 1 | 4\n"},
        {"function eaLocOdd() { for (%i = -2; %i <= 2; %i += 0.5) %h[%i] = %i * 10; for (%i = -2; %i "
         "<= 2; %i += 0.5) %g[%i + 0] = %i;%z = 0; %h[-%z * 1] = \"negzero\"; %k = -%z; %h[%k] = \"nz2\"; "
         "%t2[3 + 4] = \"d\"; %four = 4; %t2[%four] = \"e\";%big[1e6 + 1] = \"big\"; %j = 1000001; %big[%j] "
         "= %big[%j] @ \"2\"; %big[999999] = \"edge\"; %e = 999999; %big[%e + 0] = %big[%e] @ \"!\";%m[1, 2] "
         "= \"a\"; %x = 1; %y = 2; %m[%x, %y + 0] = %m[%x, %y] @ \"b\"; %m[%x + 1, %y] = \"c\"; %p[\"k\" @ "
         "%x] "
         "= \"kx\"; %q[%x @ \"0\"] = \"ten\";return %h[-2] SPC %h[\"-1.5\"] SPC %h[0.5 + 0] SPC %h0 SPC "
         "%h[\"-0\"] SPC %g[-1] SPC %g[\"1.5\"] SPC %g[%x] SPC %t27 SPC %t2[7] SPC %t24 SPC  %big[\"1e+06\"] "
         "SPC %big1000001 SPC %big[1000001] SPC %big999999 SPC %m1_2 SPC %m[2, 2] SPC %pk1 SPC "
         "%p[\"k1\"] SPC %q10 SPC %q[10] @ \"|\"; }echo(eaLocOdd());",
         "-20 -15 5 0 nz2 -1 1.5 1 d d e big 2 2 edge! ab c kx kx ten ten|\n"},
        {"function eaLocRec(%d) { for (%i = 0; %i < 3; %i++) %r[%i] = %d * 10 + %i; if (%d > 0) %inner "
         "= eaLocRec(%d - 1);%s = \"\"; for (%i = 0; %i < 3; %i++) %s = %s @ %r[%i] @ \",\"; return %s @ "
         "\"/\" @ %inner; }echo(eaLocRec(3));function eaLocMid(%d) { for (%i = 0; %i < 4; %i++) { %q[%i] "
         "= %i + %d; if (%d > 0 && %i == 1) %q[%i + 10] = eaLocMid(%d - 1); }%s = 0; for (%i = 0; %i < "
         "4; %i++) %s += %q[%i]; for (%i = 0; %i < 4; %i++) %s += %q[%i + 10]; return %s; "
         "}echo(eaLocMid(4));function eaLocAgain(%n, %mark) { %old = %t[0] @ \"/\" @ %t[%n - 1] @ \"/\" @ "
         "%t1; for (%i = 0; %i < %n; %i++) %t[%i] = %mark; return %old @ %t[%n - 1]; "
         "}echo(eaLocAgain(3, \"a\") SPC eaLocAgain(3, \"b\") SPC eaLocAgain(1600, \"c\") SPC "
         "eaLocAgain(1600, \"d\") SPC eaLocAgain(2, \"e\"));function eaLocParm(%a1, %n) { %b = %a[1]; "
         "%a[%n] = \"x\"; %a[%n - 1] = %a[%n - 1] @ \"q\"; return %b SPC %a2 SPC %a1; }echo(eaLocParm(\"p\", "
         "2) SPC eaLocParm(\"r\", 3));function eaLocKinds(%n) { for (%i = 0; %i < %n; %i++) %t[%i] = \"v\" "
         "@ %i; for (%i = 1; %i < %n; %i++) %t[%i] = %t[%i - 1] @ %t[%i];for (%i = 0; %i < %n; %i++) "
         "%m[%i] = %i % 3; %c = \"copy\"; for (%i = 0; %i < %n; %i++) %k[%i] = %c; %s = 0; for (%i = 0; "
         "%i < %n; %i++) %s += %m[%i];for (%i = 0; %i < %n; %i++) %t[%i] += 1; return %t[%n - 1] SPC "
         "%t2 SPC %s SPC %k[%n - 1] SPC %m[2]; }echo(eaLocKinds(5));%i = 2; %tl[%i] = 5; %tl[%i + 1] = "
         "6; echo(%tl[%i] @ \"|\" @ %tl2 @ \"|\" @ %tl[%i + 1] @ \"|\" @ %tl3);",
         "30,31,32,/20,21,22,/10,11,12,/0,1,2,/\n70\n//a //b //c //d //e\np x pq r q r\n1 1 4 copy "
         "2\n5|5|6|6\n"},
        // A recursion deeper than the frames that keep their index for the next call.
        {"function eaLocDeep(%d) { %k = 0; %a[%k] = %d; %a[%k + 1] = %d * 2;"
         " if (%d > 0) %r = eaLocDeep(%d - 1); return %a[%k] + %a[1] + %r; }"
         " echo(eaLocDeep(100) SPC eaLocDeep(100) SPC eaLocDeep(3));",
         "15150 15150 18\n"},
        // Natives' results stored into variables read back as their texts:
        // whole numbers, 0 and -0, fractions, a million and more, negative
        // numbers, not a number, ints and bools, in a loop and at file level.
        {"function eaStored(%z) { %a = mAbs(-5); %b = mAbs(0); %c = mCeil(-0.5); %d = mSqrt(2);"
         "%e = mPow(10, 7); %f = mFloor(-2.5); %g = strlen(\"abcd\"); %h = isObject(0); %k = mAbs(-999999);"
         "%l = mAbs(-1000000); %m = mAbs(%z / %z); $eaStN = mAbs(-12); %n = mSin(-%z);"
         "return %a SPC %b SPC %c SPC %d SPC %e SPC %f SPC %g SPC %h SPC %k SPC %l SPC %m SPC $eaStN SPC"
         "(%a + %g) SPC strlen(%c) SPC (%a $= \"5\") SPC (%d * 2) SPC %n SPC strlen(%n); }"
         "echo(eaStored(0));"
         "for (%i = 0; %i < 5; %i++) { %x = mAbs(%i - 2); %y = mFloor(%i / 2 - 1); %t = %t @ %x @ %y @ "
         "\",\"; }"
         "echo(%t); %w = mAbs(-3); echo(%w @ \"|\" @ %w + 0.5);",
         "5 0 0 1.41421 1e+07 -3 4 0 999999 1e+06 nan 12 9 1 1 2.82842 -0 2\n2-1,1-1,00,10,21,\n3|3.5\n"},
        // A copied local keeps its text.
        {"function eaCopy(%x) { %y = %x; return %y + 1; } echo(eaCopy(\"5\") + 0);", "6\n"},
        {"function eaCopyText(%x) { %y = %x; return %y; } echo(eaCopyText(\"5\") + 0);"
         "echo(eaCopyText(\"1.5e3\") * 2); echo(eaCopyText(\"abc\") + 0);",
         "5\n3000\n0\n"},
        {"function eaCopyLoop(%x) { for (%i = 0; %i < 3; %i++) %y = %x; return %y * 2; }"
         "echo(eaCopyLoop(\"21\"));",
         "42\n"},
        // Reading a local before any store warns in every executor.
        {"$Con::warnUndefinedVariables = true; function eaUndef(%a) { return %u + %a; }"
         "echo(eaUndef(1) + 0); $Con::warnUndefinedVariables = false;",
         "Variable referenced before assignment: %u\n1\n"},
        // The int reading of the smallest int held as a float.
        {"%x = -2147483648.0; echo(%x | 0);", "-2147483648\n"},
        {"function eaLowest() { %x = -2147483648.0; return %x | 0; } echo(eaLowest()); echo(eaLowest() + 0);",
         "-2147483648\n2.14748e+09\n"},
        {"function eaLowestLoop() { for (%i = 0; %i < 3; %i++) %x = -2147483648.0 + %i * 0; return %x | 0; }"
         "echo(eaLowestLoop());",
         "-2147483648\n"},
        // A run names its file again whatever a script assigned to the
        // variables meanwhile: a call within the same block, of a function
        // of numbers, of one that reads them, and of a method.
        {"function eaFileNum(%x) { return %x + 1; } function eaFileText() { return $Con::File; }"
         "function EaFile::m(%this) { return %this; } %o = new ScriptObject() { class = \"EaFile\"; };"
         "$Con::File = \"zz\"; $Con::Root = \"zz\"; %a = eaFileNum(1); %b = ($Con::File $= \"zz\") SPC"
         "($Con::Root $= \"zz\"); $Con::File = \"zz\"; %c = (eaFileText() $= \"zz\") SPC ($Con::File $= "
         "\"zz\");"
         "$Con::File = \"zz\"; %o.m(); %d = ($Con::File $= \"zz\"); $Con::File = \"zz\";"
         "for (%i = 0; %i < 3; %i++) %o.m(); %e = ($Con::File $= \"zz\"); %o.delete();"
         "echo(%a SPC %b SPC %c SPC %d SPC %e);",
         "2 0 0 0 0 0 0\n"},
        // Not-a-number prints one way.
        {"%z = 0; %n = %z / %z; echo(%n); echo(-%n); echo(%n + 1);", "nan\nnan\nnan\n"},
        {"function eaNan(%z) { %n = %z / %z; return %n + 0; } echo(eaNan(0)); echo(-eaNan(0));",
         "nan\nnan\n"},
        {"function eaNanLoop(%z) { for (%i = 0; %i < 2; %i++) %n = %z / %z - %i; return %n; } "
         "echo(eaNanLoop(0));",
         "nan\n"},
        // Both by-name entries take one path.
        {"function eaByName(%x) { %y = %x; return %y; } echo(call(\"eaByName\", \"5\") + 1);"
         "echo(call(\"eaByName\", \"5\"));",
         "6\n5\n"},
        // Methods whose bodies return at their first step (a field, a
        // parameter plus a constant), on their first call and on later ones,
        // chained, with the field changed, made text and emptied between,
        // and on another object of the class.
        {"function EaAtBox::level(%this) { return %this.level; }"
         "function EaAtBox::plus(%this, %x) { return %x + 0.5; }"
         "function EaAtBox::self(%this) { %this.calls = %this.calls + 1; return %this; }"
         "%b = new SimObject() { class = \"EaAtBox\"; level = 7; };"
         "%r = %b.level() @ \",\" @ %b.plus(2) @ \",\" @ %b.self().level();"
         "for (%i = 0; %i < 4; %i++) { %b.level = %b.level + 1; %v = %b.self().level();"
         "%w = %b.plus(%i); %r = %r @ \";\" @ %v @ \",\" @ %w; }"
         "%b.level = \"x y\"; %r = %r @ \";\" @ %b.self().level(); %b.level = \"\";"
         "%r = %r @ \";[\" @ %b.level() @ \"]\" @ %b.calls; %b.delete();"
         "%c = new SimObject() { class = \"EaAtBox\"; level = 12; };"
         "for (%i = 0; %i < 2; %i++) %r = %r @ \";\" @ %c.self().level() @ \",\" @ %c.plus(-1);"
         "echo(%r); %c.delete();",
         "7,2.5,7;8,0.5;9,1.5;10,2.5;11,3.5;x y;[]6;12,-0.5;12,-0.5\n"},
    };
    expectEveryExecutorPrints(cases);
}

// A text joined with a local ("item" @ %i) is written at once when the
// local holds a whole number printed as plain digits: every other local,
// every edge of those numbers, and the joined text read every way after.
TEST(ExecutorAgreement, TextsJoinedWithANumberGiveThePlainResult)
{
    const PrintCase cases[] = {
        {"function eaJoin(%from, %to, %step) { %r = \"\"; for (%i = %from; %i <= %to; %i += %step)"
         "{ %t = \"k\" @ %i; %r = %r @ %t @ \",\"; } return %r; }"
         "echo(eaJoin(0, 3, 1)); echo(eaJoin(999998, 1000000, 1)); echo(eaJoin(-1, 1, 0.5));"
         "echo(eaJoin(4194302, 4194304, 1));",
         "k0,k1,k2,k3,\nk999998,k999999,k1e+06,\nk-1,k-0.5,k0,k0.5,k1,\nk4194302,k4.1943e+06,"
         "k4.1943e+06,\n"},
        {"function eaJoinKinds() { %r = \"\"; %i = 7; %r = %r @ \"a\" @ %i @ \"b\" @ \",\";"
         "%i = 4194303; %r = %r @ \"n\" @ %i @ \",\"; %i = 4194304; %r = %r @ \"n\" @ %i @ \",\";"
         "%i = -5; %r = %r @ \"n\" @ %i @ \",\"; %i = 0 * -1; %r = %r @ \"z\" @ %i @ \",\";"
         "%i = \"007\"; %r = %r @ \"t\" @ %i @ \",\"; %i = \"\"; %r = %r @ \"e\" @ %i @ \",\";"
         "%i = 12; %r = %r @ \"\" @ %i @ \",\"; return %r; } echo(eaJoinKinds());",
         "a7b,n4194303,n4194304,n-5,z-0,t007,e,12,\n"},
        {"function eaJoinLen(%n) { %s = 0; for (%i = 1; %i <= %n; %i++) %s += strlen(\"item\" @ %i);"
         "return %s; } echo(eaJoinLen(1000));"
         "function eaJoinNum(%n) { %s = 0; for (%i = 1; %i <= %n; %i++) { %t = \"1\" @ %i; %s += %t; }"
         "return %s; } echo(eaJoinNum(12));"
         "function eaJoinName(%n) { for (%i = 0; %i < %n; %i++) $eaJoinEl[\"x\" @ %i] = %i;"
         "return $eaJoinElx3 @ $eaJoinEl[\"x\" @ 2]; } echo(eaJoinName(5));",
         "6893\n468\n32\n"},
        // The joined text stored into a variable at once, then read as a
        // native's argument, a number and a text; at the edge of a million.
        {"function eaJoinStore(%n) { %t = 5; %s = 0; for (%i = 1; %i <= %n; %i++) { %t = \"item\" @ %i;"
         "%s += strlen(%t); $eaJS = \"g\" @ %i; %u = \"2\" @ %i; %s += %u; }"
         "return %s @ \" \" @ %t @ \" \" @ $eaJS; } echo(eaJoinStore(12));"
         "%n = 0; for (%i = 999998; %i <= 1000001; %i++) { %t = \"item\" @ %i; %n += strlen(%t); }"
         "echo(%n SPC %t);"
         "%v = \"x\"; for (%i = 0; %i < 3; %i++) { %v = \"in\" @ %i; %w = %v + 1; }"
         "echo(%v SPC %w SPC strlen(%v));"
         "function eaJoinParam(%t, %i) { for (%k = 0; %k < 2; %k++) %t = \"p\" @ %i;"
         "return %t @ strlen(%t); } echo(eaJoinParam(\"old\", 3) SPC eaJoinParam(4, 999999));",
         "921 item12 g12\n38 item1e+06\nin2 1 3\np32 p9999997\n"},
        // Elements named by a base, a text and a local, made and read: names
        // that split elsewhere, indexes that print otherwise, missing ones.
        {"for (%i = 0; %i < 4; %i++) $eaK[\"7\" @ %i] = %i + 10;"
         "echo($eaK70 SPC $eaK73 SPC $eaK[73] SPC $eaK[\"7\" @ 2]);"
         "%i = 0.5; $eaK[\"x\" @ %i] = 1; %i = -1; $eaK[\"x\" @ %i] = 3;"
         "echo($eaK[\"x0.5\"] SPC $eaK[\"x\" @ -1]);"
         "for (%i = 0; %i < 3; %i++) %s = %s @ $eaNo[\"q\" @ %i] @ \"|\"; echo(%s);"
         "function eaKF(%n) { for (%i = 0; %i < %n; %i++) $eaKF[\"k\" @ %i] = %i * 2; %t = 0;"
         "for (%i = 0; %i < %n; %i++) %t += $eaKF[\"k\" @ %i]; return %t SPC $eaKFk4; } echo(eaKF(5));",
         "10 13 13 12\n1 3\n|||\n20 8\n"},
        // The texts of a table of numbers as floats and ints, joined and
        // measured in a loop's steps and compared with the texts they came
        // from: zeros, negatives, where "%g" turns to exponents, past a
        // float's whole numbers and an int's range, fractions, infinities,
        // a NaN and texts that only start as numbers.
        {"function eaJoinTable() { %list = \"0 -0 -1 -7 -123456 1 9 10 99 100 999999 1000000 1000001 9999999 "
         "10000000 16777216 16777217 123456789 4194303 4194304 0.5 -0.25 1.5e-7 3.14159265 1e30 -1e30 1e40 "
         "-1e40 nan 12abc 007 1e6 2147483648 -2147483649\"; %one = 1; %zero = 0; %s = \"\"; %a = 0;"
         "%c = getWordCount(%list); for (%i = 0; %i < %c; %i++) { %w = getWord(%list, %i); %x = %w * %one;"
         "%k = %w | %zero; %t = \"n\" @ %x; %a += strlen(%t); %v = \"i\" @ %k; %a += strlen(%v);"
         "%u = \"n\" @ %w; %a += strcmp(%t, %u); %s = %s @ %t @ %v @ \",\"; } return %a SPC %s; }"
         "echo(eaJoinTable());",
         "368 n0i0,n-0i0,n-1i-1,n-7i-7,n-123456i-123456,n1i1,n9i9,n10i10,n99i99,n100i100,n999999i999999,"
         "n1e+06i1000000,n1e+06i1000001,n1e+07i9999999,n1e+07i10000000,n1.67772e+07i16777216,"
         "n1.67772e+07i16777217,n1.23457e+08i123456789,n4.1943e+06i4194303,n4.1943e+06i4194304,n0.5i0,"
         "n-0.25i0,n1.5e-07i1,n3.14159i3,n1e+30i1,n-1e+30i-1,ninfi1,n-infi-1,nnani0,n12i12,n7i7,n1e+06i1,"
         "n2.14748e+09i-2147483648,n-2.14748e+09i2147483647,\n"},
        {"%r = \"\"; for (%i = 8; %i < 11; %i++) %r = %r @ \"f\" @ %i; echo(%r);"
         "$eaJoinG = 3; echo(\"g\" @ $eaJoinG); echo(\"u\" @ %eaJoinUnset @ \"|\");",
         "f8f9f10\ng3\nu|\n"},
    };
    expectEveryExecutorPrints(cases);
}

// Texts of digits a variable takes from a field, a word or a global
// (which it may keep as the numbers they spell), read back as texts, their
// lengths, compared, as floats and ints, incremented, as objects and as
// array indexes: zeros led, past an int's and an id's range, signed, in
// other notations.
TEST(ExecutorAgreement, TextsOfDigitsStoredReadAsTheTexts)
{
    const PrintCase cases[] = {
        {R"(function eaDigitTexts() { %list = "0 7 007 10 2147483647 2147483648 4294967295 4294967296 "
           @ "12345678901 -5 +5 1e3 16777217 0x10 5a"; %o = new ScriptObject() { f = "00"; }; %r = "";
           %c = getWordCount(%list); for (%i = 0; %i < %c; %i++) { %o.f = getWord(%list, %i); %v = %o.f;
           $eaDT = getWord(%list, %i); %r = %r @ %v @ ":" @ strlen(%v) @ ":" @ (%v $= getWord(%list, %i))
           @ ":" @ (%v + 0) @ ":" @ (%v | 0) @ ":" @ ($eaDT * 2) @ ":" @ (%v == $eaDT) @ ",";
           %v++; %r = %r @ %v @ " "; } %o.delete(); return %r; } echo(eaDigitTexts());)",
         "0:1:1:0:0:0:1,1 7:1:1:7:7:14:1,8 007:3:1:7:7:14:1,8 10:2:1:10:10:20:1,11 "
         "2147483647:10:1:2.14748e+09:2147483647:4.29497e+09:1,2.14748e+09 "
         "2147483648:10:1:2.14748e+09:-2147483648:4.29497e+09:1,2.14748e+09 "
         "4294967295:10:1:4.29497e+09:-1:8.58993e+09:1,4.29497e+09 "
         "4294967296:10:1:4.29497e+09:0:8.58993e+09:1,4.29497e+09 "
         "12345678901:11:1:1.23457e+10:-539222987:2.46914e+10:1,1.23457e+10 -5:2:1:-5:-5:-10:1,-4 "
         "+5:2:1:5:5:10:1,6 1e3:3:1:1000:1:2000:1,1001 "
         "16777217:8:1:1.67772e+07:16777217:3.35544e+07:1,1.67772e+07 "
         "0x10:4:1:16:0:32:1,17 5a:2:1:5:5:10:1,6 \n"},
        {R"(function eaDigitObj() { %a = new ScriptObject() { n = "first"; };
           %b = new ScriptObject() { link = %a; };
           %t = %b.link; %u = %a.getId(); %t2 = "0" @ %u; %s = "" @ %u;
           %r = %t.n SPC (%t == %a) SPC (%t $= %a) SPC isObject(%t2) SPC %s.n SPC strlen(%t) - strlen(%u);
           $eaDO[%t] = 5; %r = %r SPC $eaDO[%u]; %a.delete(); %b.delete(); return %r; } echo(eaDigitObj());)",
         "first 1 1 1 first 0 5\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, AppendsToAVariableGiveThePlainResult)
{
    // "%s = %s @ x;" grows the variable's own text: in loops and functions,
    // past the lengths where its buffer grows and notes its length, after
    // a shorter text and a copy, with separators, numbers, itself and
    // missing variables on the right.
    const PrintCase cases[] = {
        {"function eaAp(%n) { %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s @ \"ab\";"
         "return strlen(%s) SPC getSubStr(%s, 2 * %n - 4, 4); } echo(eaAp(300));"
         "%s = \"\"; for (%i = 0; %i < 200; %i++) %s = %s @ \"cd\"; echo(strlen(%s) SPC getSubStr(%s, 396, "
         "9));",
         "600 abab\n400 cdcd\n"},
        {"function eaApKinds() { %s = \"a\"; %n = 7; %f = 1.5; %t = \"z\"; %s = %s SPC %n; %s = %s TAB %f;"
         "%s = %s NL %t; %s = %s @ %s; %s = %s @ %eaApMissing; %s = %s @ \"\"; return %s; }"
         "echo(strreplace(strreplace(eaApKinds(), \"\\t\", \"<t>\"), \"\\n\", \"<n>\"));",
         "a 7<t>1.5<n>za 7<t>1.5<n>z\n"},
        {"$eaApG = \"x\"; for (%i = 0; %i < 3; %i++) $eaApG = $eaApG @ %i; echo($eaApG);"
         "%s = 5; %s = %s @ \"1\"; echo(%s + 1); %s = \"1\"; %s = %s @ \"2\"; echo(%s * 2);"
         "$eaApNew = $eaApNew @ \"n\"; echo($eaApNew);",
         "x012\n52\n24\nn\n"},
        {"function eaApLong() { %s = \"\"; for (%i = 0; %i < 130; %i++) %s = %s @ \"cd\"; %a = strlen(%s);"
         "%s = \"short\"; %s = %s @ \"!\"; %b = %s; for (%i = 0; %i < 200; %i++) %s = %s @ \"e\";"
         "%s = %s @ \"f\"; %t = %s; %t = %t @ \"x\"; %s = getSubStr(%s, 0, 260); %s = %s @ \"y\";"
         "return %a SPC %b SPC strlen(%t) SPC getSubStr(%t, 200, 10) SPC strlen(%s) SPC getSubStr(%s, 205, "
         "9); }"
         "echo(eaApLong());",
         "260 short! 208 eeeeeefx 208 efy\n"},
        {"function eaApChain(%n) { %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s @ \"k\" @ %i @ \",\";"
         "%t = \"a\"; %t = %t SPC %t @ \"b\" @ %t; return %s SPC strlen(%s) SPC %t; } echo(eaApChain(12));",
         "k0,k1,k2,k3,k4,k5,k6,k7,k8,k9,k10,k11, 38 a aba\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, NativesThatReadTextsGetTheLocalsTexts)
{
    const PrintCase cases[] = {
        // Locals of every kind passed to natives that only read them, in a
        // loop of a function and at file level: owned and joined texts, the
        // empty text, numbers, a missing local, one text twice, a constant
        // beside a local, and the texts read as numbers too, by the script
        // and by a native (strpos's offset "2x").
        {"function eaReadTexts(%n) { %a = \"abc\"; %b = \"ABD\"; %e = \"\"; %f = 2.5; %k = \"12x\";"
         "%h = \"abab\"; %p = \"b\"; %o = \"2x\"; %s = \"\";"
         "for (%i = 0; %i < %n; %i++) { %t = \"w\" @ %i;"
         "%s = %s @ strlen(%t) @ strcmp(%a, %b) @ stricmp(%a, %b) @ strstr(%t, %i) @ strpos(%t, %i)"
         "@ strlen(%e) @ strlen(%f) @ strcmp(%t, %t) @ strlen(%nope) @ (strlen(%k) + %k) @ strasc(%b)"
         "@ getTrailingNumber(%t) @ strpos(%h, %p, %o) @ \",\"; } return %s; } echo(eaReadTexts(3));"
         "%a = \"left\"; %r = 0; for (%i = 0; %i < 5; %i++) { %a = %a @ %i;"
         "%r += strlen(%a) * 100 + strcmp(%a, \"left0\") + stricmp(%a, %a); } echo(%r SPC %a);"
         "%m = \"x\"; for (%i = 0; %i < 3; %i++) { %q = strlen(%m) + strlen(%m); %m = %m @ %q; } echo(%m);",
         "21-1110300156503,21-1110300156513,21-1110300156523,\n3504 left01234\nx246\n"},
        // The native replaced by a script function midway, which changes the
        // global passed to it: the function gets the text the global held.
        {"package EaReadPack { function strlen(%s) { $eaRead = \"a much longer text\"; return %s; } };"
         "function eaReadSwap() { $eaRead = \"four\"; %r = \"\"; for (%i = 0; %i < 4; %i++) {"
         "if (%i == 2) activatePackage(EaReadPack); %r = %r @ strlen($eaRead) @ \",\"; }"
         "deactivatePackage(EaReadPack); return %r; } echo(eaReadSwap()); echo(strlen($eaRead));"
         "$eaRead = \"four\"; %r = \"\"; for (%i = 0; %i < 4; %i++) {"
         "if (%i == 2) activatePackage(EaReadPack); %r = %r @ strlen($eaRead) @ \",\"; }"
         "deactivatePackage(EaReadPack); echo(%r);",
         "4,4,four,a much longer text,\n18\n4,4,four,a much longer text,\n"},
        // Results operated into locals by every operation, into one not
        // found yet and one stored plainly; a local that comes to hold a
        // text and a number too large for a float's every whole number.
        {"function eaReadInto() { %a = 0; %b = 100; %c = 1; %d = 1e6; for (%i = 1; %i < 6; %i++) {"
         "%t = \"ab\" @ %i; %a -= strlen(%t); %b *= strlen(%t); %c += strcmp(%t, %u); %d /= strlen(%t);"
         "%e += strlen(%t); %f = strlen(%t); %u = \"ab3\"; } return %a SPC %b SPC %c SPC %d SPC %e SPC %f; }"
         "echo(eaReadInto());"
         "function eaReadIntoKinds() { %n = 0; for (%i = 1; %i < 6; %i++) { %t = \"ab\" @ %i; %n += strlen(%t);"
         "if (%i == 2) %n = \"7x\"; if (%i == 3) %n = 16777216; } return %n; } echo(eaReadIntoKinds());",
         "-15 24300 3 4115.23 15 3\n1.67772e+07\n"},
        // A native of a text result that only reads its arguments, passed
        // locals and a global beside constants of every kind, its result
        // stored into the local it was passed and passed on to another;
        // and at file level, with a missing local.
        {"function eaSubTexts(%n) { %t = \"abcdef\"; $eaSubG = \"xyzw\"; %r = \"\"; for (%i = 0; %i < %n; %i++) {"
         "%r = %r @ getSubStr(%t, %i, 2) @ \"|\" @ getSubStr(%t, 4) @ \"|\" @ getSubStr($eaSubG, 1, 3.0) @ \"|\""
         "@ getSubStr(%t, \"1\", \"2\") @ \"|\" @ strpos(%t, \"d\") @ strpos(%t, \"c\", 1)"
         "@ strlen(getSubStr(%t, 0, 1)) @ \",\"; %t = getSubStr(%t, 1, 10) @ %i; %u = %t;"
         "%u = getSubStr(%u, 0, 3); %r = %r @ %u @ \";\"; } return %r; } echo(eaSubTexts(4));"
         "%t = \"hello world\"; for (%i = 0; %i < 3; %i++) { %t = getSubStr(%t, 1) @ getSubStr(%t, 0, 1);"
         "echo(%t SPC getSubStr(%t, 2, 3) SPC getSubStr(%eaNone, 0, 2) @ \".\"); }",
         "ab|ef|yzw|bc|321,bcd;cd|f0|yzw|cd|211,cde;ef|01|yzw|de|1-11,def;01|12|yzw|ef|0-11,ef0;\n"
         "ello worldh lo  .\nllo worldhe o w .\nlo worldhel  wo .\n"},
        // The word, field and case functions, which make their results anew,
        // passed a local beside constants, and their results stored back
        // into the local passed.
        {"function eaUnitTexts(%n) { %t = \"  one two\\tthree  \"; %r = \"\"; for (%i = 0; %i < %n; %i++) "
         "{ %r = %r @ getWord(%t, %i) @ \"|\" @ getField(%t, 1) @ \"|\" @ getWords(%t, 1, 2) @ \"|\" @ "
         "getWordCount(%t) @ \"|\" @ trim(%t) @ \"|\" @ strupr(%t) @ \"|\" @ firstWord(%t) @ \"|\" @ "
         "restWords(%t) @ \",\"; %t = setWord(%t, %i, \"w\" @ %i); %t = removeField(%t, 3); } return %r @ "
         "%t; } echo(eaUnitTexts(4));",
         "|three  | one|6|one two\tthree|  ONE TWO\tTHREE  || one two\tthree  ,|three  | one|6|w0  one "
         "two\tthree|W0  ONE TWO\tTHREE  |w0| one two\tthree  ,one|three  |w1 one|6|w0 w1 one "
         "two\tthree|W0 W1 ONE TWO\tTHREE  |w0|w1 one two\tthree  ,two|three  |w1 w2|6|w0 w1 w2 "
         "two\tthree|W0 W1 W2 TWO\tTHREE  |w0|w1 w2 two\tthree  ,w0 w1 w2 w3\tthree  \n"},
        // The same native replaced by a script function midway, which
        // changes the global passed to it: the function gets the text the
        // global held.
        {"package EaSubPack { function getSubStr(%s, %a, %b) { $eaSub = \"a much longer text\"; return %s @ %a @ %b; } };"
         "function eaSubSwap() { $eaSub = \"four\"; %r = \"\"; for (%i = 0; %i < 4; %i++) {"
         "if (%i == 2) activatePackage(EaSubPack); %r = %r @ getSubStr($eaSub, 1, 2) @ \",\"; }"
         "deactivatePackage(EaSubPack); return %r; } echo(eaSubSwap()); echo(getSubStr($eaSub, 2, 4));",
         "ou,ou,four12,a much longer text12,\nmuch\n"},
        // Texts of natives stored straight into variables, each store run
        // more than once: locals known and new, the local passed, globals,
        // digits kept as numbers only where they read back as themselves,
        // the empty text, a long text, a typed global; and as a function's
        // and a file's last statement.
        {"function eaNatInto(%n) { %t = \"a01b23c\"; %r = \"\"; for (%i = 0; %i < %n; %i++) {"
         "%w = getSubStr(%t, %i, 2); %d = getSubStr(\"0123456\", %i, 2); %e = getSubStr(%t, 9, 1);"
         "$eaNat[%i] = strupr(%w); %t = strlwr(%t @ %i); %r = %r @ %w @ \"|\" @ %d @ \"|\" @ (%d + 1) @ \"|\""
         "@ %e @ strlen(%e) @ \"|\" @ %t @ \",\"; $Con::warnUndefinedVariables = getSubStr(\"x0y\", 1, 1);"
         "$eaNatW = $Con::warnUndefinedVariables; $eaNatD = getSubStr(\"12x\", 3 - %i, 2);"
         "$eaNatL = strrepeat(\"ab\", 20); if (%i > 1) %q = strupr(\"new\" @ %i); %r = %r @ %q; } return %r; }"
         "echo(eaNatInto(4)); export(\"$eaNat*\");"
         "function eaNatLast(%n) { for (%i = 0; %i < %n; %i++) %x = getSubStr(\"xyz\", %i, 1); }"
         "echo(\"[\" @ eaNatLast(3) @ \"]\");"
         "echo(eval(\"for (%i = 0; %i < 3; %i++) %y = getSubStr(\\\"uvw\\\", %i, 2);\"));",
         "a0|01|2|0|a01b23c0,01|12|13|0|a01b23c01,1b|23|24|0|a01b23c012,NEW2b2|34|35|21|a01b23c0123,NEW3\n"
         "$eaNat0 = \"A0\";\n$eaNat1 = \"01\";\n$eaNat2 = \"1B\";\n$eaNat3 = \"B2\";\n$eaNatD = 12;\n"
         "$eaNatL = \"abababababababababababababababababababab\";\n$eaNatW = \"0\";\n[]\nw\n"},
        // A missing local reported beside a text local, and then not.
        {"$Con::warnUndefinedVariables = true; function eaReadWarn() { %t = \"abc\"; %r = \"\";"
         "for (%i = 0; %i < 2; %i++) %r = %r @ strcmp(%t, %eaMissing) @ strlen(%t) @ \",\"; return %r; }"
         "echo(eaReadWarn()); $Con::warnUndefinedVariables = false; echo(eaReadWarn());",
         "Variable referenced before assignment: %eaMissing\n"
         "Variable referenced before assignment: %eaMissing\n13,13,\n13,13,\n"},
    };
    expectEveryExecutorPrints(cases);
}

// The loop shapes whose steps a run on registers takes several at a time
// (an int operation and its store, from a float or an int; a load and
// operation with a constant, on F's top, the two in a row), and loops on
// floats only, which keep F's values in registers, with the values at their
// edges, left by break and continue, and changed by calls.
TEST(ExecutorAgreement, FusedLoopStepsGiveThePlainResult)
{
    const char* const scripts[] = {
        "function eaMod(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s = (%s + %i * 3) % 1000003;"
        "return %s @ \" \" @ %i; } echo(eaMod(2000)); echo(eaMod(0)); echo(eaMod(-3));",
        // Modulo by zero and by -1, negative and 64-bit operands.
        "function eaModZero(%z) { %s = 7; for (%i = 0; %i < 9; %i++) %s = (%s + %i * 3) % %z; return %s; }"
        "echo(eaModZero(0)); echo(eaModZero(-1)); echo(eaModZero(-4)); echo(eaModZero(\"5x\"));",
        "function eaModNeg() { for (%i = 0; %i < 40; %i++) %s = (%s - %i * 7) % 1000; return %s; }"
        "echo(eaModNeg());",
        "function eaModWide() { for (%i = 1; %i < 30; %i++) { %s = (%i * 1e9) % 1000000007;"
        "%t = (%t + %i * 3e18) % 9; %u = (%i * 1e19) % 5; } return %s SPC %t SPC %u; } echo(eaModWide());",
        "function eaModNan(%z) { for (%i = 0; %i < 5; %i++) %s = (%z / %z + %i * 2) % 3; return %s; }"
        "echo(eaModNan(0));",
        // The other int operations, from floats and from ints.
        "function eaBits() { for (%i = 0; %i < 64; %i++) { %a = (%a + %i * 5) & 255; %b = (%b * 3 + %i) ^ "
        "1023;"
        "%c = (%i * 2) << 3; %d = (%i * 1000) >> 2; %e = %a | %b; %f = %a % 7; } return %a SPC %b SPC %c SPC "
        "%d SPC %e SPC %f; } echo(eaBits());",
        // Float results narrowed at their stores, before and past 2^24.
        "function eaNarrow() { for (%i = 0; %i < 100; %i++) { %f = (%f + %i * 0.1) * 1.5; "
        "%g = %g + %i * 16777217; %h = (%i * 0.3 + %h) % 1000; } return %f SPC %g SPC %h; } "
        "echo(eaNarrow());",
        // Left by break and continue.
        "function eaBreak(%n) { for (%i = 0; %i < %n; %i++) { if (%i == 50) break; %s = (%s + %i * 3) % 101; "
        "}"
        "return %s SPC %i; } echo(eaBreak(1000)); echo(eaBreak(20));",
        "function eaContinue(%n) { for (%i = 0; %i < %n; %i++) { if (%i % 3 == 0) continue;"
        "%s = (%s + %i * 3) % 101; } return %s SPC %i; } echo(eaContinue(100));",
        "function eaWhile(%n) { %i = 0; while (%i < %n) { %s = (%s + %i * 3) % 17; %i++; } return %s; }"
        "echo(eaWhile(77));",
        // Locals changed by a script function, by a native and through text.
        "function eaBump(%x) { $eaCalls++; return %x + 2; }"
        "function eaCalls(%n) { for (%i = 0; %i < %n; %i++) { %s = (%s + %i * 3) % 1009; %t = eaBump(%t);"
        "%u = (%u + mFloor(%i * 1.5)) % 1013; } return %s SPC %t SPC %u SPC $eaCalls; } echo(eaCalls(300));",
        "function eaText(%n) { %s = \"12abc\"; for (%i = 0; %i < %n; %i++) { %s = (%s + %i * 3) % 1000;"
        "if (%i == 5) %s = \"3.5\"; } return %s; } echo(eaText(10));",
        "$eaGlobal = 4; for (%i = 0; %i < 25; %i++) $eaGlobal = ($eaGlobal + %i * 3) % 11; echo($eaGlobal);",
        // Bodies on floats only: narrowing past 2^24, infinities, not-a-number
        // and -0, break and continue, a call and a text in the loop.
        "function eaFloat(%n) { %s = 0; %y = 1; for (%i = 0; %i < %n; %i++) { %s = %s + %i * 16777217;"
        "%y = %y * 0.5 + %s; } return %s SPC %y; } echo(eaFloat(300)); echo(eaFloat(0));",
        "function eaInf(%z) { %a = 1; %b = 0; %c = 0; %m = 0; for (%i = 0; %i < 40; %i++) { %a = %a * 1e10 + "
        "%i;"
        "%b = %b - %i / %z; %c = %i * %z / %z; %m = %i * -0.5 * %z; } return %a SPC %b SPC %c SPC -%c SPC "
        "%m; }"
        "echo(eaInf(0)); echo(eaInf(3));",
        "function eaFloatBreak(%n) { %s = 0.5; for (%i = 0; %i < %n; %i++) { if (%s > 1000) break;"
        "if (%i == 3) continue; %s = %s * 1.5 + %i * 0.25; } return %s SPC %i; }"
        "echo(eaFloatBreak(100)); echo(eaFloatBreak(5));",
        "function eaFloatWhile(%n) { %i = 0; while (%i < %n) %i = %i + 1.5; return %i; } "
        "echo(eaFloatWhile(100));"
        "echo(eaFloatWhile(-1));",
        "function eaTwiceOf(%x) { $eaSeen = $eaSeen + %x; return %x * 2; }"
        "function eaFloatCall(%n) { %s = 0; for (%i = 0; %i < %n; %i++) { %s = %s + eaTwiceOf(%i) * 0.5;"
        "%t = %t * 0.5 + %i; } return %s SPC %t SPC $eaSeen; } echo(eaFloatCall(50));",
        "function eaFloatText(%n) { %s = 1; for (%i = 0; %i < %n; %i++) { %s = %s * 2 + %i * 0.5;"
        "if (%i == 4) %s = \"2.5x\"; } return %s; } echo(eaFloatText(9));",
        "for (%i = 0; %i < 10; %i++) %s = %s * 2 + %i * 0.5; echo(%s);",
        // Counts and sums made in single precision where both sides are
        // floats: a step that is a float (1, 0.5, -2, 3e38) and one that is
        // not (0.1, 1e-9), counts stalled at 2^24, sums past it, infinities,
        // not-a-number and -0, at file level and in a function; printed to
        // their last bit.
        "function eaBits(%x) { return mFloatLength(%x, 12); }"
        "for (%i = 16777200; %i < 16777216; %i++) %s += %i; echo(eaBits(%s) SPC eaBits(%i));"
        "for (%i = 0; %i <= 3; %i += 0.1) %t += %i; echo(eaBits(%t) SPC eaBits(%i));"
        "for (%i = 1; %i < 9; %i += 0.3) %v += %i * 0.7; echo(eaBits(%v) SPC eaBits(%i));"
        "for (%i = -5; %i < 7; %i += 0.5) %u += %i * 3; echo(eaBits(%u) SPC eaBits(%i));",
        "function eaBits(%x) { return mFloatLength(%x, 12); }"
        "function eaCount(%from, %to) { %s = 0; %n = 0; for (%i = %from; %i < %to; %i += 0.1)"
        "{ %s += %i; if (%n++ > 40) break; } return eaBits(%s) SPC eaBits(%i) SPC %n; }"
        "function eaCountOne(%from, %to) { %s = 0; %n = 0; for (%i = %from; %i < %to; %i++)"
        "{ %s += %i; if (%n++ > 40) break; } return eaBits(%s) SPC eaBits(%i) SPC %n; }"
        "echo(eaCountOne(16777210, 16777220)); echo(eaCount(0, 1)); echo(eaCount(1.3, 5)); echo(eaCount(1e9, "
        "2e9));"
        // Steps of a few units of 1, the smallest a sum can make.
        "function eaUnits() { for (%i = 1; %i < 1.000002; %i += 1.5e-07) %n++; return %i - 1 SPC %n; }"
        "echo(eaUnits());"
        "for (%i = 1; %i < 1.000002; %i += 2.5e-07) %w += %i; echo(%w - 16 SPC %i - 1);",
        "function eaBits(%x) { return mFloatLength(%x, 12); }"
        "function eaCountHuge(%from) { for (%i = %from; %i < 1e39; %i += 3e38) %n++; return %i SPC %n; }"
        "echo(eaCountHuge(-0)); echo(eaCountHuge(-1e38));"
        "function eaCountDown() { for (%i = 10; %i > -10; %i -= 2) %s += %i; return %s SPC %i; }"
        "echo(eaCountDown());"
        "function eaCountNan(%z) { %q = %z / %z; for (%i = 0; %i < 4; %i++) %q += %i; return %q SPC %i; }"
        "echo(eaCountNan(0));"
        "function eaSumBig() { %s = 16777216; for (%i = 0; %i < 50; %i++) %s += %i; %t = 1e30;"
        "for (%i = 0; %i < 9; %i++) %t += %i * 0.3; return eaBits(%s) SPC eaBits(%t); } echo(eaSumBig());",
        // A sum of the counter under each comparison, counted up and down by
        // steps that are floats, past 2^24, to a local's bound, to a bound
        // that is not a number, in a while loop, and under a comparison the
        // turns test one by one.
        "function eaBits(%x) { return mFloatLength(%x, 12); }"
        "for (%i = 40; %i >= -3.5; %i -= 0.5) %a += %i; echo(eaBits(%a) SPC eaBits(%i));"
        "for (%i = 0; %i <= 16777230; %i += 4194304) %b += %i; echo(eaBits(%b) SPC eaBits(%i));"
        "%n = 33; for (%i = 0.25; %i < %n; %i += 2) %c += %i; echo(eaBits(%c) SPC eaBits(%i));"
        "%z = 0; %q = %z / %z; for (%i = 5; %i > %q; %i--) %d += %i; echo(%d SPC %i);"
        "for (%i = 9; %i > 2; %i--) %e += %i; echo(%e SPC %i);"
        "%i = 0; while (%i <= 20) { %f += %i; %i += 3; } echo(%f SPC %i);"
        "for (%i = 10; %i != 0; %i--) %g += %i; echo(%g SPC %i);"
        "function eaSumTo(%n) { %s = 0.5; for (%i = %n; %i >= 0; %i -= 1) %s += %i; return %s SPC %i; }"
        "echo(eaSumTo(1000)); echo(eaSumTo(-1));",
        // A maths native on a negated local, its result added into a local,
        // at file level and in a function; on edge values; redefined by a
        // script function between two runs of the loop.
        "%n = 0; for (%i = 1; %i <= 300; %i++) %n += mAbs(-%i); echo(%n);"
        "%z = 0; %q = %z / %z; %h = 3e38; for (%i = 0; %i < 3; %i++) { %a += mAbs(-%q); %b = mSin(-%z);"
        "%c += mAbs(-%h); %d = mAbs(-\"2.5\" + %i); } echo(%a SPC %b SPC %c SPC %d);",
        "function eaNative(%n) { %s = 0.5; for (%i = 1; %i <= %n; %i++) %s += mFloor(-%i) * 0.5 + mAbs(-%i);"
        "return %s SPC %i; } echo(eaNative(100)); echo(eaNative(0));"
        "function eaNativeShadowed() { for (%j = 0; %j < 2; %j++) { for (%i = 1; %i <= 5; %i++) %s += "
        "mAbs(-%i);"
        "if (%j == 0) eval(\"function mAbs(%v) { return %v * 2; }\"); } return %s; } "
        "echo(eaNativeShadowed());",
    };
    const std::vector<test::Executors> executors = test::allExecutors();
    const std::vector<std::vector<std::string>> outputs =
        runUnderEveryExecutor(std::vector<std::string>(std::begin(scripts), std::end(scripts)));
    for (std::size_t i = 0; i < std::size(scripts); ++i)
    {
        const std::string& plain = outputs[0][i];
        EXPECT_FALSE(plain.empty()) << scripts[i];
        for (std::size_t e = 1; e < executors.size(); ++e)
            EXPECT_EQ(outputs[e][i], plain) << scripts[i] << " (" << executors[e].describe() << ")";
    }
    EXPECT_EQ(test::runUnder({}, scripts[0]), "996985 2000\n0 0\n0 0\n");
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// Functions of numbers only whose loops run in the words' register loop
// while decoded stretches are on and in their decoded steps while only
// decoded functions are: loops nested, calling such functions, left by
// break, continue and return, in recursive functions, their locals read
// after them, and a call that fails inside them.
TEST(ExecutorAgreement, LoopsInsideFunctionsOfNumbersGiveThePlainResult)
{
    const char* const scripts[] = {
        "function eaLfSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return %s; }"
        "echo(eaLfSum(20000)); echo(eaLfSum(0)); echo(eaLfSum(-5)); echo(eaLfSum(\"7x\")); echo(eaLfSum(2.5) "
        "+ 0);",
        "function eaLfNest(%n) { %s = 0; for (%j = 0; %j < %n; %j++) for (%i = 0; %i <= %j; %i++)"
        "%s = %s * 0.5 + %i * %j; return %s; } echo(eaLfNest(60)); echo(eaLfNest(1) + 1);",
        "function eaLfTwice(%x) { return %x * 2 + 1; }"
        "function eaLfCalls(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += eaLfTwice(%i) - eaLfSum(3);"
        "return %s; } function eaLfSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return %s; }"
        "echo(eaLfCalls(500));",
        "function eaLfExits(%n) { %s = 0; for (%i = 0; %i < %n; %i++) { if (%i % 4 == 1) continue;"
        "if (%i > 90) break; if (%s > 1e6) return -%i; %s = %s * 1.25 + %i; } return %s SPC %i; }"
        "echo(eaLfExits(50)); echo(eaLfExits(200)); echo(eaLfExits(1000) + 0);",
        "function eaLfFirst(%n, %k) { for (%i = 0; %i < %n; %i++) if (%i * %i >= %k) return %i; return -1; }"
        "echo(eaLfFirst(100, 1000)); echo(eaLfFirst(10, 1000)); echo(eaLfFirst(100, 1000) + 0.5);",
        "function eaLfRec(%n) { if (%n <= 0) return 1; %s = 0; for (%i = 0; %i < 3; %i++) %s += eaLfRec(%n - "
        "1)"
        "+ %i; return %s; } echo(eaLfRec(5)); echo(eaLfRec(0));",
        "function eaLfAfter(%n) { %i = 0; %t = 16777200; while (%i < %n) { %i++; %t += 1; } %u = %i * 3;"
        "return %u + %t; } echo(eaLfAfter(40)); echo(eaLfAfter(0));",
        "function eaLfMissing(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += eaLfNowhere(%i) + %i; return "
        "%s; }"
        "echo(eaLfMissing(3));",
    };
    const std::vector<test::Executors> executors = test::allExecutors();
    const std::vector<std::vector<std::string>> outputs =
        runUnderEveryExecutor(std::vector<std::string>(std::begin(scripts), std::end(scripts)));
    for (std::size_t i = 0; i < std::size(scripts); ++i)
    {
        const std::string& plain = outputs[0][i];
        EXPECT_FALSE(plain.empty()) << scripts[i];
        for (std::size_t e = 1; e < executors.size(); ++e)
            EXPECT_EQ(outputs[e][i], plain) << scripts[i] << " (" << executors[e].describe() << ")";
    }
    EXPECT_EQ(outputs[0][0], "1.99983e+08\n0\n0\n21\n3\n");
    EXPECT_NE(outputs[0][std::size(scripts) - 1].find("eaLfNowhere"), std::string::npos)
        << outputs[0][std::size(scripts) - 1];

    // With every executor on, a call whose loop turns a few times runs in
    // the decoded steps; one whose loop keeps turning hands it over to the
    // words' register loop, and the function's next calls go there at once.
    // The calls are made from a block of the same name as the function's,
    // so that nothing else keeps them from their decoded runs.
    const auto run = [](const char* text)
    { return std::string(Con::evaluateText(text, false, "exec.cs").getText()); };
    test::runUnder({}, "function eaLfSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return %s; }");
    NamespaceEntry* entry = Namespace::global()->findEntry(StringTable::get().insert("eaLfSum"));
    ASSERT_TRUE(entry && entry->mCode);
    const DecodedFunction* sum = entry->mCode->decodedFunctions().find(*entry->mCode, entry->mFunctionOffset);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(run("return eaLfSum(3) + eaLfSum(7) + 0;"), "24");
    EXPECT_FALSE(sum->unresolved);
    EXPECT_EQ(run("return eaLfSum(20000) + 0;"), "1.99983e+08");
    EXPECT_TRUE(sum->unresolved);
    EXPECT_FALSE(test::stretchesOfFunction("eaLfSum").empty());
    EXPECT_EQ(run("return eaLfSum(4) + 0;"), "6");
    // A loop that calls runs faster decoded, its calls nested in its run,
    // than in the words: it keeps its decoded run however long it turns.
    Con::evaluateText("function eaLfTwice(%x) { return %x * 2 + 1; } function eaLfCalling(%n) { %s = 0;"
                      "for (%i = 0; %i < %n; %i++) %s += eaLfTwice(%i); return %s; }",
                      false, "exec.cs");
    NamespaceEntry* calling = Namespace::global()->findEntry(StringTable::get().insert("eaLfCalling"));
    ASSERT_TRUE(calling && calling->mCode);
    const DecodedFunction* callingLoop =
        calling->mCode->decodedFunctions().find(*calling->mCode, calling->mFunctionOffset);
    ASSERT_NE(callingLoop, nullptr);
    EXPECT_EQ(run("return eaLfCalling(20000) + 0;"), "4e+08");
    EXPECT_FALSE(callingLoop->unresolved);
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// Chained method calls on an object, one of a class with a parent whose
// method it calls through Parent::, repeated in a loop: a method redefined,
// a package over the parent's method activated and deactivated, the
// object's field made text, the object deleted, each between two turns,
// show in the next turn as the word-by-word run shows them.
TEST(ExecutorAgreement, ChainedMethodCallsSeeWhatChangesBetweenTurns)
{
    const char* const methods =
        "function EaMcToggle::value(%this) { return %this.state; }"
        "function EaMcToggle::activate(%this) { %this.state = !%this.state; return %this; }"
        "function EaMcNth::activate(%this) { %this.counter = %this.counter + 1;"
        "if (%this.counter >= %this.countMax) { Parent::activate(%this); %this.counter = 0; } return %this; }"
        "package EaMcPack { function EaMcToggle::activate(%this) { %this.state = %this.state + 2;"
        "return %this; } };"
        "function eaMcRun(%t, %n, %turns) { %r = \"\"; for (%i = 0; %i < %turns; %i++) {"
        "if (%i == 3) eval(\"function EaMcToggle::value(%this) { return %this.state * 10; }\");"
        "if (%i == 5) activatePackage(EaMcPack); if (%i == 8) deactivatePackage(EaMcPack);"
        "if (%i == 9) %n.state = \"a b\"; if (%i == 11) %t.delete();"
        "%v = %t.activate().value(); %w = %n.activate().value(); %r = %r @ %v @ \",\" @ %w @ \";\"; }"
        "return %r; }";
    const std::string objects = "%t = new SimObject() { class = \"EaMcToggle\"; state = 1; };"
                                "%n = new SimObject() { class = \"EaMcNth\"; superClass = \"EaMcToggle\";"
                                "state = 1; countMax = 2; counter = 0; };";
    const std::vector<std::string> scripts = {
        std::string(methods) + objects + "echo(eaMcRun(%t, %n, 13)); %n.delete();",
        // The same calls at file level, unrolled, around a redefinition of
        // the method the chain ends in.
        objects + methods +
            "%v = %t.activate().value(); %v = %v @ %t.activate().value(); %w = %n.activate().value();"
            "eval(\"function EaMcToggle::value(%this) { return %this.state @ \\\"!\\\"; }\");"
            "%v = %v @ %t.activate().value(); %w = %w @ %n.activate().value() @ %n.activate().value();"
            "echo(%v SPC %w); %t.delete(); %n.delete();",
    };
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor(scripts);
    // The toggle flips each turn, the other every second one, through its
    // parent's method, which the package replaces too; a text state reads
    // as 0; a deleted object's calls give nothing.
    const std::string turns = "0,1;1,0;0,0;10,10;0,10;20,30;40,30;60,50;0,50;10,10;0,10;,0;,0;\n";
    EXPECT_TRUE(outputs[0][0].ends_with(turns)) << outputs[0][0];
    expectAgreeWithThePlainRun(scripts, outputs);
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// A chain of two calls whose first returns its object, stored into a local
// in a loop: the second call's result is each text a field may hold, and
// the chain meets each place where it must go the general way (the second
// method redefined, relinked to another class or put over by a package in
// the loop, one that runs word by word, a global target, an object named
// by a text, a first call that returns another object).
TEST(ExecutorAgreement, ChainsOfTwoCallsStoreWhatTheSecondReturns)
{
    const std::string methods =
        "function EaTwA::self(%this) { return %this; }"
        "function EaTwA::get(%this) { return %this.f; }"
        "function EaTwA::glob(%this) { return $eaTwG @ %this.f; }"
        "function EaTwA::peerOf(%this) { return %this.peer; }"
        "function EaTwB::self(%this) { return %this; }"
        "function EaTwB::get(%this) { return \"b\" @ %this.f; }"
        "package EaTwPack { function EaTwA::get(%this) { return \"p\" @ %this.f; } };"
        "function eaTwLoop(%o, %n) { %r = \"\"; for (%i = 0; %i < %n; %i++) {"
        "%v = %o.self().get(); %r = %r @ %v @ \",\"; } return %r; }"
        "%o = new SimObject(EaTwObj) { class = \"EaTwA\"; };";
    const std::string done = "EaTwObj.delete();";
    std::vector<std::string> owned;
    for (const char* value : {"7", "42", "05", "123", "abc", "", " 3", "16777217", "-0", "1.5", "2147483648"})
        owned.push_back(methods + "%o.f = \"" + value + "\"; echo(eaTwLoop(%o, 3));" + done);
    owned.push_back(methods +
                    "function eaTwTurns(%o, %n) { %r = \"\"; for (%i = 0; %i < %n; %i++) {"
                    "if (%i == 1) eval(\"function EaTwA::get(%this) { return %this.f * 2; }\");"
                    "if (%i == 2) %o.setClassNamespace(\"EaTwB\"); if (%i == 3) %o.setClassNamespace(\"EaTwA\");"
                    "if (%i == 4) activatePackage(EaTwPack); if (%i == 5) deactivatePackage(EaTwPack);"
                    "%v = %o.self().get(); %r = %r @ %v @ \",\"; } return %r; }"
                    "%o.f = 7; echo(eaTwTurns(%o, 6));" + done);
    owned.push_back(methods +
                    "function eaTwGlob(%o, %n) { %r = \"\"; for (%i = 0; %i < %n; %i++) {"
                    "$eaTwG = %i; %v = %o.self().glob(); $eaTwV = %o.self().get(); %r = %r @ %v @ $eaTwV @ \",\"; }"
                    "return %r; } %o.f = 4; echo(eaTwGlob(%o, 3));" + done);
    owned.push_back(methods + "%o.f = 8; echo(eaTwLoop(\"EaTwObj\", 2) @ eaTwLoop(%o.getId() @ \"\", 2));" + done);
    owned.push_back(methods +
                    "function eaTwPeer(%o, %n) { %r = \"\"; for (%i = 0; %i < %n; %i++) {"
                    "%v = %o.peerOf().get(); %r = %r @ %v @ \",\"; } return %r; }"
                    "%p = new SimObject(EaTwPeerObj) { class = \"EaTwA\"; f = 5; }; %o.peer = %p;"
                    "echo(eaTwPeer(%o, 2)); %o.peer = \"EaTwPeerObj\"; echo(eaTwPeer(%o, 2));"
                    "%p.delete();" + done);
    const std::vector<std::string> expected = {
        "7,7,7,", "42,42,42,", "05,05,05,", "123,123,123,", "abc,abc,abc,", ",,,", " 3, 3, 3,",
        "16777217,16777217,16777217,", "-0,-0,-0,", "1.5,1.5,1.5,", "2147483648,2147483648,2147483648,",
        "7,14,b7,14,p7,14,", "044,144,244,", "8,8,8,8,", "5,5,\n5,5,"};
    ASSERT_EQ(owned.size(), expected.size());
    const std::vector<test::Executors> executors = test::allExecutors();
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor(owned);
    for (std::size_t e = 0; e < executors.size(); ++e)
        for (std::size_t i = 0; i < owned.size(); ++i)
            EXPECT_EQ(outputs[e][i], expected[i] + "\n") << owned[i] << " (" << executors[e].describe() << ")";
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// Parent:: calls from methods in a loop, their callees' locals starting in
// the caller's argument cells: callees with locals of their own beyond
// their parameters, given fewer arguments than they name or more, called
// amid another call's arguments, returning a number, a text or nothing;
// and each turn after a change the call rests on (the parent's method
// redefined, a package over it activated and deactivated, the superclass
// relinked, no parent method, a native one, one that runs word by word).
TEST(ExecutorAgreement, ParentCallsFromMethodsSeeEveryChangeBetweenTurns)
{
    const std::string methods =
        "function EaPcBase::add(%this, %k, %m) { %t = %k * 2; %u = %m + 1; %this.sum = %this.sum + %t;"
        "return %u * 100 + %t; }"
        "function EaPcBase::plain(%this, %k) { %this.sum = %this.sum + %k; return %this; }"
        "function EaPcBase::quiet(%this) { %this.sum = %this.sum - 1; }"
        "function EaPcOther::add(%this, %k, %m) { return 9000 + %k; }"
        "function EaPcOther::plain(%this, %k) { %this.sum = %this.sum * 2; return %this; }"
        "function EaPcOther::quiet(%this) { %this.sum = 0; }"
        "function EaPcKid::add(%this, %k, %m) { %x = 5; return %x * 10000 + Parent::add(%this, %k, %m); }"
        "function EaPcKid::plain(%this, %k) { Parent::plain(%this, %k, 99); return %this.sum; }"
        "function EaPcKid::quiet(%this) { %a = Parent::quiet(%this); return %a + %this.sum; }"
        "function EaPcKid::few(%this) { %s = eaPcSum(1, 2, 3); return %s * 1000 + Parent::add(%this); }"
        "function EaPcKid::amid(%this, %k) { return eaPcSum(%k, Parent::add(%this, %k, %k + 1), %k + 2); }"
        "function EaPcKid::getId(%this) { return (Parent::getId(%this) > 0) + 6; }"
        "function EaPcKid::lost(%this) { return Parent::nowhere(%this) + 1; }"
        "function eaPcSum(%a, %b, %c) { return %a + %b + %c; }"
        "package EaPcPack { function EaPcBase::add(%this, %k, %m) { return 7000 + %k; } };"
        "function eaPcTurns(%o, %n) { %r = \"\"; for (%i = 0; %i < %n; %i++) {"
        "if (%i == 2) eval(\"function EaPcBase::add(%this, %k, %m) { %this.sum = %this.sum + 100;"
        "return %k + %m + %this.sum; }\");"
        "if (%i == 3) activatePackage(EaPcPack); if (%i == 4) deactivatePackage(EaPcPack);"
        "if (%i == 5) %o.superClass = \"EaPcOther\"; if (%i == 6) %o.superClass = \"EaPcBase\";"
        "if (%i == 7) eval(\"function EaPcBase::add(%this, %k, %m) { return (%k @ \\\"0\\\") + %this.sum; }\");"
        "%r = %r @ %o.add(%i, %i + 1) @ \",\" @ %o.plain(%i) @ \",\" @ %o.quiet() @ \",\" @ %o.few() @ \",\""
        "@ %o.amid(%i) @ \",\" @ %o.getId() @ \",\" @ %o.lost() @ \";\"; } return %r; }";
    const std::string make = "%o = new SimObject() { class = \"EaPcKid\"; superClass = \"EaPcBase\"; sum = 0; };";
    const std::vector<std::string> scripts = {
        methods + make + "echo(eaPcTurns(%o, 9)); %o.delete();",
        // A parent's method redefined inside the loop, after its first calls.
        methods + make +
            "function eaPcInside(%o, %n) { %r = \"\"; for (%i = 0; %i < %n; %i++) { %r = %r @ %o.plain(1) @ \",\";"
            "if (%i == 1) eval(\"function EaPcBase::plain(%this, %k) { %this.sum = %this.sum - 10; }\"); }"
            "return %r; } echo(eaPcInside(%o, 4)); %o.delete();",
    };
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor(scripts);
    EXPECT_NE(outputs[0][0].find("50200,0,-1,6100,"), std::string::npos) << outputs[0][0];
    EXPECT_TRUE(outputs[0][1].ends_with("1,2,-8,-18,\n")) << outputs[0][1];
    expectAgreeWithThePlainRun(scripts, outputs);
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// Calls through the same call sites, one by the object's name and one by a
// local holding its id, each turn after another change that the method a
// site remembers rests on: the method redefined, a package over it
// activated and deactivated, the object's class namespace changed and
// changed back, the object deleted and made again under the same name.
TEST(ExecutorAgreement, MethodCallsThroughOneSiteSeeEveryChangeBetweenTurns)
{
    const char* const script =
        "function EaGnA::get(%this) { return %this.v; }"
        "function EaGnA::bump(%this) { %this.v = %this.v + 1; return %this; }"
        "function EaGnB::get(%this) { return %this.v * 100; }"
        "function EaGnB::bump(%this) { %this.v = %this.v + 2; return %this; }"
        "package EaGnPack { function EaGnA::get(%this) { return -%this.v; } };"
        "function eaGnRun(%turns) { %r = \"\"; %o = new SimObject(EaGnObj) { class = \"EaGnA\"; v = 0; };"
        "for (%i = 0; %i < %turns; %i++) {"
        "if (%i == 2) eval(\"function EaGnA::get(%this) { return %this.v * 10; }\");"
        "if (%i == 3) activatePackage(EaGnPack); if (%i == 4) deactivatePackage(EaGnPack);"
        "if (%i == 5) %o.setClassNamespace(\"EaGnB\"); if (%i == 6) %o.setClassNamespace(\"EaGnA\");"
        "if (%i == 7) { EaGnObj.delete(); %p = new SimObject(EaGnObj) { class = \"EaGnB\"; v = 40; }; }"
        "%v = EaGnObj.bump().get(); %w = %o.bump().get(); %r = %r @ %v @ \",\" @ %w @ \";\"; }"
        "EaGnObj.delete(); return %r; }"
        "echo(eaGnRun(9));";
    const std::vector<test::Executors> executors = test::allExecutors();
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor({script});
    // Each turn bumps the object twice, once through each site; after the
    // deletion the id names nothing and the new object is of the other class.
    EXPECT_TRUE(outputs[0][0].ends_with("1,2;3,4;50,60;-7,-8;90,100;1200,1400;150,160;4200,;4400,;\n"))
        << outputs[0][0];
    for (std::size_t e = 1; e < executors.size(); ++e)
        EXPECT_EQ(outputs[e][0], outputs[0][0]) << executors[e].describe();
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// One call site's chain, turn by turn, on an object whose fields the
// decoded runs read and write and on one of the same class whose dynamic
// fields the engine locked (so that its fields go the object's own way),
// then from a function nested deeper: each call is answered for the object
// it is on, as a call that finds its method afresh.
TEST(ExecutorAgreement, OneCallSiteOnObjectsOfOtherFieldAccessTurnByTurn)
{
    const char* const make = "function EaSmA::get(%this) { return %this.v; }"
                             "function EaSmA::bump(%this) { %this.v = %this.v + 1; return %this; }"
                             "new SimObject(eaSmOpen) { class = \"EaSmA\"; v = 0; };"
                             "new SimObject(eaSmLocked) { class = \"EaSmA\"; v = 10; };";
    const char* const turns =
        "function eaSmTurns(%a, %b, %turns) { %r = \"\"; for (%i = 0; %i < %turns; %i++) {"
        "if (%i & 1) %o = %a; else %o = %b; %v = %o.bump().get(); %r = %r @ %v @ \";\"; } return %r; }"
        "function eaSmDeep(%a, %b, %n) { if (%n > 0) return eaSmDeep(%a, %b, %n - 1); return eaSmTurns(%a, %b, 4); }"
        "%a = eaSmOpen.getId(); %b = eaSmLocked.getId();"
        "echo(eaSmTurns(%b, %a, 6) @ \"|\" @ eaSmDeep(%a, %b, 20) @ \"|\" @ eaSmTurns(%a, %a, 3));"
        "eaSmOpen.delete(); eaSmLocked.delete();";
    auto lock = []
    {
        SimObject* locked = nullptr;
        if (Sim::findObject("eaSmLocked", locked))
            locked->setModDynamicFields(false);
    };
    const std::vector<test::Executors> executors = test::allExecutors();
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor({make, turns}, lock);
    // The locked object's dynamic fields are neither read nor written.
    EXPECT_TRUE(outputs[0][1].ends_with("1;;2;;3;;|;4;;5;|6;7;8;\n")) << outputs[0][1];
    for (std::size_t e = 1; e < executors.size(); ++e)
        EXPECT_EQ(outputs[e][1], outputs[0][1]) << executors[e].describe();
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// Numbers a method stores into fields, as floats and as ints, whole digits
// and not (a negative one, -0, ten, halves), into a field just removed and
// one whose buffer held a long text: each field reads back as the text the
// words store.
TEST(ExecutorAgreement, NumbersStoredIntoFieldsReadBackAsTheWordsStoreThem)
{
    const char* const script =
        "function EaDgBox::put(%this, %x) { %this.f = %x * 1; %this.g = %x | 0; %this.h = !%x; "
        "return %this; }"
        "function EaDgBox::f(%this) { return %this.f; }"
        "function EaDgBox::g(%this) { return %this.g; }"
        "function EaDgBox::h(%this) { return %this.h; }"
        "function eaDgRun() { %o = new SimObject() { class = \"EaDgBox\"; f = \"a long text held before\"; };"
        "%r = \"\"; for (%i = 0; %i < 12; %i++) { %x = (%i - 4) * 1.5; if (%i == 1) %x = %i * 0 * -1;"
        "if (%i % 3 == 2) %o.f = \"\"; if (%i == 5) %o.g = \"another long text held before\";"
        "%r = %r @ %o.put(%x).f() @ \",\" @ %o.g() @ \",\" @ %o.h() @ \";\"; }"
        "%o.delete(); return %r; }"
        "echo(eaDgRun());";
    const std::vector<test::Executors> executors = test::allExecutors();
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor({script});
    EXPECT_TRUE(outputs[0][0].ends_with("-6,-6,0;-0,0,1;-3,-3,0;-1.5,-1,0;0,0,1;1.5,1,0;3,3,0;4.5,4,0;6,6,0;"
                                        "7.5,7,0;9,9,0;10.5,10,0;\n"))
        << outputs[0][0];
    for (std::size_t e = 1; e < executors.size(); ++e)
        EXPECT_EQ(outputs[e][0], outputs[0][0]) << executors[e].describe();
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// A method's run changes its object, so a loop in a function it calls never
// hands over to the words mid-way, even where the method was found to run
// whole while decoded stretches were off and they are on again: the method
// runs once a call.
TEST(ExecutorAgreement, AMethodsRunDoesNotStartAgainForALoopItCalls)
{
    test::runUnder({}, "function eaLfCount(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return %s; }"
                       "function EaLfBox::bump(%this, %n) { %this.hits = %this.hits + 1;"
                       "%this.total = %this.total + eaLfCount(%n); return %this; }"
                       "new SimObject(eaLfBox) { class = \"EaLfBox\"; hits = 0; total = 0; };");
    StretchCache::setEnabled(false);
    Con::evaluateText("eaLfBox.bump(3).bump(3);");
    StretchCache::setEnabled(true);
    Con::evaluateText("eaLfBox.bump(3).bump(100).bump(20);");
    EXPECT_EQ(Con::evaluateText("return eaLfBox.hits;").getText(), std::string("5"));
    EXPECT_EQ(Con::evaluateText("return eaLfBox.total;").getText(), std::string("5149"));
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST(ExecutorAgreement, CallsByNameFromEngineCodeAgreeWithCallFromScript)
{
    for (const test::Executors& executors : test::allExecutors())
    {
        if (executors.throughDso)
            continue;
        test::runUnder(executors, "function eaByNameText(%x) { %y = %x; return %y; }"
                                  "function eaByNameSum(%x) { %y = %x; return %y + 1; }");
        const test::ExecutorSwitches switches(executors);
        const char* copyText[] = {"eaByNameText", "5"};
        EXPECT_EQ(std::string(Con::executeFunctionTexts(2, copyText).getText()), "5") << executors.describe();
        const char* copySum[] = {"eaByNameSum", "5"};
        EXPECT_EQ(std::string(Con::executeFunctionTexts(2, copySum).getText()), "6") << executors.describe();
        EXPECT_EQ(std::string(Con::evaluateText("return call(\"eaByNameText\", \"5\");").getText()), "5")
            << executors.describe();
        // Argument cells beyond those kept inline come from the heap.
        Con::evaluateText(
            "function eaByNameMany(%a, %b, %c, %d, %e, %f, %g) { return %a @ %b @ %c @ %d @ %e @ %f @ "
            "%g; }");
        const char* many[] = {"eaByNameMany", "1", "2", "3", "4", "5", "6", "7"};
        EXPECT_EQ(std::string(Con::executeFunctionTexts(8, many).getText()), "1234567")
            << executors.describe();
        EXPECT_EQ(std::string(Con::executeFunctionTexts(6, many).getText()), "12345") << executors.describe();
    }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST(ExecutorAgreement, CallsByNameReadTextArgumentsAsTheInterpreterDoes)
{
    // A decoded body called by name from engine code takes the readings of
    // the texts themselves; every text reads as a cell holding it reads, and
    // a body that returns a text, warns or is traced runs word by word.
    const std::string longDigits(300, '9');
    const char* const texts[] = {"",    "0",   "7",    "42",         "007", "-2.5",  " 3",
                                 "3 ",  "1e3", "0x10", "abc",        "12a", "-0",    "nan",
                                 "inf", ".5",  "99",   "2147483648", "100", nullptr, longDigits.c_str()};
    const char* const functions[] = {"eaTxtArith", "eaTxtInt", "eaTxtCopy", "eaTxtCompare", "eaTxtNested"};
    const char* const script =
        "function eaTxtArith(%a, %b) { return %a * 2 + %b; }"
        "function eaTxtInt(%a, %b) { return (%a | 0) % 7 + (%b | 0); }"
        "function eaTxtCopy(%a, %b) { %y = %a; return %y; }"
        "function eaTxtCompare(%a, %b) { if (%a < %b) return 1; return %a == %b; }"
        "function eaTxtNested(%a, %b) { return eaTxtArith(%b, %a) - eaTxtInt(%a, %a); }"
        "function eaTxtUndef(%a) { return %u + %a; }";
    auto callAll = [&]
    {
        std::string out;
        for (const char* function : functions)
            for (const char* text : texts)
                for (const char* other : {"3", text})
                {
                    const char* argv[] = {function, text, other};
                    const ScriptValueRef result = Con::executeFunctionTexts(3, argv);
                    out += std::string(function) + "(" + (text ? text : "<null>") + ", " +
                           (other ? other : "<null>") +
                           ") = " + (result.isNull() ? "<null>" : result.getText()) + "\n";
                }
        return out;
    };
    std::string plain;
    for (const test::Executors& executors : test::allExecutors())
    {
        test::runUnder(executors, script);
        const test::ExecutorSwitches switches(executors);
        std::string out = callAll();
        {
            test::LogCapture log;
            Con::evaluateText("$Con::warnUndefinedVariables = true;");
            const char* undef[] = {"eaTxtUndef", "4"};
            out += std::string(Con::executeFunctionTexts(2, undef).getText()) + "\n";
            Con::evaluateText("$Con::warnUndefinedVariables = false; trace(true);");
            const char* arith[] = {"eaTxtArith", "4", "1"};
            out += std::string(Con::executeFunctionTexts(3, arith).getText()) + "\n";
            Con::evaluateText("trace(false);");
            out += test::joinedLines(log);
        }
        if (plain.empty())
        {
            plain = out;
            EXPECT_NE(plain.find("eaTxtArith(42, 3) = 87\n"), std::string::npos);
            EXPECT_NE(plain.find("eaTxtCopy(-2.5, 3) = -2.5\n"), std::string::npos);
            EXPECT_NE(plain.find("Variable referenced before assignment: %u"), std::string::npos);
            EXPECT_NE(plain.find("Entering eaTxtArith"), std::string::npos) << plain;
            continue;
        }
        // The first line that differs, rather than every line.
        auto linesOf = [](const std::string& text)
        {
            std::vector<std::string> lines;
            for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
                 start = end + 1)
                lines.push_back(text.substr(start, end - start));
            return lines;
        };
        const std::vector<std::string> mine = linesOf(out);
        const std::vector<std::string> theirs = linesOf(plain);
        const auto [at, plainAt] = std::mismatch(mine.begin(), mine.end(), theirs.begin(), theirs.end());
        if (at != mine.end() || plainAt != theirs.end())
            ADD_FAILURE() << executors.describe() << ": " << (at != mine.end() ? *at : "<end>")
                          << " (plain: " << (plainAt != theirs.end() ? *plainAt : "<end>") << ")";
    }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST(ExecutorAgreement, CallsWhoseResultsGoOnGiveThePlainResult)
{
    // Results of plain calls passed on as arguments, returned and stored,
    // as numbers only where their texts read back as themselves: nested
    // recursion, every kind of text a parameter may hold, and callees that
    // a package replaces, a package's end restores and an eval redefines
    // between the turns of one loop.
    const PrintCase cases[] = {
        {"function eaTak(%x, %y, %z) { if (%y < %x) return eaTak(eaTak(%x - 1, %y, %z),"
         " eaTak(%y - 1, %z, %x), eaTak(%z - 1, %x, %y)); return %z; }"
         "echo(eaTak(12, 8, 4) SPC eaTak(\"12\", \"8\", \"4\") SPC eaTak(12.5, 8, 4));"
         "function eaId(%v) { return %v; }"
         "function eaPass(%v) { return eaId(%v); }"
         "function eaHalf(%v) { return %v / 2; }"
         "$eaR0 = eaPass(\"abc\"); $eaR1 = eaPass(\"1.50\"); $eaR2 = eaPass(\"007\");"
         "$eaR3 = eaPass(\" 9\"); $eaR4 = eaPass(\"9\"); $eaR5 = eaPass(\"2147483647\");"
         "$eaR6 = eaPass(\"2147483648\"); $eaR7 = eaPass(-3); $eaR8 = eaPass(\"\");"
         "$eaR9 = eaPass(eaHalf(1)); $eaRa = eaPass(eaHalf(2000000)); $eaRb = eaPass(16777217);"
         "$eaRc = eaPass(-0.0 * 1); $eaRd = eaPass(0 / 0); $eaRe = eaPass(\"12abc\");"
         "$eaRf = eaPass(eaHalf(\"4\"));"
         "export(\"$eaR*\");"
         "echo(eaId(eaPass(\"x y\")) @ \"|\" @ eaPass(eaPass(7)) @ \"|\" @ eaPass(eaId(eaHalf(3))) @ \"|\");"
         "function eaF(%i) { return %i * 2; }"
         "function eaG(%i) { return eaF(%i); }"
         "package eaPk { function eaF(%i) { return \"p\" @ %i; } };"
         "%t = \"\";"
         "for (%i = 0; %i < 7; %i++)"
         "{"
         "   if (%i == 2) activatePackage(eaPk);"
         "   if (%i == 4) deactivatePackage(eaPk);"
         "   if (%i == 5) eval(\"function eaF(%i) { return %i + 100; }\");"
         "   %t = %t @ eaG(%i) @ \",\";"
         "}"
         "echo(%t);",
         "5 5 8\n$eaR0 = \"abc\";\n$eaR1 = \"1.50\";\n$eaR2 = \"007\";\n$eaR3 = \" 9\";\n$eaR4 = 9;\n"
         "$eaR5 = 2147483647;\n$eaR6 = \"2147483648\";\n$eaR7 = \"-3\";\n$eaR8 = \"\";\n$eaR9 = \"0.5\";\n"
         "$eaRa = \"1e+06\";\n$eaRb = 16777217;\n$eaRc = \"-0\";\n$eaRd = \"nan\";\n$eaRe = \"12abc\";\n"
         "$eaRf = 2;\nx y|7|1.5|\n0,2,p2,p3,8,105,106,\n"},
        // Texts returned by script functions stored straight into
        // variables from a function body: texts of every kind (digits kept
        // as numbers only where they read back as themselves), a typed
        // global, a local stored from a call passed itself, a long text.
        {"function eaRetPart(%t, %i) { return getSubStr(%t, %i, 2); } function eaRetJoin(%a, %b) { %j = %a "
         "@ %b; return %j; } function eaRetInto() { $eaRet0 = eaRetJoin(\"ab\", \"c\"); $eaRet1 = "
         "eaRetJoin(\"00\", \"7\"); $eaRet2 = eaRetJoin(\"\", \"9\"); $eaRet3 = eaRetJoin(\" \", \"9\"); "
         "$eaRet4 = eaRetJoin(\"2147483\", \"648\"); $eaRet5 = eaRetJoin(\"\", \"\"); %p = "
         "eaRetPart(\"abcdef\", 2); %p = eaRetJoin(%p, %p); $eaRet6 = %p; $eaRet7 = eaRetJoin(%p, "
         "eaRetPart(%p, 1)); $Con::warnUndefinedVariables = eaRetJoin(\"0\", \"\"); $eaRet8 = "
         "$Con::warnUndefinedVariables; %long = eaRetJoin(strrepeat(\"x\", 300), \"y\"); $eaRet9 = "
         "strlen(%long) @ getSubStr(%long, 298, 5); %n = eaRetJoin(\"4\", \"2\"); $eaRetA = %n + 1; "
         "} eaRetInto(); export(\"$eaRet*\");",
         "$eaRet0 = \"abc\";\n$eaRet1 = \"007\";\n$eaRet2 = 9;\n$eaRet3 = \" 9\";\n"
         "$eaRet4 = \"2147483648\";\n$eaRet5 = \"\";\n$eaRet6 = \"cdcd\";\n$eaRet7 = \"cdcddc\";\n"
         "$eaRet8 = \"0\";\n$eaRet9 = \"301xxy\";\n$eaRetA = 43;\n"},
        // Text parameters passed on to further calls, which refer to the
        // caller's text where it lies: to natives, script functions and
        // methods, recursively, after the parameter is changed, beside
        // parameters that hold numbers and texts that read as numbers.
        {"function eaPassLen(%t) { return strlen(%t) @ getSubStr(%t, 1, 2); } function eaPassDeep(%t, %n) "
         "{ if (%n <= 0) return %t @ \".\"; %t2 = %t; %t = %t @ %n; return eaPassDeep(%t2, %n - 1) @ "
         "eaPassLen(%t2) @ eaPassDeep(%t, 0); } function eaPassNum(%a, %b) { return (%a + 1) SPC (%b * 2) "
         "SPC eaPassLen(%a) SPC eaPassLen(%b); } function eaPassOn(%a, %b, %c) { return eaPassNum(%a, %b) "
         "SPC eaPassDeep(%c, 2) SPC eaPassNum(%c, %a); } echo(eaPassOn(\"12\", \"3.5\", \"abc\")); "
         "echo(eaPassOn(\"007\", \" 9\", \"x y\")); echo(eaPassOn(4, 2.5, \"\")); function "
         "ScriptObject::eaPassM(%this, %t) { return %this.tag @ eaPassLen(%t) @ %t; } function "
         "eaPassObj(%o, %t) { return %o.eaPassM(%t) SPC eaPassM2(%o, %t); } function eaPassM2(%o, %t) { %t "
         "= %t @ \"!\"; return %o.eaPassM(%t); } %o = new ScriptObject() { tag = \"T\"; }; "
         "echo(eaPassObj(%o, \"hello\")); echo(eaPassObj(%o.getId(), \"hi\")); %o.delete();",
         "13 7 22 3.5 abc.3bcabc1.3bcabc2. 1 24 3bc 22\n"
         "8 18 307 29 x y.3 yx y1.3 yx y2. 1 14 3 y 307\n5 5 1 3.5 .01.02. 1 8 0 1\n"
         "T5elhello T6elhello!\nT2ihi T3i!hi!\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, FractionsScriptFunctionsReturnReadAsTheirTexts)
{
    // A fraction a function returns, stored into a local, returned on or
    // passed on as an argument, is its "%g" text: read as a number it is the
    // number that text reads as, rounded to six digits (the columns scaled
    // by 1e8 show the rounding), while a caller's arithmetic on the call
    // itself takes the float. Whole numbers, exponents, -0 and texts that
    // only start as numbers beside them, passed as texts and as numbers;
    // and globals, which keep the text's kind in an export.
    const PrintCase cases[] = {
        {"function eaFrF(%x) { return %x * 1.5; }"
         "function eaFrPass(%v) { return eaFrF(%v); }"
         "function eaFrShow(%v, %w) { return %v SPC mFloor(%v) SPC (%v $= \"0.15\") SPC strlen(%v) SPC (%v | 0)"
         " SPC (%v - %w * 1.5) * 100000000; }"
         "function eaFrRun(%w) { %r = eaFrF(%w); %s = eaFrPass(%w); echo(eaFrShow(%r, %w) @ \"|\" @"
         " eaFrShow(%s, %w) @ \"|\" @ eaFrShow(eaFrF(%w), %w) @ \"|\" @ eaFrShow(eaFrPass(%w), %w) @ \"|\" @"
         " (eaFrF(%w) - %w * 1.5) * 100000000 SPC (%r - %w * 1.5) * 100000000 SPC (%s - %w * 1.5) * 100000000"
         " SPC (%r | 0) SPC (%s | 0)); }"
         "foreach$ (%w in \"0.1 0.333333 -2.5 -0.1 1.23456789 123456.7 654321.3 0.0001 0.00009 1e7 -0 12abc 0.1x"
         " 0.666667 7\")"
         "   { eaFrRun(%w); eaFrRun(%w + 0); }"
         "$eaFrG0 = eaFrF(0.1); $eaFrG1 = eaFrPass(0.1); $eaFrG2 = eaFrF(4); $eaFrG3 = eaFrF(-3);"
         "export(\"$eaFrG*\");",
         "0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.372529 0.372529 0.372529 0 0\n"
         "0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.372529 0.372529 0.372529 0 0\n"
         "0.499999 0 0 8 0 -49.1738|0.499999 0 0 8 0 -49.1738|0.499999 0 0 8 0 -49.1738|0.499999 0 0 8 0 -49.1738|-1.49012 -49.1738 -49.1738 0 0\n"
         "0.499999 0 0 8 0 -49.1738|0.499999 0 0 8 0 -49.1738|0.499999 0 0 8 0 -49.1738|0.499999 0 0 8 0 -49.1738|-1.49012 -49.1738 -49.1738 0 0\n"
         "-3.75 -4 0 5 -3 0|-3.75 -4 0 5 -3 0|-3.75 -4 0 5 -3 0|-3.75 -4 0 5 -3 0|0 0 0 -3 -3\n"
         "-3.75 -4 0 5 -3 0|-3.75 -4 0 5 -3 0|-3.75 -4 0 5 -3 0|-3.75 -4 0 5 -3 0|0 0 0 -3 -3\n"
         "-0.15 -1 0 5 0 -0.372529|-0.15 -1 0 5 0 -0.372529|-0.15 -1 0 5 0 -0.372529|-0.15 -1 0 5 0 -0.372529|-0.372529 -0.372529 -0.372529 0 0\n"
         "-0.15 -1 0 5 0 -0.372529|-0.15 -1 0 5 0 -0.372529|-0.15 -1 0 5 0 -0.372529|-0.15 -1 0 5 0 -0.372529|-0.372529 -0.372529 -0.372529 0 0\n"
         "1.85185 1 0 7 1 -178.814|1.85185 1 0 7 1 -178.814|1.85185 1 0 7 1 -178.814|1.85185 1 0 7 1 -178.814|0 -178.814 -178.814 1 1\n"
         "1.85186 1 0 7 1 500.679|1.85186 1 0 7 1 500.679|1.85186 1 0 7 1 500.679|1.85186 1 0 7 1 500.679|321.865 822.544 822.544 1 1\n"
         "185185 185185 0 6 185185 -5.46875e+06|185185 185185 0 6 185185 -5.46875e+06|185185 185185 0 6 185185 -5.46875e+06|185185 185185 0 6 185185 -5.46875e+06|781250 -5.46875e+06 -5.46875e+06 185185 185185\n"
         "185186 185186 0 6 185186 5e+07|185186 185186 0 6 185186 5e+07|185186 185186 0 6 185186 5e+07|185186 185186 0 6 185186 5e+07|4.45312e+07 9.45312e+07 9.45312e+07 185186 185186\n"
         "981482 981482 0 6 981482 3.125e+06|981482 981482 0 6 981482 3.125e+06|981482 981482 0 6 981482 3.125e+06|981482 981482 0 6 981482 3.125e+06|3.125e+06 3.125e+06 3.125e+06 981482 981482\n"
         "981482 981482 0 6 981482 5e+07|981482 981482 0 6 981482 5e+07|981482 981482 0 6 981482 5e+07|981482 981482 0 6 981482 5e+07|-4.6875e+07 3.125e+06 3.125e+06 981482 981482\n"
         "0.00015 0 0 7 0 0.00109139|0.00015 0 0 7 0 0.00109139|0.00015 0 0 7 0 0.00109139|0.00015 0 0 7 0 0.00109139|-0.000363798 0.00109139 0.00109139 0 0\n"
         "0.00015 0 0 7 0 0.00109139|0.00015 0 0 7 0 0.00109139|0.00015 0 0 7 0 0.00109139|0.00015 0 0 7 0 0.00109139|-0.000363798 0.00109139 0.00109139 0 0\n"
         "0.000135 0 0 8 0 -0.000727596|0.000135 0 0 8 0 -0.000727596|0.000135 0 0 8 0 -0.000727596|0.000135 0 0 8 0 -0.000727596|0.000727596 -0.000727596 -0.000727596 0 0\n"
         "0.000135 0 0 8 0 -0.000727596|0.000135 0 0 8 0 -0.000727596|0.000135 0 0 8 0 -0.000727596|0.000135 0 0 8 0 -0.000727596|0.000727596 -0.000727596 -0.000727596 0 0\n"
         "1.5e+07 15000000 0 7 1 0|1.5e+07 15000000 0 7 1 0|1.5e+07 15000000 0 7 1 0|1.5e+07 15000000 0 7 1 0|0 0 0 1 1\n"
         "1.5e+07 15000000 0 7 1 0|1.5e+07 15000000 0 7 1 0|1.5e+07 15000000 0 7 1 0|1.5e+07 15000000 0 7 1 0|0 0 0 1 1\n"
         "-0 0 0 2 0 0|-0 0 0 2 0 0|-0 0 0 2 0 0|-0 0 0 2 0 0|0 0 0 0 0\n"
         "0 0 0 1 0 0|0 0 0 1 0 0|0 0 0 1 0 0|0 0 0 1 0 0|0 0 0 0 0\n"
         "18 18 0 2 18 0|18 18 0 2 18 0|18 18 0 2 18 0|18 18 0 2 18 0|0 0 0 18 18\n"
         "18 18 0 2 18 0|18 18 0 2 18 0|18 18 0 2 18 0|18 18 0 2 18 0|0 0 0 18 18\n"
         "0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.372529 0.372529 0.372529 0 0\n"
         "0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.15 0 1 4 0 0.372529|0.372529 0.372529 0.372529 0 0\n"
         "1 1 0 1 1 -47.6837|1 1 0 1 1 -47.6837|1 1 0 1 1 -47.6837|1 1 0 1 1 -47.6837|0 -47.6837 -47.6837 1 1\n"
         "1 1 0 1 1 -47.6837|1 1 0 1 1 -47.6837|1 1 0 1 1 -47.6837|1 1 0 1 1 -47.6837|0 -47.6837 -47.6837 1 1\n"
         "10.5 10 0 4 10 0|10.5 10 0 4 10 0|10.5 10 0 4 10 0|10.5 10 0 4 10 0|0 0 0 10 10\n"
         "10.5 10 0 4 10 0|10.5 10 0 4 10 0|10.5 10 0 4 10 0|10.5 10 0 4 10 0|0 0 0 10 10\n"
         "$eaFrG0 = \"0.15\";\n"
         "$eaFrG1 = \"0.15\";\n"
         "$eaFrG2 = 6;\n"
         "$eaFrG3 = \"-4.5\";\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, ComputedComparisonsAndJumpsGiveThePlainResult)
{
    // Tests of computed values in loops: a switch on an expression, `&&`
    // and `||`, NaN, infinities and -0 compared, `!` and `~`, a float
    // condition; in a loop of numbers only and in one that builds a text
    // between its tests.
    const PrintCase cases[] = {
        {"function eaCmpSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) { %v = %i - 3;"
         " switch (%i % 4) { case 0: %s += 1; case 1 or 2: %s += 10; default: %s += 100; }"
         " if (%v * %v < 4 && %v != 0) %s += 1000; if (%v / 0 == %v / 0) %s += 2000;"
         " if (-0 * %v == 0 || !(%i % 2)) %s += 4000; if (~%i & 1) %s += 8000;"
         " if (%v * 0.5) %s += 0.5; if (%v / 0 != %v / 0 || %v / 0 > 1e38) %s += 0.25; } return %s; }"
         "echo(eaCmpSum(9) SPC eaCmpSum(0) SPC eaCmpSum(2.5));"
         "function eaCmpText(%n) { %t = \"\"; for (%i = 0; %i < %n; %i++) { %v = %i - 3;"
         " switch (%i % 4) { case 0: %t = %t @ \"a\"; case 1 or 2: %t = %t @ \"b\"; default: %t = %t @ \"c\"; }"
         " if (%v * %v < 4 && %v != 0) %t = %t @ \"<\"; if (%v / 0 == %v / 0) %t = %t @ \"=\";"
         " if (-0 * %v == 0 || !(%i % 2)) %t = %t @ \"z\"; if (~%i & 1) %t = %t @ \"~\";"
         " if (%v * 0.5) %t = %t @ \"f\"; } return %t; }"
         "echo(eaCmpText(9));"
         "function eaMandel(%size) { %count = 0; for (%y = 0; %y < %size; %y++) { %ci = 2.0 * %y / %size - 1.0;"
         " for (%x = 0; %x < %size; %x++) { %cr = 2.0 * %x / %size - 1.5; %zr = 0; %zi = 0; %i = 0;"
         " while (%i < 50 && %zr * %zr + %zi * %zi < 4.0) { %t = %zr * %zr - %zi * %zi + %cr;"
         " %zi = 2.0 * %zr * %zi + %ci; %zr = %t; %i++; } if (%i == 50) %count++; } } return %count; }"
         "echo(eaMandel(24));",
         "94248.5 0 35022.5\na=z~fb=zfb<=z~fcza<=z~fb=zfb=z~fc=zfa=z~f\n231\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, TextsComparedWithConstantsGiveThePlainResult)
{
    // A variable's text against a constant text ($=, !$=, every case of a
    // switch$): any case of letters, empty and missing variables, numbers,
    // parameters bound from the caller's texts and from joined ones, the
    // comparison's value read as a text, a text longer than the string
    // stack held, tests inside a loop that builds texts between them.
    const PrintCase cases[] = {
        {"function eaCmp(%c) { return (%c $= \"ab\") @ (%c $= \"AB\") @ (%c !$= \"ab\") @ (%c $= \"\") @"
         " (%c $= \"abc\"); }"
         "%t = \"ab\"; %u = \"a\" @ \"b\"; %e = \"\"; %n = 5; %f = 1.5;"
         "echo(eaCmp(\"ab\") SPC eaCmp(\"Ab\") SPC eaCmp(\"\") SPC eaCmp(%u) SPC eaCmp(\"abc\"));"
         "echo((%t $= \"AB\") @ (%u $= \"ab\") @ (%e $= \"\") @ (%n $= \"5\") @ (%f $= \"1.5\") @"
         " (%eaCmpMissing $= \"\") @ (%t $= \"x\") @ \"z\");",
         "11000 11000 00110 11000 00101\n1111110z\n"},
        {"function eaKind(%k) { switch$ (%k) { case \"sword\": return \"blade\"; case \"bow\" or \"SLING\":"
         " return \"ranged\"; case \"\": return \"none\"; default: return \"other:\" @ %k; } }"
         "function eaKinds() { %r = \"\"; for (%i = 0; %i < 6; %i++) {"
         " %k = getWord(\"sword Bow sling x  SWORD\", %i); %r = %r @ eaKind(%k) @ \",\"; } return %r; }"
         "echo(eaKinds() SPC eaKind(\"bow\") SPC eaKind(7));",
         "blade,ranged,ranged,other:x,none,blade, ranged other:7\n"},
        {"function eaLong() { %s = \"\"; for (%i = 0; %i < 2500; %i++) %s = %s @ \"abcdefghij\";"
         " %a = %s $= \"abc\"; %s = \"abc\"; return %a @ (%s $= \"ABC\") @ strlen(%s); }"
         "echo(eaLong());"
         "function eaCount(%text) { %n = 0; for (%i = 0; %i < strlen(%text); %i++) {"
         " %c = getSubStr(%text, %i, 1); if (%c $= \" \" || %c $= \"\\t\") %n++; } return %n; }"
         "echo(eaCount(\"a b\\tc  d\") SPC eaCount(\"\"));",
         "013\n4 0\n"},
        // Texts about as long as the bytes a compare looks at before it
        // measures the rest: equal but for case, one shorter, one longer.
        {"function eaCmpLen() { %r = \"\"; for (%i = 0; %i < 4; %i++) {"
         "%w = getSubStr(\"abcdefghijklmnopqrs\", 0, 6 + %i * 3); %r = %r @ (%w $= \"abcdef\") @"
         "(%w $= \"ABCDEFGHI\") @ (%w $= \"abcdefghiJKL\") @ (%w $= \"abcdefghijklmno\") @"
         "(%w $= \"abcdefghijklmnop\") @ (%w $= \"abcdefgh\") @ (%w !$= \"ABCDEFGHIJKLMNO\") @ \",\"; }"
         "return %r; } echo(eaCmpLen());",
         "1000001,0100001,0010001,0001000,\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, SelectionsForgetTheObjectsAndFieldsBeforeThem)
{
    // Variables selected between the words of objects and fields: a vector
    // variable's components read and set after an object's field was
    // (which must not reach that object's field), fields indexed by locals,
    // components of fields, fields of fields, and a declaration's fields
    // set from locals.
    const PrintCase cases[] = {
        {"function eaVec(%n) { %o = new ScriptObject(); %o.pos = \"7 8 9\"; %r = \"\";"
         " for (%i = 0; %i < %n; %i++) { %p = %o.pos; %v = %i SPC %i + 1 SPC %i + 2;"
         " %r = %r @ %v.x @ %v.y @ %v.z @ %p.y; %v.y = 5; %o.pos.x = %v.y;"
         " %r = %r @ %v @ \":\" @ %o.pos @ \",\"; } %o.delete(); return %r; }"
         "echo(eaVec(2));",
         "01280 5 2:5 8 9,12381 5 3:5 8 9,\n"},
        {"function eaObjSel(%n) { %o = new ScriptObject(); %o.pos = \"1 2 3\"; %r = \"\";"
         " for (%i = 0; %i < %n; %i++) { %o.pos.y = %i; %k = %i + 1; %o.f[%i] = %k;"
         " %o.g[%i, %k] = %i @ \"-\" @ %k;"
         " %r = %r @ %o.pos.y @ %o.pos.x @ %o.f[%i] @ %o.g[%i, %k] @ %o.pos @ \",\"; }"
         " %o.delete(); return %r; }"
         "echo(eaObjSel(3));"
         "function eaChain(%n) { %a = new ScriptObject(); %b = new ScriptObject(); %a.b = %b; %b.c = 7;"
         " %b.v = \"4 5 6\"; %s = 0; for (%i = 0; %i < %n; %i++) { %x = %i; %s = %s + %a.b.c + %x;"
         " %a.b.v.z = %x; %w = %a.b.v.z @ %a.b.v; } %a.delete(); %b.delete(); return %s SPC %w; }"
         "echo(eaChain(4));"
         "function eaDecl(%a, %b) { %i = 2; %o = new ScriptObject() { x = %a; y[%i] = %b; z = %a @ %b; };"
         " %r = %o.x SPC %o.y[%i] SPC %o.y2 SPC %o.z; %o.delete(); return %r; }"
         "echo(eaDecl(5, \"q\"));",
         "0110-11 0 3,1121-21 1 3,2132-31 2 3,\n34 34 5 3\n5 q q 5q\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, NativesOfNumbersPassedNumbersGiveTheirBodiesNumbers)
{
    // Natives of numbers called from a loop, passed floats, ints, ints past a
    // float's exact whole numbers and a text: the typed entry a call passed
    // only numbers takes gives what the body gives.
    const PrintCase cases[] = {
        {
         "function eaMathCalls(%n) { %r = \"\"; for (%i = 0; %i < %n; %i++) { %x = %i * 1.75 - 2; %b = "
         "getSubStr(\"1677721\" @ (7 + %i) @ \"x\", 0, 8); %r = %r @ mFloor(%x) SPC mCeil(%x) SPC mAbs(%x) "
         "SPC mClamp(%x, -1, 2.5) SPC getMax(%x, %i) SPC getMin(%i, 1) SPC mFloor(16777217 + %i) SPC "
         "mAbs(-16777219) SPC mFloor(\"3.9\") SPC mSqrt(%i) SPC mPow(2, %i) SPC mFloor(%i / 3) SPC "
         "mFloor(%b) SPC getMax(%b, 1) SPC mAbs(%b) @ \",\"; } return %r; } echo(eaMathCalls(4));",
         "-2 -2 2 -1 0 0 16777216 1.67772e+07 3 0 1 0 16777216 1.67772e+07 1.67772e+07,"
         "-1 0 0.25 -0.25 1 1 16777218 1.67772e+07 3 1 2 0 16777218 1.67772e+07 1.67772e+07,"
         "1 2 1.5 1.5 2 1 16777220 1.67772e+07 3 1.41421 4 0 16777220 1.67772e+07 1.67772e+07,"
         "3 4 3.25 2.5 3.25 1 16777220 1.67772e+07 3 1.73205 8 1 16777211 1.67772e+07 1.67772e+07,\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, ElementsOfTwoIndexesGiveThePlainResult)
{
    // Elements of two indexes (globals and locals) made and read by loops,
    // read by every other spelling of their names and by getVariable,
    // indexed by negative, fractional, -0, a million and "01", of a base
    // ending in a digit whose names meet another base's, deleted by
    // pattern in the middle of the loop that makes them, and exported.
    const PrintCase cases[] = {
        {"function eaGrid(%n) { for (%i = 0; %i < %n; %i++) for (%j = 0; %j < %n; %j++) $eaG[%i, %j]"
         " = %i * 10 + %j; }"
         "eaGrid(4);"
         "echo($eaG[2, 3] SPC $eaG2_3 SPC $EAG[2, 3] SPC $eaG[\"2\", \"3\"] SPC $eaG[\"2_3\"] SPC"
         " getVariable(\"$eaG3_1\") @ \"|\");"
         "function eaGridSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) for (%j = 0; %j < %n; %j++) %s"
         " += $eaG[%i, %j]; return %s; }"
         "echo(eaGridSum(4) SPC eaGridSum(5));"
         "function eaOdd() { %t = \"\"; foreach$ (%v in \"-1 0.5 1000000 01\") { %z = %v; $eaO[%z, 1] ="
         " %v; $eaO[1, %z] = %v; %t = %t @ $eaO[%z, 1] @ \",\" @ $eaO[1, %z] @ \";\"; } return %t; }"
         "echo(eaOdd());"
         "function eaBig() { %b = 1000000; %f = %b * 1.5 / 1.5; $eaO[%b, %b] = \"i\"; $eaO[%f, %f] = \"f\";"
         " return $eaO[\"1e+06\", \"1e+06\"] @ $eaO[%b, %b] @ $eaO1000000_1000000 @ $eaO[%f, %f]; }"
         "echo(eaBig());"
         "%m = -0 * 1; $eaO[%m, %m] = \"negzero\"; echo($eaO[0, 0] @ \"|\" @ $eaO[\"-0\", \"-0\"] @ \"|\" @"
         " $eaO[%m, %m]);"
         "function eaEnds() { for (%i = 0; %i < 3; %i++) { $eaE1[%i, %i] = %i; $eaE[1 @ %i, %i] = \"x\""
         " @ %i; } return $eaE1[2, 2] SPC $eaE12_2 SPC $eaE[12, 2]; }"
         "echo(eaEnds());"
         "function eaLocal(%n) { for (%i = 0; %i < %n; %i++) for (%j = 0; %j < %n; %j++) %g[%i, %j] ="
         " %i - %j; %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s @ %g[%i, %n - 1 - %i] @ \" \"; return"
         " %s @ %g1_0 @ %g[5, 5] @ \"|\"; }"
         "echo(eaLocal(3));"
         "function eaDel() { for (%i = 0; %i < 3; %i++) { for (%j = 0; %j < 3; %j++) $eaD[%i, %j] ="
         " %i + %j; if (%i == 1) deleteVariables(\"$eaD0*\"); } return $eaD[0, 1] @ \"|\" @ $eaD[1, 1] @"
         " \"|\" @ $eaD[2, 2]; }"
         "echo(eaDel());"
         "export(\"$eaD*\");",
         "23 23 23 23 23 31|\n264 264\n-1,-1;0.5,0.5;1000000,1000000;01,01;\nfiif\n|negzero|negzero\n"
         "x2 x2 x2\n-2 0 2 1|\n|2|4\n$eaD1_0 = 1;\n$eaD1_1 = 2;\n$eaD1_2 = 3;\n$eaD2_0 = 2;\n"
         "$eaD2_1 = 3;\n$eaD2_2 = 4;\n"},
    };
    expectEveryExecutorPrints(cases);
}

// Arrays read in turn, more of them than are remembered at once: rows of
// two-index arrays found by their base and first index, bases of one index
// that look alike (length, first and last letters), spelt in other cases,
// a base longer than any remembered, a first index past the rows kept;
// computed indexes of bases that begin alike, of an element inside
// another's index, of a base ending in a digit, of a local array; rows
// named by texts (empty, digits, in other cases, too long to join whole);
// indexes computed as integers, negative and past a million; bases ending
// in a digit, whose names meet another base's.
// Every name getVariable, isDefined, export and deleteVariables see stays
// the element's own.
TEST(ExecutorAgreement, ArraysReadInTurnGiveThePlainResult)
{
    const PrintCase cases[] = {
        {"function eaRows(%n) { for (%i = 0; %i < %n; %i++) for (%j = 0; %j < %n; %j++) {"
         " $eaRa[%i, %j] = %i + %j; $eaRb[%i, %j] = %i * %j; $eaRc[%i, %j] = %i - %j; $eaRd[%i, %j] = 1;"
         " $eaRe[%i, %j] = 2; $eaRf[%i, %j] = 3; $eaRg[%i, %j] = 4; $eaRh[%i, %j] = 5; $eaRi[%i, %j] = 6;"
         " $eaRj[%i, %j] = %j; } }"
         "function eaRowSum(%n) { %s = 0; for (%k = 0; %k < 2; %k++) for (%i = 0; %i < %n; %i++)"
         " for (%j = 0; %j < %n; %j++) %s += $eaRa[%i, %j] + $eaRb[%j, %i] * 2 + $eaRc[%i, %j] +"
         " $eaRd[%j, %i] + $eaRe[%i, %j] + $eaRf[%i, %j] + $eaRg[%j, %i] + $eaRh[%i, %j] + $eaRi[%i, %j] +"
         " $eaRj[%j, %i]; return %s; }"
         "eaRows(5); echo(eaRowSum(5) SPC eaRowSum(6));"
         "echo(getVariable(\"$eaRc4_1\") SPC isDefined(\"$eaRj3_2\") SPC isDefined(\"$eaRj5_5\") SPC"
         " $EARB[3, 4] SPC $eaRb3_4);"
         "deleteVariables(\"$eaRb*\"); echo(eaRowSum(5) @ \"|\" @ $eaRb[2, 2] @ \"|\");"
         "function eaFar() { %f = 5000; %g = 4095; $eaRa[%f, 7] = \"far\"; $eaRa[%g, 7] = \"edge\";"
         " for (%k = 0; %k < 2; %k++) %t = %t @ $eaRa[%f, 7] @ $eaRa[%g, 7] @ $eaRa[%f, 8] @ \",\";"
         " return %t @ $eaRa5000_7; }"
         "echo(eaFar()); export(\"$eaRa4*\");",
         "1750 1750\n3 1 0 12 12\n1350||\nfaredge,faredge,far\n$eaRa4095_7 = \"edge\";\n"
         "$eaRa4_0 = 4;\n$eaRa4_1 = 5;\n$eaRa4_2 = 6;\n$eaRa4_3 = 7;\n$eaRa4_4 = 8;\n"},
        {"function eaLike(%n) { for (%i = 0; %i < %n; %i++) { $eaLxa[%i + 1] = %i; $eaLya[%i + 1] = %i * 2;"
         " $eaLza[%i + 1] = %i * 3; $EALXA[%i + 2] = $eaLxa[%i + 1] + 100; } %s = 0;"
         " for (%i = 0; %i < %n; %i++) %s += $eaLxa[%i + 1] + $eaLya[%i + 1] + $eaLza[%i + 1];"
         " return %s SPC $eaLxa[%n] SPC $EaLyA[%n + 0] SPC $eaLza[%n - 1]; }"
         "echo(eaLike(10)); echo(getVariable(\"$EALZA4\") SPC isDefined(\"$ealxa11\") SPC"
         " isDefined(\"$eaLya11\"));"
         "function eaLong(%n) { for (%i = 0; %i < %n; %i++) { $eaAnArrayWhoseBaseIsLongerThanMost[%i + 0]"
         " = %i; $eaAnArrayWhoseBaseIsLongerThanMosT[%i + 1] += 1; } return"
         " $eaAnArrayWhoseBaseIsLongerThanMost[3] SPC $eaAnArrayWhoseBaseIsLongerThanMost4; }"
         "echo(eaLong(5)); deleteVariables(\"$eaLy*\"); echo(eaLike(3)); export(\"$eaLz*\");",
         "270 9 18 24\n9 1 0\n3 4\n18 2 4 3\n$eaLza1 = 0;\n$eaLza10 = 27;\n$eaLza2 = 3;\n"
         "$eaLza3 = 6;\n$eaLza4 = 9;\n$eaLza5 = 12;\n$eaLza6 = 15;\n$eaLza7 = 18;\n$eaLza8 = 21;\n"
         "$eaLza9 = 24;\n"},
        {"function eaNest(%n) { for (%i = 0; %i < %n; %i++) { $eaNx[%i * 2] = %i; $eaNxy[%i + 1] ="
         " %n - %i; $eaN1[%i + 1] = \"d\" @ %i; %l[%i + 1] = %i * %i; } %s = \"\"; for (%i = 0; %i <"
         " %n; %i++) %s = %s @ $eaNx[$eaNxy[%i + 1] + 0] @ \",\" @ $eaNxy[$eaNx[%i * 2] + 1] @ \",\""
         " @ $eaN1[%i + 1] @ \",\" @ %l[%i + 1] @ \",\" @ $eaNx[%i + 0.5] @ \";\"; return %s @ %l2 @"
         " \"|\" @ $eaN11 @ \"|\" @ $eaN1[11]; } echo(eaNest(4)); echo(getVariable(\"$eaNx4\") SPC"
         " getVariable(\"$EANXY2\") SPC isDefined(\"$eaNxy5\") SPC isDefined(\"$eaNx1\")); function"
         " eaSpell() { for (%i = 0; %i < 3; %i++) { $EaSp[%i + 1] = %i; $easp[%i + 2] += 10; }"
         " return $eaSp1 SPC $EASP2 SPC $eaSp[3] SPC $eaSp[4]; } echo(eaSpell());"
         " deleteVariables(\"$eaNx*\"); echo(eaNest(2)); export(\"$eaN1*\"); export(\"$eaSp*\");",
         "2,4,d0,0,;,3,d1,1,;1,2,d2,4,;,1,d3,9,;1|d0|\n2 3 0 0\n0 1 2"
         " 10\n1,2,d0,0,;,1,d1,1,;1|d0|\n$eaN11 = \"d0\";\n$eaN12 = \"d1\";\n$eaN13 ="
         " \"d2\";\n$eaN14 = \"d3\";\n$eaSp1 = 0;\n$EASP2 = 1;\n$EaSp3 = 2;\n$EaSp4 = 10;\n"},
        {"function eaKinds(%n) { %r = \"\"; foreach$ (%kind in \"iub Homo  5 x_\") { for (%i = 0; %i"
         " < %n; %i++) { $eaK[%kind, %i] = %kind @ %i; %g[%kind, %i] = %i * 2; } } %kind = \"\";"
         " $eaK[%kind, 1] = \"empty\"; %long ="
         " \"aVeryLongKindOfUnitThatIsMuchLongerThanTheBufferWouldEverHoldWhole\"; for (%i = 0; %i <"
         " 2; %i++) $eaK[%long, %i] = \"long\" @ %i; foreach$ (%kind in \"IUB homo 5 x_\") { for (%i"
         " = 0; %i < %n; %i++) %r = %r @ $eaK[%kind, %i] @ \",\" @ %g[%kind, %i] @ \";\"; } %kind ="
         " \"\"; %r = %r @ $eaK[%kind, 1] @ $eaK[%long, 1] @ $eaK[%long, 2] @ \"|\" @ $eaK[\"iub\","
         " 1] @ %giub_1 @ $eaK[\"5\", 2] @ $eaK5_2; return %r; } echo(eaKinds(3));"
         " echo(getVariable(\"$eaKhomo_2\") SPC isDefined(\"$eaKx__1\") SPC isDefined(\"$eaKx_3\"));"
         " export(\"$eaK5*\"); export(\"$eaK_*\"); deleteVariables(\"$eaKi*\"); echo(eaKinds(1));",
         "iub0,0;iub1,2;iub2,4;Homo0,0;Homo1,2;Homo2,4;50,0;51,2;52,4;x_0,0;x_1,2;x_2,4;emptylong1|iub125252\nHomo2"
         " 1 0\n$eaK5_0 = 50;\n$eaK5_1 = 51;\n$eaK5_2 = 52;\n$eaK_0 = 0;\n$eaK_1 ="
         " \"empty\";\n$eaK_2 = 2;\niub0,0;Homo0,0;50,0;x_0,0;emptylong1|5252\n"},
        {"function eaInts(%n) { for (%i = 0; %i < %n; %i++) { $eaI[%i % 7] = %i; %l[%i & 3] += %i;"
         " $eaI1[%i % 3] = \"x\" @ %i; } %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s @ $eaI[%i %"
         " 7] @ \",\" @ %l[%i & 3] @ \",\" @ $eaI1[%i % 3] @ \",\" @ $eaI[(%i % 7) - 8] @ \";\";"
         " return %s @ $eaI11 @ \"|\" @ %l3; } echo(eaInts(9)); echo(getVariable(\"$eaI6\") SPC"
         " isDefined(\"$eaI7\") SPC $eaI[1000000 % 1000001] @ \"|\"); $eaI[1000000 % 1000001] ="
         " \"big\"; echo($eaI1000000 SPC $eaI[1000000 % 1000001]); export(\"$eaI1*\");",
         "7,12,x6,;8,6,x7,;2,8,x8,;3,10,x6,;4,12,x7,;5,6,x8,;6,8,x6,;7,10,x7,;8,12,x8,;x7|10\n6 0"
         " |\nbig big\n$eaI1 = 8;\n$eaI10 = \"x6\";\n$eaI1000000 = \"big\";\n$eaI11 ="
         " \"x7\";\n$eaI12 = \"x8\";\n"},
        {"function eaDigit(%n) { for (%i = 0; %i < %n; %i++) { $eaDg1[%i] = %i * 3; %p1[%i] = %i +"
         " 100; %p[%i] = \"p\" @ %i; } %s = \"\"; for (%i = 0; %i < %n; %i++) { %t = $eaDg1[%i]; %s"
         " = %s @ %t @ \",\" @ %p1[%i] @ \",\" @ %p[1 @ %i] @ \",\" @ $eaDg[1 @ %i] @ \";\"; %p1[%i]"
         " += 1; } return %s @ %p10 @ \"|\" @ %p1[12] @ \"|\" @ %p112; } echo(eaDigit(13));"
         " echo(getVariable(\"$eaDg112\") SPC isDefined(\"$eaDg113\") SPC $EADG1[5]);"
         " deleteVariables(\"$eaDg11*\"); export(\"$eaDg*\");",
         "0,p10,p10,0;3,p11,p11,3;6,p12,p12,6;9,103,103,9;12,104,104,12;15,105,105,15;18,106,106,18;21,107,107,21;24,108,108,24;27,109,109,27;30,110,110,30;33,111,111,33;36,112,112,36;1|113|113\n36"
         " 0 15\n$eaDg10 = 0;\n$eaDg12 = 6;\n$eaDg13 = 9;\n$eaDg14 = 12;\n$eaDg15 = 15;\n$eaDg16 ="
         " 18;\n$eaDg17 = 21;\n$eaDg18 = 24;\n$eaDg19 = 27;\n"},
    };
    expectEveryExecutorPrints(cases);
}

// Elements of bases ending in a digit, whose joined names split into
// another base and number ("%q1" @ 5 is "%q15", the element 15 of "%q"):
// read as numbers and copied, with computed indexes, made by a store and
// read missing, in globals and a frame; bases whose joined names are not
// split so (a digit prefix of 0, more than seven digits, a number past the
// largest kept). Every name getVariable, isDefined, export and
// deleteVariables see stays the element's own.
// Rows of two-index arrays read in turn (a column summed), their first
// page of elements made by a store, by a name written out or only after a
// later page; elements deleted and made again; a frame's rows made again on
// its next call.
TEST(ExecutorAgreement, RowsOfTwoIndexArraysGiveThePlainResult)
{
    const PrintCase cases[] = {
        {"function eaRw(%n) { for (%i = 0; %i < %n; %i++) for (%j = 0; %j < %n; %j++) %g[%i, %j] = %i * 10"
         " + %j; %s = 0; for (%k = 0; %k < 2; %k++) for (%j = 0; %j < %n; %j++) for (%i = 0; %i < %n; %i++"
         ") %s += %g[%i, %j]; %g[1, 700] = 5; %f = 1; %h = 700; %t = %g[%f, %h] + %g1_700; return %s SPC %"
         "t SPC %g[2, 3]; } echo(eaRw(4)); echo(eaRw(3)); %r = 3; %c = 600; $eaRw[%r, %c] = \"far\"; $eaRw3_"
         "5 = \"byname\"; $EARW3_6 = \"caps\"; function eaRwRead(%r) { %s = \"\"; for (%c = 4; %c < 8; %c++) { %"
         "v = $eaRw[%r, %c]; %s = %s @ %v @ \",\"; } %w = $eaRw[%r, 600]; return %s @ %w; } echo(eaRwRead(3)"
         "); $eaRw[3, 4] = 4; echo(eaRwRead(3)); deleteVariables(\"$eaRw3_5\"); echo(eaRwRead(3) @ \"|\" @ isD"
         "efined(\"$eaRw3_5\")); for (%i = 0; %i < 3; %i++) for (%j = 0; %j < 3; %j++) $eaRx[%i, %j] = %i - "
         "%j; function eaRxSum() { %s = 0; for (%i = 0; %i < 3; %i++) for (%j = 0; %j < 3; %j++) { %v = $e"
         "aRx[%j, %i]; %s = %s * 2 + %v; } return %s; } echo(eaRxSum()); deleteVariables(\"$eaRx*\"); echo(e"
         "aRxSum() @ \"|\" @ $eaRx[1, 1] @ \"|\"); for (%i = 0; %i < 3; %i++) for (%j = 0; %j < 3; %j++) $eaRx"
         "[%i, %j] = %i + %j; echo(eaRxSum()); export(\"$eaRw*\");",
         "528 10 23\n198 10 \n,byname,caps,,far\n4,byname,caps,,far\n4,,caps,,far|0\n222\n0||\n362\n$eaRw3_4 = 4;\n"
         "$EARW3_6 = \"caps\";\n$eaRw3_600 = \"far\";\n"},
    };
    expectEveryExecutorPrints(cases);
}

// Elements of one-index arrays whose first page is made after a later one,
// by a store, by a name written out, while another array is read in turn
// or has its own first page made by name;
// deleted and made again; a frame's array made again on its next call.
TEST(ExecutorAgreement, FirstPagesOfArraysGiveThePlainResult)
{
    const PrintCase cases[] = {
        {"function eaPg(%n) { for (%i = 0; %i < %n; %i++) { %t[%i + 600] = %i; %u[%i] = %i * 2; } for (%i "
         "= 0; %i < %n; %i++) %t[%i] = %t[%i + 600] + %u[%i]; %s = \"\"; for (%i = 0; %i < %n; %i++) { %v = "
         "%t[%i]; %w = %t[%i + 600]; %s = %s @ %v @ \",\" @ %w @ \";\"; } return %s; } echo(eaPg(3)); echo(eaP"
         "g(2)); $eaPg[700] = \"far\"; %k = 700; echo($eaPg[%k]); $eaPr5 = \"other\"; %j = 5; %v = $eaPg[%j]; "
         "echo(%v @ \"|\"); $eaPg5 = \"named\"; for (%i = 4; %i < 7; %i++) { %v = $eaPg[%i]; echo(%i SPC %v); "
         "} $eaPh[3] = \"h\"; for (%i = 2; %i < 5; %i++) { %v = $eaPg[%i]; %x = $eaPh[%i]; echo(%v @ \"|\" @ %"
         "x); } deleteVariables(\"$eaPg*\"); for (%i = 4; %i < 7; %i++) { %v = $eaPg[%i]; echo(%i SPC %v @ \""
         "|\"); } $eaPg[6] = \"again\"; for (%i = 4; %i < 7; %i++) { %v = $eaPg[%i]; echo(%i SPC %v @ \"|\"); }"
         " export(\"$eaP*\");",
         "0,0;3,1;6,2;\n0,0;3,1;\nfar\n|\n4 \n5 named\n6 \n|\n|h\n|\n4 |\n5 |\n6 |\n4 |\n5 |\n6 again|\n$eaPg6 = \"again\";\n"
         "$eaPh3 = \"h\";\n$eaPr5 = \"other\";\n"},
    };
    expectEveryExecutorPrints(cases);
}

// Elements read as texts, their names never written: joined, compared by
// $= and !$= and in a switch$, naming an object whose field is read or
// whose method is called, passed and returned, stored and measured; of one
// and two indexes, computed, of a base ending in a digit, of a row named by
// a text, of a local array; elements given constant and joined texts.
TEST(ExecutorAgreement, ElementsReadAsTextsGiveThePlainResult)
{
    const PrintCase cases[] = {
        {"function EaTxBox::tag(%this) { return \"box\" @ %this.level; } function eaTxArg(%a, %b) { return %"
         "a @ \"+\" @ %b; } function eaTxRet(%i) { return $eaTx[%i]; } function eaTx(%n) { for (%i = 0; %i <"
         " %n; %i++) { $eaTx[%i] = \"t\" @ %i; $eaTy[%i, %i + 1] = \"y\" @ %i; %l[%i] = %i * 1.5; $eaTz1[%i] ="
         " \"z\" @ %i; $eaTk[\"Kind\", %i] = \"k\" @ %i; $eaTo[%i] = new ScriptObject() { class = \"EaTxBox\"; lev"
         "el = %i; }; } %s = \"\"; for (%i = 0; %i < %n; %i++) { %j = %i + 1; %k = \"kind\"; %s = %s @ $eaTx[%"
         "i] @ $eaTx[%i + 1] @ \",\" @ $eaTy[%i, %j] @ \",\" @ %l[%i] @ %l[%j - 1] @ \",\" @ $eaTz1[%i] @ $eaTz1"
         "[%i + 0] @ \",\" @ $eaTk[%k, %i] @ \",\" @ ($eaTx[%i] $= \"T1\") @ ($eaTx[%i + 1] !$= \"t2\") @ \",\" @ $e"
         "aTo[%i].level @ $eaTo[%i].tag() @ \",\" @ eaTxArg($eaTx[%i], %l[%i]) @ eaTxRet(%i) @ \";\"; switch$ "
         "($eaTx[%i]) { case \"T0\": %s = %s @ \"zero\"; case \"t2\" or \"t3\": %s = %s @ \"two-three\"; default: %s"
         " = %s @ \"-\"; } %v = $eaTx[%i]; %w = strlen($eaTx[%i]) + strlen(%l[%i]); %s = %s @ %v @ %w @ \"|\";"
         " } for (%i = 0; %i < %n; %i++) $eaTo[%i].delete(); return %s; } echo(eaTx(4)); echo(eaTx(2)); ec"
         "ho($eaTx[9] @ \"|\" @ $eaTy[0, 0] @ \"|\" @ getVariable(\"$eaTx3\") @ \"|\" @ $eaTk[\"KIND\", 1]);",
         "t0t1,y0,00,z0z0,k0,01,0box0,t0+0t0;zerot03|t1t2,y1,1.51.5,z1z1,k1,10,1box1,t1+1.5t1;-t15|t2t3,y2"
         ",33,z2z2,k2,01,2box2,t2+3t2;two-threet23|t3,y3,4.54.5,z3z3,k3,01,3box3,t3+4.5t3;two-threet35|\nt0"
         "t1,y0,00,z0z0,k0,01,0box0,t0+0t0;zerot03|t1t2,y1,1.51.5,z1z1,k1,10,1box1,t1+1.5t1;-t15|\n||t3|k1\n"},
        {"function eaSt(%n) { for (%i = 0; %i < %n; %i++) { $eaSt[%i] = \"c\" @ %i; $eaSt[%i + 10] = \"k\"; $e"
         "aSu[%i, %i] = \"u\"; %l[%i] = \"l\"; %l[%i + 1] = $eaSt[%i] @ \"-\" @ %l[%i]; $eaSv1[%i] = $eaSu[%i, %"
         "i] @ $eaSt[%i + 10]; $eaSw[\"r\", %i] = \"w\" @ $eaSt[%i]; } %s = \"\"; for (%i = 0; %i < %n; %i++) %s"
         " = %s @ $eaSt[%i] @ $eaSt[%i + 10] @ $eaSu[%i, %i] @ %l[%i + 1] @ $eaSv1[%i] @ $eaSw[\"R\", %i] @ "
         "\";\"; return %s; } echo(eaSt(3)); export(\"$eaSt*\"); export(\"$eaSu*\"); export(\"$eaSv*\"); export(\"$"
         "eaSw*\");",
         "c0kulukwc0;c1kulukwc1;c2kuc2-lukwc2;\n$eaSt0 = \"c0\";\n$eaSt1 = \"c1\";\n$eaSt10 = \"k\";\n$eaSt11 = \"k\";"
         "\n$eaSt12 = \"k\";\n$eaSt2 = \"c2\";\n$eaSu0_0 = \"u\";\n$eaSu1_1 = \"u\";\n$eaSu2_2 = \"u\";\n$eaSv10 = \"uk\";\n$"
         "eaSv11 = \"uk\";\n$eaSv12 = \"uk\";\n$eaSwr_0 = \"wc0\";\n$eaSwr_1 = \"wc1\";\n$eaSwr_2 = \"wc2\";\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, ElementsOfBasesEndingInADigitGiveThePlainResult)
{
    const PrintCase cases[] = {
        {"function eaDb(%n) { for (%i = 0; %i < %n; %i++) { $eaDb1[%i] = %i + 0.5; %q1[%i] = %i * 2; %q1[%"
         "i + 1] += 1; $eaDz0[%i] = %i; $eaDl1234567[%i] = %i; $eaDm4[%i + 194300] = %i; } %s = 0; %t = \"\""
         "; for (%i = 0; %i < %n; %i++) { %s += $eaDb1[%i] + %q1[%i] + %q1[%i + 1] + $eaDz0[%i] + $eaDm4[%"
         "i + 194300]; %c = $eaDb1[%i]; %d = %q1[%i + 1]; %t = %t @ %c @ \",\" @ %d @ \",\" @ $eaDl1234567[%i]"
         " @ \";\"; } %q1[%n + 5] = %u1[%n]; %w = %u1[%n] + %u1[%n + 1]; return %s SPC %t SPC %q15 SPC %q[15"
         "] SPC %q1[%n + 5] @ \"|\" @ %w; } echo(eaDb(12)); echo($eaDb[15] SPC $eaDb111 SPC getVariable(\"$ea"
         "Db17\") SPC isDefined(\"$eaDb1[12]\") SPC $eaDz05 SPC $eaDz0[5] SPC $eaDm4194304 SPC $eaDm4[194304]"
         " SPC $eaDl12345671); $eaDb[110] = \"set\"; echo(eaDb(11)); echo($eaDb110); deleteVariables(\"$eaDb1"
         "1*\"); echo($eaDb[110] @ \"|\" @ $eaDb1[10] @ \"|\" @ eaDb(2)); export(\"$eaDb1*\"); export(\"$eaDz*\");",
         "469 0.5,2,0;1.5,4,1;2.5,6,2;3.5,8,3;4.5,10,4;5.5,12,5;6.5,14,6;7.5,16,7;8.5,18,8;9.5,20,9;10.5,2"
         "2,10;11.5,1,11; 10 10 |0\n5.5 11.5 7.5 0 5 5 4 4 1\n391.5 0.5,2,0;1.5,4,1;2.5,6,2;3.5,8,3;4.5,10,4"
         ";5.5,12,5;6.5,14,6;7.5,16,7;8.5,18,8;9.5,20,9;10.5,1,10; 10 10 |0\n10.5\n||9 0.5,2,0;1.5,1,1;   |0"
         "\n$eaDb10 = 0.5;\n$eaDb11 = 1.5;\n$eaDb12 = 2.5;\n$eaDb13 = 3.5;\n$eaDb14 = 4.5;\n$eaDb15 = 5.5;\n$eaDb"
         "16 = 6.5;\n$eaDb17 = 7.5;\n$eaDb18 = 8.5;\n$eaDb19 = 9.5;\n$eaDz00 = 0;\n$eaDz01 = 1;\n$eaDz010 = 10;\n"
         "$eaDz011 = 11;\n$eaDz02 = 2;\n$eaDz03 = 3;\n$eaDz04 = 4;\n$eaDz05 = 5;\n$eaDz06 = 6;\n$eaDz07 = 7;\n$ea"
         "Dz08 = 8;\n$eaDz09 = 9;\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, ElementsFoundByBaseAndNumberMeetTheirNames)
{
    // Elements with constant indexes and of bases ending in digits, local
    // and global, written and read beside their names (as written, in
    // other cases of letters, by getVariable, eval and export), with
    // indexes that name other variables ("01", "07", 1.0, "-1") and joined
    // numbers that are never split (a leading zero, eight digits, 2^22),
    // deleted by pattern and made again.
    const PrintCase cases[] = {
        {"function eaKLoc(%n) { %a[0] = 4; %a[\"2\"] = \"two\"; %a[01] = 7; %a[\"01\"] = \"z\"; %A[3] = %a[0] "
         "+ %a[1]; %s = %a0 @ \",\" @ %a[2] @ \",\" @ %a1 @ \",\" @ %a[1] @ \",\" @ %a01 @ \",\" @ %a[\"01\"] "
         "@ \",\" @ %a3 @ \",\" @ %a[1.0] @ \",\" @ %a[\"-1\"] @ \"|\"; %a[0]++; %a[0] += 10; %a[3] = %a[0]; %"
         "a[4] = %a[3]; %s = %s @ %a[4] @ \",\" @ %a4 @ \",\" @ %a[5] @ \"|\"; %p1[0] = 1; %p1[5] = 2; %p[15] "
         "= %p[15] + 3; %p0[5] = 9; %s = %s @ %p[10] @ %p10 @ %p1[0] @ \",\" @ %p15 @ %p1[5] @ \",\" @ %p[5] @"
         " \",\" @ %p05 @ %p0[5] @ \"|\"; return %s; } echo(eaKLoc(1)); echo(eaKLoc(2)); $eaKa[0] = 1; $eaKa[7"
         "] = \"seven\"; $eaKa[\"07\"] = \"oh\"; $EaKa[12] = 12; $eaKa[4194303] = \"top\"; $eaKa[4194304] = \""
         "over\"; echo($eaKa0 @ \",\" @ $eaKa[07] @ \",\" @ $eaKa07 @ \",\" @ $eaka[12] @ \",\" @ getVariable("
         "\"$eaKa12\") @ \",\" @ $eaKa4194303 @ \",\" @ $eaKa[4194304] @ \",\" @ $eaKa[\"4194303\"]); $eaKa[7]"
         "++; $eaKa[0] = $eaKa[7]; eval(\"$eaKa[3] = $eaKa0 * 2;\"); echo($eaKa3 @ \",\" @ $eaKa[3] @ \",\" @ "
         "$eaKa[0]); $eaKb1[0] = \"b10\"; $eaKb1[23] = \"b123\"; $eaKb[10] = $eaKb[10] @ \"!\"; $eaKb123456[7]"
         " = \"long\"; $eaKb123456[78] = \"longer\"; $eaKm4[194304] = \"m\"; $eaKz0[3] = \"z\"; echo($eaKb10 @"
         " \",\" @ $eaKb1[0] @ \",\" @ $eaKb[123] @ \",\" @ $eaKb1234567 @ \",\" @ $eaKb[1234567] @ \",\" @ $e"
         "aKb12345678 @ \",\" @ $eaKb123456[78] @ \",\" @ $eaKm4194304 @ \",\" @ $eaKm[4194304] @ \",\" @ $eaK"
         "z03 @ \",\" @ $eaKz[3] @ \",\" @ $eaKz0[3]); function eaKDigits(%n) { for (%i = 0; %i < %n; %i++) { "
         "$eaKc1[%i] = %i; $eaKc1[%i + 1] = $eaKc1[%i] + 1; } %s = \"\"; for (%i = 0; %i < %n + 1; %i++) %s = "
         "%s @ $eaKc1[%i] @ \",\"; return %s @ $eaKc[10] @ $eaKc1[0] @ $eaKc10; } echo(eaKDigits(12)); deleteV"
         "ariables(\"$eaKc1*\"); echo(eaKDigits(0) @ \"|\" @ $eaKc[11] @ \"|\" @ $eaKc1[1] @ \"|\" @ $eaKc[2])"
         "; deleteVariables(\"$eaKa*\"); echo($eaKa[0] @ \"|\" @ $eaKa[7] @ \"|\" @ $eaKa07 @ \"|\"); $eaKa[0]"
         " = \"again\"; echo($eaKa0); export(\"$eaKb*\");",
         "4,two,7,7,z,z,11,7,|15,15,|111,55,,99|\n4,two,7,7,z,z,11,7,|15,15,|111,55,,99|\n1,seven,oh,12,12,top"
         ",over,top\n2,2,1\nb10!,b10!,b123,long,long,longer,longer,m,m,z,,z\n0,1,2,3,4,5,6,7,8,9,10,11,12,000"
         "\n,|||\n|||\nagain\n$eaKb10 = \"b10!\";\n$eaKb123 = \"b123\";\n$eaKb1234567 = \"long\";\n$eaKb123456"
         "78 = \"longer\";\n"},
        // Arrays read in turn, many at once, their pages made while
        // another is read and deleted by pattern between; local arrays of
        // calls in turn; two-index elements whose first index is a text
        // passed to the function (digits, a leading zero, empty, a "_", a
        // text too long to join at once).
        {"function eaNFill(%n) { for (%i = 0; %i < %n; %i++) { $eaNa[%i] = %i; $eaNb[%i] = %i * 2; $eaNc[%i] ="
         " \"c\" @ %i; } } function eaNRead(%n) { %s = \"\"; for (%i = 0; %i < %n; %i++) { %s = %s @ $eaNa[%i]"
         " @ $eaNb[%i] @ $eaNc[%i] @ $eaNd[%i] @ \",\"; } return %s; } function eaNMany(%n) { for (%i = 0; %i "
         "< %n; %i++) { $eaNm0x[%i] = 0; $eaNm1x[%i] = 1; $eaNm2x[%i] = 2; $eaNm3x[%i] = 3; $eaNm4x[%i] = 4; $"
         "eaNm5x[%i] = 5; $eaNm6x[%i] = 6; $eaNm7x[%i] = 7; $eaNm8x[%i] = 8; $eaNm9x[%i] = 9; $eaNmax[%i] = \""
         "a\"; $eaNmbx[%i] = \"b\"; $eaNmcx[%i] = \"c\"; $eaNmdx[%i] = \"d\"; $eaNmex[%i] = \"e\"; $eaNmfx[%i]"
         " = \"f\"; $eaNmgx[%i] = \"g\"; $eaNmhx[%i] = \"h\"; } %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s"
         " @ $eaNm0x[%i] @ $eaNm1x[%i] @ $eaNm2x[%i] @ $eaNm3x[%i] @ $eaNm4x[%i] @ $eaNm5x[%i] @ $eaNm6x[%i] @"
         " $eaNm7x[%i] @ $eaNm8x[%i] @ $eaNm9x[%i] @ $eaNmax[%i] @ $eaNmbx[%i] @ $eaNmcx[%i] @ $eaNmdx[%i] @ $"
         "eaNmex[%i] @ $eaNmfx[%i] @ $eaNmgx[%i] @ $eaNmhx[%i] @ \",\"; return %s; } function eaNLocal(%n, %d)"
         " { for (%i = 0; %i < %n; %i++) { %p[%i] = %i + %d; %q[%i] = %i - %d; } %s = \"\"; for (%i = 0; %i < "
         "%n + 1; %i++) %s = %s @ %p[%i] @ \"/\" @ %q[%i] @ \"/\" @ %r[%i] @ \",\"; return %s; } eaNFill(4); e"
         "cho(eaNRead(5)); $eaNd[2] = \"d\"; deleteVariables(\"$eaNb*\"); echo(eaNRead(4) @ $eaNb1 @ \"|\" @ g"
         "etVariable(\"$eaNa3\")); $eaNb3 = \"named\"; $EANC[1] = \"C\"; echo(eaNRead(4)); deleteVariables(\"$"
         "eaN*\"); echo(eaNRead(3) @ \"|\"); eaNFill(2); echo(eaNRead(3)); echo(eaNMany(3)); deleteVariables("
         "\"$eaNm5*\"); echo(eaNMany(2) @ $eaNm5x2); echo(eaNLocal(3, 10)); echo(eaNLocal(2, 1)); echo(eaNLoca"
         "l(0, 1)); function eaRFill(%k, %n) { for (%i = 0; %i < %n; %i++) $eaR[%k, %i] = %k @ %i; } function "
         "eaRRead(%k, %n) { %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s @ $eaR[%k, %i] @ \",\"; return %s; "
         "} eaRFill(\"r\", 3); eaRFill(\"05\", 2); eaRFill(\"\", 2); eaRFill(\"5\", 2); eaRFill(\"R\", 1); eaR"
         "Fill(\"a_b\", 2); eaRFill(\"long-text-of-a-row-name-made-to-pass-what-a-joined-name-can-hold\", 2); "
         "echo(eaRRead(\"r\", 4) @ eaRRead(\"05\", 3) @ eaRRead(\"\", 2) @ eaRRead(\"5\", 2) @ eaRRead(5, 2) @"
         " eaRRead(\"a_b\", 2) @ eaRRead(\"long-text-of-a-row-name-made-to-pass-what-a-joined-name-can-hold\","
         " 2)); echo($eaRr_0 @ $eaRr_1 @ \",\" @ $eaR05_1 @ \",\" @ $eaR_1 @ \",\" @ $eaR5_0 @ \",\" @ $eaR[\""
         "5\", 1] @ \",\" @ getVariable(\"$eaRa_b_1\") @ \",\" @ $eaR[r, 2] @ \",\" @ $eaR[\"long-text-of-a-ro"
         "w-name-made-to-pass-what-a-joined-name-can-hold\", 1]); deleteVariables(\"$eaR0*\"); deleteVariables"
         "(\"$eaRr_1\"); echo(eaRRead(\"05\", 2) @ eaRRead(\"r\", 3)); export(\"$eaR5*\");",
         "00c0,12c1,24c2,36c3,,\n0c0,1c1,2c2d,3c3,|3\n0c0,1C,2c2d,3namedc3,\n,,,|\n00c0,12c1,,\n0123456789abcd"
         "efgh,0123456789abcdefgh,0123456789abcdefgh,\n0123456789abcdefgh,0123456789abcdefgh,\n10/-10/,11/-9/,"
         "12/-8/,//,\n1/-1/,2/0/,//,\n//,\nR0,r1,r2,,050,051,,0,1,50,51,50,51,a_b0,a_b1,long-text-of-a-row-nam"
         "e-made-to-pass-what-a-joined-name-can-hold0,long-text-of-a-row-name-made-to-pass-what-a-joined-name-"
         "can-hold1,\nR0r1,051,1,50,51,a_b1,r2,long-text-of-a-row-name-made-to-pass-what-a-joined-name-can-hol"
         "d1\n,,R0,,r2,\n$eaR5_0 = 50;\n$eaR5_1 = 51;\n"},
        // Elements indexed by other elements and by globals holding
        // numbers of every kind (whole, fractional, negative, a leading
        // zero's text, a million, 2^22, an exponent), of a base ending in a
        // digit, deleted by pattern and read by their names.
        {"function eaVFill(%n) { for (%i = 0; %i < %n; %i++) { $eaVa[%i] = %n - 1 - %i; $eaVb[%i] = \"b\" @ %i"
         "; } } function eaVRead(%n) { %s = \"\"; for (%i = 0; %i < %n; %i++) { %s = %s @ $eaVb[$eaVa[%i]] @ "
         "\",\"; $eaVc[$eaVa[%i]] = %i; } return %s @ $eaVc[0] @ $eaVc[%n - 1]; } eaVFill(5); echo(eaVRead(5))"
         "; $eaVn = 3; echo($eaVb[$eaVn] @ \"|\" @ $eaVa[$eaVn]); $eaVn = 2.5; $eaVb[\"2.5\"] = \"half\"; echo"
         "($eaVb[$eaVn]); $eaVn = -1; $eaVb[-1] = \"neg\"; echo($eaVb[$eaVn] @ $eaVb[\"-1\"]); $eaVn = \"03\";"
         " $eaVb03 = \"lead\"; echo($eaVb[$eaVn]); $eaVn = 1000000; $eaVb[1000000] = \"m\"; echo($eaVb[$eaVn] "
         "@ $eaVb1000000); $eaVn = 4194304; $eaVb[$eaVn] = \"big\"; echo($eaVb4194304 @ $eaVb[4194304]); $eaVn"
         " = 1e3; echo($eaVb[$eaVn] @ \"|\" @ $eaVn); $eaVd1[$eaVa[4]] = \"d\"; $eaVn = 4; $eaVd1[$eaVn] = \"d"
         "4\"; echo($eaVd10 @ $eaVd1[0] @ \",\" @ $eaVd14 @ $eaVd[14]); deleteVariables(\"$eaVb*\"); echo(eaVR"
         "ead(5)); $eaVa3 = \"x\"; echo($eaVb[$eaVa3] @ \"|\" @ getVariable(\"$eaVc\" @ $eaVa[0])); function e"
         "aVLoc(%n) { for (%i = 0; %i < %n; %i++) { %p[%i] = %n - 1 - %i; %q[%p[%i]] = %i * 10; } %s = \"\"; f"
         "or (%i = 0; %i < %n; %i++) %s = %s @ %q[%p[%i]] @ %q[$eaVa[%i]] @ \",\"; return %s; } echo(eaVLoc(3)"
         "); echo(eaVLoc(5));",
         "b4,b3,b2,b1,b0,40\nb3|1\nhalf\nnegneg\nlead\nmm\nbigbig\n|1000\ndd,d4d4\n,,,,,40\n|0\n0,10,200,\n00,"
         "1010,2020,30,4040,\n"},
        // Eighteen arrays and the rows of a two-index one read in turn,
        // past their first pages, some deleted by pattern and made again
        // by name.
        {"function eaWFill(%from, %to) { for (%i = %from; %i < %to; %i++) for (%b = 0; %b < 20; %b++) $eaW[%b,"
         " %i] = %b * 1000 + %i; for (%i = %from; %i < %to; %i++) { $eaWa[%i] = %i; $eaWb[%i] = -%i; $eaWc[%i]"
         " = %i * 2; $eaWd[%i] = %i * 3; $eaWe[%i] = %i * 4; $eaWf[%i] = %i * 5; $eaWg[%i] = %i * 6; $eaWh[%i]"
         " = %i * 7; $eaWi[%i] = %i * 8; $eaWj[%i] = %i * 9; $eaWk[%i] = %i * 10; $eaWl[%i] = %i * 11; $eaWm[%"
         "i] = %i * 12; $eaWn[%i] = %i * 13; $eaWo[%i] = %i * 14; $eaWp[%i] = %i * 15; $eaWq[%i] = %i * 16; $e"
         "aWr[%i] = %i * 17; } } function eaWSum(%from, %to) { %s = 0; for (%i = %from; %i < %to; %i++) %s += "
         "$eaWa[%i] + $eaWb[%i] + $eaWc[%i] + $eaWd[%i] + $eaWe[%i] + $eaWf[%i] + $eaWg[%i] + $eaWh[%i] + $eaW"
         "i[%i] + $eaWj[%i] + $eaWk[%i] + $eaWl[%i] + $eaWm[%i] + $eaWn[%i] + $eaWo[%i] + $eaWp[%i] + $eaWq[%i"
         "] + $eaWr[%i] + $eaW[%i % 20, %i]; return %s; } eaWFill(0, 3); eaWFill(600, 603); eaWFill(1500, 1502"
         "); echo(eaWSum(0, 3) SPC eaWSum(600, 603) SPC eaWSum(1500, 1502) SPC eaWSum(3, 5)); deleteVariables("
         "\"$eaWk6*\"); deleteVariables(\"$eaWb*\"); echo(eaWSum(600, 603) SPC $eaWk601 @ \"|\" @ $eaWc[601] @"
         " \"|\" @ $eaW[7, 1501] @ \"|\" @ $eaW7_1501); $eaWk[601] = 1; $eaWb1500 = 5; echo(eaWSum(600, 603) S"
         "PC eaWSum(1500, 1502)); export(\"$eaWk*\");",
         "3459 278859 460153 0\n262632 |1202|8501|8501\n262633 463159\n$eaWk0 = 0;\n$eaWk1 = 10;\n$eaWk1500 = "
         "15000;\n$eaWk1501 = 15010;\n$eaWk2 = 20;\n$eaWk601 = 1;\n"},
        // Rows named by texts read in turn: texts alike but for a letter,
        // in other cases of letters, empty, of 23 and 24 characters; an
        // element deleted by name and made again, a row deleted by pattern.
        {"function eaXFill(%k, %n) { for (%i = 0; %i < %n; %i++) $eaX[%k, %i] = %k @ %i; } function eaXRead(%k"
         ", %n) { %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s @ $eaX[%k, %i] @ \",\"; return %s; } function"
         " eaXTurns(%a, %b, %n) { %s = \"\"; for (%i = 0; %i < %n; %i++) %s = %s @ $eaX[%a, %i] @ $eaX[%b, %i]"
         " @ \",\"; return %s; } eaXFill(\"abc\", 3); eaXFill(\"axc\", 3); eaXFill(\"ABC\", 2); eaXFill(\"twen"
         "ty-three-characters\", 2); eaXFill(\"twenty-four-characters!!\", 2); eaXFill(\"\", 2); echo(eaXTurns"
         "(\"abc\", \"axc\", 4) @ \"|\" @ eaXTurns(\"aBc\", \"twenty-three-characters\", 3) @ \"|\" @ eaXTurns"
         "(\"twenty-four-characters!!\", \"\", 3)); deleteVariables(\"$eaXabc_1\"); echo(eaXTurns(\"abc\", \"a"
         "xc\", 3) @ \"|\" @ $eaXabc_1 @ \"|\" @ $eaXaxc_1); eaXFill(\"abc\", 2); $eaXaxc_2 = \"named\"; echo("
         "eaXTurns(\"abc\", \"axc\", 3)); deleteVariables(\"$eaX*\"); echo(eaXTurns(\"abc\", \"axc\", 2) @ \"|"
         "\"); eaXFill(\"axc\", 1); echo(eaXRead(\"axc\", 2) @ eaXRead(\"AXC\", 1));",
         "ABC0axc0,ABC1axc1,abc2axc2,,|ABC0twenty-three-characters0,ABC1twenty-three-characters1,abc2,|twenty-"
         "four-characters!!00,twenty-four-characters!!11,,\nABC0axc0,axc1,abc2axc2,||axc1\nabc0axc0,abc1axc1,a"
         "bc2named,\n,,|\naxc0,,axc0,\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, ElementsKeptAsTheirFloatsMeetEveryOtherUse)
{
    // Arrays filled with numbers and flags (kept as floats in their slots
    // until something needs an entry), then changed by operations on the
    // element ("+=", "*=", "++"), stored with ints a float would not keep
    // (a million, 2^24 + 1, -1), read past their end, by name, by
    // getVariable, eval and export, through another case of the base,
    // copied and swapped by computed indexes, deleted by pattern and filled
    // again; sparse, far, negative and leading-zero indexes; an element
    // holding a text stored a number and the other way round; an element
    // made by name, then by number; copies of elements into variables and
    // elements, one whose target's index calls a function changing the
    // copied element before the copy is stored, copies of a text and of
    // ints a float would not keep.
    const PrintCase cases[] = {
        {"function eflFill(%n) { for (%i = 0; %i < %n; %i++) $eflA[%i] = %i * 2; for (%i = 0; %i < %n; %i++) $eflB"
         "[%i] = %i + 0.5; for (%i = 0; %i < %n; %i++) $eflF[%i] = true; } function eflSum(%n) { %s = 0; for (%i ="
         " 0; %i < %n; %i++) { %s = %s + $eflA[%i] + $eflB[%i]; if ($eflF[%i]) %s++; } return %s; } function eflOp"
         "s(%n) { for (%i = 0; %i < %n; %i++) { $eflA[%i] += 3; $eflB[%i] *= 2; $eflA[%i]++; $eflF[%i] = %i % 2 =="
         " 0; } } function eflBig(%n) { for (%i = 0; %i < %n; %i++) $eflC[%i] = %i; $eflC[1] = 999999; $eflC[2] = "
         "1000000; $eflC[3] = 16777217; $eflC[0] = -1; $eflC[4] = 1234567 * 10; $eflC[6] = 7 / 2; } function eflPa"
         "st(%n) { %s = \"\"; for (%i = %n - 2; %i < %n + 2; %i++) %s = %s @ $eflA[%i] @ \",\" @ ($eflB[%i] + 1) @"
         " \",\"; return %s; } eflFill(5); echo(eflSum(5)); eflOps(5); echo(eflSum(5) SPC $eflA[4] SPC $eflB[4] SP"
         "C $eflA4 SPC getVariable(\"$eflB3\") SPC $eflF1 @ $eflF[2]); eflBig(6); echo($eflC[0] SPC $eflC[1] SPC $"
         "eflC[2] SPC $eflC[3] SPC $eflC[4] SPC $eflC[5] SPC $eflC5 SPC $eflC6); echo(eflPast(5)); echo($eflA5 @ "
         "\"|\" @ $eflB6 @ \"|\"); $eflS[4000000] = 1.5; $eflS[3] = 2; $eflS[5000000] = 3; $eflS[-2] = 4; $eflS[\""
         "03\"] = 5; echo($eflS4000000 SPC $eflS[4000000] SPC $eflS3 SPC $eflS[5000000] SPC $eflS5000000 SPC getVa"
         "riable(\"$eflS-2\") SPC $eflS[\"-2\"] SPC $eflS03 SPC $eflS[3]); function eflD(%n) { for (%i = 0; %i < %"
         "n; %i++) $eflD[%i] = %i + 10; } eflD(3); $eflD[\"01\"] = 8; echo($eflD1 SPC $eflD01 SPC $eflD[01] SPC $e"
         "flD[\"1\"] SPC $eflD[\"01\"]); function eflT(%n) { for (%i = 0; %i < %n; %i++) $eflT[%i] = %i / 4; } $ef"
         "lT[2] = \"two\"; eflT(4); echo($eflT[2] SPC $eflT2 SPC $eflT[3]); $eflT[3] = \"x\"; $eflT[1] = $eflT[1] "
         "@ \"y\"; echo($eflT3 SPC $eflT[1] SPC $eflT[0]); function eflG(%n) { %s = 0; for (%i = 0; %i < %n; %i++)"
         " %s += $EFLt[%i] * 4; return %s; } echo(eflG(3)); eflFill(3); deleteVariables(\"$eflA*\"); echo(eflSum(3"
         ") SPC $eflA[1] @ \"|\"); eflFill(2); echo(eflSum(3)); export(\"$eflB*\"); $eflE1 = 5; function eflE(%n) "
         "{ for (%i = 0; %i < %n; %i++) $eflE[%i] = $eflE[%i] + 1; } eflE(3); echo($eflE0 SPC $eflE1 SPC $eflE[2])"
         "; eval(\"$eflE[1] = $eflE1 * 3;\"); echo($eflE[1] SPC getVariable(\"$eflE\" @ 1)); function eflSwap(%n) "
         "{ %s = \"\"; for (%i = 0; %i + 1 < %n; %i++) { %t = $eflB[%i]; $eflB[%i] = $eflB[%i + 1]; $eflB[%i + 1] "
         "= %t; if ($eflB[%i + 1] > $eflB[%i]) $eflW[%i] = %i; %s = %s @ $eflB[%i] @ $eflW[%i] @ \",\"; } return %"
         "s; } echo(eflSwap(5)); echo(eflSwap(5)); function eflSet(%i) { $eflK[%i] = 99; return %i + 1; } function"
         " eflCopy(%n) { for (%i = 0; %i < %n; %i++) $eflK[%i] = %i; %t = $eflK[1]; $eflK[0] = $eflK[2]; $eflK[efl"
         "Set(2)] = $eflK[2]; $eflK[4] = %t; %u = $eflK[3]; $eflK[%n] = \"t\"; $eflK[1] = $eflK[%n]; $eflK[%n + 1]"
         " = $eflK[0]; %s = \"\"; for (%i = 0; %i <= %n + 1; %i++) %s = %s @ $eflK[%i] @ \",\"; return %s @ %t @ %"
         "u; } echo(eflCopy(5)); $eflK[0] = 1000000; $eflK[2] = $eflK[0]; $eflK[3] = -1; $eflK[4] = $eflK[3]; echo"
         "($eflK2 SPC $eflK4);",
         "37.5\n68 12 9 12 7 01\n-1 999999 1000000 16777217 1.23457e+07 5 5 3.5\n10,8,12,10,,1,,1,\n||\n1.5 1.5 2 "
         "3 3 4 4 5 2\n11 8 11 11 8\n0.5 0.5 0.75\nx 0.25y 0\n3\n7.5 |\n9.5\n$eflB0 = 0.5;\n$eflB1 = 1.5;\n$eflB2 "
         "= 2.5;\n$eflB3 = 7;\n$eflB4 = 9;\n1 6 1\n18 18\n1.5,2.5,7,9,\n2.5,7,9,0.53,\n2,t,99,99,1,t,2,199\n100000"
         "0 -1\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, ABoundedRunEndsAtTheSameTurnUnderEveryExecutor)
{
    const char* const scripts[] = {
        "for (%i = 0; %i < 1e30; %i++) if (%i % 300 == 0) echo(%i);",
        "function eaSpin(%n) { %s = 0; while (1) %s = %s + %n; return %s; } echo(eaSpin(1));",
        "function eaFill() { for (%i = 0; %i < 1e30; %i++) $eaT[%i] = %i; } eaFill(); echo($eaT5);",
        "function eaSum() { for (%i = 0; %i < 1e30; %i++) %s += %i; return %s; } echo(eaSum());",
        "function eaAbs() { for (%i = 0; %i < 1e30; %i++) %s += mAbs(-%i); return %s; } echo(eaAbs());",
        "function eaHalfAbs() { for (%i = 0; %i <= 1e30; %i += 0.5) %s += mAbs(-%i); return %s; } "
        "echo(eaHalfAbs());",
        "function eaHalve() { for (%i = 0; %i < 1e30; %i++) %s = %s * 0.5 + %i; return %s; } "
        "echo(eaHalve());",
        "function eaModSum() { for (%i = 0; %i < 1e30; %i++) %s = (%s + %i * 3) % 1000003; return %s; }"
        "echo(eaModSum());",
        // A float count stops growing at 2^24: the loop never ends.
        "function eaStall() { for (%i = 16777210; %i < 16777220; %i++) %s += 1; return %s; } "
        "echo(eaStall());",
        "function eaTwice(%n) { if (%n <= 0) return 1; return eaTwice(%n - 1) + eaTwice(%n - 1); }"
        "echo(eaTwice(6)); echo(eaTwice(40));",
        "function eaFib(%n) { if (%n < 2) return %n; return eaFib(%n - 1) + eaFib(%n - 2); }"
        "echo(eaFib(10)); echo(eaFib(40));",
        "function eaStep(%n) { return %n + 1; } for (%i = 0; %i < 1e30; %i = eaStep(%i)) if (%i % 250 == 0) "
        "echo(%i);",
        "function eaCases() { for (%i = 0; %i < 1e30; %i++) { switch (%i % 3) { case 0: %s += 1; case 1:"
        " %s -= 1; default: %s += 2; } if (%i % 200 == 0 && %s > 0) echo(%s); } } eaCases();",
        "function eaWhile() { %i = 0; while (%i >= 0 && %i * 2 < 1e30 || %i < 0) %i++; return %i; }"
        "echo(eaWhile());",
        "function EaBdBox::level(%this) { return %this.level; } function EaBdBox::plus(%this, %x) {"
        "return %x + 1; } %b = new SimObject() { class = \"EaBdBox\"; level = 3; };"
        "for (%i = 0; %i < 1e30; %i++) { %v = %b.level(); %w = %b.plus(%i); if (%i % 100 == 0) "
        "echo(%v SPC %w); }",
    };
    const std::string ended =
        "CodeBlock::execute - the script run took more loop turns and calls than allowed; the "
        "script run ends\n";
    const std::vector<test::Executors> executors = test::allExecutors();
    // The bound is of turns in all: each script gets it anew.
    const std::vector<std::vector<std::string>> outputs =
        runUnderEveryExecutor(std::vector<std::string>(std::begin(scripts), std::end(scripts)),
                              [] { ScriptRunBudget::setTurns(1000); });
    ScriptRunBudget::setTurns(0);
    for (std::size_t i = 0; i < std::size(scripts); ++i)
    {
        const std::string& plain = outputs[0][i];
        EXPECT_NE(plain.find(ended), std::string::npos) << scripts[i] << "\n" << plain;
        for (std::size_t e = 1; e < executors.size(); ++e)
            EXPECT_EQ(outputs[e][i], plain) << scripts[i] << " (" << executors[e].describe() << ")";
    }
    // Unbounded again, a run goes on as long as it needs.
    EXPECT_EQ(test::runUnder({}, "for (%i = 0; %i < 5000; %i++) %s += 1; echo(%s);"), "5000\n");
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST(ExecutorAgreement, AFilterOfNativesKeepsRunsToScriptUnderEveryExecutor)
{
    // Only echo and strlen pass: every other native gives the empty text
    // without running, a declaration makes no object (and gives 0, as one
    // that fails does), script functions run.
    auto filter = [](InternedString name)
    {
        return !name.isNull() &&
               (strcasecmp(name.c_str(), "echo") == 0 || strcasecmp(name.c_str(), "strlen") == 0);
    };
    const struct
    {
        const char* script;
        const char* printed;
    } cases[] = {
        {"function eaNf(%n) { if (%n < 2) return %n; return eaNf(%n - 1) + eaNf(%n - 2); } echo(eaNf(12));",
         "144\n"},
        {"for (%i = 0; %i < 3; %i++) %s = %s @ strlen(\"ab\") @ getWordCount(\"a b\"); echo(%s);", "222\n"},
        {"for (%i = 0; %i < 50; %i++) %s += mFloor(%i + 0.5) + strlen(\"abc\"); echo(%s);", "150\n"},
        {"%o = new ScriptObject(eaNfObject) { f = 1; }; echo(\"[\" @ %o @ \"]\" SPC isObject(eaNfObject));",
         "[0] \n"},
        {"echo(\"[\" @ call(\"strlen\", \"abcd\") @ eval(\"echo(1);\") @ \"]\");", "[]\n"},
    };
    std::vector<std::string> scripts;
    for (const auto& c : cases)
        scripts.push_back(c.script);
    ScriptRunBudget::setNativeFilter(filter);
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor(scripts);
    ScriptRunBudget::setNativeFilter(nullptr);
    const std::vector<test::Executors> executors = test::allExecutors();
    for (std::size_t e = 0; e < executors.size(); ++e)
        for (std::size_t i = 0; i < scripts.size(); ++i)
            EXPECT_EQ(outputs[e][i], cases[i].printed)
                << scripts[i] << " (" << executors[e].describe() << ")";
    // Without a filter every native runs again.
    EXPECT_EQ(test::runUnder({}, "echo(getWordCount(\"a b c\"));"), "3\n");
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// More functions and methods than a handful, called in turn from one loop,
// each answering for itself: functions of one file, methods of many classes
// chained on their objects (some with a body only the words run, one
// redefined half-way through the turns so that it gains one), each call
// finding the body its own name has now.
TEST(ExecutorAgreement, CallsOfManyFunctionsAndMethodsInTurnFindEachOne)
{
    constexpr int kFunctions = 40;
    constexpr int kClasses = 20;
    constexpr int kTurns = 3;
    std::string functions;
    std::string sum = "0";
    for (int n = 0; n < kFunctions; ++n)
    {
        functions += "function eaMf" + std::to_string(n) + "(%x) { return %x * " + std::to_string(n + 1) + " + " +
                     std::to_string(n) + "; }";
        sum += " + eaMf" + std::to_string(n) + "(%t)";
    }
    functions += "function eaMfAll(%t) { return " + sum + "; }";
    functions += "for (%t = 0; %t < " + std::to_string(kTurns) + "; %t++) {"
                 "if (%t == 2) eval(\"function eaMf5(%x) { return 1000; }\"); echo(eaMfAll(%t)); }";
    std::string methods = "$eaMmStep = 1;";
    for (int k = 0; k < kClasses; ++k)
    {
        const std::string name = "EaMm" + std::to_string(k);
        methods += "function " + name + "::self(%this) { %this.n = %this.n + $eaMmStep; return %this; }";
        methods += "function " + name + "::get(%this) { return %this.n * 100 + %this.v + " + std::to_string(k) + "; }";
        methods += "$eaMmObject" + std::to_string(k) + " = new ScriptObject() { class = \"" + name +
                   "\"; n = 0; v = " + std::to_string(10 * k) + "; };";
    }
    methods += "function eaMmTurn() { %s = 0; for (%k = 0; %k < " + std::to_string(kClasses) +
               "; %k++) { %o = $eaMmObject[%k]; %s += %o.self().get(); } return %s; }";
    methods += "for (%t = 0; %t < " + std::to_string(kTurns) + "; %t++) {"
               "if (%t == 2) eval(\"function EaMm3::self(%this) { %this.n = %this.n + 2; return %this; }\");"
               "echo(eaMmTurn()); }"
               "for (%k = 0; %k < " + std::to_string(kClasses) + "; %k++) $eaMmObject[%k].delete();";
    std::string functionsPrinted;
    std::string methodsPrinted;
    int counts[kClasses] = {};
    for (int t = 0; t < kTurns; ++t)
    {
        long long total = 0;
        for (int n = 0; n < kFunctions; ++n)
            total += t == 2 && n == 5 ? 1000 : t * (n + 1) + n;
        functionsPrinted += std::to_string(total) + "\n";
        total = 0;
        for (int k = 0; k < kClasses; ++k)
        {
            counts[k] += k == 3 && t == 2 ? 2 : 1;
            total += counts[k] * 100 + 10 * k + k;
        }
        methodsPrinted += std::to_string(total) + "\n";
    }
    const std::vector<test::Executors> executors = test::allExecutors();
    const std::vector<std::vector<std::string>> outputs = runUnderEveryExecutor({functions, methods});
    for (std::size_t e = 0; e < executors.size(); ++e)
    {
        EXPECT_EQ(outputs[e][0], functionsPrinted) << executors[e].describe();
        EXPECT_EQ(outputs[e][1], methodsPrinted) << executors[e].describe();
    }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// One call site on objects of two classes in turn, one method with a body
// that runs decoded and one without (it reads a global), each redefined
// to the other kind part-way, or a method and a native: every call runs
// the method its object has.
TEST(ExecutorAgreement, ACallSiteOnMethodsWithAndWithoutDecodedBodiesRunsEach)
{
    const PrintCase cases[] = {
        {"$eaNbStep = 100;"
         "function EaNbA::m(%this, %k) { return %this.v + %k + $eaNbStep; }"
         "function EaNbB::m(%this, %k) { return %this.v * %k; }"
         "$eaNbObject0 = new ScriptObject() { class = \"EaNbA\"; v = 10; };"
         "$eaNbObject1 = new ScriptObject() { class = \"EaNbB\"; v = 20; };"
         "function eaNbRun() { %s = \"\"; for (%i = 0; %i < 8; %i++) {"
         "if (%i == 4) eval(\"function EaNbA::m(%this, %k) { return %this.v - %k; }\");"
         "if (%i == 5) eval(\"function EaNbB::m(%this, %k) { return %this.v + $eaNbStep; }\");"
         "%o = $eaNbObject[%i % 2]; %r = %o.m(%i); %s = %s @ %r @ \";\"; } return %s; }"
         "echo(eaNbRun()); $eaNbObject0.delete(); $eaNbObject1.delete();",
         "110;20;112;60;6;120;4;120;\n"},
        // The same site on a method of a class, whose body runs decoded,
        // and on the native of that name an object without the class has.
        {"function EaNbC::getName(%this) { return %this.v * 3; }"
         "$eaNbNamed0 = new ScriptObject(EaNbNamedA) { class = \"EaNbC\"; v = 1; };"
         "$eaNbNamed1 = new ScriptObject(EaNbNamedB) { v = 2; };"
         "function eaNbNames() { %s = \"\"; for (%i = 0; %i < 6; %i++) {"
         "%o = $eaNbNamed[%i % 2]; %r = %o.getName(); %s = %s @ %r @ \";\"; } return %s; }"
         "echo(eaNbNames()); $eaNbNamed0.delete(); $eaNbNamed1.delete();",
         "3;EaNbNamedB;3;EaNbNamedB;3;EaNbNamedB;\n"},
    };
    expectEveryExecutorPrints(cases);
}

// Numbers natives of objects return, stored into locals and globals, in a
// function and at file level: the texts they print, negative ones too.
TEST(ExecutorAgreement, NumbersOfObjectNativesStoredReadAsTheirTexts)
{
    const PrintCase cases[] = {
        {"$eaNhSet = new SimSet(); $eaNhSet.add(new ScriptObject()); $eaNhSet.add(new ScriptObject());"
         "$eaNhOther = new ScriptObject();"
         "function eaNhRun(%set, %other) { %n = %set.getCount(); %m = %set.isMethod(\"getCount\");"
         "%k = %set.isMethod(\"eaNhMissing\"); $eaNhCount = %set.getCount(); %z = %set.getCount() - 2;"
         "%x = %set.getObjectIndex(%other); %y = %set.getObjectIndex(%set.getObject(1));"
         "echo(%n @ \",\" @ %m @ \",\" @ %k @ \",\" @ $eaNhCount @ \",\" @ %z @ \",\" @ %x @ \",\" @ %y);"
         "%i = %set.getObject(1); %j = %set.getObject(1).getId(); echo(%i == %j); }"
         "eaNhRun($eaNhSet, $eaNhOther);"
         "%set = $eaNhSet; %n = %set.getCount(); %x = %set.getObjectIndex($eaNhOther); echo(%n @ \",\" @ %x);"
         "$eaNhSet.getObject(0).delete(); $eaNhSet.getObject(0).delete(); $eaNhSet.delete(); $eaNhOther.delete();",
         "2,1,0,2,0,-1,1\n1\n2,-1\n"},
    };
    expectEveryExecutorPrints(cases);
}

// A call's parameters as the frame binds them: a name given twice (in any
// case) is one variable holding the last argument, missing arguments leave
// their parameters empty, extra ones are dropped, more parameters than a
// frame keeps apart go to its table, and eval and recursion see each
// call's own values.
TEST(ExecutorAgreement, ParametersOfEveryShapeHoldTheirArguments)
{
    const PrintCase cases[] = {
        {"function eaPaDup(%a, %a) { return %a; } function eaPaCase(%x, %X, %y) { return %x @ %y; }"
         "echo(eaPaDup(1, 2) @ \"|\" @ eaPaCase(\"p\", \"q\", \"r\") @ \"|\" @ eaPaDup(7));",
         "2|qr|7\n"},
        {"function eaPaFew(%a, %b, %c) { return %a @ \"|\" @ %b @ \"|\" @ %c; }"
         "echo(eaPaFew(1)); echo(eaPaFew(1, 2, 3, 4)); echo(eaPaFew(\"x\", 2.5, \"\"));"
         "function eaPaNone() { return \"none\"; } echo(eaPaNone(1, 2));",
         "1||\n1|2|3\nx|2.5|\nnone\n"},
        {"function eaPaMany(%p0, %p1, %p2, %p3, %p4, %p5, %p6, %p7, %p8, %p9, %p10, %p11, %p12, %p13,"
         "%p14, %p15, %p16, %p17) { %p16 += 100; return %p0 @ %p9 @ %p15 @ \"|\" @ %p16 @ \"|\" @ %p17; }"
         "echo(eaPaMany(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17));"
         "echo(eaPaMany(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));",
         "0915|116|17\n0915|100|\n"},
        {"function eaPaRec(%n, %acc) { if (%n == 0) return %acc; %acc = %acc @ %n; "
         "return eaPaRec(%n - 1, %acc) @ %n; }"
         "function eaPaEval(%a, %b) { eval(\"%c = %a + %b; %a = 10;\"); return %c SPC %a SPC %b; }"
         "echo(eaPaRec(3, \"\") SPC eaPaEval(1, 2) SPC eaPaRec(1, \"z\"));",
         "321123 3 10 2 z11\n"},
        {"function EaPaC::add(%this, %v, %w) { return %this.f + %v + %w; }"
         "$eaPaObj = new ScriptObject() { class = \"EaPaC\"; f = 5; };"
         "echo($eaPaObj.add(1, 2) SPC $eaPaObj.add(3) SPC EaPaC::add($eaPaObj, 4, 4)); $eaPaObj.delete();",
         "8 8 13\n"},
        // Arguments that are texts with their readings known (a returned
        // fraction, a method's result passed on), texts read as numbers and
        // numbers, each read by the callee as text and as number, then changed.
        {"function eaPaQuarter(%x) { return %x / 4; }"
         "function eaPaBoth(%a, %b) { %r = %a @ \"|\" @ (%a * 2) @ \"|\" @ %b @ \"|\" @ (%b + 1);"
         "%a = %a @ \"x\"; return %r @ \"|\" @ %a @ \"|\" @ (%a + 0); }"
         "function EaPaR::pass(%this, %v) { return %v; } function EaPaR::self(%this) { return %this; }"
         "function EaPaR::twice(%this, %v) { return %v * 2; }"
         "$eaPaR = new ScriptObject() { class = \"EaPaR\"; };"
         "echo(eaPaBoth(eaPaQuarter(1), eaPaQuarter(6)));"
         "echo(eaPaBoth($eaPaR.pass(\" 7\"), $eaPaR.pass(\"1e3\")));"
         "echo(eaPaBoth(1.5 * 3, 7 @ \"\"));"
         "echo(eaPaBoth($eaPaR.self().twice(0.1), $eaPaR.self().self().getId() - $eaPaR.getId()));"
         "function eaPaLoop(%n) { %s = \"\"; for (%i = 0; %i < %n; %i++)"
         "%s = %s @ eaPaBoth(eaPaQuarter(%i), %i) @ \";\"; return %s; }"
         "echo(eaPaLoop(3)); $eaPaR.delete();",
         "0.25|0.5|1.5|2.5|0.25x|0.25\n 7|14|1e3|1001| 7x|7\n4.5|9|7|8|4.5x|4.5\n0.2|0.4|0|1|0.2x|0.2\n"
         "0|0|0|1|0x|0;0.25|0.5|1|2|0.25x|0.25;0.5|1|2|3|0.5x|0.5;\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, LocalsMadeByTheirFirstStoreAreOneVariableEach)
{
    // A local's first store makes it without comparing its name with the
    // frame's other variables only while each of those came through the
    // body's own names; one made by name (eval's text), a parameter given
    // twice or missing, a local array or a frame out of room must still
    // give one variable per name, which eval's text then reads by name.
    const PrintCase cases[] = {
        {"function eaLoEval() { eval(\"%x = 1;\"); %x = 7; %y = %x + 1; eval(\"echo(%x SPC %y);\"); }"
         "eaLoEval(); eaLoEval();",
         "7 8\n7 8\n"},
        {"function eaLoText(%i) { %x[\"\"] = 1; %x = 7; %w[%i] = 2; %w3 = %w3 + 5; eval(\"echo(%x SPC %w3);\"); }"
         "eaLoText(3);",
         "7 7\n"},
        {"function eaLoWords() { foreach$ (%w in \"a b\") %n++; %w = \"z\"; %v = 1;"
         "eval(\"echo(%n SPC %w SPC %v);\"); } eaLoWords();",
         "2 z 1\n"},
        {"function eaLoMissing(%a, %b) { %b = %a + 1; %c = %b * 2; eval(\"echo(%a SPC %b SPC %c);\"); }"
         "eaLoMissing(1); eaLoMissing(2, 9);",
         "1 2 4\n2 3 6\n"},
        {"function eaLoDup(%a, %a) { %t = %a; %a = %t + 1; eval(\"echo(%a SPC %t);\"); } eaLoDup(1, 2);",
         "3 2\n"},
        {"function eaLoArray() { %arr[1] = 5; %z = 3; %arr[2] = %z; eval(\"echo(%arr1 SPC %z SPC %arr2);\"); }"
         "eaLoArray();",
         "5 3 3\n"},
        {"function eaLoCase() { %Val = 1; %val = %val + 1; %VAL = %vAl * 10; eval(\"echo(%val);\"); }"
         "eaLoCase();",
         "20\n"},
        {"function eaLoMany(%p) { %l0 = 0; %l1 = 1; %l2 = 2; %l3 = 3; %l4 = 4; %l5 = 5; %l6 = 6; %l7 = 7;"
         "%l8 = 8; %l9 = 9; %l10 = 10; %l11 = 11; %l12 = 12; %l13 = 13; %l14 = 14; %l15 = 15; %l16 = 16;"
         "%l17 = 17; %l2 = %l16 + %l17 + %p; eval(\"echo(%l0 SPC %l2 SPC %l15 SPC %l16 SPC %l17 SPC %p);\"); }"
         "eaLoMany(100);",
         "0 133 15 16 17 100\n"},
        {"function eaLoNest(%n) { %k = %n * 10; if (%n > 0) eaLoNest(%n - 1); %m = %k + %n; echo(%k SPC %m); }"
         "eaLoNest(2);",
         "0 0\n10 11\n20 22\n"},
        {"%eaTop = 4; eval(\"%eaTop2 = 5;\"); %eaTop2 = %eaTop2 + %eaTop; %eaTop3 = 1; eval(\"echo(%eaTop2 SPC %eaTop3);\");",
         "9 1\n"},
    };
    expectEveryExecutorPrints(cases);
}

TEST(ExecutorAgreement, FieldsGivenNumbersGiveThePlainResult)
{
    // Fields keep the numbers scripts store into them and make their texts
    // when read: the values of the assignments themselves, stores from one
    // place into many objects, removals between stores, numbers of locals,
    // and texts "%g" prints otherwise than as digits.
    const PrintCase cases[] = {
        {"function eaFv(%o, %v) { %a = (%o.n = %v | 0) @ \"|\"; %b = (%o.m = %v * 0.5) @ \"|\";"
         " %c = (%o.n += 1.25); %d = (%o.k = %v << 2); %e = (%o.k |= 1) SPC (%o.m -= 0.125);"
         " echo(%a @ %b @ %c SPC %d SPC %e SPC %o.n SPC %o.m SPC %o.k); }"
         "function eaFrun() { %o = new ScriptObject() { n = 1; m = 1; k = 1; };"
         " for (%i = 0; %i < 3; %i++) eaFv(%o, %i + 7); %o.delete(); } eaFrun();",
         "7|3.5|8.25 28 29 3.375 8.25 3.375 29\n8|4|9.25 32 33 3.875 9.25 3.875 33\n"
         "9|4.5|10.25 36 37 4.375 10.25 4.375 37\n"},
        {"function eaFmany(%n) { for (%i = 0; %i < %n; %i++) $eaFo[%i] = new ScriptObject() { v = 0; w = "
         "\"x\"; };"
         " for (%k = 0; %k < 3; %k++) for (%i = 0; %i < %n; %i++) { %o = $eaFo[%i]; %o.v = (%o.v + %i * 3) % "
         "7;"
         " %o.w = %o.v / 3; %o.v += 0.5; if (%i == 2) %o.w = \"\"; } %s = \"\"; for (%i = 0; %i < %n; %i++)"
         " { %o = $eaFo[%i]; %s = %s @ %o.v @ \",\" @ %o.w @ \",\" @ %o.getFieldValue(\"w\") @ \",\" @"
         " %o.getDynamicFieldCount() @ \";\"; %o.delete(); } return %s; } echo(eaFmany(5));",
         "0.5,0,0,2;2.5,0.666667,0.666667,2;4.5,,,1;6.5,2,2,2;1.5,0.333333,0.333333,2;\n"},
        {"function eaFagain(%o) { for (%i = 0; %i < 4; %i++) { %o.c = %i * 1000000; %t = %t @ %o.c @ \" \";"
         " %o.c = \"\"; %o.d = %i - 0.1; %t = %t @ %o.d @ \" \"; } return %t @ %o.getDynamicFieldCount(); }"
         "function eaFrunAgain() { %o = new ScriptObject() { c = 1; }; echo(eaFagain(%o)); %o.delete(); }"
         "eaFrunAgain();",
         "0 -0.1 1e+06 0.9 2e+06 1.9 3e+06 2.9 1\n"},
        {"function eaFvar(%o) { %i = 5; %f = 0.1 * 3; %g = 1e6 * 1.0; %h = 2147483647 + 1; %z = -0.0 * 1.0;"
         " for (%k = 0; %k < 2; %k++) { %o.a = %i; %o.b = %f; %o.c = %g; %o.d = %h; %o.e = %z;"
         " %t = %t @ %o.a SPC %o.b SPC %o.c SPC %o.d SPC %o.e SPC (%o.a = %f) @ \";\"; %i++; %f = %f / 7; }"
         " return %t @ (%o.a + %o.b); }"
         "function eaFvarRun() { %o = new ScriptObject() { a = 1; }; echo(eaFvar(%o)); %o.delete(); } "
         "eaFvarRun();",
         "5 0.3 1e+06 2.14748e+09 -0 0.3;6 0.0428571 1e+06 2.14748e+09 -0 0.0428571;0.0857142\n"},
    };
    expectEveryExecutorPrints(cases);
}

// Functions of numbers whose bodies reach a call that is no such function
// (one that prints, one that is missing, a method) at different points:
// after a loop, on a late turn of one, after calls that ran decoded, two
// calls down, or never. Each runs its words once, with the calls below it
// as they would run alone: every line is printed once, every field stored
// once, and a callee that qualifies again once redefined is found again.
TEST(ExecutorAgreement, FunctionsThatReachAnotherKindOfCallPrintOnce)
{
    const PrintCase cases[] = {
        // After a loop of calls of a function of numbers.
        {"function eaGuShow(%s) { echo(\"sum \" @ %s); return 1; }"
         "function eaGuAdd(%a, %b) { return %a + %b * 2; }"
         "function eaGuLoop(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s = eaGuAdd(%s, %i) % 1000;"
         " eaGuShow(%s); return %s; }"
         "echo(eaGuLoop(50)); echo(eaGuLoop(3));",
         "sum 450\n450\nsum 6\n6\n"},
        // On a late turn of a loop, the result of the print used.
        {"function eaGuShow(%s) { echo(\"at \" @ %s); return %s * 2; }"
         "function eaGuLate(%n) { %s = 0; for (%i = 0; %i < %n; %i++) { %s += %i;"
         " if (%i == %n - 2) %s += eaGuShow(%i); } return %s; }"
         "echo(eaGuLate(40)); echo(eaGuLate(1));",
         "at 38\n856\n0\n"},
        // After calls that ran decoded, two calls down.
        {"function eaGuShow(%s) { echo(\"down \" @ %s); return 0.5; }"
         "function eaGuSq(%x) { return %x * %x; }"
         "function eaGuMid(%x) { return eaGuSq(%x) + eaGuShow(%x); }"
         "function eaGuTop(%x) { %a = eaGuSq(%x) + eaGuSq(%x + 1); return %a + eaGuMid(%a); }"
         "echo(eaGuTop(2)); echo(eaGuTop(-1));",
         "down 13\n182.5\ndown 1\n2.5\n"},
        // A missing callee warns at each call that reaches it, and only there.
        {"function eaGuMiss(%x) { for (%i = 0; %i < 20; %i++) %x += %i;"
         " if (%x > 200) return eaGuGone(%x) + 1; return %x; }"
         "echo(eaGuMiss(1)); echo(eaGuMiss(30)); echo(eaGuMiss(2));",
         "191\nexec3.cs (1): Unable to find function eaGuGone\n1\n192\n"},
        // A method's field stores, then a call of a function that reaches a print.
        {"function eaGuShow(%s) { echo(\"seen \" @ %s); return 3; }"
         "function eaGuSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return %s + eaGuShow(%s); }"
         "function EaGuBox::bump(%this, %n) { %this.hits = %this.hits + 1;"
         " %this.total = %this.total + eaGuSum(%n); return %this; }"
         "new ScriptObject(eaGuCrate) { class = \"EaGuBox\"; hits = 0; total = 0; };"
         "eaGuCrate.bump(10).bump(4); echo(eaGuCrate.hits SPC eaGuCrate.total); eaGuCrate.delete();",
         "seen 45\nseen 6\n2 57\n"},
        // A callee's loop long enough for the words only on the last turn
        // of its caller's, then on every call.
        {"function eaGuInner(%n) { %s = 0; for (%j = 0; %j < %n; %j++) %s += %j; return %s; }"
         "function eaGuOuter(%n, %k) { %t = 0; for (%i = 0; %i < %n; %i++) { %m = 2;"
         " if (%i >= %n - %k) %m = 30; %t += eaGuInner(%m); } return %t; }"
         "echo(eaGuOuter(20, 1)); echo(eaGuOuter(20, 1)); echo(eaGuOuter(5, 5) + eaGuInner(3));",
         "454\n454\n2178\n"},
        // The callee redefined as a function of numbers, then as a print again.
        {"function eaGuStep(%x) { echo(\"step\"); return %x; }"
         "function eaGuRun(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return eaGuStep(%s); }"
         "echo(eaGuRun(10));"
         "function eaGuStep(%x) { return %x + 1; } echo(eaGuRun(10));"
         "function eaGuStep(%x) { echo(\"again\"); return %x - 1; } echo(eaGuRun(10));",
         "step\n45\n46\nagain\n44\n"},
    };
    expectEveryExecutorPrints(cases);
}

// A method's run that stores a field and then runs out of turns in a loop
// ends the script run there: the store is made once, under every executor.
TEST(ExecutorAgreement, AMethodThatRunsOutOfTurnsAfterAStoreStoresOnce)
{
    const char* const methods[] = {
        // Out of turns at a jump back of the method's own loop.
        "function EaOtBox::tick(%this) { %this.hits = %this.hits + 1;"
        " for (%i = 0; %i < 1e30; %i++) %s += eaOtAdd(%i); return %s + 0; }",
        // Out of turns at a call the method makes.
        "function EaOtBox::tick(%this) { %this.hits = %this.hits + 1; return eaOtDeep(%this.hits * 0 + 200); }",
    };
    for (const char* method : methods)
        for (const test::Executors& executors : test::allExecutors())
        {
            const std::string setUp = std::string("function eaOtAdd(%x) { return %x + 1; }"
                                                  "function eaOtDeep(%n) { if (%n <= 0) return 0;"
                                                  " return eaOtDeep(%n - 1) + eaOtAdd(%n); }") +
                                      method + "new SimObject(eaOtCrate) { class = \"EaOtBox\"; hits = 0; };";
            test::runUnder(executors, setUp);
            ScriptRunBudget::setTurns(300);
            const std::string ended =
                test::runInEngine(executors, "eaOtCrate.tick(); echo(\"after\");", "ot.cs");
            ScriptRunBudget::setTurns(0);
            EXPECT_EQ(ended.find("after"), std::string::npos) << method << " (" << executors.describe() << ")";
            EXPECT_EQ(test::runInEngine(executors, "echo(eaOtCrate.hits);", "ot2.cs"), "1\n")
                << method << " (" << executors.describe() << ")\n"
                << ended;
        }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// Top-level code returns the text its last statement left, as eval and a
// file's run give it: a call's result stored into a variable there is that
// text, whether a script function or a native of numbers or texts gave it.
TEST(ExecutorAgreement, ACallsResultStoredAtTopLevelIsTheCodesResult)
{
    const char* const setUp = "function eaTrNum() { return 77; } function eaTrFrac() { return 0.25; }"
                              "function eaTrText() { return \"abc\"; } function eaTrBig() { return 4000000000; }"
                              "function eaTrDigits() { return \"3000000000\"; }"
                              "function eaTrNeg() { return -5; }"
                              "function EaTrBox::count(%this) { return 12; }"
                              "$eaTrSet = new SimSet(); $eaTrSet.add(new ScriptObject());"
                              "$eaTrBox = new ScriptObject() { class = \"EaTrBox\"; };";
    struct StoreCase
    {
        const char* store;
        const char* expected;
    };
    const StoreCase cases[] = {
        {"$eaTrA = eaTrNum();", "77"},
        {"%eaTrA = eaTrNum();", "77"},
        {"$eaTrA = eaTrFrac();", "0.25"},
        {"$eaTrA = eaTrText();", "abc"},
        {"$eaTrA = eaTrBig();", "2147483647"},
        {"$eaTrA = eaTrDigits();", "3000000000"},
        {"$eaTrA = eaTrNeg();", "-5"},
        {"$eaTrA = mFloor(7.5);", "7"},
        {"$eaTrA = mSqrt(2.25);", "1.5"},
        {"$eaTrA = strlen(\"abcd\");", "4"},
        {"$eaTrA = strupr(\"a\");", "A"},
        {"$eaTrA = $eaTrSet.getCount();", "1"},
        {"$eaTrA = $eaTrBox.count();", "12"},
        {"$eaTrA = 1; $eaTrB = eaTrNum();", "77"},
    };
    for (const test::Executors& executors : test::allExecutors())
    {
        test::runUnder(executors, setUp);
        for (const StoreCase& c : cases)
        {
            std::string quoted;
            for (const char* at = c.store; *at; ++at)
                quoted += *at == '"' ? std::string("\\\"") : std::string(1, *at);
            const std::string evaluated =
                test::runInEngine(executors, "echo(eval(\"" + quoted + "\"));", "tr.cs");
            EXPECT_EQ(evaluated, std::string(c.expected) + "\n") << c.store << " (" << executors.describe() << ")";
            // The same store as the last statement of a file.
            const test::ExecutorSwitches switches(executors);
            const std::string file = std::string("$eaTrPre = 0;") + c.store;
            const ScriptValueRef result = executors.throughDso ? test::runThroughDsoBytes("trFile.cs", file)
                                                               : Con::evaluateText(file.c_str(), false, "trFile.cs");
            EXPECT_STREQ(result.isNull() ? "<none>" : result.getText(), c.expected)
                << c.store << " (" << executors.describe() << ")";
        }
    }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

// Elements indexed by what a native of numbers returned name the element
// its printed result names: a float native's whole results below a million,
// an int native's beyond it ("1000000", not "1e+06"), negative and
// fractional results, read, stored and operated on, kept as floats or not;
// and so do elements indexed by ints computed.
TEST(ExecutorAgreement, ElementsIndexedByANativesResultOrAnIntAreTheNamedOnes)
{
    const PrintCase cases[] = {
        {"function eaNiFill() { for (%i = 0; %i < 8; %i++) $eaNi[%i] = %i * 3; } eaNiFill();"
         "$eaNi[1000000] = \"big\"; $eaNi[\"1e+06\"] = \"float\"; $eaNi[2000000] = \"big2\";"
         "$eaNi[\"2e+06\"] = \"float2\"; $eaNi[\"-1\"] = \"neg\"; $eaNi[\"1.5\"] = \"half\";"
         "function eaNiRead() { %p = $eaNi[mFloor(5.5)]; %q = $eaNi[mFloor(1000000.5)];"
         " %r = $eaNi[strlen(\"abc\")]; %s = $eaNi[mFloor(-0.5)]; %t = $eaNi[mSqrt(2.25)];"
         " %u = $eaNi[getMax(2000000, 1)]; $eaNi[mFloor(2.5)] = 40; $eaNi[mFloor(4.5)] += 1;"
         " %v = $eaNi[mCeil(1.5)] + 1; %w = $eaNi[mFloor(6)] @ \"x\";"
         " return %p SPC %q SPC %r SPC %s SPC %t SPC %u SPC %v SPC %w; }"
         "echo(eaNiRead()); echo(eaNiRead());"
         "echo(eaNiRead() SPC $eaNi2 SPC $eaNi4 SPC $eaNi[mFloor(7.2)] SPC $eaNi[mAbs(-1.5)]);"
         "function eaNiSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) { %s += $eaNi[mFloor(%i / 2)];"
         " $eaNi[mFloor(%i / 4) + 8] = %i; } return %s SPC $eaNi[mFloor(9.9)]; } echo(eaNiSum(16));",
         "15 big 9 neg half float2 41 18x\n15 big 9 neg half float2 41 18x\n"
         "15 big 9 neg half float2 41 18x 40 15 21 half\n242 7\n"},
        // Indexes computed as ints, at and past a million and negative.
        {"$eaNi[1000000] = \"big\"; $eaNi[\"1e+06\"] = \"float\"; $eaNi[\"-1\"] = \"neg\"; $eaNi[3] = 9;"
         "function eaNiInts(%m) { return $eaNi[%m % 1000001] SPC $eaNi[(%m - 1000001) % 5] SPC $eaNi[%m % 997]"
         " SPC $eaNi[(%m + 3) & 3]; } echo(eaNiInts(1000000) SPC eaNiInts(1000000));",
         "big neg  9 big neg  9\n"},
    };
    expectEveryExecutorPrints(cases);
}

// An index held as a float names the element its text names: whole numbers
// from 0 below a million as plain digits, and -0, halves, negatives and a
// million by their own spellings.
TEST(ExecutorAgreement, ElementsIndexedByAFloatAreTheOnesItsTextNames)
{
    const PrintCase cases[] = {
        {"$eaNf[3] = \"three\"; $eaNf[\"-0\"] = \"negzero\"; $eaNf[0] = \"zero\"; $eaNf[999999] = \"most\";"
         "$eaNf[\"1e+06\"] = \"million\"; $eaNf[\"-1\"] = \"neg\"; $eaNf[\"0.5\"] = \"half\";"
         "$eaNf[\"-0.5\"] = \"neghalf\";"
         "function eaNfAll() { %s = \"\"; for (%k = 0; %k < 8; %k++) {"
         " %i = getWord(\"6 -0 0 1999998 2000000 -2 1 -1\", %k) * 0.5;"
         " %s = %s @ $eaNf[%i] @ \",\"; } return %s; } echo(eaNfAll()); echo(eaNfAll());",
         "three,negzero,zero,most,million,neg,half,neghalf,\n"
         "three,negzero,zero,most,million,neg,half,neghalf,\n"},
        {"function eaNfStore() { for (%k = 0; %k < 8; %k++) {"
         " %i = getWord(\"6 -0 0 1999998 2000000 -2 1 -1\", %k) * 0.5; $eaNg[%i] = %k; } }"
         "eaNfStore(); eaNfStore(); echo($eaNg3 SPC $eaNg[\"-0\"] SPC $eaNg0 SPC $eaNg999999 SPC $eaNg[\"1e+06\"]"
         " SPC $eaNg[\"-1\"] SPC $eaNg[\"0.5\"] SPC $eaNg[\"-0.5\"]);",
         "0 1 2 3 4 5 6 7\n"},
        // Read and stored in one loop, the halves between the whole ones.
        {"function eaNfLoop(%n) { %s = 0; for (%k = 0; %k < %n; %k++) { %i = %k * 0.5;"
         " %s = %s + $eaNh[%i]; $eaNh[%i] = %k; } return %s; }"
         "echo(eaNfLoop(6) SPC eaNfLoop(6) SPC $eaNh1 SPC $eaNh[\"1.5\"] SPC $eaNh2);",
         "0 15 2 3 4\n"},
    };
    expectEveryExecutorPrints(cases);
}

// An element whose index is worked out is the one of its own base, where
// the name loaded last (an index's own element) begins as it does or is as
// long: nested indexes of such bases, read and stored, globals and locals,
// and the same elements named at run time, deleted and read again.
TEST(ExecutorAgreement, ElementsOfComputedIndexesAreOfTheirOwnBase)
{
    const PrintCase cases[] = {
        {"$eaPq[0] = 1; $eaPq[1] = 0; $eaP[1] = \"p1\"; $eaP[2] = \"p2\"; $eaPq2 = \"q2\";"
         " $eaPqr[1] = \"r1\"; $eaPqr[2] = \"r2\";"
         "function eaPRead() { %s = \"\"; for (%i = 0; %i < 2; %i++)"
         " %s = %s @ $eaP[$eaPq[1 - %i] + 1] @ $eaPqr[$eaPq[1 - %i] + 1] @ $eaPq[$eaPq[1 - %i] + 1]"
         " @ \",\"; return %s; }"
         "echo(eaPRead()); echo(eaPRead());",
         "p1r10,p2r2q2,\np1r10,p2r2q2,\n"},
        {"$eaSq[0] = 1; $eaSq[1] = 0;"
         "function eaPStore(%v) { for (%i = 0; %i < 2; %i++) { $eaS[$eaSq[1 - %i] + 1] = %v @ %i;"
         " $eaSqr[$eaSq[1 - %i] + 1] = %v @ %i + 1; } }"
         "eaPStore(\"a\"); eaPStore(\"b\");"
         "echo($eaS1 SPC $eaS2 SPC $eaSqr1 SPC $eaSqr2 SPC $eaSq0 SPC $eaSq1 SPC $eaSq2 @ \"|\");"
         "echo(getVariable(\"$eaS\" @ 2) SPC getVariable(\"$eaSqr\" @ (1 + 0)));"
         "deleteVariables(\"$eaS2\"); deleteVariables(\"$eaSqr*\");"
         "function eaPAfter() { %i = 1;"
         " return $eaS[$eaSq[1 - %i] + 1] @ \"|\" @ $eaSqr[$eaSq[1 - %i] + 1] @ \"|\"; }"
         "echo(eaPAfter()); $eaSqr[2] = \"back\"; echo(eaPAfter());",
         "b0 b1 b1 b2 1 0 |\nb1 b1\n||\n|back|\n"},
        {"function eaPLocal() { %q[0] = 1; %q[1] = 0; %p[1] = \"p1\"; %p[2] = \"p2\"; %qr[1] = \"r1\";"
         " %qr[2] = \"r2\"; %s = \"\"; for (%i = 0; %i < 2; %i++) {"
         " %s = %s @ %p[%q[1 - %i] + 1] @ %qr[%q[1 - %i] + 1];"
         " %qr[%q[1 - %i] + 1] = %i; %p[%q[1 - %i] + 1] = %i + 5; } return %s @ %p1 @ %p2 @ %qr1 @ %qr2; }"
         "echo(eaPLocal());",
         "p1r1p2r25601\n"},
        // Bases as long as the index's, told apart by their last or a
        // middle byte, and bases of every length up to past 16 bytes.
        {"$eaWordIdx[0] = 1; $eaWordIdx[1] = 0; $eaWordIdy[1] = \"y1\"; $eaWordIdy[2] = \"y2\";"
         " $eaWorxIdx[1] = \"x1\"; $eaWorxIdx[2] = \"x2\"; $eaWordId[1] = \"s1\"; $eaWordId[2] = \"s2\";"
         " $eaLongestArrayNameB[0] = 1; $eaLongestArrayNameB[1] = 0; $eaLongestArrayNameA[1] = \"A1\";"
         " $eaLongestArrayNameA[2] = \"A2\"; $eaKa[0] = 1; $eaKa[1] = 0;"
         " $eaKb[1] = \"b1\"; $eaKb[2] = \"b2\";"
         "function eaPWords() { %ka[0] = 1; %ka[1] = 0; %kb[1] = \"c1\"; %kb[2] = \"c2\"; %s = \"\";"
         " for (%i = 0; %i < 2; %i++) %s = %s @ $eaWordIdy[$eaWordIdx[1 - %i] + 1] @"
         " $eaWorxIdx[$eaWordIdx[1 - %i] + 1] @ $eaWordId[$eaWordIdx[1 - %i] + 1] @"
         " $eaLongestArrayNameA[$eaLongestArrayNameB[1 - %i] + 1] @ $eaKb[$eaKa[1 - %i] + 1] @"
         " %kb[%ka[1 - %i] + 1] @ \",\"; return %s; }"
         "echo(eaPWords()); echo(eaPWords());",
         "y1x1s1A1b1c1,y2x2s2A2b2c2,\ny1x1s1A1b1c1,y2x2s2A2b2c2,\n"},
        // Ints stored and read through worked-out indexes: flags, and
        // numbers from a million up, which an element's float would not keep.
        {"function eaPInts() { for (%i = 0; %i < 3; %i++) { $eaIf[%i + 1] = (%i * 1000000 + 7) | 0;"
         " $eaIb[%i + 1] = %i > 0; } %s = \"\"; for (%i = 0; %i < 3; %i++) {"
         " %s = %s @ ($eaIf[%i + 1] | 0) @ \",\" @ $eaIf[%i + 1] @ \",\";"
         " if ($eaIb[%i + 1]) %s = %s @ \"y;\"; else %s = %s @ \"n;\"; } return %s; }"
         "echo(eaPInts()); $eaIf2 = 5; echo(eaPInts() SPC $eaIf1 SPC $eaIf3 SPC $eaIb1);",
         "7,7,n;1000007,1000007,y;2000007,2000007,y;\n"
         "7,7,n;1000007,1000007,y;2000007,2000007,y; 7 2000007 0\n"},
        // Rows of two-index arrays named by texts as long, beginning and
        // ending alike and told apart by a middle byte, of every length up
        // to past the longest a row is remembered by, and the empty text.
        {"function eaTrFill(%k) { for (%i = 0; %i < 3; %i++) $eaTr[%k, %i] = %k @ %i; }"
         "function eaTrAll() { %keys = strreplace(\"|u|aXb|aYb|abXcd|abYcd|wordsXwordsA|wordsYwordsA|"
         "abcdefghijXlmnopqrst|abcdefghijYlmnopqrst|abcdefghijkXmnopqrstuvw|abcdefghijkYmnopqrstuvw|"
         "abcdefghijklXnopqrstuvwx|abcdefghijklYnopqrstuvwx\", \"|\", \"\\t\"); %n = getFieldCount(%keys);"
         " for (%j = 0; %j < %n; %j++) eaTrFill(getField(%keys, %j)); %bad = \"\"; %good = 0;"
         " for (%r = 0; %r < 2; %r++) for (%j = 0; %j < %n; %j++) { %k = getField(%keys, %j);"
         " for (%i = 0; %i < 3; %i++) if ($eaTr[%k, %i] $= (%k @ %i)) %good++;"
         " else %bad = %bad @ %k @ %i @ \",\"; }"
         " return %n SPC %good SPC %bad @ \"|\"; }"
         "echo(eaTrAll()); echo(eaTrAll());",
         "14 84 |\n14 84 |\n"},
    };
    expectEveryExecutorPrints(cases);
}

// The fields a declaration's block sets hold their values, whatever made
// them (texts, numbers, joins, calls, empty texts that remove a field,
// names of static fields, indexed names, nested declarations), and the texts
// the words around the declaration build are the plain ones: a declaration
// inside a join, at top level, with a name.
TEST(ExecutorAgreement, DeclarationBlockFieldsHoldTheirValuesAndLeaveTheTextsAround)
{
    const PrintCase cases[] = {
        {"function eaDeclJoin(%x) { return \"r\" @ %x; }"
         "function eaDeclA(%n) { %o = new ScriptObject() { a = \"x\"; b = \"\"; c = 1 + 2; d = \"p\" @ \"q\";"
         " e = strupr(\"z\"); f[1] = \"i\"; g = %undefined; h = eaDeclJoin(%n); internalName = \"in\" @ %n;"
         " big = \"a value much longer than any short text a field keeps in place\"; };"
         " echo(%o.a @ \"|\" @ %o.b @ \"|\" @ %o.c @ \"|\" @ %o.d @ \"|\" @ %o.e @ \"|\" @ %o.f1 @ \"|\" @ %o.g"
         " @ \"|\" @ %o.h @ \"|\" @ %o.getInternalName() @ \"|\" @ %o.big @ \"|\" @ %o.getDynamicFieldCount());"
         " %o.delete(); } eaDeclA(7);",
         "x||3|pq|Z|i||r7|in7|a value much longer than any short text a field keeps in place|7\n"},
        {"function eaDeclB() { %t = \"pre\" @ new ScriptObject() { a = \"v\" @ \"w\"; b = \"u\"; } @ \"post\";"
         " %o = getSubStr(%t, 3, strlen(%t) - 7); echo(strreplace(%t, %o, \"ID\") @ \"|\" @ %o.a @ \"|\" @ %o.b);"
         " %o.delete();"
         " %o = new ScriptObject() { a = \"1\"; kid = new ScriptObject() { b = \"2\"; c = \"\" @ \"\"; }; c = \"3\"; };"
         " echo(%o.a @ %o.kid.b @ %o.c @ \"|\" @ %o.kid.getDynamicFieldCount() @ %o.getDynamicFieldCount());"
         " %o.kid.delete(); %o.delete();"
         " %o = new ScriptObject() { x = \"a\"; x = \"\"; y = \"b\"; y = \"c\"; };"
         " echo(%o.x @ \"|\" @ %o.y @ \"|\" @ %o.getDynamicFieldCount()); %o.delete();"
         " %o = new ScriptObject() { a = 5; b = 2.5; c = -1; }; echo(%o.a + %o.b + %o.c); %o.delete(); }"
         "eaDeclB();",
         "preIDpost|vw|u\n123|13\n|c|1\n6.5\n"},
        {"$eaDeclTop = new ScriptObject() { a = \"top\" @ 1; b = \"t\"; }; echo($eaDeclTop.a @ $eaDeclTop.b);"
         "$eaDeclTop.delete();"
         "echo(\"after\" @ new ScriptObject(eaDeclNamed) { q = \"named\"; }.getName() @ eaDeclNamed.q);"
         "eaDeclNamed.delete();",
         "top1t\naftereaDeclNamednamed\n"},
        // Children with and without children of their own, and the ids the
        // declarations leave behind them.
        {"function eaDeclKids() { %g = new SimGroup() { a = \"g\"; new ScriptObject() { b = \"1\"; };"
         " new SimGroup() { new ScriptObject() { c = \"2\"; }; }; new ScriptObject(); };"
         " %s = %g.getCount() @ \"|\" @ %g.getObject(0).b @ \"|\" @ %g.getObject(1).getCount() @"
         " %g.getObject(1).getObject(0).c @ \"|\" @ %g.a @ \"|\" @ (%g.getObject(2).getGroup() == %g) @"
         " (%g.getObject(0).getId() < %g.getObject(2).getId()) @ (%g.getObject(1).getObject(0).getGroup() =="
         " %g.getObject(1)); %g.delete(); return %s @ \"|\" @ isObject(%g); }"
         "echo(eaDeclKids()); %o = new ScriptObject(); echo(isObject(%o.getGroup())); %o.delete();",
         "3|1|12|g|111|0\n1\n"},
    };
    expectEveryExecutorPrints(cases);
}

// The callbacks an object made or deleted raises follow every change of
// what its namespace finds, after objects of the class were made without
// them: a method defined late, a package giving and taking one, a namespace
// linked to a parent that has one. And the group a declaration goes into
// follows $instantGroup: a group by name and by id, names of no group, the
// push and pop, and the variable deleted and made again as a plain one.
TEST(ExecutorAgreement, ObjectCallbacksAndInstantGroupFollowEveryChange)
{
    const PrintCase cases[] = {
        {"function eaCbMake(%c) { %o = new ScriptObject() { class = %c; }; %o.delete(); }"
         "eaCbMake(EaCbLate); eaCbMake(EaCbLate); echo(\"a\");"
         "function EaCbLate::onAdd(%this) { echo(\"late onAdd\"); } eaCbMake(EaCbLate);"
         "function EaCbLate::onRemove(%this) { echo(\"late onRemove\"); } eaCbMake(EaCbLate);",
         "a\nlate onAdd\nlate onAdd\nlate onRemove\n"},
        {"function eaCbMake(%c) { %o = new ScriptObject() { class = %c; }; %o.delete(); }"
         "package EaCbPkg { function EaCbPk::onRemove(%this) { echo(\"package onRemove\"); } };"
         "eaCbMake(EaCbPk); activatePackage(EaCbPkg); eaCbMake(EaCbPk); eaCbMake(EaCbPk);"
         "deactivatePackage(EaCbPkg); eaCbMake(EaCbPk); echo(\"end\");",
         "package onRemove\npackage onRemove\nend\n"},
        {"function eaCbMake(%c) { %o = new ScriptObject() { class = %c; }; %o.delete(); }"
         "function eaCbUnder(%s) { %o = new ScriptObject() { class = EaCbKid; superClass = %s; }; "
         "%o.delete(); }"
         "function EaCbUp::onAdd(%this) { echo(\"parent onAdd \" @ %this.class); }"
         "eaCbMake(EaCbKid); eaCbUnder(EaCbUp); eaCbMake(EaCbKid); eaCbUnder(EaCbUp); echo(\"end\");",
         "parent onAdd EaCbKid\nparent onAdd EaCbKid\nend\n"},
        {"new SimGroup(EaIgGroup); new ScriptObject(EaIgPlain);"
         "function eaIgWhere() { %o = new ScriptObject(); %g = %o.getGroup(); %o.delete();"
         " return %g == EaIgGroup.getId() ? \"group\" : (isObject(%g) && !isObject(%g.getGroup()) ? \"root\" "
         ": \"other\"); }"
         "function eaIgAll() { %r = eaIgWhere(); $instantGroup = EaIgGroup; %r = %r SPC eaIgWhere();"
         " $instantGroup = EaIgGroup.getId(); %r = %r SPC eaIgWhere(); $instantGroup = EaIgNone;"
         " %r = %r SPC eaIgWhere(); $instantGroup = EaIgPlain; %r = %r SPC eaIgWhere();"
         " $instantGroup = \"\"; %r = %r SPC eaIgWhere(); pushInstantGroup(EaIgGroup); %r = %r SPC "
         "eaIgWhere();"
         " popInstantGroup(); %r = %r SPC eaIgWhere(); return %r; }"
         "echo(eaIgAll()); deleteVariables(\"$instantGroup\"); echo(eaIgWhere());"
         "$instantGroup = EaIgGroup.getId(); echo(eaIgWhere()); $instantGroup = \"EaIgGroup\"; "
         "echo(eaIgWhere());"
         "$instantGroup = 0; echo(eaIgWhere()); deleteVariables(\"$instantGroup\"); echo(eaIgWhere());"
         "echo(eaIgAll()); EaIgGroup.delete(); EaIgPlain.delete();",
         "root group group root root root group root\nroot\ngroup\ngroup\nroot\nroot\n"
         "root group group root root root group root\n"},
    };
    expectEveryExecutorPrints(cases);
}

// An object of a script class or with a name links its namespaces as it is
// made and unlinks them as it goes, and the lookups made while it lived are
// kept for the next one: whatever changes in between (a method defined, a
// package, another parent, a parent's method redefined) is what the next
// object finds, and what a class's namespace finds while no object lives.
TEST(ExecutorAgreement, ClassLinksOfObjectsMadeAndDeletedFollowEveryChange)
{
    const PrintCase cases[] = {
        {"function eaLkRun(%c) { %o = new ScriptObject() { class = %c; }; "
         "%r = %o.eaLkWho() SPC isMethod(%c, \"eaLkWho\") SPC isMethod(%c, \"getId\"); %o.delete(); "
         "return %r SPC isMethod(%c, \"eaLkWho\") SPC isMethod(%c, \"getId\"); }"
         "function ScriptObject::eaLkWho(%this) { return \"base\"; }"
         "echo(eaLkRun(EaLkA));"
         "function EaLkA::eaLkWho(%this) { return \"class\"; }"
         "echo(eaLkRun(EaLkA)); echo(eaLkRun(EaLkA));"
         "function ScriptObject::eaLkWho(%this) { return \"base2\"; }"
         "function EaLkA::eaLkWho(%this) { return \"class2\" SPC Parent::eaLkWho(%this); }"
         "echo(eaLkRun(EaLkA));",
         "base 1 1 0 0\nclass 1 1 1 0\nclass 1 1 1 0\nclass2 base2 1 1 1 0\n"},
        {"function eaLkRun2(%c) { %o = new ScriptObject() { class = %c; }; "
         "%r = %o.eaLkSay() SPC isMethod(%c, \"eaLkMore\"); %o.delete(); return %r; }"
         "function EaLkB::eaLkSay(%this) { return \"base\"; }"
         "package EaLkPkg { function EaLkB::eaLkSay(%this) { return \"pkg\" SPC Parent::eaLkSay(%this); "
         "} function ScriptObject::eaLkMore(%this) { return \"more\"; } };"
         "echo(eaLkRun2(EaLkB)); activatePackage(EaLkPkg); echo(eaLkRun2(EaLkB)); echo(eaLkRun2(EaLkB)); "
         "deactivatePackage(EaLkPkg); echo(eaLkRun2(EaLkB));",
         "base 0\npkg base 1\npkg base 1\nbase 0\n"},
        {"function EaLkUp::eaLkTag(%this) { return \"up\"; }"
         "function ScriptObject::eaLkTag(%this) { return \"so\"; }"
         "function eaLkRun3(%s) { if (%s $= \"\") %o = new ScriptObject() { class = EaLkC; }; "
         "else %o = new ScriptObject() { class = EaLkC; superClass = %s; }; %r = %o.eaLkTag(); %o.delete(); "
         "return %r; }"
         "echo(eaLkRun3(\"\") SPC eaLkRun3(EaLkUp) SPC eaLkRun3(\"\") SPC eaLkRun3(EaLkUp) SPC "
         "eaLkRun3(\"\"));",
         "so up so up so\n"},
        {"function EaLkMid::eaLkVal(%this) { return 1; }"
         "function eaLkRun4() { %o = new ScriptObject(EaLkNamed) { class = EaLkKid; superClass = EaLkMid; }; "
         "%r = %o.eaLkVal() SPC EaLkNamed.eaLkVal() SPC isMethod(EaLkNamed, \"eaLkVal\"); %o.delete(); "
         "return %r SPC isMethod(EaLkNamed, \"eaLkVal\") SPC isMethod(EaLkKid, \"eaLkVal\"); }"
         "echo(eaLkRun4()); function EaLkMid::eaLkVal(%this) { return 2; } echo(eaLkRun4()); "
         "function EaLkKid::eaLkVal(%this) { return 3 SPC Parent::eaLkVal(%this); } echo(eaLkRun4());",
         "1 1 1 0 0\n2 2 1 0 0\n3 2 3 2 1 0 1\n"},
        {"function EaLkE::eaLkOwn(%this) { return \"own\"; }"
         "function ScriptObject::eaLkUpper(%this) { return \"upper\"; }"
         "function eaLkProbe() { return isMethod(EaLkE, \"eaLkUpper\"); }"
         "function eaLkRun5() { for (%i = 0; %i < 3; %i++) { %a = new ScriptObject() { class = EaLkE; }; "
         "%r = %r @ eaLkProbe() @ %a.eaLkUpper(); %b = new ScriptObject() { class = EaLkE; }; %a.delete(); "
         "%r = %r @ eaLkProbe() @ %b.eaLkOwn(); %b.delete(); %r = %r @ eaLkProbe() @ \" \"; } return %r; }"
         "echo(eaLkRun5());",
         "1upper1own0 1upper1own0 1upper1own0 \n"},
        // Global calls and probes of the class made only while its link is
        // away, then functions defined while it is away.
        {"function eaLkG() { return \"g1\"; }"
         "function ScriptObject::eaLkUp6(%this) { return \"u\"; }"
         "function eaLkRun6(%n) { %r = \"\"; for (%i = 0; %i < %n; %i++) { "
         "%a = new ScriptObject() { class = EaLkF; }; %r = %r @ %a.eaLkUp6() @ isMethod(EaLkF, \"eaLkUp6\"); "
         "%a.delete(); %r = %r @ eaLkG() @ isMethod(EaLkF, \"eaLkUp6\") @ \" \"; } return %r; }"
         "echo(eaLkRun6(2)); function eaLkG() { return \"g2\"; } echo(eaLkRun6(2));"
         "function EaLkF::eaLkUp6(%this) { return \"f\"; } echo(eaLkRun6(2));",
         "u1g10 u1g10 \nu1g20 u1g20 \nf1g21 f1g21 \n"},
    };
    expectEveryExecutorPrints(cases);
}

// Texts stored from a native's result or a function's return are whole:
// each native's scratch text after a longer one, a function's text after a
// longer one, empty, joined, long and passed on through returns, stored
// into locals and globals and measured after.
TEST(ExecutorAgreement, TextsOfNativesAndReturnsAreStoredWhole)
{
    const PrintCase cases[] = {
        {"function eaTwNat() { %a = getSubStr(\"abcdefgh\", 0, 6); %b = strupr(\"xy\");"
         " %c = getSubStr(\"abcdefgh\", 2, 5); %d = strlwr(\"Q\"); %e = getSubStr(\"abc\", 3, 2);"
         " $eaTwG = getSubStr(\"0123456789\", 1, 8); %f = trim(\" r \"); $eaTwH = strupr(\"s\");"
         " %g = getSubStr(\"abcdefgh\", 0, 7); %h = strupr(\"xy\") @ \"!\"; %h = %h @ strlen(%h);"
         " return %h SPC %a @ strlen(%a) SPC %b @ strlen(%b) SPC %c @ strlen(%c) SPC %d @ strlen(%d) SPC"
         " %e @ strlen(%e) SPC $eaTwG @ strlen($eaTwG) SPC %f @ strlen(%f) SPC $eaTwH @ strlen($eaTwH); }"
         "echo(eaTwNat()); echo(eaTwNat());",
         "XY!3 abcdef6 XY2 cdefg5 q1 0 123456788 r1 S1\nXY!3 abcdef6 XY2 cdefg5 q1 0 123456788 r1 S1\n"},
        {"function eaTwLong() { return \"a long text of more than sixteen characters\"; }"
         "function eaTwShort() { return getSubStr(\"pq\", 1, 1); } function eaTwNone() { return \"\"; }"
         "function eaTwJoin(%x) { return %x @ \"-\" @ %x; } function eaTwPass() { return eaTwShort(); }"
         "function eaTwWord(%t) { return getWord(%t, 1); }"
         "function eaTwRun() { %a = eaTwLong(); %b = eaTwShort(); %c = eaTwNone(); %d = eaTwJoin(\"ab\");"
         " %e = eaTwPass(); %f = eaTwWord(\"one two three\"); $eaTwG = eaTwShort(); %g = eaTwJoin(%a);"
         " return strlen(%a) SPC %b @ strlen(%b) SPC strlen(%c) SPC %d @ strlen(%d) SPC %e @ strlen(%e) SPC"
         " %f @ strlen(%f) SPC $eaTwG @ strlen($eaTwG) SPC strlen(%g); }"
         "echo(eaTwRun()); echo(eaTwRun());",
         "43 q1 0 ab-ab5 q1 two3 q1 87\n43 q1 0 ab-ab5 q1 two3 q1 87\n"},
    };
    expectEveryExecutorPrints(cases);
}
