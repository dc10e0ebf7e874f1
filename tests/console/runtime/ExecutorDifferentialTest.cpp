// Generated programs, from fixed seeds, run under every executor of the
// interpreter (see executorRuns.h): each must print exactly what the plain
// interpreter prints. The programs mix what the executors translate
// (numbers, locals, loops, calls, fields, natives) with what they must hand
// back (texts, globals, arrays, redefinitions).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "executorRuns.h"

namespace
{
/// A small generator of script text; its own arithmetic on the seed keeps
/// the programs the same with every standard library.
class ProgramWriter
{
public:
    // The seed goes through one generator step here, so neighbouring seeds do not start with
    // neighbouring states.
    explicit ProgramWriter(std::uint64_t seed)
        : mState(seed * 6364136223846793005ull + 1442695040888963407ull)
    {
    }

    // Steps the state and returns a draw from 0 to count - 1. count must not be 0, since it
    // divides. Each call moves the state, so adding or dropping a draw anywhere changes the rest
    // of that program.
    std::uint32_t below(std::uint32_t count)
    {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        // The draw comes from the upper 31 bits because the low bits of such a generator repeat
        // after short periods; the lowest one merely alternates.
        return static_cast<std::uint32_t>(mState >> 33) % count;
    }
    bool chance(std::uint32_t percent) { return below(100) < percent; }

    /// A constant of the values that tell readings apart.
    std::string constant()
    {
        // Quoted entries reach the script as texts, so operators must read numbers out of them,
        // including ones that are empty, start with a space or are only partly numeric. Unquoted
        // ones include the edges of 32-bit integers and 16777217, the first whole number a float
        // cannot hold.
        static const char* const values[] = {
            "0",      "1",        "-1",         "2",           "3",          "7",          "10",       "0.5",
            "-0",     "-2.5",     "2147483647", "-2147483648", "4294967295", "2147483648", "16777217", "1e39",
            "1e6",    "999999",   "0.1",        "\"5\"",       "\"abc\"",    "\"1.5e3\"",  "\" 7\"",   "\"\"",
            "\"-3\"", "\"0x10\"", "\"12abc\"",  "100000",      "-1e6",       "1234567.0"};
        return values[below(sizeof(values) / sizeof(values[0]))];
    }

    // Gives only %a to %d. Loop counters and %n lie outside that range, so no generated assignment
    // can overwrite them and keep a loop or recursion from ending.
    std::string local() { return std::string("%") + static_cast<char>('a' + below(4)); }

    /// An expression over the locals %a … %d, the given extra operand names
    /// and constants.
    std::string expression(std::uint32_t depth, const std::string& extra = "")
    {
        // Depth 0 forces a leaf, which bounds the recursion; the 30 percent chance of an earlier
        // leaf makes the shapes uneven.
        if (depth == 0 || chance(30))
        {
            // Of ten picks, 0 to 3 give a local, 4 the extra operand, 5 a global and 6 to 9 a
            // constant. With no extra given, pick 4 falls through to a global as well.
            const std::uint32_t pick = below(10);
            if (pick < 4)
                return local();
            if (pick < 5 && !extra.empty())
                return extra;
            if (pick < 6)
                return "$dtG" + std::to_string(below(2));
            return constant();
        }
        static const char* const binary[] = {"+",  "-", "*",  "/",  "%",  "&",  "|",  "^", "<<", ">>", "<",
                                             "<=", ">", ">=", "==", "!=", "&&", "||", "@", "$=", "SPC"};
        static const char* const unary[] = {"-", "!", "~"};
        if (chance(15))
            return std::string(unary[below(3)]) + "(" + expression(depth - 1, extra) + ")";
        if (chance(8))
            return "(" + expression(depth - 1, extra) + " ? " + expression(depth - 1, extra) + " : " +
                   expression(depth - 1, extra) + ")";
        // The parentheses fix the grouping whatever the operators' precedence. The spaces matter
        // too: a minus before the constant -1 must come out as "- -1", not as "--1".
        return "(" + expression(depth - 1, extra) + " " + binary[below(sizeof(binary) / sizeof(binary[0]))] +
               " " + expression(depth - 1, extra) + ")";
    }

