// The decal road editor's data, lifecycle, selection, modes, node and road
// deletion, and its script methods.
#include "environment/editors/guiRoadEditorCtrl.h"

#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "console/runtime/stringStack.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"
#include "gfx/gfxDevice.h"
#include "gui/core/guiCanvas.h"
#include "environment/editors/solidNodeEditing.h"
#include "gui/worldeditor/meUndoActions.h"
#include "math/mathTypes.h"

namespace
{
constexpr const char* kRoadEditorDoc = "@brief GUI tool that makes up the Decal Road Editor\n\nEditor use only.\n\n@internal";
} // namespace

ConcreteClassRep<GuiRoadEditorCtrl> GuiRoadEditorCtrl::sClassRep("GuiRoadEditorCtrl", "TypeGuiRoadEditorCtrl",
                                                                 &EditTSCtrl::sClassRep, "Gui Editor",
                                                                 kRoadEditorDoc);

const EngineTypeInfo* GuiRoadEditorCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiRoadEditorCtrl, _Private::_ConcreteClassBase<GuiRoadEditorCtrl>>>
        sType("GuiRoadEditorCtrl", &EngineExportScope::root(), kRoadEditorDoc, EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiRoadEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiRoadEditorCtrl);

// The strings are the names scripts and GUI files use, so renaming one breaks them even though the
// C++ member is unchanged.
void GuiRoadEditorCtrl::registerFields()
{
    using C = GuiRoadEditorCtrl;
    addTypedField("DefaultWidth", TypeF32, fieldOffset(&C::mDefaultWidth), nullptr);
    addTypedField("HoverSplineColor", TypeColorI, fieldOffset(&C::mHoverSplineColor), nullptr);
    addTypedField("SelectedSplineColor", TypeColorI, fieldOffset(&C::mSelectedSplineColor), nullptr);
    addTypedField("HoverNodeColor", TypeColorI, fieldOffset(&C::mHoverNodeColor), nullptr);
    // Exposed as a field so that scripts can both read and reset the flag that the edits below
    // set.
    addTypedField("isDirty", TypeBool, fieldOffset(&C::mIsDirty), nullptr);
    addTypedField("materialName", TypeString, fieldOffset(&C::mMaterialName),
                  "Default Material used by the Road Editor on road creation.");
    Parent::registerFields();
}

// mMode copies mSelectMode, and members are initialised in declaration order, so mSelectMode has
// to be declared ahead of mMode. The default material name goes through the string table.
GuiRoadEditorCtrl::GuiRoadEditorCtrl()
    : mMaterialName(StringTable::get().insert("DefaultDecalRoadMaterial")), mMode(mSelectMode)
{
}

GuiRoadEditorCtrl::~GuiRoadEditorCtrl() = default;

bool GuiRoadEditorCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    mRoadSet = DecalRoad::getServerSet();
    mDepthOffStateBlock = solidedit::editorStateBlock(false);
    return true;
}

// Puts the editor back in select mode with no hover and no selected node, so a half-finished
// action does not resume on the next wake. The selected road is kept, and script hears of the lost
// node through setSelectedNode.
void GuiRoadEditorCtrl::onSleep()
{
    Parent::onSleep();
    mMode = mSelectMode;
    mHoverNode = -1;
    mHoverRoad = nullptr;
    setSelectedNode(-1);
}

// Return ends the road being laid: it drops the selected node and goes back to waiting for a new
// road. In any other mode the key is reported as unhandled.
bool GuiRoadEditorCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (event.keyCode != solidedit::kReturnKey || mMode != mAddNodeMode)
        return false;
    // Has to come before the mode change. deleteSelectedNode checks for add-node mode and then
    // records no "Delete Node" undo step; with the new mode already set, ending a road would leave
    // one behind.
    deleteSelectedNode();
    mMode = mAddRoadMode;
    return true;
}

void GuiRoadEditorCtrl::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
    queryArrowCursor(cursor, visible);
}

// ---- Selection and modes ----------------------------------------------------------------

void GuiRoadEditorCtrl::setSelectedRoad(DecalRoad* road)
{
    // Stored before the callbacks, so a script handler that asks for the selected road already
    // gets the new one.
    mSelectedRoad = road;
    if (road)
        raiseScriptCallback("onRoadSelected", {road->getIdString()});
    else
        raiseScriptCallback("onRoadSelected");
    if (mSelectedRoad.getPointer() != road)
    {
        mSelectedNode = -1;
        raiseScriptCallback("onNodeSelected", {"-1"});
    }
}

