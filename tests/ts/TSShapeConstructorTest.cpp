/*
 * Checks how a shape constructor is tied to a loaded shape, what its queries and edits return, and
 * how successful edits are recorded and replayed. Many tests write a sample shape and a script
 * with the same base name into a fresh folder; loading the shape runs that script, which declares
 * the constructor and attaches it. Edits arrive as evaluated script text, direct calls or exported
 * functions, and their effects are read from the shape, the log and the change set. Replay tests
 * write the change set to the script, delete the constructor, drop the shape handle, load again
 * and compare dumps. A constructor outlives its shape, so the tests delete theirs explicitly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObjectTextForm.h"
#include "console/simTestSupport.h"
#include "core/module.h"
#include "core/resourceManager.h"
#include "core/stream/memStream.h"
#include "module/moduleTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/tsShapeConsistency.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace fs = std::filesystem;

namespace
{
// Keeps no constructor of its own: tests look theirs up by name and delete it before they end.
class TSShapeConstructorTest : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("tsconstructor");

    void SetUp() override
    {
        // The counters are script globals raised by the onLoad and onUnload functions that the
        // tests write, so they start from zero here.
        Con::setVariableText("$tscLoads", "0");
        Con::setVariableText("$tscUnloads", "0");
    }
    void TearDown() override { fs::remove_all(mRoot); }
    // Adds the drive that engine paths carry. Calls to std::filesystem and the test file helpers
    // take mRoot / name without it, so the two forms must not be mixed.
    std::string full(const std::string& name) const { return "c:" + (mRoot / name).string(); }
    // The returned handle keeps the shape loaded. A test that drops it early lets the resource be
    // flushed and the constructor lose its shape.
    Resource<TSShape> load(const std::string& name)
    {
        return ResourceManager::get().load(Quenor::Path(full(name).c_str()));
    }
    // Returns null for an unknown name as well as for an object of another class, so tests also
    // use it to show that a constructor was not registered.
    static TSShapeConstructor* named(const char* name)
    {
        return dynamic_cast<TSShapeConstructor*>(Sim::lookupObject(name));
    }
    /// The box shape with a script declaring BoxDts, whose onLoad runs body.
    void writeBox(const std::string& body)
    {
        // A failure here leaves this helper but not the calling test, so callers still check that
        // the constructor exists after loading.
        ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "box.dts").string()));
        // The script shares the shape's base name, which is how loading the shape finds it. The
        // body runs before the counter is raised.
        test::writeFile(mRoot / "box.cs",
                        "singleton TSShapeConstructor(BoxDts)\n{\n   baseShape = \"./box.dts\";\n};\n\n"
                        "function BoxDts::onUnload(%this)\n{\n   $tscUnloads++;\n}\n\n"
                        "function BoxDts::onLoad(%this)\n{\n" +
                            body + "   $tscLoads++;\n}\n");
    }
};
} // namespace

TEST_F(TSShapeConstructorTest, LoadingTheShapeRunsItsScriptAndAttachesTheConstructor)
{
    writeBox("");
    {
        // The handle lives in this inner block so that its end, and with it the flush, happens at
        // a known point in the test.
        Resource<TSShape> shape = load("box.dts");
        ASSERT_NE(shape.getPointer(), nullptr);
        TSShapeConstructor* ctor = named("BoxDts");
        ASSERT_NE(ctor, nullptr);
        EXPECT_EQ(ctor->getShape(), shape.getPointer());
        EXPECT_EQ(Con::getVariableInt("$tscLoads"), 1);
        auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("TSShapeConstructorGroup"));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(ctor->getGroup(), group);
        // The file on disk is box.dts; finding the constructor as BOX.dts shows that the lookup
        // ignores case.
        EXPECT_EQ(TSShapeConstructor::findShapeConstructor(String(full("BOX.dts").c_str())), ctor);

        // A second constructor of the same shape, named in another case, is refused.
        test::writeFile(mRoot / "dup.cs", "new TSShapeConstructor(BoxDup) { baseShape = \"./BOX.dts\"; };\n");
        test::LogCapture log;
        // Run from a file rather than as plain text, so that "./BOX.dts" resolves against the
        // folder of the script. The expected message contains the resolved path.
        Con::evaluateText(("exec(\"" + full("dup.cs") + "\");").c_str());
        EXPECT_EQ(named("BoxDup"), nullptr);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error,
                         "TSShapeConstructor::onAdd failed: " + full("BOX.dts") +
                             " is already referenced by another TSShapeConstructor object (BoxDts - " +
                             std::to_string(ctor->getId()) + ")"));
        // Refusing the duplicate must not disturb the constructor that already holds the shape.
        EXPECT_EQ(Con::getVariableInt("$tscUnloads"), 0);
    }
    // The last handle let go: the resource is flushed.
    EXPECT_EQ(Con::getVariableInt("$tscUnloads"), 1);
    // The constructor survives the flush with a null shape, so code that keeps one must check
    // getShape again after handles are released.
    EXPECT_EQ(named("BoxDts")->getShape(), nullptr);
    named("BoxDts")->deleteObject();
}

TEST_F(TSShapeConstructorTest, OneDeclaredAfterTheLoadAttachesAtOnce)
{
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "late.dts").string()));
    // No script lies beside this shape, so the load finishes without a constructor.
    Resource<TSShape> shape = load("late.dts");
    ASSERT_NE(shape.getPointer(), nullptr);
    // The onLoad function is defined before the object in the same text, because attaching during
    // creation calls it at once.
    Con::evaluateText(("function LateDts::onLoad(%this) { $tscLoads++; }\n"
                       "new TSShapeConstructor(LateDts) { baseShape = \"" +
                       full("late.dts") + "\"; };")
                          .c_str());
    TSShapeConstructor* ctor = named("LateDts");
    ASSERT_NE(ctor, nullptr);
    // Nothing is loaded a second time: the constructor takes the shape that the handle already
    // holds.
    EXPECT_EQ(ctor->getShape(), shape.getPointer());
    EXPECT_EQ(Con::getVariableInt("$tscLoads"), 1);
    ctor->deleteObject();
}

TEST_F(TSShapeConstructorTest, SequenceFieldsGiveLegacyEntries)
{
    Con::evaluateText("new TSShapeConstructor(SeqDyn) { baseShape = \"c:/nowhere/dyn.dts\";"
                      " sequence0 = \"c:/a/walk.dsq walk\"; sequence1 = \"c:/a/run.dsq run\";"
                      " sequence3 = \"c:/a/jump.dsq jump\"; };"
                      "new TSShapeConstructor(SeqField) { baseShape = \"c:/nowhere/field.dts\";"
                      " sequence = \"../anims/walk.dae walk\"; sequence = \"../anims/run.dae run\";"
                      " sequence0 = \"c:/a/skip.dsq skip\"; };");
    ASSERT_NE(named("SeqDyn"), nullptr);
    ASSERT_NE(named("SeqField"), nullptr);
    // Numbered fields are read from 0 up to the first gap. With sequence2 missing, sequence3 is
    // not reached and two entries remain.
    EXPECT_EQ(named("SeqDyn")->getSequenceEntries().size(), 2u);
    // Repeated assignments to the plain field append rather than overwrite. Once it has entries,
    // the numbered field sequence0 is not added to them.
    ASSERT_EQ(named("SeqField")->getSequenceEntries().size(), 2u);
    EXPECT_STREQ(named("SeqField")->getSequenceEntries()[0].c_str(), "../anims/walk.dae walk");
    // The field is for writing: reading it back gives empty text, and the entries must be fetched
    // through getSequenceEntries.
    EXPECT_STREQ(Con::evaluateText("return SeqField.sequence;").getText(), "");
    named("SeqDyn")->deleteObject();
    named("SeqField")->deleteObject();
}

TEST_F(TSShapeConstructorTest, TheWrittenFormNamesTheShapeBesideItsScript)
{
    Con::evaluateText("new TSShapeConstructor(WrittenForm) { baseShape = \"c:/nowhere/sub/written.dts\"; };");
    TSShapeConstructor* constructor = named("WrittenForm");
    ASSERT_NE(constructor, nullptr);
    // Copied before writing, so the comparison at the end can show that the shortened path appears
    // in the output alone and the stored one stays as it was.
    const std::string stored = constructor->getBaseShape().c_str();
    MemStream stream(1024);
    SimObjectText::write(constructor, stream, 0, 0);
    // The length is passed explicitly, since the text in the stream's buffer need not end in a
    // null character.
    const std::string text(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
    EXPECT_NE(text.find("baseShape = \"./written.dts\";"), std::string::npos) << text;
    EXPECT_EQ(constructor->getBaseShape().c_str(), stored);
    constructor->deleteObject();
}

TEST_F(TSShapeConstructorTest, NodeAndObjectQueries)
{
    writeBox("");
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    auto eval = [](const std::string& text)
    { return std::string(Con::evaluateText(("return " + text + ";").c_str()).getText()); };
    // The three nodes are Root, its child Hand, and Other. An empty node name stands for the top
    // level, so it has two children, Root and Other.
    EXPECT_EQ(eval("BoxDts.getNodeCount()"), "3");
    EXPECT_EQ(eval("BoxDts.getNodeChildCount(\"\")"), "2");
    EXPECT_EQ(eval("BoxDts.getNodeChildName(\"\", 1)"), "Other");
    // Names match without regard to case, but results use the shape's spelling: asking for the
    // parent of "hand" gives "Root".
    EXPECT_EQ(eval("BoxDts.getNodeChildCount(\"root\")"), "1");
    // With the empty name this counts the objects that hang from no node, among them Skin, whose
    // node reads as empty text below.
    EXPECT_EQ(eval("BoxDts.getNodeObjectCount(\"\")"), "4");
    EXPECT_EQ(eval("BoxDts.getNodeObjectCount(\"Root\")"), "1");
    EXPECT_EQ(eval("BoxDts.getNodeParentName(\"hand\")"), "Root");
    EXPECT_EQ(eval("BoxDts.getNodeParentName(\"Root\")"), "");
    EXPECT_EQ(eval("BoxDts.getObjectNode(\"Skin\")"), "");
    EXPECT_EQ(eval("BoxDts.getTargetName(2)"), "");
    EXPECT_EQ(eval("BoxDts.getTargetName(1)"), "glass");
    // A node without rotation reads back with the x axis and angle 0.
    EXPECT_EQ(eval("BoxDts.getNodeTransform(\"Root\")"), "0 0 0 1 0 0 0");
    {
        test::LogCapture log;
        // Three nodes make 0 to 2 the valid range, so both -1 and 3 are refused, and the message
        // states that range.
        EXPECT_EQ(eval("BoxDts.getNodeName(-1)"), "");
        EXPECT_EQ(eval("BoxDts.getNodeName(3)"), "");
        EXPECT_EQ(eval("BoxDts.getNodeChildName(\"\", 2)"), "");
        // A root's parent and an unknown node both give empty text; the logged error is what tells
        // them apart.
        EXPECT_EQ(eval("BoxDts.getNodeParentName(\"Nope\")"), "");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "TSShapeConstructor::getNodeName: index out of range (0-2)"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "TSShapeConstructor::getNodeChildName: index out of range (0-1)"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "TSShapeConstructor::getNodeParentName: Could not find node 'Nope'"));
    }
    EXPECT_EQ(eval("BoxDts.setNodeTransform(\"Root\", \"0 0 1 0 0 1 0\")"), "1");
    // The position is kept, but the axis of a zero rotation is not: z went in and x comes out.
    // Compare such transforms by effect, not by text.
    EXPECT_EQ(eval("BoxDts.getNodeTransform(\"Root\")"), "0 0 1 1 0 0 0");
    // Root has no parent, so its world transform equals its local one.
    EXPECT_EQ(eval("BoxDts.getNodeTransform(\"Root\", true)"), "0 0 1 1 0 0 0");
    // An axis of length 2 is clamped rather than wrapping 16 bits.
    EXPECT_EQ(eval("BoxDts.setNodeTransform(\"Other\", \"0 0 0 0 0 2 3.14159\")"), "1");
    // A half turn about z puts nearly 1 in z, and the axis length of 2 would double it. A signed
    // 16-bit number ends at 32767, so a clamped value lies above 30000 while a wrapped one would
    // not.
    EXPECT_GT(shape->defaultRotations[2].z, 30000);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    ctor->deleteObject();
}

TEST_F(TSShapeConstructorTest, EditsAreRecordedOnlyWhenTheyWork)
{
    writeBox("");
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    test::LogCapture log;
    EXPECT_STREQ(Con::evaluateText("return BoxDts.addNode(\"Tip\", \"Hand\", \"0 0 1 0 0 1 0\");").getText(),
                 "1");
    // Tip exists by now, so the same name is refused even though the other arguments are valid.
    EXPECT_STREQ(Con::evaluateText("return BoxDts.addNode(\"Tip\", \"Hand\");").getText(), "0");
    EXPECT_STREQ(Con::evaluateText("return BoxDts.removeObject(\"Nothing\");").getText(), "0");
    // Tip lies below Hand, which lies below Root. Putting Root under Tip would close a loop, and
    // so would making it its own parent.
    EXPECT_STREQ(Con::evaluateText("return BoxDts.setNodeParent(\"Root\", \"Tip\");").getText(), "0");
    EXPECT_STREQ(Con::evaluateText("return BoxDts.setNodeParent(\"Root\", \"Root\");").getText(), "0");
    EXPECT_STREQ(Con::evaluateText("return BoxDts.setNodeParent(\"Other\", \"Tip\");").getText(), "1");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::addNode: Tip already exists!"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TSShape::removeObject: Could not find object 'Nothing'"));
    // Seven edits were not all successful: the added node and the one valid move are what remains,
    // in call order.
    ASSERT_EQ(ctor->getChangeSet().size(), 2u);
    EXPECT_STREQ(ctor->getChangeSet()[0].argv[0].c_str(), "Tip");
    EXPECT_STREQ(ctor->getChangeSet()[0].argv[2].c_str(), "0 0 1 0 0 1 0");
    EXPECT_STREQ(ctor->getChangeSet()[1].name, "setNodeParent");
    // Indices are looked up by name again after the edits rather than remembered from before them.
    EXPECT_EQ(shape->nodes[std::size_t(shape->findNode(String("Other")))].parentIndex,
              shape->findNode(String("Tip")));
    // The new parent's child links hold the node at once.
    EXPECT_EQ(shape->nodes[std::size_t(shape->findNode(String("Tip")))].firstChild,
              shape->findNode(String("Other")));
    EXPECT_STREQ(Con::evaluateText("return BoxDts.getNodeChildName(\"Tip\", 0);").getText(), "Other");
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    ctor->deleteObject();
}

TEST_F(TSShapeConstructorTest, MethodsRefuseWithoutAShape)
{
    // The file does not exist, yet the constructor registers. It simply has no shape attached.
    Con::evaluateText("new TSShapeConstructor(Unloaded) { baseShape = \"c:/nowhere/none.dts\"; };");
    ASSERT_NE(named("Unloaded"), nullptr);
    test::LogCapture log;
    EXPECT_STREQ(Con::evaluateText("return Unloaded.getNodeIndex(\"x\");").getText(), "-1");
    // Without a shape the default transform is returned, written with the z axis. A loaded node
    // without rotation reads back with the x axis instead.
    EXPECT_STREQ(Con::evaluateText("return Unloaded.getNodeTransform(\"x\");").getText(), "0 0 0 0 0 1 0");
    Con::evaluateText("Unloaded.dumpShape();");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::getNodeIndex - shape not loaded"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::dumpShape - shape not loaded"));
    named("Unloaded")->deleteObject();
}

TEST_F(TSShapeConstructorTest, WriteChangeSetReplacesTheOnLoadBody)
{
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "box.dts").string()));
    // Written with bare newlines and without an onLoad function, so the expected text below shows
    // both the added function and the change to carriage return plus newline.
    test::writeFile(mRoot / "box.cs",
                    "singleton TSShapeConstructor(BoxDts)\n{\n   baseShape = \"./box.dts\";\n};\n");
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    // The edit is made before the write, since writeChangeSet puts out what has been recorded up
    // to that moment.
    Con::evaluateText("BoxDts.renameNode(\"Root\", \"Base\"); BoxDts.writeChangeSet();");
    const std::string first = test::fileBytes(mRoot / "box.cs");
    EXPECT_EQ(first,
              "singleton TSShapeConstructor(BoxDts)\r\n{\r\n   baseShape = \"./box.dts\";\r\n};\r\n\r\n"
              "function BoxDts::onLoad(%this)\r\n{\r\n   %this.renameNode(\"Root\", \"Base\");\r\n}\r\n");
    // A second run replaces the body and keeps what follows the function.
    {
        // Binary mode keeps the two line-ending characters exactly as given, which matters because
        // the comparison is made on raw bytes.
        std::ofstream out(mRoot / "box.cs", std::ios::app | std::ios::binary);
        out << "// after\r\n";
    }
    // These are script escapes, so the script engine turns them into a real quote, backslash, tab
    // and newline before the name is stored. Writing must escape them again to the same spelling.
    const std::string odd = "q\\\"uote\\\\ back\\' tab\\t nl\\n";
    Con::evaluateText(("BoxDts.renameObject(\"Box\", \"" + odd + "\"); BoxDts.writeChangeSet();").c_str());
    const std::string second = test::fileBytes(mRoot / "box.cs");
    EXPECT_NE(second.find("   %this.renameNode(\"Root\", \"Base\");\r\n   %this.renameObject(\"Box\", \"" +
                          odd + "\");\r\n}\r\n// after\r\n"),
              std::string::npos)
        << second;
    // The first and last occurrence coincide, so the function was replaced and not written a
    // second time.
    EXPECT_EQ(second.find("function BoxDts::onLoad"), second.rfind("function BoxDts::onLoad"));

    // Replaying the written statements gives the recorded texts back.
    const std::string oddText = "q\"uote\\ back' tab\t nl\n";
    // The change set holds the unescaped text; escaping belongs to the writing step alone.
    EXPECT_STREQ(ctor->getChangeSet()[1].argv[1].c_str(), oddText.c_str());
    // The dump has to be taken while the constructor still has its shape, as the reference for the
    // reload.
    ctor->dumpShape(String(full("before.txt").c_str()));
    ctor->deleteObject();
    // Dropping the last handle flushes the edited shape. Otherwise the next load could return the
    // same shape from the cache and the comparison would prove nothing.
    shape = Resource<TSShape>();
    Resource<TSShape> again = load("box.dts");
    ASSERT_NE(again.getPointer(), nullptr);
    ASSERT_NE(named("BoxDts"), nullptr);
    EXPECT_GE(again->findNode(String("Base")), 0);
    EXPECT_GE(again->findObject(String(oddText.c_str())), 0);
    // Replaying records the two edits again, so a later write would keep them instead of emptying
    // the onLoad function.
    EXPECT_EQ(named("BoxDts")->getChangeSet().size(), 2u);
    named("BoxDts")->dumpShape(String(full("after.txt").c_str()));
    // Two missing or empty dumps would compare equal, so one is first shown to have content.
    EXPECT_FALSE(test::fileBytes(mRoot / "before.txt").empty());
    EXPECT_EQ(test::fileBytes(mRoot / "after.txt"), test::fileBytes(mRoot / "before.txt"));
    named("BoxDts")->deleteObject();
}

TEST_F(TSShapeConstructorTest, WriteChangeSetRefusesWhatItCannotRewrite)
{
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "open.dts").string()));
    test::writeFile(mRoot / "open.cs", "new TSShapeConstructor(OpenDts) { baseShape = \"./open.dts\"; };\n");
    Resource<TSShape> shape = load("open.dts");
    TSShapeConstructor* ctor = named("OpenDts");
    ASSERT_NE(ctor, nullptr);
    // The script was edited since: its onLoad lost the closing line.
    const std::string broken = "new TSShapeConstructor(OpenDts) { baseShape = \"./open.dts\"; };\n"
                               "function OpenDts::onLoad(%this)\n{\n   %this.renameNode(\"a\", \"b\");\n";
    // The file is overwritten after the constructor was created, so the constructor does not know
    // this text until writeChangeSet reads the script.
    test::writeFile(mRoot / "open.cs", broken + "   // no end\n");
    test::LogCapture log;
    ctor->writeChangeSet();
    // Without a closing line the end of the old body is unknown, and replacing it could swallow
    // what follows. The file must therefore stay the same byte for byte.
    EXPECT_EQ(test::fileBytes(mRoot / "open.cs"), broken + "   // no end\n");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShapeConstructor::writeChangeSet: the onLoad function in " + full("open.cs") +
                                 " has no closing \"}\" line; the script is left as it was"));
    // Unreadable: a folder where the script should be.
    fs::remove(mRoot / "open.cs");
    // A folder of that name exists but cannot be read as text. This separates a script that is
    // missing, which may be created, from one that cannot be read.
    fs::create_directory(mRoot / "open.cs");
    ctor->writeChangeSet();
    EXPECT_TRUE(fs::is_directory(mRoot / "open.cs"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::writeChangeSet: Could not read " +
                                                         full("open.cs") + "; it is left as it was"));
    ctor->deleteObject();

    // Without a name there is no onLoad function to write.
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "anon.dts").string()));
    // Loaded beforehand, so the constructor has a shape and its missing name is what causes the
    // refusal.
    Resource<TSShape> anonShape = load("anon.dts");
    // An object without a name is reached through the variable that holds its id, and it is
    // deleted in the same text.
    Con::evaluateText(("$tscAnon = new TSShapeConstructor() { baseShape = \"" + full("anon.dts") +
                       "\"; };"
                       "$tscAnon.writeChangeSet(); $tscAnon.delete();")
                          .c_str());
    // The refusal comes before any file is opened, so no empty script is left behind.
    EXPECT_FALSE(fs::exists(mRoot / "anon.cs"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShapeConstructor::writeChangeSet: the constructor has no name, so its onLoad "
                             "function cannot be written to " +
                                 full("anon.cs")));
}

TEST_F(TSShapeConstructorTest, TheExportsReachTheMethods)
{
    writeBox("");
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    // The signature is written out by hand and has to match the exported function, because the
    // lookup goes by name.
    const test::MethodExport<std::int32_t(TSShapeConstructor*)> nodeCount(
        "fnTSShapeConstructor_getNodeCount");
    const test::MethodExport<bool(TSShapeConstructor*, const char16_t*, const char16_t*)> rename(
        "fnTSShapeConstructor_renameNode");
    ASSERT_TRUE(nodeCount);
    ASSERT_TRUE(rename);
    {
        test::LogCapture refused;
        // The constructor and its shape are ready, but the engine flag is still down: the export
        // answers with zero and logs an error instead of calling the method.
        EXPECT_EQ(nodeCount(ctor), 0);
        EXPECT_TRUE(refused.contains(
            ConsoleLogEntry::Error,
            "EngineAPI: Engine not initialized when calling TSShapeConstructor::getNodeCount"));
    }
    // This flag is global, not part of the fixture, so the test lowers it again further down.
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(nodeCount(ctor), 3);
    // Names cross the exported interface as 16-bit characters, while the shape is searched with
    // the engine's own string type.
    EXPECT_TRUE(rename(ctor, u"Hand", u"Palm"));
    EXPECT_GE(shape->findNode(String("Palm")), 0);
    // An edit made through an export is recorded in the same way as one made from script.
    EXPECT_EQ(ctor->getChangeSet().size(), 1u);

    const auto create = test::exportedFunction<TSShapeConstructor* (*)()>("fnTSShapeConstructor_create");
    ASSERT_NE(create, nullptr);
    test::LogCapture log;
    // A second constructor with the same empty baseShape cannot register.
    TSShapeConstructor* first = create();
    TSShapeConstructor* second = create();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isProperlyAdded());
    // The create export returns an object even when registration fails, so a pointer alone does
    // not show success; isProperlyAdded does. The caller has to delete both objects.
    EXPECT_FALSE(second->isProperlyAdded());
    EngineAPI::setEngineInitialized(false);
    first->deleteObject();
    second->deleteObject();
    ctor->deleteObject();
}

namespace
{
// Takes an expression without a semicolon and returns its value as text. Copying it into a
// std::string keeps the result independent of later evaluations.
std::string evalText(const std::string& text)
{
    return std::string(Con::evaluateText(("return " + text + ";").c_str()).getText());
}
} // namespace

TEST_F(TSShapeConstructorTest, MeshBoundsAndDetailMethods)
{
    writeBox("");
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    test::LogCapture log;
    // The caller's spelling comes back with the level's size.
    EXPECT_EQ(evalText("BoxDts.getMeshName(\"box\", 0)"), "box 64");
    // Mesh indices count an object's levels from the largest down: Box has size 64 at index 0 and
    // size 32 at index 1.
    EXPECT_EQ(evalText("BoxDts.getMeshSize(\"Box\", 1)"), "32");
    EXPECT_EQ(evalText("BoxDts.getMeshName(\"Box\", 9)"), "");
    // A count of zero may also mean an unknown object, so the log is checked as well.
    EXPECT_EQ(evalText("BoxDts.getMeshCount(\"Nothing\")"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::getMeshCount: Could not find object 'Nothing'"));
    // A bare object name stands for size 999.
    EXPECT_EQ(evalText("BoxDts.getMeshType(\"Box\")"), "normal");
    // The name is read as "Box 999", which does not exist. The result is still "normal", so that
    // text alone does not prove that the mesh was found.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::getMeshType: Could not find mesh 'Box'"));

    EXPECT_EQ(evalText("BoxDts.setMeshType(\"Box 64\", \"billboardzaxis\")"), "1");
    EXPECT_EQ(evalText("BoxDts.getMeshType(\"Box 64\")"), "billboardzaxis");
    // An unknown type is refused after the flags were cleared, and is not recorded.
    const std::size_t commands = ctor->getChangeSet().size();
    EXPECT_EQ(evalText("BoxDts.setMeshType(\"Box 64\", \"Billboard\")"), "0");
    EXPECT_EQ(evalText("BoxDts.getMeshType(\"Box 64\")"), "normal");
    EXPECT_EQ(ctor->getChangeSet().size(), commands);
    // This message is logged at the normal level, unlike the errors elsewhere in this test.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "setMeshType: Unknown mesh type 'Billboard'"));

    // "glass" is already in the list and is reused. "GLASS" differs in case and is added as a new
    // entry, so material names, unlike node names, are compared with case.
    const std::uint32_t materials = shape->materialList->size();
    EXPECT_EQ(evalText("BoxDts.setMeshMaterial(\"Box 64\", \"glass\")"), "1");
    EXPECT_EQ(shape->materialList->size(), materials);
    EXPECT_EQ(evalText("BoxDts.getMeshMaterial(\"Box 64\")"), "glass");
    EXPECT_EQ(evalText("BoxDts.setMeshMaterial(\"Box 64\", \"GLASS\")"), "1");
    EXPECT_EQ(shape->materialList->size(), materials + 1);
    EXPECT_EQ(evalText("BoxDts.getMeshMaterial(\"Box 64\")"), "GLASS");

    EXPECT_EQ(evalText("BoxDts.setBounds(\"-1 -1 -1 1 1 1\")"), "1");
    // Half the diagonal of a box from -1 to 1 is the square root of 1 + 1 + 1, about 1.732. Both
    // radii take this value.
    EXPECT_FLOAT_EQ(shape->radius, std::sqrt(3.0f));
    EXPECT_FLOAT_EQ(shape->tubeRadius, std::sqrt(3.0f));
    EXPECT_EQ(evalText("BoxDts.getBounds()"), "-1 -1 -1 1 1 1");

    EXPECT_EQ(evalText("BoxDts.getDetailLevelCount()"), "5");
    EXPECT_EQ(evalText("BoxDts.getDetailLevelName(1)"), "detail32");
    // The size must match exactly: 24 is the size of level 2, while 25 gives -1 rather than the
    // nearest level.
    EXPECT_EQ(evalText("BoxDts.getDetailLevelIndex(24)"), "2");
    EXPECT_EQ(evalText("BoxDts.getDetailLevelIndex(25)"), "-1");
    EXPECT_EQ(evalText("BoxDts.getImposterDetailLevel()"), "3");
    // Fields are separated by tabs. The leading 0 says that level 0 is not an imposter, and the
    // remaining fields are left unchecked.
    EXPECT_EQ(evalText("BoxDts.getImposterSettings(0)").substr(0, 2), "0\t");
    EXPECT_EQ(evalText("BoxDts.getDetailLevelName(5)"), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::getDetailLevelName: index out of range (0-4)"));
    // Levels are named by size: no level has size 1.
    EXPECT_EQ(evalText("BoxDts.removeDetailLevel(1)"), "0");
    // The argument is a size, not an index. The failed lookup turns it into -1, and that is the
    // number the message shows.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::removeDetail: Invalid detail index (-1)"));
    EXPECT_EQ(evalText("BoxDts.renameDetailLevel(\"detail32\", \"middle32\")"), "1");
    // An ordinary level's size cannot take an imposter.
    EXPECT_EQ(evalText("BoxDts.addImposter(64, 4, 0, 0, 64, false, 0)"), "-1");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShape::addImposter: A non-billboard detail already exists at size 64"));

    EXPECT_EQ(evalText("BoxDts.removeMesh(\"Glass 64\")"), "1");
    // The first call took the mesh away, so repeating it fails and adds nothing to the change set.
    EXPECT_EQ(evalText("BoxDts.removeMesh(\"Glass 64\")"), "0");
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    std::vector<std::string> recorded;
    for (std::size_t i = 0; i < ctor->getChangeSet().size(); ++i)
        recorded.push_back(ctor->getChangeSet()[i].name);
    // The two material changes to the same mesh merge into one entry, and the refused calls are
    // absent. The order is that of the first successful calls.
    EXPECT_EQ(recorded, (std::vector<std::string>{"setMeshType", "setMeshMaterial", "setBounds", "renameDetailLevel",
                                                  "removeMesh"}));
    ctor->deleteObject();
}

TEST_F(TSShapeConstructorTest, MeshesCopyFromAnotherShapeFile)
{
    writeBox("");
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "donor.dts").string()));
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    const std::string donor = full("donor.dts");
    // The number in the new name picks the level. No level of size 12 exists yet, so one is
    // created and named detail12.
    EXPECT_EQ(evalText("BoxDts.addMesh(\"Spare 12\", \"" + donor + "\", \"Box 64\")"), "1");
    TSMesh* copy = shape->findMesh(String("Spare 12"));
    ASSERT_NE(copy, nullptr);
    // The donor has the same contents as this shape, so the pointer check shows that a separate
    // mesh was made, and the vertex count shows that it was filled.
    EXPECT_NE(copy, shape->findMesh(String("Box 64")));
    EXPECT_EQ(copy->vertexCount, shape->findMesh(String("Box 64"))->vertexCount);
    EXPECT_EQ(shape->getName(shape->details[std::size_t(shape->findDetailBySize(12))].nameIndex), String("detail12"));
    // The skin's bones are found here by name.
    EXPECT_EQ(evalText("BoxDts.addMesh(\"Skin2 8\", \"" + donor + "\", \"Skin 64\")"), "1");
    test::LogCapture log;
    // The donor file loads here but lacks the mesh; the next call names a file that does not
    // exist. The two failures have different messages.
    EXPECT_EQ(evalText("BoxDts.addMesh(\"X 2\", \"" + donor + "\", \"Nope 2\")"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::addMesh: Could not find mesh 'Nope 2' in shape"));
    EXPECT_EQ(evalText("BoxDts.addMesh(\"X 2\", \"" + full("none.dts") + "\", \"Box 64\")"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "addMesh failed: Could not load source shape: '" + full("none.dts") + "'"));
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    ASSERT_GE(ctor->getChangeSet().size(), 1u);
    // The recorded source is the path as given, so a replay depends on the donor file still being
    // there.
    EXPECT_STREQ(ctor->getChangeSet()[0].argv[1].c_str(), donor.c_str());
    ctor->deleteObject();
}

TEST_F(TSShapeConstructorTest, SequenceAndTriggerMethods)
{
    writeBox("");
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    test::LogCapture log;
    EXPECT_EQ(evalText("BoxDts.getSequenceCount()"), "2");
    // Sequence lookup ignores case as well: the shape's name for this one is Wave.
    EXPECT_EQ(evalText("BoxDts.getSequenceIndex(\"WAVE\")"), "1");
    EXPECT_EQ(evalText("BoxDts.getSequenceName(2)"), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::getSequenceName: index out of range (0-1)"));
    // An unknown sequence gives the same "0" as one that is not a blend.
    EXPECT_EQ(evalText("BoxDts.getSequenceBlend(\"Nothing\")"), "0");
    EXPECT_EQ(evalText("BoxDts.getSequenceFrameCount(\"Walk\")"), "3");
    EXPECT_EQ(evalText("BoxDts.getSequenceCyclic(\"Walk\")"), "1");

    EXPECT_EQ(evalText("BoxDts.setSequencePriority(\"Walk\", 2.9)"), "1");
    // The fraction is cut off, not rounded: 2.9 becomes 2. The change set still holds the 2.9 that
    // was passed, as checked at the end.
    EXPECT_EQ(evalText("BoxDts.getSequencePriority(\"Walk\")"), "2");
    // A priority no integer holds is refused rather than converted.
    EXPECT_EQ(evalText("BoxDts.setSequencePriority(\"Walk\", 1e10)"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShapeConstructor::setSequencePriority: Invalid priority 1e+10"));
    EXPECT_EQ(evalText("BoxDts.getSequencePriority(\"Walk\")"), "2");
    // Walk is cyclic from the start, so this call succeeds without changing or recording anything.
    EXPECT_EQ(evalText("BoxDts.setSequenceCyclic(\"Walk\", true)"), "1");
    EXPECT_EQ(evalText("BoxDts.setSequenceCyclic(\"Walk\", false)"), "1");
    EXPECT_EQ(evalText("BoxDts.getSequenceCyclic(\"Walk\")"), "0");

    // Triggers read back at the keyframe they were added at, sign included.
    EXPECT_EQ(evalText("BoxDts.addTrigger(\"Wave\", 1, -3)"), "1");
    EXPECT_EQ(evalText("BoxDts.getTrigger(\"Wave\", 0)"), "1 -3");
    EXPECT_EQ(evalText("BoxDts.addTrigger(\"Walk\", 2, 1)"), "1");
    // Walk starts with two triggers, so the added one is at index 2. The text gives the keyframe
    // first and the state second.
    EXPECT_EQ(evalText("BoxDts.getTrigger(\"Walk\", 2)"), "2 1");
    EXPECT_EQ(evalText("BoxDts.removeTrigger(\"Walk\", 2, 1)"), "1");
    // Walk has three frames, numbered 0 to 2, so a trigger at frame 3 is refused.
    EXPECT_EQ(evalText("BoxDts.addTrigger(\"Walk\", 3, 1)"), "0");
    EXPECT_EQ(evalText("BoxDts.getTrigger(\"Nothing\", 0)"), "");
    EXPECT_EQ(evalText("BoxDts.addSequence(\"Walk\", \"Walk2\", 1)"), "1");
    // The omitted end stands for the last frame. It is stored resolved: start 1, end 2, out of 3
    // frames in the source.
    EXPECT_EQ(evalText("BoxDts.getSequenceSource(\"Walk2\")"), "Walk\tWalk\t1\t2\t3");
    // Both of Walk's triggers lie in frames 1 to 2.
    EXPECT_EQ(evalText("BoxDts.getTriggerCount(\"Walk2\")"), "2");
    EXPECT_EQ(evalText("BoxDts.removeSequence(\"Walk2\")"), "1");
    EXPECT_EQ(evalText("BoxDts.getTrigger(\"Walk2\", 0)"), "");

    // Half a second makes five ground frames, each one fifth of the speed on.
    EXPECT_EQ(evalText("BoxDts.setSequenceGroundSpeed(\"Wave\", \"5 0 0\")"), "1");
    // A speed of 5 along x, divided by 5, gives 1. The last three numbers are the rotation, which
    // is zero because the call left it out.
    EXPECT_EQ(evalText("BoxDts.getSequenceGroundSpeed(\"Wave\")"), "1 0 0 0 0 0");
    EXPECT_EQ(evalText("BoxDts.setSequenceGroundSpeed(\"Walk\", \"1.5 0 0\", \"0 0 1.5\")"), "1");
    const std::string speed = evalText("BoxDts.getSequenceGroundSpeed(\"Walk\")");
    // The first ground frame moves 0.1, one fifteenth of 1.5. The comparison stops before the
    // rotation part, whose digits are not fixed by this test.
    EXPECT_EQ(speed.substr(0, 8), "0.1 0 0 ") << speed;
    EXPECT_EQ(evalText("BoxDts.setSequenceBlend(\"Walk\", true, \"Walk\", 0)"), "1");
    // The three fields, separated by tabs, are the blend flag, the reference sequence and the
    // reference frame.
    EXPECT_EQ(evalText("BoxDts.getSequenceBlend(\"Walk\")"), "1\tWalk\t0");
    // Wave is taken by another sequence, so the rename is refused; the unused name March is
    // accepted.
    EXPECT_EQ(evalText("BoxDts.renameSequence(\"Walk\", \"Wave\")"), "0");
    EXPECT_EQ(evalText("BoxDts.renameSequence(\"Walk\", \"March\")"), "1");
    EXPECT_EQ(test::shapeInconsistency(*shape), "");

    std::vector<std::string> recorded;
    for (std::size_t i = 0; i < ctor->getChangeSet().size(); ++i)
        recorded.push_back(ctor->getChangeSet()[i].name);
    // Walk was cyclic already: only clearing the flag is recorded.
    EXPECT_EQ(recorded, (std::vector<std::string>{"setSequencePriority", "setSequenceCyclic", "addTrigger", "setSequenceGroundSpeed",
                                                  "setSequenceGroundSpeed", "setSequenceBlend", "renameSequence"}));
    EXPECT_STREQ(ctor->getChangeSet()[0].argv[1].c_str(), "2.9");
    ctor->deleteObject();
}

TEST_F(TSShapeConstructorTest, SequenceSourcesSplitAtTheirLastBlankOrTab)
{
    // One row holds the source text and the two parts expected from it.
    struct Case
    {
        const char* source;
        const char* path;
        const char* name;
    } cases[] = {{"./player_look.dsq", "./player_look.dsq", ""},
                 {"./myPlayer.dae run", "./myPlayer.dae", "run"},
                 {"./myPlayer.dae\trun", "./myPlayer.dae", "run"},
                 {"./myPlayer.dae  run", "./myPlayer.dae ", "run"},
                 {"./my player.dae", "./my", "player.dae"}};
    // The last blank or tab alone is the separator. With two blanks the first stays at the end of
    // the path, and a path that contains a blank loses its tail to the name unless a sequence name
    // follows it.
    for (const Case& c : cases)
    {
        String path, name;
        // Both parts are returned through reference parameters; the name is empty when there is no
        // separator.
        TSShapeConstructor::splitSequenceSource(String(c.source), path, name);
        EXPECT_STREQ(path.c_str(), c.path) << c.source;
        EXPECT_STREQ(name.c_str(), c.name) << c.source;
    }
}

TEST_F(TSShapeConstructorTest, UnloadedSequenceMethodsRefuse)
{
    Con::evaluateText("new TSShapeConstructor(Unloaded) { baseShape = \"c:/nowhere/none.dts\"; };");
    ASSERT_NE(named("Unloaded"), nullptr);
    test::LogCapture log;
    EXPECT_EQ(evalText("Unloaded.getSequencePriority(\"x\")"), "-1");
    // The setter answers with the size the level has afterwards, so an unchanged 7 means that
    // nothing happened.
    EXPECT_EQ(evalText("Unloaded.setDetailLevelSize(7, 9)"), "7");
    // This is the empty box: its minimum is the largest float and its maximum the most negative,
    // so the first point added to it would set both corners.
    EXPECT_EQ(evalText("Unloaded.getBounds()"), "3.40282e+38 3.40282e+38 3.40282e+38 -3.40282e+38 -3.40282e+38 -3.40282e+38");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::getSequencePriority - shape not loaded"));
    // Refused edits are not queued for a shape that might be attached later.
    EXPECT_TRUE(named("Unloaded")->getChangeSet().empty());
    named("Unloaded")->deleteObject();
}

TEST_F(TSShapeConstructorTest, LegacySequenceEntriesAreAddedOnAttach)
{
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "box.dts").string()));
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "donor.dts").string()));
    const std::string donor = full("donor.dts");
    // An entry is a path followed by one or two names. With two, the first is the sequence in the
    // source file and the second the name it gets here.
    test::writeFile(mRoot / "box.cs", "singleton TSShapeConstructor(BoxDts)\n{\n   baseShape = \"./box.dts\";\n"
                                      "   sequence = \"" + donor + " Stroll\";\n   sequence = \"" + donor +
                                          " Wave Flap\";\n};\n");
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    // The sample brings Walk and Wave, and the two entries add one sequence apiece.
    ASSERT_EQ(shape->sequences.size(), 4u);
    EXPECT_GE(shape->getSequenceIndex(String("Stroll")), 0);
    EXPECT_GE(shape->getSequenceIndex(String("Flap")), 0);
    ASSERT_EQ(ctor->getChangeSet().size(), 2u);
    EXPECT_STREQ(ctor->getChangeSet()[1].name, "addSequence");
    // The second entry is recorded as an ordinary addSequence call: path and source name form the
    // first argument, so a written script no longer depends on the legacy field.
    EXPECT_EQ(std::string(ctor->getChangeSet()[1].argv[0].c_str()), donor + " Wave");
    // The range 0 to -1 covers the whole source sequence, -1 standing for its last frame.
    EXPECT_STREQ(ctor->getChangeSet()[1].argv[2].c_str(), "0");
    EXPECT_STREQ(ctor->getChangeSet()[1].argv[3].c_str(), "-1");
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    ctor->deleteObject();
}

TEST_F(TSShapeConstructorTest, TransformsCrossTheExportsAsValues)
{
    writeBox("");
    Resource<TSShape> shape = load("box.dts");
    TSShapeConstructor* ctor = named("BoxDts");
    ASSERT_NE(ctor, nullptr);
    // The transform is passed in by pointer and returned by value, and these signatures have to
    // mirror that exactly.
    const test::MethodExport<bool(TSShapeConstructor*, const char16_t*, const TransformF*, bool)> setTransform(
        "fnTSShapeConstructor_setNodeTransform");
    const test::MethodExport<TransformF(TSShapeConstructor*, const char16_t*, bool)> getTransform(
        "fnTSShapeConstructor_getNodeTransform");
    ASSERT_TRUE(setTransform);
    ASSERT_TRUE(getTransform);
    EngineAPI::setEngineInitialized(true);
    // Only the position is set. The recorded text further down shows that the default orientation
    // is the z axis with angle 0.
    TransformF up;
    up.mPosition = Point3F(0, 0, 1);
    EXPECT_TRUE(setTransform(ctor, u"Root", &up, false));
    const TransformF back = getTransform(ctor, u"Root", false);
    // Lowered before the checks, so that a failing assertion cannot leave the global flag raised
    // for later tests.
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(back.mPosition, Point3F(0, 0, 1));
    // The stored rotation has no turn, so its axis reads back as x although z was passed in.
    EXPECT_EQ(back.mOrientation.axis, Point3F(1, 0, 0));
    ASSERT_EQ(ctor->getChangeSet().size(), 1u);
    // The change set is built from the argument rather than from the stored node, so it keeps the
    // z axis and a replay passes the same values.
    EXPECT_STREQ(ctor->getChangeSet()[0].argv[1].c_str(), "0 0 1 0 0 1 0");
    ctor->deleteObject();
}

TEST_F(TSShapeConstructorTest, MeshAndSequenceEditsReplayFromTheWrittenScript)
{
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "box.dts").string()));
    test::writeFile(mRoot / "box.cs",
                    "singleton TSShapeConstructor(BoxDts)\n{\n   baseShape = \"./box.dts\";\n};\n");
    Resource<TSShape> shape = load("box.dts");
    ASSERT_NE(named("BoxDts"), nullptr);
    // The order matters: WalkStart has to exist before it is made a blend, and Walk's trigger has
    // to be added before it can be removed. The write comes last so that it covers the edits
    // before it.
    Con::evaluateText("BoxDts.setMeshSize(\"Glass 64\", 40);"
                      "BoxDts.removeMesh(\"Box 32\");"
                      "BoxDts.setMeshMaterial(\"Box 64\", \"glass\");"
                      "BoxDts.addImposter(16, 8, 2, 0, 64, true, 0.5);"
                      "BoxDts.addSequence(\"Walk\", \"WalkStart\", 0, 1);"
                      "BoxDts.setSequenceBlend(\"Wave\", false, \"Walk\", 0);"
                      "BoxDts.setSequenceBlend(\"WalkStart\", true, \"Walk\", 1);"
                      "BoxDts.setSequenceGroundSpeed(\"Walk\", \"0 2 0\", \"0 0 0.5\");"
                      "BoxDts.addTrigger(\"Walk\", 1, 4);"
                      "BoxDts.addTrigger(\"Walk\", 2, -4);"
                      "BoxDts.removeTrigger(\"Walk\", 1, 4);"
                      "BoxDts.setSequenceCyclic(\"Wave\", true);"
                      "BoxDts.setSequencePriority(\"Wave\", 5);"
                      "BoxDts.writeChangeSet();");
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    const std::size_t recorded = named("BoxDts")->getChangeSet().size();
    // These calls make thirteen edits, and the trigger added and removed at frame 1 cancels out,
    // leaving at most eleven. A lower count than ten would mean that edits failed unnoticed.
    EXPECT_GE(recorded, 10u);
    named("BoxDts")->dumpShape(String(full("before.txt").c_str()));
    named("BoxDts")->deleteObject();
    // The constructor is gone and this was the last handle, so the load below reads the untouched
    // shape file and runs the rewritten script on it.
    shape = Resource<TSShape>();

    Resource<TSShape> again = load("box.dts");
    ASSERT_NE(again.getPointer(), nullptr);
    ASSERT_NE(named("BoxDts"), nullptr);
    EXPECT_EQ(test::shapeInconsistency(*again), "");
    EXPECT_GE(again->getSequenceIndex(String("WalkStart")), 0);
    // The shape file still contains this mesh, so its absence shows that the removal was replayed.
    EXPECT_EQ(again->findMesh(String("Box 32")), nullptr);
    named("BoxDts")->dumpShape(String(full("after.txt").c_str()));
    EXPECT_FALSE(test::fileBytes(mRoot / "before.txt").empty());
    // Comparing the dumps covers details that the single checks above leave out.
    EXPECT_EQ(test::fileBytes(mRoot / "after.txt"), test::fileBytes(mRoot / "before.txt"));
    named("BoxDts")->deleteObject();
}

// Needs no fixture, because it reads registration records and neither loads a shape nor evaluates
// script.
TEST(TSShapeConstructorRegistration, MethodsCarryTheirCountsTypesAndDefaults)
{
    struct Row
    {
        const char* name;
        // The counts include two leading script arguments besides the method's own. addNode needs
        // two and allows two more, which gives 4 and 6. In these rows, methods without parameters
        // are registered with 0 and 0.
        std::int32_t min, max;
        const char* result;
        // Compared character by character, so even the spacing inside the parentheses has to match
        // the registered text.
        const char* arguments;
        const char* defaults;
    } rows[] = {
        {"addNode", 4, 6, "bool", "( const char* name, const char* parentName, TransformF txfm, bool isWorld )",
         "( TransformF::Identity, false )"},
        {"getSequenceCount", 0, 0, "S32", "()", ""},
        {"getSequenceIndex", 3, 3, "S32", "( const char* name)", ""},
        {"setSequenceGroundSpeed", 4, 5, "bool", "( const char* name, Point3F transSpeed, Point3F rotSpeed )",
         "( Point3F::Zero )"},
        {"addSequence", 4, 8, "bool",
         "( const char* source, const char* name, S32 start, S32 end, bool padRot, bool padTrans )",
         "( 0, -1, true, false )"},
        {"addImposter", 9, 9, "S32",
         "( S32 size, S32 equatorSteps, S32 polarSteps, S32 dl, S32 dim, bool includePoles, F32 polarAngle )", ""},
        {"getBounds", 0, 0, "Box3F", "()", ""},
        {"setBounds", 3, 3, "bool", "( Box3F bbox )", ""},
    };
    for (const Row& row : rows)
    {
        // Adds the method's name to failures inside the loop, where the source line is the same
        // for every row.
        SCOPED_TRACE(row.name);
        const ConsoleConstructor* record = EngineAPI::findScriptBody("TSShapeConstructor", row.name);
        // The record is read right after this, so a missing method has to end the test instead of
        // letting the row go on.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mMinArgs, row.min);
        EXPECT_EQ(record->mMaxArgs, row.max);
        ASSERT_NE(record->mHeader, nullptr);
        EXPECT_STREQ(record->mHeader->mReturnType, row.result);
        EXPECT_STREQ(record->mHeader->mArguments, row.arguments);
        EXPECT_STREQ(record->mHeader->mDefaultArgs, row.defaults);
    }
}