    /// A numeric expression (no texts joined), for loops the decoders take.
    std::string number(std::uint32_t depth, const std::string& extra = "")
    {
        // A third of the leaves are constants, and these may still be quoted texts, so numeric
        // code also has to convert. The rest are locals, or about half the time the extra operand
        // when there is one. Globals never appear here.
        if (depth == 0 || chance(30))
            return below(3) == 0 ? constant() : (below(2) == 0 && !extra.empty() ? extra : local());
        static const char* const binary[] = {"+", "-",  "*",  "/", "%",  "&",  "|",
                                             "^", "<<", ">>", "<", "<=", "==", "!="};
        return "(" + number(depth - 1, extra) + " " + binary[below(sizeof(binary) / sizeof(binary[0]))] +
               " " + number(depth - 1, extra) + ")";
    }

    /// Statements over the locals, with loops (whose counters the body
    /// never stores) that break and continue.
    std::string statements(std::uint32_t count, std::uint32_t loopDepth, bool numeric)
    {
        std::string text;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // A pick whose condition fails drops to the next branch that fits. At loop depth 2,
            // picks 0 and 1 become an if statement; in numeric mode, pick 3 becomes a += or -=
            // instead of a store to a global.
            const std::uint32_t pick = below(10);
            // The counter is named by depth, %i outside and %j inside, so a nested loop does not
            // reset the one around it. With two levels of at most 5 passes each, an inner body
            // runs at most 25 times per outer loop.
            const std::string counter = std::string("%") + static_cast<char>('i' + loopDepth);
            if (pick < 2 && loopDepth < 2)
            {
                text += "for (" + counter + " = 0; " + counter + " < " + std::to_string(1 + below(5)) + "; " +
                        counter + "++) { " + statements(1 + below(3), loopDepth + 1, numeric);
                // The jump stands last in the body, with a condition that may read the counter. A
                // continue must still reach the increment, while a break leaves the counter where
                // it was.
                if (chance(40))
                    text += "if (" + number(1, counter) + ") " + (chance(50) ? "break; " : "continue; ");
                text += "} ";
            }
            else if (pick < 3)
                text += "if (" + number(2) + ") " + local() + " = " + number(2) + "; else " + local() +
                        " = " + number(1) + "; ";
            else if (pick < 4 && !numeric)
                text += "$dtG" + std::to_string(below(2)) + " = " + expression(2) + "; ";
            else if (pick < 5)
                text += local() + (chance(50) ? " += " : " -= ") + number(1) + "; ";
            else if (pick < 6)
                text += local() + " = " + local() + "; ";
            else
                text += local() + " = " + (numeric ? number(3) : expression(3)) + "; ";
        }
        return text;
    }

    /// echo lines of calls of f with arguments as numbers, texts and ints.
    std::string calls(const std::string& f, std::uint32_t arity)
    {
        std::string text;
        for (std::uint32_t round = 0; round < 3; ++round)
        {
            // The arguments are drawn once per round and reused by all four calls, so the same
            // values go through each way of reading the result. The last call reaches the function
            // by its name as text.
            std::string args;
            for (std::uint32_t i = 0; i < arity; ++i)
                args += (i ? ", " : "") + constant();
            text += "echo(" + f + "(" + args + ")); echo(" + f + "(" + args + ") + 0); echo(" + f + "(" +
                    args + ") | 0); echo(call(\"" + f + "\"" + (arity ? ", " : "") + args + "));\n";
        }
        return text;
    }

    std::uint64_t mState;
};

using Writer = std::string (*)(ProgramWriter&);

// Straight-line code outside any function. Both globals and all four locals are set before an
// expression may name them, and the locals get new values for each of the six echoes.
std::string arithmetic(ProgramWriter& w)
{
    std::string text = "$dtG0 = " + w.constant() + "; $dtG1 = " + w.constant() + ";\n";
    for (int i = 0; i < 6; ++i)
        text += "%a = " + w.constant() + "; %b = " + w.constant() + "; %c = " + w.constant() +
                "; %d = " + w.constant() + "; echo(" + w.expression(3) + ");\n";
    return text;
}