// Stores the index as given, but tells script about it only if the selected road has such a node.
// On a road of three nodes, index 2 is announced with its width, while index 5 is announced as
// "-1".
void GuiRoadEditorCtrl::setSelectedNode(std::int32_t node)
{
    mSelectedNode = node;
    DecalRoad* road = mSelectedRoad.getPointer();
    if (node != -1 && road && std::uint32_t(node) < road->getNodeCount())
    {
        char index[16];
        char width[32];
        std::snprintf(index, sizeof(index), "%d", node);
        // %g keeps six significant digits: a width of 2.5 reaches script as "2.5", and 1234567 as
        // "1.23457e+06".
        std::snprintf(width, sizeof(width), "%g", double(road->getNodeWidth(std::uint32_t(node))));
        raiseScriptCallback("onNodeSelected", {index, width});
    }
    else
        raiseScriptCallback("onNodeSelected", {"-1"});
}

// Any text is accepted as a mode. The palette flag says whether script is told through
// paletteSync; the script method setMode passes false, so a change that came from script is not
// echoed back to it.
void GuiRoadEditorCtrl::setMode(const String& mode, bool palette)
{
    mMode = mode;
    if (palette)
        raiseScriptCallback("paletteSync", {mode.c_str()});
}

// Assigns the members directly, so no selection callback reaches script. The node is dropped
// because an old index need not match the road's present node list.
void GuiRoadEditorCtrl::restoredRoad(DecalRoad* road)
{
    mSelectedRoad = road;
    mSelectedNode = -1;
}

// ---- Node values ------------------------------------------------------------------------

float GuiRoadEditorCtrl::getNodeWidth() const
{
    DecalRoad* road = mSelectedRoad.getPointer();
    // No selection gives 0, while an index outside the road's nodes gives -1 below, so callers can
    // tell the two apart.
    if (!road || mSelectedNode == -1)
        return 0.0f;
    if (mSelectedNode < 0 || std::uint32_t(mSelectedNode) >= road->getNodeCount())
        return -1.0f;
    return road->getNodeWidth(std::uint32_t(mSelectedNode));
}

// Changes the node and marks the editor dirty but records no undo step; a caller that wants one
// must submit it before calling.
void GuiRoadEditorCtrl::setNodeWidth(float width)
{
    DecalRoad* road = mSelectedRoad.getPointer();
    if (!road || mSelectedNode < 0)
        return;
    road->setNodeWidth(std::uint32_t(mSelectedNode), width);
    mIsDirty = true;
}

Point3F GuiRoadEditorCtrl::getNodePosition() const
{
    DecalRoad* road = mSelectedRoad.getPointer();
    // The origin doubles as the answer for no selection, so a caller cannot tell it from a node
    // that really lies there.
    if (!road || mSelectedNode < 0)
        return Point3F(0.0f, 0.0f, 0.0f);
    return road->getNodePosition(std::uint32_t(mSelectedNode));
}

void GuiRoadEditorCtrl::setNodePosition(const Point3F& position)
{
    DecalRoad* road = mSelectedRoad.getPointer();
    if (!road || mSelectedNode < 0)
        return;
    road->setNodePosition(std::uint32_t(mSelectedNode), position);
    mIsDirty = true;
}

// ---- Deletion ---------------------------------------------------------------------------

void GuiRoadEditorCtrl::deleteSelectedNode()
{
    DecalRoad* road = mSelectedRoad.getPointer();
    if (!road || mSelectedNode == -1)
        return;
    // A road is not left with fewer than two nodes, so deleting from a road of two removes the
    // whole road. That path returns early because deleteSelectedRoad adds its own undo action.
    if (road->getNodeCount() <= 2)
    {
        deleteSelectedRoad();
        return;
    }
    // Submitted before the node goes, so the recorded state still contains it. In add-node mode
    // the step is skipped, as the node belongs to a road still being laid.
    if (mMode != mAddNodeMode)
        submitUndo("Delete Node");
    if (mSelectedNode >= 0)
        road->deleteNode(std::uint32_t(mSelectedNode));
    mIsDirty = true;
    // Keeps the index on the road. Deleting node 4 of five leaves four nodes, so the selection
    // moves to 3; deleting node 2 leaves it at 2, now the node that followed. No onNodeSelected is
    // raised here.
    if (mSelectedNode >= std::int32_t(road->getNodeCount()))
        --mSelectedNode;
}

