// The world editor's script methods: selection management, operations on
// the selection, numeric transforms, snap settings, prefabs, polyhedra and
// export. All but ignoreObjClass and setActiveSelection are also engine
// exports.
#include <cstdio>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/worldEditor.h"
#include "qnr/level/convexShape.h"
#include "scene/sceneObject.h"

namespace
{
// Gives null when the object is not a WorldEditor, so the methods below test the result before use
// and otherwise do nothing or return a neutral value.
WorldEditor* editorSelf(SimObject* object)
{
    return dynamic_cast<WorldEditor*>(object);
}

// These headers describe the engine exports: the return type, the parameter list and the default
// arguments as text, next to the C++ signature. Methods of the same shape share one, so a change
// to a header reaches each method that names it.
const ConsoleExportHeader<void()> kVoid{"void", "()", ""};
const ConsoleExportHeader<std::int32_t()> kInt{"S32", "()", ""};
const ConsoleExportHeader<float()> kFloat{"F32", "()", ""};
const ConsoleExportHeader<bool()> kBool{"bool", "()", ""};
// Points leave through the script method as text, hence the const char* signature beside the
// declared Point3F.
const ConsoleExportHeader<const char*()> kPoint{"Point3F", "()", ""};
const ConsoleExportHeader<void(SimObject*)> kObject{"void", "( SimObject* obj )", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kGetSelected{"S32", "( S32 index )", ""};
// The default in the third string must agree with the script method, which reads a missing
// argument as false.
const ConsoleExportHeader<void(bool)> kDrop{"void", "( bool skipUndo )", "( false )"};
const ConsoleExportHeader<void(SceneObject*, bool)> kHideObject{"void", "( SceneObject* obj, bool hide )",
                                                                ""};
const ConsoleExportHeader<void(bool)> kHide{"void", "( bool hide )", ""};
const ConsoleExportHeader<void(bool)> kLock{"void", "( bool lock )", ""};
const ConsoleExportHeader<void(std::int32_t)> kBoundsAxis{"void", "( S32 boundsAxis )", ""};
const ConsoleExportHeader<void(std::int32_t)> kAxis{"void", "( S32 axis )", ""};
const ConsoleExportHeader<void(std::int32_t)> kRedirect{"void", "( S32 objID )", ""};
const ConsoleExportHeader<void(bool)> kSetSoftSnap{"void", "( bool softSnap )", ""};
const ConsoleExportHeader<void(float)> kSetSoftSnapSize{"void", "( F32 size )", ""};
const ConsoleExportHeader<void(bool)> kSizeByBounds{"void", "( bool useBounds )", ""};
const ConsoleExportHeader<void(float)> kSetTolerance{"void", "( F32 tolerance )", ""};
// Shared by the three soft snap drawing switches, which take a number and not a bool.
const ConsoleExportHeader<void(float)> kRenderSwitch{"void", "( F32 value )", ""};
const ConsoleExportHeader<void(const char*)> kExportPath{"void", "( String path )", ""};
const ConsoleExportHeader<void(const char*)> kPrefabFile{"void", "( const char* filename )", ""};
const ConsoleExportHeader<void(SceneObject*, SceneObject*)> kMountRelative{
    "void", "( SceneObject* objA, SceneObject* objB )", ""};
const ConsoleExportHeader<SceneObject*(String, SceneObject*)> kCreatePolyhedral{
    "SceneObject*", "( String className, SceneObject* geometryProvider )", ""};
const ConsoleExportHeader<ConvexShape*(SceneObject*)> kCreateConvex{"ConvexShape*", "( SceneObject* polyObject )",
                                                                    ""};

// Looks an object up by the text of the argument and checks its type. An unknown name and an
// object of another type both come out as null, so the receiver has to cope with null.
template <class T>
T* objectArgument(ScriptValueRef value)
{
    return dynamic_cast<T*>(Sim::lookupObject(value.getText()));
}

/// The name of an alignment value ("None", "+X", ...), "None" for a value
/// outside the table.
const char* alignmentName(std::int32_t value)
{
    const EnumTable* table = engineEnumType(WorldEditor::AlignmentType{}).getEnumTable();
    // The loop condition tests the table first, so a missing table ends in "None" and not in a
    // null access.
    for (std::uint32_t i = 0; table && i < table->getNumValues(); ++i)
        if ((*table)[i].getInt() == value)
            return (*table)[i].getName();
    return "None";
}

/// The alignment value a text names, in any case; a number is taken as the
/// value itself. None for anything else.
std::int32_t alignmentFromText(const char* text)
{
    const EnumTable* table = engineEnumType(WorldEditor::AlignmentType{}).getEnumTable();
    // Names are tried before numbers, so a text that matches a name never reaches the number
    // parse.
    for (std::uint32_t i = 0; table && text && i < table->getNumValues(); ++i)
        if (strcasecmp((*table)[i].getName(), text) == 0)
            return (*table)[i].getInt();
    char* end = nullptr;
    const long number = text ? std::strtol(text, &end, 10) : 0;
    // The whole text has to be a number: for "3x" the parse stops at the x and the text is
    // refused, and for an empty text end equals text. The range is checked before the cast, while
    // the value is still a long, so a huge number cannot wrap into a valid one.
    if (text && end != text && *end == '\0' && number >= WorldEditor::AlignNone && number <= WorldEditor::AlignNegZ)
        return static_cast<std::int32_t>(number);
    return WorldEditor::AlignNone;
}

// A typed enum value from the engine interface can still hold a number outside the enum, so it is
// checked before it is stored. Out of range becomes None.
WorldEditor::AlignmentType validAlignment(WorldEditor::AlignmentType value)
{
    return (value >= WorldEditor::AlignNone && value <= WorldEditor::AlignNegZ) ? value : WorldEditor::AlignNone;
}

// The typed forms of the alignment accessors: scripts read and write the
// values by name, the engine interface by value.
WorldEditor::AlignmentType exportGetSoftSnapAlignment(WorldEditor* self)
{
    // The member is kept as a plain integer and is cast back to the enum for the typed interface.
    // A null editor reads as None.
    return self ? static_cast<WorldEditor::AlignmentType>(self->mSoftSnapAlignment) : WorldEditor::AlignNone;
}

void exportSetSoftSnapAlignment(WorldEditor* self, WorldEditor::AlignmentType value)
{
    // Unlike the script setter, this one gets a number and no text, so validAlignment does the
    // work that alignmentFromText does there.
    if (self)
        self->mSoftSnapAlignment = validAlignment(value);
}

WorldEditor::AlignmentType exportGetTerrainSnapAlignment(WorldEditor* self)
{
    return self ? static_cast<WorldEditor::AlignmentType>(self->mTerrainSnapAlignment) : WorldEditor::AlignNone;
}

void exportSetTerrainSnapAlignment(WorldEditor* self, WorldEditor::AlignmentType value)
{
    // Stored through the same check as the soft snap alignment; snapToTerrain later passes this
    // value to alignmentRotation.
    if (self)
        self->mTerrainSnapAlignment = validAlignment(value);
}

// Forwards the numeric transform to the editor, argument for argument. The order has to match both
// transformSelection and the signature text registered further down, since several neighbouring
// arguments are bools and a swap would still compile.
void exportTransformSelection(WorldEditor* self, bool position, Point3F point, bool relativePos, bool rotate,
                              Point3F rotation, bool relativeRot, bool rotLocal, std::int32_t scaleType,
                              Point3F scale, bool sRelative, bool sLocal)
{
    if (self)
        self->transformSelection(position, point, relativePos, rotate, rotation, relativeRot, rotLocal, scaleType,
                                 scale, sRelative, sLocal);
}
} // namespace

// The maximum of 0 leaves the number of arguments open, so one call can name several classes.
ConsoleMethod(WorldEditor, ignoreObjClass, void, 3, 0, "(string class_name, ...)")
{
    WorldEditor* self = editorSelf(object);
    if (!self)
        return;
    // Arguments 0 and 1 are the method name and the object, so the class names start at index 2.
    // The other methods here count in the same way.
    for (std::int32_t i = 2; i < argc; ++i)
        self->ignoreObjClass(argv[i].getText());
}

ConsoleMethod(WorldEditor, clearIgnoreList, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->clearIgnoreList();
}

ConsoleMethod(WorldEditor, clearSelection, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->clearSelection();
}

ConsoleMethod(WorldEditor, getActiveSelection, std::int32_t, 2, 2, "()", Exported, &kInt)
{
    WorldEditor* self = editorSelf(object);
    WorldEditorSelection* selection = self ? self->getActiveSelection() : nullptr;
    // Scripts get the selection's object id, or 0 when there is no active selection.
    return selection ? static_cast<std::int32_t>(selection->getId()) : 0;
}

ConsoleMethod(WorldEditor, setActiveSelection, void, 3, 3, "( id set )")
{
    WorldEditor* self = editorSelf(object);
    // An id that names nothing, or something other than a selection, leaves the active selection
    // as it was. Scripts therefore cannot clear the active selection by passing 0 here.
    auto* selection = dynamic_cast<WorldEditorSelection*>(Sim::lookupObject(argv[2].getText()));
    if (self && selection)
        self->setActiveSelection(selection);
}

ConsoleMethod(WorldEditor, selectObject, void, 3, 3, "(SimObject obj)", Exported, &kObject)
{
    WorldEditor* self = editorSelf(object);
    // The argument may be a name or an id, as the lookup goes by its text. An object that is not
    // found is ignored without a message.
    SimObject* target = Sim::lookupObject(argv[2].getText());
    if (self && target)
        self->selectObject(target);
}

ConsoleMethod(WorldEditor, unselectObject, void, 3, 3, "(SimObject obj)", Exported, &kObject)
{
    WorldEditor* self = editorSelf(object);
    // Resolved in the same way as in selectObject; the object has to exist still for it to be
    // taken out here.
    SimObject* target = Sim::lookupObject(argv[2].getText());
    if (self && target)
        self->unselectObject(target);
}

ConsoleMethod(WorldEditor, invalidateSelectionCentroid, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->invalidateSelectionCentroid();
}

ConsoleMethod(WorldEditor, getSelectionSize, std::int32_t, 2, 2,
              "() - Return the number of objects currently selected in the editor.", Exported, &kInt)
{
    WorldEditor* self = editorSelf(object);
    // A size of 0 is returned both for an empty selection and for an object that is not an editor.
    return self ? self->getSelectionSize() : 0;
}

ConsoleMethod(WorldEditor, getSelectedObject, std::int32_t, 3, 3, "(int index)", Exported, &kGetSelected)
{
    WorldEditor* self = editorSelf(object);
    if (!self)
        return -1;
    const auto index = static_cast<std::int32_t>(argv[2].getInt());
    // The index counts from 0, so a selection of three accepts 0, 1 and 2. The check comes before
    // the call, and a bad index gives an error line and -1.
    if (index < 0 || index >= self->getSelectionSize())
    {
        Con::errorLine("WorldEditor::getSelectedObject: invalid object index");
        return -1;
    }
    return static_cast<std::int32_t>(self->getSelectedObject(index));
}

ConsoleMethod(WorldEditor, getSelectionRadius, float, 2, 2, "()", Exported, &kFloat)
{
    WorldEditor* self = editorSelf(object);
    return self ? self->getSelectionRadius() : 0.0f;
}

ConsoleMethod(WorldEditor, getSelectionCentroid, const char*, 2, 2, "()", Exported, &kPoint)
{
    WorldEditor* self = editorSelf(object);
    // Without an editor the answer is still a well-formed point, the origin, so a script that
    // splits the text into numbers keeps working.
    return WorldEditorSelection::formatPoint(self ? self->getSelectionCentroid() : Point3F(0.0f, 0.0f, 0.0f));
}

ConsoleMethod(WorldEditor, getSelectionExtent, const char*, 2, 2, "()", Exported, &kPoint)
{
    WorldEditor* self = editorSelf(object);
    if (!self)
        return WorldEditorSelection::formatPoint(Point3F(0.0f, 0.0f, 0.0f));
    const Box3F box = self->getSelectionExtent();
    // The result is the size of the box and not its corners: a minimum of (1, 2, 0) and a maximum
    // of (4, 6, 2) give (3, 4, 2).
    return WorldEditorSelection::formatPoint(box.maxExtents - box.minExtents);
}

ConsoleMethod(WorldEditor, dropSelection, void, 2, 3, "( bool skipUndo = false )", Exported, &kDrop)
{
    if (WorldEditor* self = editorSelf(object))
        self->dropSelection(argc > 2 && argv[2].getBool());
}

ConsoleMethod(WorldEditor, cutSelection, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        (void)self->cutSelection(self->getActiveSelection());
}

ConsoleMethod(WorldEditor, copySelection, void, 2, 2, "()", Exported, &kVoid)
{
    // No active selection copies as an empty one does: the buffer empties,
    // so a later paste cannot bring back what was copied before.
    if (WorldEditor* self = editorSelf(object))
        (void)self->copySelection(self->getActiveSelection());
}

ConsoleMethod(WorldEditor, pasteSelection, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        (void)self->pasteSelection(true);
}

ConsoleMethod(WorldEditor, canPasteSelection, bool, 2, 2, "()", Exported, &kBool)
{
    WorldEditor* self = editorSelf(object);
    // Scripts can ask this before offering a paste; an object that is not an editor answers false.
    return self && self->canPasteSelection();
}

ConsoleMethod(WorldEditor, hideObject, void, 4, 4, "(Object obj, bool hide)", Exported, &kHideObject)
{
    WorldEditor* self = editorSelf(object);
    // The object need not be selected, and need not lie below MissionGroup as hideSelection
    // demands. It does have to be a scene object.
    auto* target = dynamic_cast<SceneObject*>(Sim::lookupObject(argv[2].getText()));
    if (self && target)
        self->hideObject(target, argv[3].getBool());
}

ConsoleMethod(WorldEditor, hideSelection, void, 3, 3, "(bool hide)", Exported, &kHide)
{
    if (WorldEditor* self = editorSelf(object))
        self->hideSelection(argv[2].getBool());
}

ConsoleMethod(WorldEditor, lockSelection, void, 3, 3, "(bool lock)", Exported, &kLock)
{
    if (WorldEditor* self = editorSelf(object))
        self->lockSelection(argv[2].getBool());
}

ConsoleMethod(WorldEditor, alignByBounds, void, 3, 3, "(int boundsAxis)", Exported, &kBoundsAxis)
{
    WorldEditor* self = editorSelf(object);
    const auto axis = static_cast<std::int32_t>(argv[2].getInt());
    // The method answers false only for an axis outside 0 to 5. A selection too small to align
    // counts as success and gives no warning.
    if (self && !self->alignByBounds(axis))
        Con::warnLine("worldEditor.alignByBounds: invalid bounds axis '%d'", static_cast<int>(axis));
}

ConsoleMethod(WorldEditor, alignByAxis, void, 3, 3, "(int axis)", Exported, &kAxis)
{
    WorldEditor* self = editorSelf(object);
    // The number is read before the editor is checked, so that the warning can quote it.
    const auto axis = static_cast<std::int32_t>(argv[2].getInt());
    if (self && !self->alignByAxis(axis))
        Con::warnLine("worldEditor.alignByAxis: invalid axis '%d'", static_cast<int>(axis));
}

ConsoleMethod(WorldEditor, redirectConsole, void, 3, 3, "( int objID )", Exported, &kRedirect)
{
    if (WorldEditor* self = editorSelf(object))
        self->redirectConsole(static_cast<SimObjectId>(argv[2].getInt()));
}

ConsoleMethod(WorldEditor, addUndoState, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->addUndoState();
}

// ---- Snap settings ---------------------------------------------------------

ConsoleMethod(WorldEditor, getSoftSnap, bool, 2, 2, "() - Is soft snapping always on?", Exported, &kBool)
{
    WorldEditor* self = editorSelf(object);
    // With no editor the answer is false, the same as for a switch that is off.
    return self && self->mSoftSnap;
}

ConsoleMethod(WorldEditor, setSoftSnap, void, 3, 3, "( bool softSnap ) - Is soft snapping always on?", Exported,
              &kSetSoftSnap)
{
    if (WorldEditor* self = editorSelf(object))
        self->mSoftSnap = argv[2].getBool();
}

ConsoleMethod(WorldEditor, getSoftSnapSize, float, 2, 2, "() - The absolute size of the soft snap box.", Exported,
              &kFloat)
{
    WorldEditor* self = editorSelf(object);
    return self ? self->mSoftSnapSize : 0.0f;
}

ConsoleMethod(WorldEditor, setSoftSnapSize, void, 3, 3, "( F32 size ) - The absolute size of the soft snap box.",
              Exported, &kSetSoftSnapSize)
{
    if (WorldEditor* self = editorSelf(object))
        self->mSoftSnapSize = static_cast<float>(argv[2].getFloat());
}

ConsoleMethod(WorldEditor, getSoftSnapAlignment, const char*, 2, 2, "() - The soft snap alignment.")
{
    WorldEditor* self = editorSelf(object);
    // The field holds a number, but scripts get the name, and setSoftSnapAlignment accepts that
    // same name again. A value outside the table reads "None".
    return alignmentName(self ? self->mSoftSnapAlignment : WorldEditor::AlignNone);
}
// Registered apart from the script method because the two differ in type: the engine interface
// gets the enum value, scripts get its name.
ENGINE_EXPORT_METHOD0(WorldEditor, getSoftSnapAlignment, exportGetSoftSnapAlignment,
                      "WorldEditorAlignmentType getSoftSnapAlignment()", "The soft snap alignment.");

ConsoleMethod(WorldEditor, setSoftSnapAlignment, void, 3, 3, "( WorldEditorAlignmentType type )")
{
    if (WorldEditor* self = editorSelf(object))
        self->mSoftSnapAlignment = alignmentFromText(argv[2].getText());
}
// The typed counterpart of the script setter, with its own function since it takes an enum value
// and not a text.
ENGINE_EXPORT_METHOD(WorldEditor, setSoftSnapAlignment, exportSetSoftSnapAlignment,
                     "void setSoftSnapAlignment( WorldEditorAlignmentType type )", "Sets the soft snap alignment.");

ConsoleMethod(WorldEditor, softSnapSizeByBounds, void, 3, 3,
              "( bool useBounds ) - Use the selection bounds as the soft snap box.", Exported, &kSizeByBounds)
{
    if (WorldEditor* self = editorSelf(object))
        self->mSoftSnapSizeByBounds = argv[2].getBool();
}

ConsoleMethod(WorldEditor, getSoftSnapBackfaceTolerance, float, 2, 2,
              "() - The fraction of the soft snap size within which back faces count.", Exported, &kFloat)
{
    WorldEditor* self = editorSelf(object);
    return self ? self->mSoftSnapBackfaceTolerance : 0.0f;
}

ConsoleMethod(WorldEditor, setSoftSnapBackfaceTolerance, void, 3, 3,
              "( F32 tolerance ) - The fraction of the soft snap size within which back faces count.", Exported,
              &kSetTolerance)
{
    if (WorldEditor* self = editorSelf(object))
        self->mSoftSnapBackfaceTolerance = static_cast<float>(argv[2].getFloat());
}

ConsoleMethod(WorldEditor, softSnapRender, void, 3, 3, "( F32 render ) - Draw the soft snap box.", Exported,
              &kRenderSwitch)
{
    if (WorldEditor* self = editorSelf(object))
        self->mSoftSnapRender = argv[2].getFloat() != 0.0;
}

ConsoleMethod(WorldEditor, softSnapRenderTriangle, void, 3, 3,
              "( F32 renderTriangle ) - Draw the snapped triangle.", Exported, &kRenderSwitch)
{
    if (WorldEditor* self = editorSelf(object))
        self->mSoftSnapRenderTriangle = argv[2].getFloat() != 0.0;
}

ConsoleMethod(WorldEditor, softSnapDebugRender, void, 3, 3, "( F32 debugRender ) - Debug drawing of soft snap.",
              Exported, &kRenderSwitch)
{
    if (WorldEditor* self = editorSelf(object))
        self->mSoftSnapDebugRender = argv[2].getFloat() != 0.0;
}

ConsoleMethod(WorldEditor, getTerrainSnapAlignment, const char*, 2, 2, "() - The terrain snap alignment.")
{
    WorldEditor* self = editorSelf(object);
    // Read by name as the soft snap alignment is, from the same table, so both settings share one
    // set of names.
    return alignmentName(self ? self->mTerrainSnapAlignment : WorldEditor::AlignNone);
}
// The enum form for the engine interface; a null editor gives None here, which matches the name
// the script method returns.
ENGINE_EXPORT_METHOD0(WorldEditor, getTerrainSnapAlignment, exportGetTerrainSnapAlignment,
                      "WorldEditorAlignmentType getTerrainSnapAlignment()", "The terrain snap alignment.");

ConsoleMethod(WorldEditor, setTerrainSnapAlignment, void, 3, 3, "( WorldEditorAlignmentType alignment )")
{
    if (WorldEditor* self = editorSelf(object))
        self->mTerrainSnapAlignment = alignmentFromText(argv[2].getText());
}
// Both setters of this alignment end in the same field, so the last one called decides, whichever
// interface it came through.
ENGINE_EXPORT_METHOD(WorldEditor, setTerrainSnapAlignment, exportSetTerrainSnapAlignment,
                     "void setTerrainSnapAlignment( WorldEditorAlignmentType alignment )",
                     "Sets the terrain snap alignment.");

// ---- Commands --------------------------------------------------------------

ENGINE_SCRIPT_METHOD(WorldEditor, transformSelection, exportTransformSelection,
                     "void transformSelection( bool position, Point3F point, bool relativePos, bool rotate, "
                     "Point3F rotation, bool relativeRot, bool rotLocal, S32 scaleType, Point3F scale, "
                     "bool sRelative, bool sLocal )",
                     "Moves, turns and scales the selection by the numbers given.");

ConsoleMethod(WorldEditor, resetSelectedRotation, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->resetSelectedRotation();
}

ConsoleMethod(WorldEditor, resetSelectedScale, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->resetSelectedScale();
}

ConsoleMethod(WorldEditor, mountRelative, void, 4, 4, "( SceneObject objA, SceneObject objB )", Exported,
              &kMountRelative)
{
    if (WorldEditor* self = editorSelf(object))
        self->mountRelative(objectArgument<SceneObject>(argv[2]), objectArgument<SceneObject>(argv[3]));
}

// ---- Prefabs, polyhedra and export -----------------------------------------

ConsoleMethod(WorldEditor, colladaExportSelection, void, 3, 3,
              "( String path ) - Export the combined geometry of all selected objects to the specified path in "
              "collada format.",
              Exported, &kExportPath)
{
    if (WorldEditor* self = editorSelf(object))
        self->colladaExportObjectList(String(argv[2].getText()));
}

ConsoleMethod(WorldEditor, makeSelectionPrefab, void, 3, 3, "( string filename )", Exported, &kPrefabFile)
{
    if (WorldEditor* self = editorSelf(object))
        self->makeSelectionPrefab(argv[2].getText());
}

ConsoleMethod(WorldEditor, explodeSelectedPrefab, void, 2, 2, "()", Exported, &kVoid)
{
    if (WorldEditor* self = editorSelf(object))
        self->explodeSelectedPrefab();
}

ConsoleMethod(WorldEditor, createPolyhedralObject, const char*, 4, 4,
              "( string className, SceneObject geometryProvider )", Exported, &kCreatePolyhedral)
{
    WorldEditor* self = editorSelf(object);
    if (!self)
        return "";
    // The provider is null when its name finds no scene object, and it is passed on like that, so
    // the editor method is the one to deal with it.
    SceneObject* made = self->createPolyhedralObject(argv[2].getText(), objectArgument<SceneObject>(argv[3]));
    // Scripts get the new object's id as text, or an empty text when nothing was made, which they
    // can test before using it.
    return made ? made->getIdString() : "";
}

ConsoleMethod(WorldEditor, createConvexShapeFrom, const char*, 3, 3, "( SceneObject polyObject )", Exported,
              &kCreateConvex)
{
    WorldEditor* self = editorSelf(object);
    if (!self)
        return "";
    // The argument is resolved as in createPolyhedralObject, and a failure is again reported as an
    // empty text and not as id 0.
    ConvexShape* made = self->createConvexShapeFrom(objectArgument<SceneObject>(argv[2]));
    return made ? made->getIdString() : "";
}
