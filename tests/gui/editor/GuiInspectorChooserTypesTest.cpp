/*
 * Inspects an object with one field for each chooser type and checks the editor row each field
 * gets. A row's button holds a script command that opens a dialog and names the row's apply method
 * as callback; the dialog's answer then travels through apply into the object. Stub script
 * functions play the dialogs, and a click is imitated by evaluating the command. Further cases
 * cover the image filter text, path storage, the layout of the buttons and the picture shown as a
 * tooltip. The executable folder is a process-wide setting that the fixture sets and resets around
 * each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorGroup.h"
#include "gui/editor/guiInspectorTypes_choosers.h"
#include "gui/guiScreenTest.h"
#include "module/moduleTestSupport.h"
#include "platform/platformPaths.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"

namespace
{
// One field of every type a chooser editor serves.
class InsChooserObject : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<InsChooserObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // The registered type, not the C++ member type, decides which editor a field gets: six of
    // these are plain String members, yet they lead to different rows.
    static void registerFields()
    {
        using C = InsChooserObject;
        beginFieldGroup("Choosers");
        addTypedField("material", TypeMaterialName, fieldOffset(&C::mMaterial));
        addTypedField("layerIndex", TypeTerrainMaterialIndex, fieldOffset(&C::mLayerIndex));
        addTypedField("layer", TypeTerrainMaterialName, fieldOffset(&C::mLayer));
        addTypedField("anyFile", TypeStringFilename, fieldOffset(&C::mAnyFile));
        addTypedField("image", TypeImageFilename, fieldOffset(&C::mImage));
        addTypedField("prefab", TypePrefabFilename, fieldOffset(&C::mPrefab));
        addTypedField("shape", TypeShapeFilename, fieldOffset(&C::mShape));
        addTypedField("script", TypeCommand, fieldOffset(&C::mScript));
        endFieldGroup("Choosers");
        // The base class fields come after the group is closed, so they do not end up inside
        // "Choosers".
        Parent::registerFields();
    }

    String mMaterial;
    std::int32_t mLayerIndex = 0;
    String mLayer;
    String mAnyFile;
    String mImage;
    String mPrefab;
    String mShape;
    String mScript;
};
} // namespace

// Ties the class to its name and to SimObject as parent, which gives the inspector the fields
// registered above.
ConcreteClassRep<InsChooserObject> InsChooserObject::sClassRep("InsChooserObject", "TypeInsChooserObject",
                                                               &SimObject::sClassRep);

namespace
{
class GuiInspectorChooserTypesTest : public test::GuiScreenTest
{
protected:
    GuiInspectorChooserTypesTest()
    {
        Con::evaluateText("function GuiInspector::onInspectorFieldModified(%this, %id, %f, %i, %old, %new)"
                          "{ $chooserLog = $chooserLog @ %f @ \"=\" @ %new @ \";\"; }");
        Con::setVariable("$chooserLog", "");
        mInspector = new GuiInspector();
        EXPECT_TRUE(mInspector->addToSim("ChooserInsp"));
        mInspector->setExtent(Point2I(300, 600));
        mCanvas->setContent(mInspector);
        mObject = new InsChooserObject();
        EXPECT_TRUE(mObject->addToSim("ChooserThing"));
        // A fixed folder makes the stored relative paths the same on every machine. It need not
        // exist, as the path cases only compare text.
        Platform::setExecutableDirectory("/opt/game");
    }
    ~GuiInspectorChooserTypesTest() override
    {
        Platform::setExecutableDirectory(nullptr);
        // The inspector lets go of its target before the object is deleted, so no row is left
        // editing a dead object.
        mInspector->clearTargets();
        // A test may already have deleted the object; the weak reference is then null and there is
        // nothing to do.
        if (SimObject* live = mObject.getPointer())
            live->deleteObject();
        std::filesystem::remove_all(mRoot);
    }

    static std::string call(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    // Reads the object itself and not the row's edit control, so a match proves that the value was
    // really stored.
    std::string field(const char* name) const
    {
        return mObject->getDataField(StringTable::get().insert(name), nullptr);
    }
    // Null both for a missing row and for one of another editor class, so a single assertion
    // covers the two. Fetch the row again after a refresh, since the old pointer may belong to a
    // row that was replaced.
    template <class T>
    T* row(const char* name) const
    {
        return dynamic_cast<T*>(mInspector->findField(name));
    }
    // A missing control and an unset command both read as empty text, so a comparison fails
    // cleanly instead of reading through null.
    static std::string commandOf(GuiControl* control)
    {
        const char* command = control ? control->getDataField(StringTable::get().insert("command"), nullptr) : "";
        return command ? command : "";
    }
    void inspect() { call("ChooserInsp.inspect(ChooserThing);"); }

    GuiInspector* mInspector = nullptr;
    WeakRefPtr<InsChooserObject> mObject;
    std::filesystem::path mRoot = test::freshFolder("inspector_choosers");
};

TEST_F(GuiInspectorChooserTypesTest, EachTypeGetsItsEditorAndItsChooserCommand)
{
    inspect();
    auto* material = row<GuiInspectorTypeMaterialName>("material");
    auto* layerIndex = row<GuiInspectorTypeTerrainMaterialIndex>("layerIndex");
    auto* layer = row<GuiInspectorTypeTerrainMaterialName>("layer");
    auto* anyFile = row<GuiInspectorTypeFileName>("anyFile");
    auto* image = row<GuiInspectorTypeImageFileName>("image");
    auto* prefab = row<GuiInspectorTypePrefabFilename>("prefab");
    auto* shape = row<GuiInspectorTypeShapeFilename>("shape");
    auto* script = row<GuiInspectorTypeCommand>("script");
    ASSERT_TRUE(material && layerIndex && layer && anyFile && image && prefab && shape && script);

    // Ids are handed out at run time, so the expected commands are put together from the live
    // rows.
    auto id = [](const SimObject* o) { return std::to_string(o->getId()); };
    // The dialog gets the callback as text, such as "1234.apply", and adds the argument list
    // itself. The second argument tells it whether to answer with a name or an index.
    EXPECT_EQ(commandOf(material->getChooserButton()),
              "materialSelector.showDialog(\"" + id(material) + ".apply\", \"name\");");
    EXPECT_EQ(commandOf(layerIndex->getChooserButton()),
              "materialSelector.showTerrainDialog(\"" + id(layerIndex) + ".apply\", \"index\");");
    EXPECT_EQ(commandOf(layer->getChooserButton()),
              "materialSelector.showTerrainDialog(\"" + id(layer) + ".apply\", \"name\");");
    // getData() stands outside the quotes, so it runs at the click and the dialog starts from the
    // value the field has then.
    EXPECT_EQ(commandOf(anyFile->getChooserButton()),
              "getLoadFilename(\"*.*|*.*\", \"" + id(anyFile) + ".apply\", " + id(anyFile) + ".getData());");
    EXPECT_EQ(commandOf(image->getChooserButton()), "getLoadFilename(\"" +
                                                        std::string(GuiInspectorTypeImageFileName::imageFilter().c_str()) +
                                                        "\", \"" + id(image) + ".apply\", " + id(image) + ".getData());");
    EXPECT_EQ(commandOf(prefab->getChooserButton()),
              "getLoadFilename(\"Prefab Files (*.prefab)|*.prefab|All Files (*.*)|*.*|\", \"" + id(prefab) +
                  ".apply\", " + id(prefab) + ".getData());");
    EXPECT_EQ(commandOf(shape->getChooserButton()),
              "getLoadFormatFilename(\"" + id(shape) + ".apply\", " + id(shape) + ".getData());");
    // The shape editor is given the text in the edit control and no callback, as it opens a shape
    // and does not choose one.
    EXPECT_EQ(commandOf(shape->getShapeEditorButton()),
              "ShapeEditorPlugin.open(" + id(shape->getEditControl()) + ".getText());");
    // Typed text goes through the same apply as a chooser's answer.
    for (GuiInspectorField* f : std::vector<GuiInspectorField*>{material, anyFile, shape})
    {
        const std::string apply = id(f) + ".apply(" + id(f->getEditControl()) + ".getText());";
        // altCommand and validate hold the same script, so both ways of finishing the typing end
        // in apply.
        EXPECT_EQ(std::string(f->getEditControl()->getDataField(StringTable::get().insert("altCommand"), nullptr)),
                  apply);
        EXPECT_EQ(std::string(f->getEditControl()->getDataField(StringTable::get().insert("validate"), nullptr)),
                  apply);
    }
}

TEST_F(GuiInspectorChooserTypesTest, TheImageFilterListsTheRegisteredFormatsThenDds)
{
    std::vector<std::string> units;
    // The registered list ends with a blank, so "dds" can be appended directly and becomes one
    // more unit.
    std::string list = std::string(GBitmap::getExtensionList().c_str()) + "dds";
    // Split at single blanks. The last unit has no blank after it and ends the loop through the
    // break.
    for (std::size_t at = 0; at <= list.size();)
    {
        const std::size_t blank = list.find(' ', at);
        units.push_back(list.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
        if (blank == std::string::npos)
            break;
        at = blank + 1;
    }
    ASSERT_GE(units.size(), 2u);
    // For the units png and dds this gives "All Image Files|*.png;*.dds|png|*.png|dds|*.dds": one
    // entry for everything, then a name and pattern pair per format.
    std::string expected = "All Image Files|";
    for (std::size_t i = 0; i < units.size(); ++i)
        expected += (i ? ";*." : "*.") + units[i];
    expected += "|";
    for (std::size_t i = 0; i < units.size(); ++i)
        expected += (i ? "|" : "") + units[i] + "|*." + units[i];
    EXPECT_EQ(std::string(GuiInspectorTypeImageFileName::imageFilter().c_str()), expected);
    // These two do not depend on which formats are registered, so they hold even if the list and
    // the loop above went wrong together.
    EXPECT_NE(expected.find(";*.dds|"), std::string::npos);
    EXPECT_TRUE(expected.ends_with("|dds|*.dds"));
}

TEST_F(GuiInspectorChooserTypesTest, FilePathsAreStoredRelativeToTheExecutableFolder)
{
    inspect();
    auto* anyFile = row<GuiInspectorTypeFileName>("anyFile");
    ASSERT_NE(anyFile, nullptr);
    const std::string apply = std::to_string(anyFile->getId()) + ".apply";
    // A path below /opt/game loses that prefix, and a neighbouring folder is reached by stepping
    // up with "..". Another drive has no relative form and stays as typed, as do an already
    // relative path and an empty text.
    const struct
    {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"/opt/game/art/rock.png", "art/rock.png"},
        {"/opt/tools/tree.dts", "../tools/tree.dts"},
        {"D:/tree.dts", "D:/tree.dts"},
        {"art/rock.png", "art/rock.png"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        call(apply + "(\"" + c.typed + "\");");
        EXPECT_EQ(field("anyFile"), c.stored) << c.typed;
        // The edit's tooltip shows the whole value.
        EXPECT_EQ(std::string(anyFile->getEditControl()->getDataField(StringTable::get().insert("tooltip"), nullptr)),
                  c.stored);
    }

    // A stub dialog answers through the callback it was given.
    Con::evaluateText("function getLoadFilename(%filter, %callback, %current)"
                      "{ $chooserCurrent = %current; eval(%callback @ \"(\\\"/opt/game/levels/a.mis\\\");\"); }");
    // The value is changed behind the inspector's back, so a refresh is needed before the row is
    // fetched and its command run.
    call("ChooserThing.anyFile = \"start.txt\"; ChooserInsp.refresh();");
    anyFile = row<GuiInspectorTypeFileName>("anyFile");
    call(commandOf(anyFile->getChooserButton()));
    // The stub keeps its third argument, which shows that the command's getData() was evaluated to
    // the current value.
    EXPECT_EQ(std::string(Con::getVariableText("$chooserCurrent")), "start.txt");
    // The answer was an absolute path; it is shortened like typed text because it comes in through
    // the same apply.
    EXPECT_EQ(field("anyFile"), "levels/a.mis");
}

TEST_F(GuiInspectorChooserTypesTest, AMaterialChooserAndACommandDialogAnswerThroughTheCallback)
{
    inspect();
    // An object of this name with a showDialog method is what the command expects. The stub
    // answers at once by evaluating the callback text with "Rock" as its argument.
    Con::evaluateText("new ScriptObject(materialSelector) {};"
                      "function materialSelector::showDialog(%this, %callback, %kind)"
                      "{ eval(%callback @ \"(\\\"Rock\\\");\"); }");
    auto* material = row<GuiInspectorTypeMaterialName>("material");
    ASSERT_NE(material, nullptr);
    call(commandOf(material->getChooserButton()));
    EXPECT_EQ(field("material"), "Rock");
    // Remove the stub, since objects in the simulation are found by name and would outlast this
    // test.
    call("materialSelector.delete();");

    // A value with quotes, a backslash, a tab and a newline reaches the dialog
    // escaped and comes back unchanged.
    const std::string value = "echo(\"a\\\\b\");\tx\ny";
    mObject->setDataField(StringTable::get().insert("script"), nullptr, value.c_str());
    call("ChooserInsp.refresh();");
    auto* script = row<GuiInspectorTypeCommand>("script");
    ASSERT_NE(script, nullptr);
    // A command field has no text edit: its edit control is itself the button that shows the
    // script and opens the dialog.
    auto* button = dynamic_cast<GuiButtonCtrl*>(script->getEditControl());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(std::string(button->getDataField(StringTable::get().insert("text"), nullptr)), value);
    // The answer is passed back as the variable $padAnswer and not as quoted text, so the stub
    // needs no escaping of its own. A difference in the stored script can then come only from the
    // command or from apply.
    Con::evaluateText("function TextPad(%text, %callback, %root)"
                      "{ $padText = %text; $padRoot = %root; $padAnswer = %text @ \"//edited\";"
                      "  eval(%callback @ \"($padAnswer);\"); }");
    Con::setVariable("$padText", "");
    call(commandOf(button));
    // Equal text shows that escaping and evaluation cancel out exactly, for the quotes,
    // backslashes, tab and newline alike.
    EXPECT_EQ(std::string(Con::getVariableText("$padText")), value);
    // The third argument is the row's getRoot(), which resolves to the canvas.
    EXPECT_EQ(std::string(Con::getVariableText("$padRoot")), std::to_string(mCanvas->getId()));
    EXPECT_EQ(field("script"), value + "//edited");

    // A long value fits whole into the command.
    const std::string big(1 << 20, 'q');
    mObject->setDataField(StringTable::get().insert("script"), nullptr, big.c_str());
    call("ChooserInsp.refresh();");
    script = row<GuiInspectorTypeCommand>("script");
    // Three parts: the value, the fixed text, and the row's id twice, once before .apply and once
    // before .getRoot(). A cut value would make the sum fall short.
    EXPECT_EQ(commandOf(script->getEditControl()).size(), big.size() + std::string("TextPad(\"\", \".apply\", .getRoot());").size() +
                                                               2 * std::to_string(script->getId()).size());
}

TEST_F(GuiInspectorChooserTypesTest, LayoutsLeaveRoomForTheButtons)
{
    // The inspector 300 wide in a panel of its own, as an editor places it.
    Con::evaluateText("new GuiControl(ChooserPanel) { position = \"0 0\"; extent = \"300 600\"; };");
    auto* panel = dynamic_cast<GuiControl*>(Sim::lookupObject("ChooserPanel"));
    ASSERT_NE(panel, nullptr);
    mCanvas->setContent(panel);
    panel->addObject(mInspector);
    (void)mInspector->resize(Point2I(0, 0), Point2I(300, 600));
    // Set before inspecting, so that the rows are laid out with this margin from the start.
    mInspector->setDataField(StringTable::get().insert("dividerMargin"), nullptr, "5");
    inspect();
    auto* material = row<GuiInspectorTypeMaterialName>("material");
    auto* anyFile = row<GuiInspectorTypeFileName>("anyFile");
    auto* shape = row<GuiInspectorTypeShapeFilename>("shape");
    ASSERT_TRUE(material && anyFile && shape);
    std::int32_t divider = 0;
    std::int32_t margin = 0;
    mInspector->getDividerPixels(divider, margin);
    // The divider is measured from the right edge. The edit controls below therefore start at w -
    // 105 + 5 = w - 100.
    ASSERT_EQ(divider, 105);
    ASSERT_EQ(margin, 5);
    // The stack makes every row its own width; the layout follows the row's extent W x 18.
    const std::int32_t w = material->getExtent().x;
    for (GuiInspectorField* f : std::vector<GuiInspectorField*>{material, anyFile, shape})
        ASSERT_EQ(f->getExtent(), Point2I(w, 18));
    // The edit stops short of its button. For the material row it ends at w - 100 + 71 = w - 29
    // and the button starts at w - 20. The file row's edit ends at w - 32, and the shape row's at
    // w - 34 as it has two buttons to clear.
    EXPECT_EQ(material->getEditControl()->getBounds(), RectI(w - 100, 1, 71, 18));
    EXPECT_EQ(material->getChooserButton()->getBounds(), RectI(w - 20, 2, 17, 17));
    EXPECT_EQ(anyFile->getEditControl()->getBounds(), RectI(w - 100, 1, 68, 18));
    EXPECT_EQ(anyFile->getChooserButton()->getBounds(), RectI(w - 20, 2, 14, 14));
    EXPECT_EQ(shape->getEditControl()->getBounds(), RectI(w - 100, 1, 66, 18));
    EXPECT_EQ(shape->getChooserButton()->getBounds(), RectI(w - 32, 2, 14, 14));
    EXPECT_EQ(shape->getShapeEditorButton()->getBounds(), RectI(w - 16, 2, 14, 14));

    // A chooser button deleted by someone else is laid out no more.
    anyFile->getChooserButton()->deleteObject();
    // The row does not keep the address of a deleted button. layoutRects then reports no change,
    // and the edit keeps its width instead of growing into the gap.
    EXPECT_EQ(anyFile->getChooserButton(), nullptr);
    EXPECT_FALSE(anyFile->layoutRects());
    EXPECT_EQ(anyFile->getEditControl()->getBounds(), RectI(w - 100, 1, 68, 18));
    // The inspector moves back to the canvas first. As a child of the panel it would be deleted
    // along with it, and the fixture's destructor still uses it.
    mCanvas->setContent(mInspector);
    panel->deleteObject();
}

TEST_F(GuiInspectorChooserTypesTest, TheImagePreviewFitsOnTheScreenAndNeedsAPicture)
{
    test::NativeDrive drive;
    // Twice as tall as wide, so that a preview which ignored the proportions would show: 64 x 128
    // is drawn as 150 x 300.
    test::writeFile(mRoot / "tall.png", test::solidPngBytes(64, 128, ColorI(10, 200, 30, 255)));
    inspect();
    auto* image = row<GuiInspectorTypeImageFileName>("image");
    ASSERT_NE(image, nullptr);
    GuiControl* edit = image->getEditControl();
    ASSERT_NE(edit, nullptr);

    // A missing file draws nothing.
    mObject->setDataField(StringTable::get().insert("image"), nullptr, "c:/nowhere/missing.png");
    std::size_t drawn = mDevice->draws.size();
    // False tells the caller that no tooltip was drawn, and the unchanged draw count confirms it.
    EXPECT_FALSE(edit->mRenderTooltipDelegate(Point2I(10, 10), Point2I(10, 10), nullptr));
    EXPECT_EQ(mDevice->draws.size(), drawn);

    mObject->setDataField(StringTable::get().insert("image"), nullptr, ("c:" + (mRoot / "tall.png").string()).c_str());
    const Point2I screen = mCanvas->getWindowClientExtent();
    // The preview normally hangs 20 pixels below the pointer: 10 + 20 = 30. Near the right edge it
    // shifts left to keep 5 pixels free, at screen.x - 150 - 5. Near the bottom it flips above the
    // pointer, with its top at the hover y - 300 - 5.
    struct
    {
        Point2I hover;
        RectI expected;
    } cases[] = {
        {Point2I(10, 10), RectI(10, 30, 150, 300)},
        {Point2I(screen.x - 20, 10), RectI(screen.x - 155, 30, 150, 300)},
        {Point2I(10, screen.y - 40), RectI(10, screen.y - 40 - 300 - 5, 150, 300)},
    };
    for (const auto& c : cases)
    {
        drawn = mDevice->draws.size();
        // The delegate gets a tooltip text but shows the picture; the null text of the earlier
        // call and this one make no difference to it.
        ASSERT_TRUE(edit->mRenderTooltipDelegate(c.hover, c.hover, "ignored"));
        ASSERT_EQ(mDevice->draws.size(), drawn + 1);
        const std::vector<ImmediatePrimVertex>& quad = mDevice->draws.back().vertices;
        ASSERT_FALSE(quad.empty());
        // Take the bounding box over the vertices, so the check does not depend on the order in
        // which the corners are sent.
        float minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
        for (const ImmediatePrimVertex& v : quad)
        {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        // One pixel of tolerance leaves room for sub-pixel offsets in the quad's corners.
        EXPECT_NEAR(minX, float(c.expected.point.x), 1.0f);
        EXPECT_NEAR(maxX - minX, float(c.expected.extent.x), 1.0f);
        EXPECT_NEAR(minY, float(c.expected.point.y), 1.0f);
        EXPECT_NEAR(maxY - minY, float(c.expected.extent.y), 1.0f);
    }
}
} // namespace