void GuiRoadEditorCtrl::deleteSelectedRoad()
{
    // Looked up before anything is touched: without a manager the deletion could not be undone, so
    // the road and the selection stay as they are.
    UndoManager* manager = solidedit::editorUndoManager();
    if (!manager)
    {
        Con::errorLine("GuiRoadEditorCtrl::on3DMouseDown() - EUndoManager not found!");
        return;
    }
    // The pointer is taken first because the next call clears mSelectedRoad. Deselecting before
    // the deletion lets the onRoadSelected handlers run while the road still exists.
    DecalRoad* road = mSelectedRoad.getPointer();
    setSelectedRoad(nullptr);
    auto* action = new MEDeleteUndoAction("Deleted Road");
    // This call performs the deletion as well as recording it. The manager then takes over the
    // action, so it is not freed here.
    action->deleteObject(road);
    mIsDirty = true;
    manager->addAction(action);
}

// ---- Script methods ---------------------------------------------------------------------

namespace
{
// Gives null for a null object and for one of another class, which is why each script method below
// tests the result before using it.
GuiRoadEditorCtrl* roadEditorOf(SimObject* object)
{
    return dynamic_cast<GuiRoadEditorCtrl*>(object);
}
} // namespace

ConsoleMethod(GuiRoadEditorCtrl, deleteNode, void, 2, 2, "deleteNode()")
{
    if (GuiRoadEditorCtrl* self = roadEditorOf(object))
        self->deleteSelectedNode();
}

ConsoleMethod(GuiRoadEditorCtrl, deleteRoad, void, 2, 2, "")
{
    if (GuiRoadEditorCtrl* self = roadEditorOf(object))
        self->deleteSelectedRoad();
}

ConsoleMethod(GuiRoadEditorCtrl, getMode, const char*, 2, 2, "")
{
    GuiRoadEditorCtrl* self = roadEditorOf(object);
    // Copied because the text belongs to the editor's mode string, which a later mode change would
    // replace.
    return self ? Con::copyToScratchText(self->getMode().c_str()) : "";
}

ConsoleMethod(GuiRoadEditorCtrl, setMode, void, 3, 3, "setMode( String mode )")
{
    // The palette flag is false: script made the change itself and needs no paletteSync.
    if (GuiRoadEditorCtrl* self = roadEditorOf(object))
        self->setMode(String(argv[2].getText()), false);
}

ConsoleMethod(GuiRoadEditorCtrl, getNodeWidth, float, 2, 2, "")
{
    GuiRoadEditorCtrl* self = roadEditorOf(object);
    return self ? self->getNodeWidth() : 0.0f;
}

ConsoleMethod(GuiRoadEditorCtrl, setNodeWidth, void, 3, 3, "")
{
    if (GuiRoadEditorCtrl* self = roadEditorOf(object))
        self->setNodeWidth(argv[2].getFloat());
}

ConsoleMethod(GuiRoadEditorCtrl, getNodePosition, const char*, 2, 2, "")
{
    GuiRoadEditorCtrl* self = roadEditorOf(object);
    return solidedit::pointText(self ? self->getNodePosition() : Point3F(0.0f, 0.0f, 0.0f));
}

ConsoleMethod(GuiRoadEditorCtrl, setNodePosition, void, 3, 3, "")
{
    Point3F at;
    // The node moves only if the text parses as a point, so malformed input leaves it in place.
    if (GuiRoadEditorCtrl* self = roadEditorOf(object); self && solidedit::parsePoint(argv[2].getText(), at))
        self->setNodePosition(at);
}

// A missing or empty argument deselects. Text that names no DecalRoad is ignored and the current
// road stays selected.
ConsoleMethod(GuiRoadEditorCtrl, setSelectedRoad, void, 2, 3, "")
{
    GuiRoadEditorCtrl* self = roadEditorOf(object);
    if (!self)
        return;
    const char* text = argc > 2 ? argv[2].getText() : "";
    if (!text || !*text)
    {
        self->setSelectedRoad(nullptr);
        return;
    }
    if (auto* road = dynamic_cast<DecalRoad*>(Sim::lookupObject(text)))
        self->setSelectedRoad(road);
}

// Returns an object id, with 0 standing for no road.
ConsoleMethod(GuiRoadEditorCtrl, getSelectedRoad, std::int32_t, 2, 2, "")
{
    GuiRoadEditorCtrl* self = roadEditorOf(object);
    DecalRoad* road = self ? self->getSelectedRoad() : nullptr;
    return road ? std::int32_t(road->getId()) : 0;
}

ConsoleMethod(GuiRoadEditorCtrl, getSelectedNode, std::int32_t, 2, 2, "")
{
    GuiRoadEditorCtrl* self = roadEditorOf(object);
    // The fallback is -1, the same value the editor uses for no selected node, since 0 is a valid
    // index.
    return self ? self->getSelectedNode() : -1;
}