std::string numericFunction(ProgramWriter& w)
{
    // Any of %a to %d may turn up in the statements, so %c and %d are given values first. The
    // expression for %c can itself read either of them while still unset, which the executors must
    // treat alike.
    return "function dtNum(%a, %b) { %c = " + w.number(1) + "; %d = 0; " + w.statements(4, 0, true) +
           "return " + w.number(3) + "; }\n" + w.calls("dtNum", 2);
}

std::string mixedFunction(ProgramWriter& w)
{
    // %d starts as a text and may later take a number, so a local can change kind while the
    // function runs. The closing echo shows the globals, since a wrong store to them need not
    // affect any returned value.
    return "$dtG0 = " + w.constant() + "; $dtG1 = 0;\nfunction dtMixed(%a, %b) { %c = " + w.expression(1) +
           "; %d = \"\"; " + w.statements(5, 0, false) + "return " + w.expression(3) + "; }\n" +
           w.calls("dtMixed", 2) + "echo($dtG0 @ \"|\" @ $dtG1);\n";
}

std::string recursion(ProgramWriter& w)
{
    // %n falls by one per call and is never stored otherwise, so the recursion ends: a start of 7
    // makes 8 nested calls, the last with %n at 0. Work remains after the inner call returns, so
    // the caller's locals must survive it.
    return "function dtRec(%n, %a) { %b = " + w.number(1, "%n") + "; %c = 1; %d = 2; if (%n <= 0) return " +
           w.number(2) + "; return dtRec(%n - 1, " + w.number(2, "%n") + ") " + (w.chance(50) ? "+" : "-") +
           " " + w.number(2, "%n") + "; }\n" + "echo(dtRec(" + std::to_string(w.below(8)) + ", " +
           w.constant() + ")); echo(dtRec(" + std::to_string(w.below(8)) + ", " + w.constant() +
           ") | 0); echo(call(\"dtRec\", " + std::to_string(w.below(5)) + ", " + w.constant() + "));\n";
}

std::string methods(ProgramWriter& w)
{
    // The object keeps count and state between calls, so one wrong field store carries into later
    // echoes. In twice, both calls of step change count, so the first result must be held as a
    // value before the second call runs. The object is reached both by bare name and by name as
    // text.
    std::string text = "new ScriptObject(DtThing) { count = " + w.constant() +
                       "; state = 0; };\n"
                       "function DtThing::step(%this, %a) { %b = 1; %c = 2; %d = 3; for (%i = 0; %i < " +
                       std::to_string(1 + w.below(6)) + "; %i++) { %this.count = %this.count + " +
                       w.number(1, "%i") +
                       "; %this.state = !%this.state; } return %this.count; }\n"
                       "function DtThing::twice(%this, %a) { return %this.step(%a) + %this.step(" +
                       w.number(1) + "); }\n";
    for (int i = 0; i < 3; ++i)
        text += "echo(DtThing.step(" + w.constant() + ")); echo(DtThing.twice(" + w.constant() +
                ")); echo(\"DtThing\".step(" + w.constant() +
                ") + 0); echo(DtThing.count SPC DtThing.state);\n";
    return text;
}

std::string arrays(ProgramWriter& w)
{
    // Elements are stored under index %i % N, with N from 1 to 3, but read under %i % 2. With N at
    // 1 only element 0 is stored, so odd passes read an unset one. The result reads element 0 by
    // its joined name, $dtArr0, and the key of %v includes %a, which may be a text.
    return "function dtArr(%a, %b) { %c = 0; %d = 0; for (%i = 0; %i < " + std::to_string(2 + w.below(6)) +
           "; %i++) { $dtArr[%i % " + std::to_string(1 + w.below(3)) + "] = " + w.number(2, "%i") +
           "; %v[%i, %a] = %i * " + w.constant() +
           "; %c = %c + $dtArr[%i % 2] + %v[%i, %a]; } return %c @ \"|\" @ $dtArr0 @ \"|\" @ $dtArr[1]; }\n" +
           w.calls("dtArr", 2);
}

