/*
 * Checks how namespaces map names to native and script functions, from creation and parent lookup
 * to documentation texts, tab completion, packages and shutdown. Native callbacks with fixed
 * results show which definition a lookup chose, while a table of test calls records what would
 * reach the interpreter and keeps a running reference count. Namespaces, entries, active packages
 * and that count are shared within the process, so the tests use names of their own and give back
 * packages and script references before they end. The call table must stay installed while entries
 * still hold code blocks, and is taken out last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptValueStack.h"
#include "core/strings/stringFunctions.h"
#include "support/logCapture.h"

namespace
{
// Names that differ only in letter case give the same interned string, which is why "NsFindA" and
// "nsfinda" reach one namespace and "f" and "F" one entry.
InternedString nsIntern(const char* text)
{
    return StringTable::get().insert(text);
}

// Paired with textTwo under the same function name in different namespaces or packages, so the
// returned text tells which definition ran.
const char* textOne(SimObject*, std::int32_t, ScriptValueRef*)
{
    return "one";
}
const char* textTwo(SimObject*, std::int32_t, ScriptValueRef*)
{
    return "two";
}
// Returns the count it was given, so a test can see that execute passes argc through with the
// function name included.
std::int32_t countArgs(SimObject*, std::int32_t argc, ScriptValueRef*)
{
    return argc;
}
std::int32_t bigInt(SimObject*, std::int32_t, ScriptValueRef*)
{
    return 123456789;
}
float preciseFloat(SimObject*, std::int32_t, ScriptValueRef*)
{
    return 1234.5678f;
}
bool yes(SimObject*, std::int32_t, ScriptValueRef*)
{
    return true;
}

// A call with argc arguments, all empty texts but the function name.
struct Call
{
    // The references in argv are built from the addresses of this object's own values, so a Call
    // has to stay in place and outlive the execute it is passed to. At most 8 arguments fit.
    ScriptValue values[8];
    ScriptValueRef argv[8];

    explicit Call(const char* name)
    {
        for (int i = 0; i < 8; ++i)
            argv[i] = ScriptValueRef(&values[i]);
        values[0].setText(name);
    }
};

// Resolves the name anew on each call, so a test sees the effect of links, packages and
// redefinitions made since the last one. Null means either that no entry was found or that the
// entry gave a null result; tests that must tell these apart use findEntry directly.
const char* callText(Namespace* ns, const char* name)
{
    NamespaceEntry* entry = ns->findEntry(nsIntern(name));
    if (!entry)
        return nullptr;
    Call call(name);
    // An argc of 1 covers just the function name in argv[0].
    ScriptValueRef result = entry->execute(1, call.argv, nullptr);
    return result.isNull() ? nullptr : result.getText();
}

// Script functions are run by the interpreter; these stand in for its
// operations to observe what the namespace hands over.
int gScriptRefs = 0;
// The execute call of kTestCalls overwrites these, so they describe the latest script call and
// have to be checked before another one is made.
std::uint32_t gLastOffset = 0;
Namespace* gLastNamespace = nullptr;
InternedString gLastPackage;
ScriptValue gScriptResult;

// The four calls are, in order: take a reference to a block, release one, execute a function at an
// offset, and give the parameter text at an offset. Parameter text exists for offset 7 alone;
// other offsets give an empty string, as for a function without parameters.
const ScriptFunctionCalls kTestCalls{
    [](CodeBlock*) { ++gScriptRefs; },
    [](CodeBlock*) { --gScriptRefs; },
    [](CodeBlock*, std::uint32_t offset, InternedString, Namespace* ns, std::int32_t, ScriptValueRef*,
       InternedString package) -> ScriptValueRef
    {
        gLastOffset = offset;
        gLastNamespace = ns;
        gLastPackage = package;
        gScriptResult.setText("script");
        return ScriptValueRef(&gScriptResult);
    },
    [](CodeBlock*, std::uint32_t offset) -> String { return offset == 7 ? String("%a, %b") : String(); },
};

// Gives a non-null address to pass around as a block. The calls in kTestCalls never look inside
// it, and it must not be handed to code that would. Repeated calls return the same address, so the
// reference count sums over the functions that use it.
CodeBlock* fakeBlock()
{
    static int storage;
    return reinterpret_cast<CodeBlock*>(&storage);
}
} // namespace

TEST(Namespace, FindMakesOneNamespacePerNameAndPackage)
{
    Namespace::init();
    Namespace* global = Namespace::global();
    EXPECT_EQ(Namespace::find(nullptr, nullptr), global);
    Namespace* a = Namespace::find(nsIntern("NsFindA"));
    EXPECT_EQ(Namespace::find(nsIntern("nsfinda")), a);
    // Namespaces live as long as the process: only a name never used before
    // makes a new one, at the head of the list.
    static int runs = 0;
    char fresh[32];
    (void)formatToBuffer(fresh, sizeof(fresh), "NsFindFresh%d", runs++);
    // The counter in the name makes this hold when the tests are repeated in one process: the
    // first run asks for NsFindFresh0, the next for NsFindFresh1. A name already known would
    // return its old namespace without moving it to the head.
    Namespace* made = Namespace::find(nsIntern(fresh));
    EXPECT_EQ(Namespace::getFirst(), made);
    Namespace* packaged = Namespace::find(nsIntern("NsFindA"), nsIntern("NsFindPkg"));
    EXPECT_NE(packaged, a);
    EXPECT_EQ(packaged->mPackage, nsIntern("NsFindPkg"));
    // Asking for a namespace with a package name is enough to make the package known; it was never
    // activated here.
    EXPECT_TRUE(Namespace::isPackage(nsIntern("NsFindPkg")));
    EXPECT_FALSE(Namespace::isPackage(nsIntern("NsFindNoPkg")));
    EXPECT_EQ(Con::findNamespace("NSFINDA"), a);
    EXPECT_EQ(Con::findNamespace(nullptr), global);
}

// Entry pointers stay valid when a function is defined again, even when it changes from script to
// native. The new definition overwrites the offset, usage and kind within the same entry.
TEST(Namespace, RedefinitionReusesTheEntry)
{
    Namespace::setScriptFunctionCalls(&kTestCalls);
    Namespace* ns = Namespace::find(nsIntern("NsRedefine"));
    ns->addFunction(nsIntern("f"), fakeBlock(), 3, "first");
    NamespaceEntry* first = ns->findEntry(nsIntern("f"));
    ASSERT_NE(first, nullptr);
    // The count is compared with an absolute value, so this holds only if earlier tests brought
    // gScriptRefs back to zero.
    EXPECT_EQ(gScriptRefs, 1);
    ns->addFunction(nsIntern("F"), fakeBlock(), 9, "second");
    EXPECT_EQ(ns->findEntry(nsIntern("f")), first);
    EXPECT_EQ(first->mFunctionOffset, 9u);
    EXPECT_STREQ(first->mUsage, "second");
    // Still 1 after two definitions: the reference of the replaced body was given back when the
    // new one was taken.
    EXPECT_EQ(gScriptRefs, 1);

    Call call("f");
    ScriptValueRef result = first->execute(1, call.argv, nullptr);
    EXPECT_STREQ(result.getText(), "script");
    EXPECT_EQ(gLastOffset, 9u);
    EXPECT_EQ(gLastNamespace, ns);

    // Turning the entry into a native command releases the block. This must come before the call
    // table is removed, since the release is counted through that table.
    ns->addCommand(nsIntern("f"), textOne, "", 0, 0);
    EXPECT_EQ(gScriptRefs, 0);
    EXPECT_STREQ(callText(ns, "f"), "one");
    Namespace::setScriptFunctionCalls(nullptr);
}

// A null block at offset 0 is a declared function with no code. Executing it gives null and needs
// no call table, as none is installed here.
TEST(Namespace, ScriptFunctionWithoutBodyReturnsNull)
{
    Namespace* ns = Namespace::find(nsIntern("NsNoBody"));
    ns->addFunction(nsIntern("g"), nullptr, 0);
    Call call("g");
    EXPECT_TRUE(ns->findEntry(nsIntern("g"))->execute(1, call.argv, nullptr).isNull());
}

TEST(Namespace, LookupWalksParentsNearestFirst)
{
    Namespace* base = Namespace::find(nsIntern("NsLookupBase"));
    Namespace* child = Namespace::find(nsIntern("NsLookupChild"));
    Namespace* empty = Namespace::find(nsIntern("NsLookupEmpty"));
    base->addCommand(nsIntern("nsShared"), textOne, "", 0, 0);
    base->addCommand(nsIntern("baseOnly"), textOne, "", 0, 0);
    child->addCommand(nsIntern("nsShared"), textTwo, "", 0, 0);
    ASSERT_TRUE(child->linkToParent(base));
    // The chain is now NsLookupEmpty, then NsLookupChild, then NsLookupBase, so a name defined at
    // two levels resolves to the one closer to the start.
    ASSERT_TRUE(empty->linkToParent(child));

    EXPECT_STREQ(callText(child, "nsShared"), "two");
    EXPECT_STREQ(callText(child, "baseOnly"), "one");
    // A namespace without entries shares its parent's cache.
    EXPECT_STREQ(callText(empty, "nsShared"), "two");
    EXPECT_EQ(child->findEntry(nsIntern("missing")), nullptr);
    // The cached lookup and the direct walk up the chain have to agree on the same entry, not
    // merely on an equal result.
    EXPECT_EQ(child->findEntry(nsIntern("nsShared")), child->findEntryRecursive(nsIntern("nsShared")));

    // A definition after the cache was built is seen at once.
    base->addCommand(nsIntern("late"), textOne, "", 0, 0);
    EXPECT_STREQ(callText(empty, "late"), "one");

    Vector<NamespaceEntry*> entries;
    child->getEntryList(&entries);
    // Four definitions exist along the chain, but the list has three: the base's nsShared is
    // hidden by the child's. The list comes sorted by name, whatever the order of definition or
    // level.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[0]->mFunctionName.c_str(), "baseOnly");
    EXPECT_STREQ(entries[1]->mFunctionName.c_str(), "late");
    EXPECT_STREQ(entries[2]->mFunctionName.c_str(), "nsShared");
    EXPECT_EQ(entries[2]->mNamespace, child);
}

// Follows the link count of one child. Two links to the parent make 2; the first unlink leaves 1
// and the parent stays; the second reaches 0 and clears it. The refused link and unlink in between
// change neither the count nor the parent.
TEST(Namespace, ParentLinksAreCountedAndGuarded)
{
    test::LogCapture log;
    Namespace* parent = Namespace::find(nsIntern("NsLinkParent"));
    Namespace* other = Namespace::find(nsIntern("NsLinkOther"));
    Namespace* child = Namespace::find(nsIntern("NsLinkChild"));
    parent->addCommand(nsIntern("nsLinkInParent"), textOne, "", 0, 0);
    other->addCommand(nsIntern("nsLinkInOther"), textTwo, "", 0, 0);
    child->addCommand(nsIntern("nsLinkInChild"), textTwo, "", 0, 0);
    const InternedString inParent = nsIntern("nsLinkInParent");
    const InternedString inOther = nsIntern("nsLinkInOther");

    // This miss is looked up before the link on purpose: if linking left the lookup cache as it
    // was, the missing result would still be returned afterwards.
    EXPECT_EQ(child->findEntry(inParent), nullptr);
    EXPECT_TRUE(child->linkToParent(parent));
    EXPECT_STREQ(callText(child, "nsLinkInParent"), "one");
    // Linked again (another object of the class), the lookups stand; a
    // definition made after is found at once.
    EXPECT_TRUE(child->linkToParent(parent));
    EXPECT_STREQ(callText(child, "nsLinkInParent"), "one");
    parent->addCommand(nsIntern("nsLinkLate"), textTwo, "", 0, 0);
    EXPECT_STREQ(callText(child, "nsLinkLate"), "two");
    EXPECT_EQ(child->findEntry(inOther), nullptr);
    // A namespace has one parent at a time. While linked to NsLinkParent, the child refuses
    // another parent and keeps the old one.
    EXPECT_FALSE(child->linkToParent(other));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "Error: cannot change namespace parent linkage of NsLinkChild from NsLinkParent to "
                     "NsLinkOther."));
    EXPECT_FALSE(child->unlinkClass(other));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "Namespace::unlinkClass - cannot unlink namespace parent linkage for NsLinkChild for "
                     "NsLinkParent."));

    EXPECT_TRUE(child->unlinkClass(parent));
    // One of the two links is left, so the parent and its functions are still reachable.
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_STREQ(callText(child, "nsLinkInParent"), "one");
    EXPECT_TRUE(child->unlinkClass(parent));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->findEntry(inParent), nullptr) << "the last unlink is seen by the lookups";
    EXPECT_STREQ(callText(child, "nsLinkInChild"), "two");
    // Extra unlinks keep the count at zero, so the next link can be undone.
    EXPECT_TRUE(child->unlinkClass(nullptr));
    // If the extra unlink had taken the count to -1, this link would bring it to 0 instead of 1,
    // and the unlink below would not match it.
    EXPECT_TRUE(child->linkToParent(other));
    EXPECT_STREQ(callText(child, "nsLinkInOther"), "two");
    EXPECT_EQ(child->findEntry(inParent), nullptr);
    EXPECT_TRUE(child->unlinkClass(other));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->findEntry(inOther), nullptr);
}

// Linking checks the whole chain of the new parent first. With NsLoopA already under NsLoopB, the
// reverse link would make a lookup for a missing name go round forever, so it is refused and
// NsLoopB stays without a parent.
TEST(Namespace, LinkThatWouldLoopIsRefused)
{
    test::LogCapture log;
    Namespace* a = Namespace::find(nsIntern("NsLoopA"));
    Namespace* b = Namespace::find(nsIntern("NsLoopB"));
    ASSERT_TRUE(a->linkToParent(b));
    EXPECT_FALSE(b->linkToParent(a));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Error: cannot link namespace NsLoopB to NsLoopA: the chain would loop."));
    EXPECT_EQ(b->getParent(), nullptr);
    // A name that nobody defines forces the walk to the end of the chain, so this returns at all
    // only if there is no loop.
    EXPECT_EQ(a->findEntry(nsIntern("anything")), nullptr);
    // Undoes the one accepted link, so the namespaces are unlinked again if the test is repeated.
    EXPECT_TRUE(a->unlinkClass(b));
}

TEST(Namespace, ArgumentCountsAreChecked)
{
    Namespace* ns = Namespace::find(nsIntern("NsArgs"));
    // Both limits are inclusive and count the function name: 2 to 3 means one required argument
    // and one optional. Commands added with 0 and 0 are called elsewhere with a count of 1 and
    // pass.
    ns->addCommand(nsIntern("ranged"), countArgs, "(a, [b])", 2, 3);
    NamespaceEntry* entry = ns->findEntry(nsIntern("ranged"));
    struct Case
    {
        std::int32_t argc;
        bool accepted;
    };
    const Case cases[] = {{1, false}, {2, true}, {3, true}, {4, false}};
    for (const Case& c : cases)
    {
        test::LogCapture log;
        // The frame is open before execute and is popped after the last use of the result, so the
        // reference is not read once its frame is gone.
        scriptValueStack().pushFrame();
        Call call("ranged");
        ScriptValueRef result = entry->execute(c.argc, call.argv, nullptr);
        EXPECT_EQ(result.isNull(), !c.accepted) << c.argc;
        if (c.accepted)
            EXPECT_EQ(result.getInt(), static_cast<std::uint32_t>(c.argc));
        else
        {
            // A refused call gives two warnings, one naming the function and one quoting its usage
            // text, besides the null result.
            EXPECT_TRUE(
                log.contains(ConsoleLogEntry::Warning, "NsArgs::ranged - wrong number of arguments."));
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "usage: (a, [b])"));
        }
        scriptValueStack().popFrame();
    }
}

// The values are chosen to show a lossy conversion. 123456789 needs more than the 24 bits of
// precision in a float and would become 123456792, and 1234.5678 would lose its fraction as an
// integer. A bool result reads back as 1.
TEST(Namespace, ResultsKeepTheirFullValue)
{
    Namespace* ns = Namespace::find(nsIntern("NsResults"));
    ns->addCommand(nsIntern("i"), bigInt, "", 0, 0);
    ns->addCommand(nsIntern("f"), preciseFloat, "", 0, 0);
    ns->addCommand(nsIntern("b"), yes, "", 0, 0);
    scriptValueStack().pushFrame();
    // The name in argv[0] matches none of the three commands; execute runs the entry it is called
    // on and does not look up the name again.
    Call call("x");
    EXPECT_EQ(ns->findEntry(nsIntern("i"))->execute(1, call.argv, nullptr).getInt(), 123456789u);
    EXPECT_FLOAT_EQ(ns->findEntry(nsIntern("f"))->execute(1, call.argv, nullptr).getFloat(), 1234.5678f);
    EXPECT_EQ(ns->findEntry(nsIntern("b"))->execute(1, call.argv, nullptr).getInt(), 1u);
    scriptValueStack().popFrame();
}

TEST(Namespace, ToolsOnlyCommandsAreRefused)
{
    test::LogCapture log;
    Namespace* ns = Namespace::find(nsIntern("NsTools"));
    // The last argument marks the command as tools only. The entry is still found by lookups; the
    // refusal comes from execute, which logs an error and returns null without a result from the
    // callback.
    ns->addCommand(nsIntern("editorThing"), textOne, "", 0, 0, true);
    Call call("editorThing");
    EXPECT_TRUE(ns->findEntry(nsIntern("editorThing"))->execute(1, call.argv, nullptr).isNull());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "NsTools::editorThing - attempting to call tools only function from outside of tools"));
}

// Group markers and callback slots sit in the same entry list as functions. Their entry names are
// the given name plus a suffix, so they do not take the plain name from a real function.
TEST(Namespace, MarkersAndCallbackSlotsGetNumberedNames)
{
    Namespace* ns = Namespace::find(nsIntern("NsMarkers"));
    ns->markGroup("Things", "Things usage.");
    ns->markGroup("More", nullptr);
    ns->addScriptCallback("onThing", "( int n )", nullptr);

    // New entries go to the head of the list, so walking it gives the callback first, then "More",
    // then "Things".
    NamespaceEntry* callback = ns->mEntryList;
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback->mType, NamespaceEntry::ScriptCallbackKind);
    EXPECT_TRUE(std::string(callback->mFunctionName.c_str()).starts_with("onThing_"));
    EXPECT_TRUE(std::string(callback->mFunctionName.c_str()).ends_with("_cb"));
    // No argument count is both at least -2 and at most -3, so the range is empty.
    EXPECT_EQ(callback->mMinArgs, -2);
    EXPECT_EQ(callback->mMaxArgs, -3);
    // The prototype uses the plain callback name, not the suffixed entry name.
    EXPECT_EQ(callback->getPrototypeString(), String("onThing( int n )"));

    NamespaceEntry* more = callback->mNext;
    NamespaceEntry* things = more->mNext;
    EXPECT_EQ(more->mType, NamespaceEntry::GroupMarkerKind);
    EXPECT_STREQ(more->cb.mGroupName, "More");
    // "More" was marked with a null usage and took over the text set by the group before it.
    EXPECT_STREQ(more->mUsage, "Things usage.");
    EXPECT_STREQ(things->mUsage, "Things usage.");
    EXPECT_TRUE(std::string(things->mFunctionName.c_str()).starts_with("Things_"));

    // Calling a marker always fails the argument check.
    test::LogCapture log;
    Call call("x");
    EXPECT_TRUE(things->execute(1, call.argv, nullptr).isNull());
}

TEST(NamespaceEntry, DocumentationTexts)
{
    struct Case
    {
        const char* usage;
        const char* doc;
        const char* brief;
        const char* arguments;
    };
    // Arguments are split off only when the usage starts with a parenthesis that gets closed. In
    // the second case the depth goes 1, 2, 1, the quoted parenthesis is not counted, and the last
    // one brings it to 0; counting the quoted one would leave it unclosed. In the third the
    // parentheses come later and belong to the text. The unclosed case falls back to being all
    // documentation. The brief is the first line of the documentation, with a leading tag left in.
    const Case cases[] = {
        {"(string a, int b) - Does things.", "Does things.", "Does things.", "(string a, int b)"},
        {"(a, (nested), \"(\") Text\nMore.", "Text\nMore.", "Text", "(a, (nested), \"(\")"},
        {"Returns x (or y).", "Returns x (or y).", "Returns x (or y).", ""},
        {"@brief Line one.\nLine two", "@brief Line one.\nLine two", "@brief Line one.", ""},
        {"(unclosed", "(unclosed", "(unclosed", ""},
    };
    Namespace* ns = Namespace::find(nsIntern("NsDocs"));
    for (const Case& c : cases)
    {
        // The same name is defined anew for each case, so the texts must come from the current
        // usage and not from the one before.
        ns->addCommand(nsIntern("documented"), textOne, c.usage, 0, 0);
        NamespaceEntry* entry = ns->findEntry(nsIntern("documented"));
        EXPECT_EQ(entry->getDocString(), String(c.doc)) << c.usage;
        EXPECT_EQ(entry->getBriefDescription(), String(c.brief)) << c.usage;
        EXPECT_EQ(entry->getArgumentsString(), String(c.arguments)) << c.usage;
    }
    String remainder;
    ns->addCommand(nsIntern("documented"), textOne, "() First\nSecond\nThird", 0, 0);
    EXPECT_EQ(ns->findEntry(nsIntern("documented"))->getBriefDescription(&remainder), String("First"));
    // The line break after the brief belongs to neither part, while later breaks are kept.
    EXPECT_EQ(remainder, String("Second\nThird"));
}

TEST(NamespaceEntry, ArgumentsAndPrototypeFromHeader)
{
    // Static, because the addresses are handed to addCommand and the entries outlive this test.
    static const ConsoleFunctionHeader header{"const char*", "( const char* name, S32 count, F32 scale )",
                                              "( 1, 2.0 )"};
    static const ConsoleFunctionHeader refs{"Point3F&", "( const Point3F& p, SimObject* obj, U32 n )", ""};
    static const ConsoleFunctionHeader none{"void", "()", ""};
    Namespace* ns = Namespace::find(nsIntern("NsHeader"));
    ns->addCommand(nsIntern("withHeader"), textOne, "", 0, 0, false, &header);
    ns->addCommand(nsIntern("withRefs"), textOne, "", 0, 0, false, &refs);
    ns->addCommand(nsIntern("withNone"), yes, "", 0, 0, false, &none);
    ns->addCommand(nsIntern("plainBool"), yes, "(int a) Bool.", 0, 0);

    // Defaults are matched from the right: three parameters and two values leave name without one
    // and give count 1 and scale 2.0. C++ types are shown as script types, so const char* becomes
    // string, S32 int and F32 float.
    EXPECT_EQ(ns->findEntry(nsIntern("withHeader"))->getArgumentsString(),
              String("( string name, int count=1, float scale=2.0 )"));
    EXPECT_EQ(ns->findEntry(nsIntern("withHeader"))->getPrototypeString(),
              String("string withHeader( string name, int count=1, float scale=2.0 )"));
    // const, reference and pointer marks are dropped, and an unsigned U32 is shown as int too.
    EXPECT_EQ(ns->findEntry(nsIntern("withRefs"))->getPrototypeString(),
              String("Point3F withRefs( Point3F p, SimObject obj, int n )"));
    EXPECT_EQ(ns->findEntry(nsIntern("withNone"))->getPrototypeString(), String("void withNone()"));
    // Without a header the return type follows from the kind of callback, here bool, and the
    // arguments come from the usage text.
    EXPECT_EQ(ns->findEntry(nsIntern("plainBool"))->getPrototypeString(), String("bool plainBool(int a)"));
}

TEST(NamespaceEntry, ScriptFunctionArguments)
{
    Namespace::setScriptFunctionCalls(&kTestCalls);
    Namespace* ns = Namespace::find(nsIntern("NsScriptArgs"));
    ns->addFunction(nsIntern("withParams"), fakeBlock(), 7);
    ns->addFunction(nsIntern("noParams"), fakeBlock(), 5);
    ns->addFunction(nsIntern("declared"), fakeBlock(), 0);
    // The parameter text given for offset 7 is wrapped in parentheses with inner spaces. Empty
    // text, as for offsets 5 and 0, gives "()" without spaces.
    EXPECT_EQ(ns->findEntry(nsIntern("withParams"))->getArgumentsString(), String("( %a, %b )"));
    EXPECT_EQ(ns->findEntry(nsIntern("noParams"))->getArgumentsString(), String("()"));
    EXPECT_EQ(ns->findEntry(nsIntern("declared"))->getArgumentsString(), String("()"));
    // A script function has no declared return type, so its prototype starts with the name.
    EXPECT_EQ(ns->findEntry(nsIntern("withParams"))->getPrototypeString(), String("withParams( %a, %b )"));
    // The fake blocks' references go back before the calls are uninstalled.
    for (const char* name : {"withParams", "noParams", "declared"})
        ns->addCommand(nsIntern(name), textOne, "", 0, 0);
    // Three functions each took a reference to the same block, and the three redefinitions gave
    // them back.
    EXPECT_EQ(gScriptRefs, 0);
    Namespace::setScriptFunctionCalls(nullptr);
}

TEST(Namespace, TabCompleteCyclesThroughCallableNames)
{
    Namespace* ns = Namespace::find(nsIntern("NsComplete"));
    ns->addCommand(nsIntern("echoAlpha"), textOne, "", 0, 0);
    ns->addCommand(nsIntern("echoBeta"), textOne, "", 0, 0);
    ns->addCommand(nsIntern("other"), textOne, "", 0, 0);
    // This name also starts with "echo" but must never be offered, as a marker cannot be called.
    ns->markGroup("echoGroup", nullptr);
    // The number is the length of what the user typed; text beyond it is the completion shown
    // last, from which the search goes on. The flag picks the direction, forward for true. Past
    // the last match the result is null and does not wrap to the first.
    EXPECT_STREQ(ns->tabComplete("echo", 4, true), "echoAlpha");
    EXPECT_STREQ(ns->tabComplete("echoAlpha", 4, true), "echoBeta");
    EXPECT_EQ(ns->tabComplete("echoBeta", 4, true), nullptr);
    EXPECT_STREQ(ns->tabComplete("echoBeta", 4, false), "echoAlpha");
    EXPECT_EQ(ns->tabComplete("zzz", 3, true), nullptr);
}

// ---------------------------------------------------------------------------
// Packages

TEST(NamespacePackages, OverrideAppearsAndDisappears)
{
    Namespace* global = Namespace::global();
    global->addCommand(nsIntern("pkgFoo"), textOne, "", 0, 0);
    // A null name with a package gives the package's part of the global namespace, where its
    // overrides of global functions are put.
    Namespace* pkgGlobal = Namespace::find(nullptr, nsIntern("PkgOverride"));
    pkgGlobal->addCommand(nsIntern("pkgFoo"), textTwo, "", 0, 0);

    Namespace* cls = Namespace::find(nsIntern("PkgClass"));
    Namespace* clsChild = Namespace::find(nsIntern("PkgClassChild"));
    ASSERT_TRUE(clsChild->linkToParent(cls));
    cls->addCommand(nsIntern("method"), textOne, "", 0, 0);
    // The package's class namespace exists before its base would otherwise be made.
    Namespace::find(nsIntern("PkgClass"), nsIntern("PkgOverride"))
        ->addCommand(nsIntern("method"), textTwo, "", 0, 0);
    // No plain namespace of this name was asked for beforehand, so activation has to cope with a
    // package that brings a class of its own.
    Namespace::find(nsIntern("PkgOnlyInPackage"), nsIntern("PkgOverride"))
        ->addCommand(nsIntern("m"), textTwo, "", 0, 0);

    EXPECT_STREQ(callText(global, "pkgFoo"), "one");
    Namespace::activatePackage(nsIntern("PkgOverride"));
    EXPECT_STREQ(callText(global, "pkgFoo"), "two");
    // The override of a parent's method also reaches the child class, so the child's lookups must
    // follow package changes made further up the chain.
    EXPECT_STREQ(callText(clsChild, "method"), "two");
    EXPECT_EQ(global->findEntry(nsIntern("pkgFoo"))->mPackage, nsIntern("PkgOverride"));
    EXPECT_STREQ(callText(Namespace::find(nsIntern("PkgOnlyInPackage")), "m"), "two");
    // Class linkage goes on the package root while the package is active.
    EXPECT_EQ(cls->getPackageRoot()->mPackage, nsIntern("PkgOverride"));
    // The package's namespace is slipped in between, yet getParent still reports the class and not
    // the package layer.
    EXPECT_EQ(clsChild->getParent(), cls);

    Namespace::deactivatePackage(nsIntern("PkgOverride"));
    EXPECT_STREQ(callText(global, "pkgFoo"), "one");
    EXPECT_STREQ(callText(clsChild, "method"), "one");
    // The namespace itself remains after deactivation, but its method came from the package and
    // can no longer be found.
    EXPECT_EQ(callText(Namespace::find(nsIntern("PkgOnlyInPackage")), "m"), nullptr);
    EXPECT_EQ(Namespace::getActivePackageCount(), 0u);
}

TEST(NamespacePackages, RedefinitionsAcrossActivationsKeepOneEntryPerName)
{
    Namespace* global = Namespace::global();
    Namespace* package = Namespace::find(nullptr, nsIntern("PkgCycled"));
    global->addCommand(nsIntern("pkgCycledFn"), textOne, "", 0, 0);
    package->addCommand(nsIntern("pkgCycledFn"), textTwo, "", 0, 0);
    // Three rounds, so that leftovers from one activation or redefinition would add up and show in
    // the counts below.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        Namespace::activatePackage(nsIntern("PkgCycled"));
        EXPECT_STREQ(callText(global, "pkgCycledFn"), "two");
        Namespace::deactivatePackage(nsIntern("PkgCycled"));
        EXPECT_STREQ(callText(global, "pkgCycledFn"), "one");
        // Defined again between activations: the entries are reused, not doubled.
        global->addCommand(nsIntern("pkgCycledFn"), textOne, "", 0, 0);
        package->addCommand(nsIntern("pkgCycledFn"), textTwo, "", 0, 0);
    }
    std::uint32_t inBase = 0;
    // Walks the raw list rather than using a lookup, which would stop at the first match and hide
    // a duplicate.
    for (NamespaceEntry* walk = global->mEntryList; walk; walk = walk->mNext)
        inBase += walk->mFunctionName == nsIntern("pkgCycledFn") ? 1 : 0;
    std::uint32_t inPackage = 0;
    for (NamespaceEntry* walk = package->mEntryList; walk; walk = walk->mNext)
        inPackage += walk->mFunctionName == nsIntern("pkgCycledFn") ? 1 : 0;
    EXPECT_EQ(inBase, 1u);
    EXPECT_EQ(inPackage, 1u);
    EXPECT_EQ(Namespace::getActivePackageCount(), 0u);
}

TEST(NamespacePackages, DeactivatingOneKeepsThoseAbove)
{
    Namespace* global = Namespace::global();
    global->addCommand(nsIntern("stackFn"), textOne, "", 0, 0);
    Namespace::find(nullptr, nsIntern("PkgA"))->addCommand(nsIntern("stackFn"), textTwo, "", 0, 0);
    Namespace::find(nullptr, nsIntern("PkgB"))->addCommand(nsIntern("stackFn"), countArgs, "", 0, 0);
    Namespace::find(nullptr, nsIntern("PkgC"));

    Namespace::activatePackage(nsIntern("PkgA"));
    Namespace::activatePackage(nsIntern("PkgB"));
    Namespace::activatePackage(nsIntern("PkgC"));
    EXPECT_STREQ(Namespace::getActivePackagesText(), "PkgA PkgB PkgC");
    // PkgB is in the middle. Removing it must keep PkgC active, and since PkgC defines no stackFn,
    // the definition from PkgA shows through.
    Namespace::deactivatePackage(nsIntern("PkgB"));
    EXPECT_STREQ(Namespace::getActivePackagesText(), "PkgA PkgC");
    EXPECT_STREQ(callText(global, "stackFn"), "two");
    EXPECT_EQ(Namespace::getActivePackage(1), nsIntern("PkgC"));
    // With two packages active, index 2 is past the end and gives the empty name instead of
    // failing.
    EXPECT_EQ(Namespace::getActivePackage(2), StringTable::get().getEmptyName());

    // Suspending takes the packages off but remembers them, and resuming puts them back in the
    // same order.
    Namespace::suspendPackages();
    EXPECT_EQ(Namespace::getActivePackageCount(), 0u);
    EXPECT_STREQ(callText(global, "stackFn"), "one");
    Namespace::resumePackages();
    EXPECT_STREQ(Namespace::getActivePackagesText(), "PkgA PkgC");
    EXPECT_STREQ(callText(global, "stackFn"), "two");

    // Takes off the named package together with those activated after it, so PkgC goes as well.
    Namespace::deactivatePackageStack(nsIntern("PkgA"));
    EXPECT_STREQ(Namespace::getActivePackagesText(), "");
    EXPECT_STREQ(callText(global, "stackFn"), "one");
}

TEST(NamespacePackages, ActivationLimit)
{
    Namespace::activatePackage(nsIntern("PkgLimit0"));
    // Activating an active package again, or a null name, leaves the stack unchanged.
    Namespace::activatePackage(nsIntern("PkgLimit0"));
    EXPECT_EQ(Namespace::getActivePackageCount(), 1u);
    Namespace::activatePackage(nullptr);
    EXPECT_EQ(Namespace::getActivePackageCount(), 1u);

    char name[32];
    // PkgLimit0 is already active, so the names 1 to 511 fill the stack to exactly 512.
    for (int i = 1; i < 512; ++i)
    {
        (void)formatToBuffer(name, sizeof(name), "PkgLimit%d", i);
        Namespace::activatePackage(nsIntern(name));
    }
    ASSERT_EQ(Namespace::getActivePackageCount(), 512u);
    {
        test::LogCapture log;
        // The 513th activation is refused with an ordinary message rather than an error, and the
        // 512 active ones stay in place.
        Namespace::activatePackage(nsIntern("PkgLimitOneTooMany"));
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Normal,
                         "ActivatePackage(PkgLimitOneTooMany) failed - Max package limit reached: 512"));
    }
    EXPECT_EQ(Namespace::getActivePackageCount(), 512u);
    EXPECT_EQ(Namespace::getActivePackage(511), nsIntern("PkgLimit511"));
    // PkgLimit0 is the lowest on the stack, so this single call removes all 512 and leaves later
    // tests a clean start.
    Namespace::deactivatePackageStack(nsIntern("PkgLimit0"));
    EXPECT_EQ(Namespace::getActivePackageCount(), 0u);
}

TEST(NamespacePackages, UnknownPackageDeactivationDoesNothing)
{
    Namespace::activatePackage(nsIntern("PkgKnown"));
    Namespace::deactivatePackage(nsIntern("PkgNeverActive"));
    EXPECT_STREQ(Namespace::getActivePackagesText(), "PkgKnown");
    Namespace::deactivatePackage(nsIntern("PkgKnown"));
    EXPECT_EQ(Namespace::getActivePackageCount(), 0u);
}

TEST(Namespace, ShutdownClearsEntriesAndOwnedUsage)
{
    Namespace::setScriptFunctionCalls(&kTestCalls);
    // Starts from zero regardless of what earlier tests left, since the count below is absolute.
    gScriptRefs = 0;
    Namespace* ns = Namespace::find(nsIntern("NsShutdown"));
    ns->setUsage("Owned usage.", true);
    ns->addFunction(nsIntern("scripted"), fakeBlock(), 4, "usage");
    ns->addCommand(nsIntern("native"), textOne, "", 0, 0);
    EXPECT_EQ(gScriptRefs, 1);
    // The call table has to be installed still, as shutdown releases the script function's block
    // through it.
    Namespace::shutdown();
    EXPECT_EQ(gScriptRefs, 0);
    EXPECT_EQ(ns->getUsage(), nullptr);
    // Shutdown empties the entry but does not remove it: the lookup still finds it, now of the
    // invalid kind and without code or usage.
    NamespaceEntry* entry = ns->findEntry(nsIntern("scripted"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mType, NamespaceEntry::InvalidKind);
    EXPECT_EQ(entry->mCode, nullptr);
    EXPECT_EQ(entry->mUsage, nullptr);
    Namespace::setScriptFunctionCalls(nullptr);
}

TEST(NamespacePackages, ScriptFunctions)
{
    // Searches the registered console functions by exact name, skipping class methods. The cast on
    // the null return is needed because both returns of the lambda must have the same type.
    auto find = [](const char* name)
    {
        for (ConsoleConstructor* walk = ConsoleConstructor::getFirst(); walk; walk = walk->mNext)
            if (!walk->mClassName && std::strcmp(walk->mFuncName, name) == 0)
                return walk;
        return static_cast<ConsoleConstructor*>(nullptr);
    };
    ConsoleConstructor* isPackage = find("isPackage");
    ConsoleConstructor* activate = find("activatePackage");
    ConsoleConstructor* deactivate = find("deactivatePackage");
    ConsoleConstructor* list = find("getPackageList");
    ASSERT_TRUE(isPackage && activate && deactivate && list);
    // Exactly 2, that is the function name and one package name.
    EXPECT_EQ(activate->mMinArgs, 2);
    EXPECT_EQ(activate->mMaxArgs, 2);

    Namespace::find(nullptr, nsIntern("PkgScripted"))->addCommand(nsIntern("pkgScriptedFn"), textOne, "", 0, 0);
    Call call("isPackage");
    call.values[1].setText("pkgscripted");
    // The callbacks are called directly, so the argument check of execute does not run and the
    // test passes a fitting count itself. The lower-case name finds the package declared as
    // "PkgScripted".
    EXPECT_TRUE(isPackage->mBoolCallback(nullptr, 2, call.argv));
    call.values[1].setText("PkgNotDeclared");
    EXPECT_FALSE(isPackage->mBoolCallback(nullptr, 2, call.argv));

    call.values[1].setText("PkgScripted");
    activate->mVoidCallback(nullptr, 2, call.argv);
    EXPECT_STREQ(list->mStringCallback(nullptr, 1, call.argv), "PkgScripted");
    deactivate->mVoidCallback(nullptr, 2, call.argv);
    EXPECT_STREQ(list->mStringCallback(nullptr, 1, call.argv), "");
}
