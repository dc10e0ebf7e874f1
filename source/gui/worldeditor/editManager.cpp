// The edit manager: the editing switch that tells every object, and the
// bookmarks of the local player's control object.
#include "gui/worldeditor/editManager.h"

#include <cstdlib>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/simPath.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kEditManagerDoc = "@brief For Editor use only, deprecated\n\n@internal";

/// Each object below the root group, depth first through nested groups.
template <class Visit>
void visitSimulation(Visit visit)
{
    // Without a root group there is nothing to visit, and the editing switch still changes its
    // flag.
    SimGroup* root = Sim::getRootGroup();
    if (!root)
        return;
    for (SimGroupTreeIterator it(root); !it.atEnd(); ++it)
        visit(*it);
}
} // namespace

std::int32_t TypeEditManagerRef = -1;

namespace
{
SimObjectRefConsoleBaseType<EditManager> gTypeEditManagerRef(&TypeEditManagerRef, "TypeEditManagerRef");
} // namespace

ConcreteClassRep<EditManager> EditManager::sClassRep("EditManager", "TypeEditManager", &GuiControl::sClassRep,
                                                     "Gui Editor", kEditManagerDoc);

const EngineTypeInfo* EditManager::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<EditManager, _Private::_ConcreteClassBase<EditManager>>>
        sType("EditManager", &EngineExportScope::root(), kEditManagerDoc, GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* EditManager::getType() const
{
    return staticGetType();
}

EditManager::EditManager()
{
    // The identity has no rotation and position zero, so going to a slot before storing it puts
    // the control object at the world origin.
    for (MatrixF& bookmark : mBookmarks)
        bookmark.identity();
}

EditManager::~EditManager() = default;

bool EditManager::onAdd()
{
    // SimObject's registration links a non-empty name as the namespace in
    // front of the class's, which is what gives a named manager methods of
    // its own.
    return Parent::onAdd();
}

bool EditManager::onWake()
{
    return Parent::onWake();
}

void EditManager::onSleep()
{
    Parent::onSleep();
}

void EditManager::editorEnabled()
{
    // The flag changes only after the walk. An object's onEditorEnable therefore still sees the
    // previous gEditingMission, which is false when the editor was closed.
    visitSimulation([](SimObject* object) { object->onEditorEnable(); });
    gEditingMission = true;
}

void EditManager::editorDisabled()
{
    // The same order as on opening: during onEditorDisable the flag still has its old value, and
    // it reads false once the whole tree has been told.
    visitSimulation([](SimObject* object) { object->onEditorDisable(); });
    gEditingMission = false;
}

bool EditManager::isEditorEnabled()
{
    return gEditingMission;
}

ShapeBase* EditManager::findControlObject()
{
    // Both casts accept null, so a missing connection, one of another class, a missing control
    // object and one that is no ShapeBase all end in the same null.
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    return connection ? dynamic_cast<ShapeBase*>(connection->getControlObject()) : nullptr;
}

const MatrixF* EditManager::getBookmark(std::int32_t slot) const
{
    if (slot < 0 || slot >= kBookmarkCount)
        return nullptr;
    // Points into this object's array: the caller must not keep it beyond the manager, and a later
    // setBookmark on the slot changes what it shows.
    return &mBookmarks[static_cast<std::size_t>(slot)];
}

void EditManager::setBookmark(std::int32_t slot)
{
    if (slot < 0 || slot >= kBookmarkCount)
        return;
    // Stored by value, so later movement of the object leaves the bookmark alone. Without a
    // control object the slot keeps what it held.
    if (ShapeBase* control = findControlObject())
        mBookmarks[static_cast<std::size_t>(slot)] = control->getTransform();
}

void EditManager::gotoBookmark(std::int32_t slot)
{
    if (slot < 0 || slot >= kBookmarkCount)
        return;
    // The control object is looked up anew, so a bookmark stored from one object can be applied to
    // whichever is controlled now.
    if (ShapeBase* control = findControlObject())
        control->setTransform(mBookmarks[static_cast<std::size_t>(slot)]);
}

namespace
{
/// The slot argument as the console reads an integer: a text that is no
/// number reads as 0.
std::int32_t bookmarkSlotArg(const ScriptValueRef& value)
{
    // Leading digits count, so "3abc" gives 3. A text such as "-1" or "10" is converted as it
    // stands and then dropped by the range check of the bookmark methods.
    return static_cast<std::int32_t>(std::strtol(value.getText(), nullptr, 10));
}
} // namespace

// The argument count of 3 includes the method name and the object, which is why the slot is
// argv[2].
ConsoleMethod(EditManager, setBookmark, void, 3, 3, "(int slot)")
{
    if (auto* self = dynamic_cast<EditManager*>(object))
        self->setBookmark(bookmarkSlotArg(argv[2]));
}

ConsoleMethod(EditManager, gotoBookmark, void, 3, 3, "(int slot)")
{
    if (auto* self = dynamic_cast<EditManager*>(object))
        self->gotoBookmark(bookmarkSlotArg(argv[2]));
}

ConsoleMethod(EditManager, isEditorEnabled, bool, 2, 2, "Return the value of gEditingMission.")
{
    // The state is program-wide, so the object the script called it on plays no part in the
    // answer.
    return EditManager::isEditorEnabled();
}

ConsoleMethod(EditManager, editorEnabled, void, 2, 2,
              "Perform the onEditorEnabled callback on all SimObjects and set gEditingMission true")
{
    EditManager::editorEnabled();
}

ConsoleMethod(EditManager, editorDisabled, void, 2, 2,
              "Perform the onEditorDisabled callback on all SimObjects and set gEditingMission false")
{
    EditManager::editorDisabled();
}

ENGINE_EXPORT_CREATE(EditManager);
ENGINE_EXPORT_STATIC_GET_TYPE(EditManager);