std::string natives(ProgramWriter& w)
{
    // Native calls sit between arithmetic on the same locals, with arguments that must be passed
    // as numbers or as texts. The index %i % 3 stays within the three words: pass 4 takes word 1,
    // which is 5. %c adds up over the passes, while %d keeps only the last one.
    return "function dtNat(%a, %b) { %c = 0; %d = 0; for (%i = 0; %i < " + std::to_string(1 + w.below(6)) +
           "; %i++) { %c = %c + mAbs(" + w.number(2, "%i") + ") + strlen(%a @ %i) + mFloor(" +
           w.number(1, "%i") + "); %d = getWord(\"4 5 6\", %i % 3) * " + w.number(1) +
           "; } return %c + %d; }\n" + w.calls("dtNat", 2);
}

std::string redefinition(ProgramWriter& w)
{
    // The running loop must pick up the new dtRedef from the next pass on. If the argument is %i,
    // the switch comes at pass 1 and the factor is 2, the first call gives 1 + 2 + 4 + 6 = 13. The
    // new body stays in place, so the second call gives 0 + 2 + 4 + 6 = 12.
    return "function dtRedef(%a) { return %a + 1; }\n"
           "function dtRedefLoop(%a, %b) { %c = 0; %d = 0; for (%i = 0; %i < 4; %i++) { %c = %c + dtRedef(" +
           w.number(1, "%i") + "); if (%i == " + std::to_string(w.below(4)) +
           ") eval(\"function dtRedef(%a) { return %a * " + std::to_string(2 + w.below(5)) +
           "; }\"); } return %c; }\n" + w.calls("dtRedefLoop", 2);
}

} // namespace

TEST(ExecutorDifferential, GeneratedProgramsPrintWhatThePlainInterpreterPrints)
{
    struct Family
    {
        const char* name;
        Writer write;
        std::uint32_t programs;
    };
    const Family families[] = {
        {"arithmetic", arithmetic, 60},
        {"numeric function", numericFunction, 60},
        {"mixed function", mixedFunction, 40},
        {"recursion", recursion, 30},
        {"methods", methods, 30},
        {"arrays", arrays, 25},
        {"natives", natives, 25},
        {"redefinition", redefinition, 20},
    };
    // What the programs leave that a later one could see: their globals and
    // their one named object (their functions each program defines anew).
    const std::string reset = "deleteVariables(\"$dt*\"); if (isObject(DtThing)) DtThing.delete();";
    // The first entry serves as the reference that the others are compared with, so the plain
    // interpreter has to come first.
    const std::vector<test::Executors> executors = test::allExecutors();
    std::uint32_t differing = 0;
    for (const Family& family : families)
    {
        std::vector<std::string> programs;
        for (std::uint32_t seed = 1; seed <= family.programs; ++seed)
        {
            // To rebuild a reported program, use its printed seed here with the same family: seed
            // 1 of arithmetic gives 1000 + 97 = 1097. Renaming a family so that its first letter
            // changes replaces all its programs.
            ProgramWriter writer(seed * 1000 + static_cast<std::uint32_t>(family.name[0]));
            programs.push_back(family.write(writer));
        }
        std::vector<std::vector<std::string>> outputs;
        // The outputs are indexed by executor, then by program, so each run must return one text
        // per program, in order.
        for (const test::Executors& executor : executors)
            outputs.push_back(test::runEachUnder(executor, programs, reset));
        // The limit of 10 spans all families and only stops the reporting; later families are
        // still generated and run.
        for (std::size_t p = 0; p < programs.size() && differing < 10; ++p)
            for (std::size_t e = 1; e < executors.size(); ++e)
                if (outputs[e][p] != outputs[0][p])
                {
                    ++differing;
                    ADD_FAILURE() << family.name << " seed " << p + 1 << " (" << executors[e].describe()
                                  << ")\n"
                                  << programs[p] << "\nplain:\n"
                                  << outputs[0][p] << "\nthis executor:\n"
                                  << outputs[e][p];
                    // One differing executor is enough, so a program counts once towards the limit
                    // however many executors disagree.
                    break;
                }
    }
    // ADD_FAILURE does not leave the test, so the shutdown is reached after differences too.
    Sim::shutdown();
    Con::shutdownScriptEngine();
}
