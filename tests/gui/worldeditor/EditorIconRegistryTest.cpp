// The editors' class icon table: folder loads with and without overwrite,
// lookups up the class chain to the default icon, names in any case.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "gui/worldeditor/editorIconRegistry.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/solidPng.h"

namespace
{
class EditorIconRegistryTest : public ::testing::Test
{
protected:
    EditorIconRegistryTest()
    {
        // Both folders hold the same three images, so the path in an answer tells which folder it
        // came from. Classes such as Marker and ScriptObject get no image, which forces the lookup
        // to fall back.
        for (const char* folderName : {"first", "second"})
            for (const char* image : {"SceneObject", "Zone", "default"})
                folder.write(std::string(folderName) + "/" + image + ".png",
                             test::solidPngBytes(2, 2, ColorI(0, 0, 255, 255)));
    }
    // The registry is shared and outlasts the fixture. It is emptied in the destructor body, while
    // the device, the kernel and the mounted folder still exist, since members are destroyed after
    // it.
    ~EditorIconRegistryTest() override { EditorIconRegistry::get().clear(); }

    static std::string run(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::string icon(const char* className)
    {
        return run(std::string("return EditorIconRegistry::findIconByClassName(\"") + className + "\");");
    }

    // Members are built in this order and destroyed in reverse: the folder is there before the
    // engine and the device, and goes last.
    test::MountedFolder folder{"icon_registry"};
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::GFXRecordingDevice device;
};

TEST_F(EditorIconRegistryTest, SecondFolderReplacesOnlyWithOverwrite)
{
    // The second load passes false, so icons already held stay.
    run("EditorIconRegistry::loadFromPath(\"first/\"); EditorIconRegistry::loadFromPath(\"second/\", "
        "false);");
    EXPECT_EQ(icon("Zone"), "first/Zone.png");
    EXPECT_EQ(icon("SceneObject"), "first/SceneObject.png");
    // The default icon follows the latest folder whatever overwrite says.
    EXPECT_EQ(icon("SimObject"), "second/default.png");
    // Without the second argument a load overwrites.
    run("EditorIconRegistry::loadFromPath(\"second/\");");
    EXPECT_EQ(icon("Zone"), "second/Zone.png");
}

TEST_F(EditorIconRegistryTest, LookupsWalkUpToAncestorsThenTheDefault)
{
    run("EditorIconRegistry::loadFromPath(\"first/\");");
    // Marker has no icon of its own: its parent SceneObject's serves.
    EXPECT_EQ(icon("Marker"), "first/SceneObject.png");
    EXPECT_EQ(icon("ScriptObject"), "first/default.png");
    test::LogCapture log;
    // An unknown class name still gets the default icon, but leaves a line in the log.
    EXPECT_EQ(icon("NoClass"), "first/default.png");
    EXPECT_TRUE(
        log.contains("EditorIconRegistry::findIcon, passed className NoClass was not an AbstractClassRep!"));

    run("new ScriptObject(IrPlain);");
    EXPECT_EQ(run("return EditorIconRegistry::findIconBySimObject(IrPlain);"), "first/default.png");
    // An unknown object differs from an unknown class: the answer is empty, not the default icon.
    EXPECT_EQ(run("return EditorIconRegistry::findIconBySimObject(\"nothing\");"), "");
    EXPECT_TRUE(log.contains("EditorIconRegistry::findIcon, parameter nothing was not a SimObject!"));
    run("IrPlain.delete();");

    run("EditorIconRegistry::clear();");
    // Clearing drops the default icon as well, so even the last fallback has nothing to give.
    EXPECT_EQ(icon("Zone"), "");
    EXPECT_EQ(EditorIconRegistry::get().size(), 0u);
}

TEST_F(EditorIconRegistryTest, NamesMatchInAnyCaseAndBadPathsLoadNothing)
{
    // Keyed in lower case and given without the .png extension, which the answer includes.
    run("EditorIconRegistry::add(\"zone\", \"first/Zone\");");
    EXPECT_EQ(icon("Zone"), "first/Zone.png");
    run("EditorIconRegistry::add(\"ZONE\", \"second/Zone\", 0);");
    EXPECT_EQ(icon("zone"), "first/Zone.png");
    // The overwrite flag arrives as script text: "TRUE" counts as true, as 0 above counts as
    // false.
    run("EditorIconRegistry::add(\"ZONE\", \"second/Zone\", \"TRUE\");");
    EXPECT_EQ(icon("zone"), "second/Zone.png");
    run("EditorIconRegistry::clear();");

    // Without the trailing separator the class names join the folder name.
    run("EditorIconRegistry::loadFromPath(\"first\"); EditorIconRegistry::add(\"Marker\", "
        "\"first/missing\");");
    // "first" joined to "Zone" gives "firstZone", which matches no image, and add with an image
    // that does not exist leaves no entry either.
    EXPECT_EQ(EditorIconRegistry::get().size(), 0u);
    EXPECT_EQ(icon("Zone"), "");
}
} // namespace
