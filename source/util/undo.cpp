// Undo actions, compounds and the manager's stacks.
#include "util/undo.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"

namespace
{
// Runs undo and redo for editors: actions sit on a manager's undo or redo stack, or as children of
// a compound that plays them as one step. Holding an action means owning it, and mHolder records
// the single holder; push and take keep that mark, the stack and the deletion notice in step. New
// actions go to the innermost open compound if there is one, otherwise to the undo stack, which
// empties the redo stack. Undo and redo move the top action across before running it. Script
// callbacks may delete objects, so the code checks what still exists after them.
constexpr const char* kUndoActionDoc = "@brief An event which signals the editors to undo the last action";
constexpr const char* kUndoScriptActionDoc = "@brief Undo actions which can be created as script objects.";
constexpr const char* kCompoundUndoActionDoc =
    "@brief An undo action that is comprised of other undo actions.";
constexpr const char* kUndoManagerDoc =
    "@brief SimObject which adds, tracks, and deletes UndoAction objects.";

std::int32_t gTypeUndoActionRefId = -1;
std::int32_t gTypeUndoScriptActionRefId = -1;
std::int32_t gTypeCompoundUndoActionRefId = -1;
std::int32_t gTypeUndoManagerRefId = -1;
SimObjectRefConsoleBaseType<UndoAction> gTypeUndoActionRef(&gTypeUndoActionRefId, "TypeUndoActionRef");
SimObjectRefConsoleBaseType<UndoScriptAction> gTypeUndoScriptActionRef(&gTypeUndoScriptActionRefId,
                                                                       "TypeUndoScriptActionRef");
SimObjectRefConsoleBaseType<CompoundUndoAction> gTypeCompoundUndoActionRef(&gTypeCompoundUndoActionRefId,
                                                                           "TypeCompoundUndoActionRef");
SimObjectRefConsoleBaseType<UndoManager> gTypeUndoManagerRef(&gTypeUndoManagerRefId, "TypeUndoManagerRef");

// Weak: the default manager lives in the root group, and the kernel's
// shutdown deletes it like any other object.
WeakRefPtr<UndoManager> gDefaultUndoManager;

/// Calls a script method of a registered object with no arguments.
void callScript(SimObject* object, const char* method)
{
    if (!object || !object->isProperlyAdded())
        return;
    const char* argv[2] = {method, object->getIdString()};
    (void)Con::executeTexts(object, 2, argv);
}

/// Whether script defines the method for the object. The native undo and
/// redo methods sit in the same chain and would call straight back.
bool hasScriptMethod(SimObject* object, const char* method)
{
    Namespace* space = object->getNamespace();
    // The search also covers parent namespaces, so a method defined for a parent class counts. It
    // stops at the first entry of that name, and a native one there means false.
    const NamespaceEntry* entry =
        space ? space->findEntryRecursive(StringTable::get().insert(method)) : nullptr;
    return entry && entry->mType == NamespaceEntry::ScriptFunctionKind;
}

/// Whether holder may take action: nothing holds it yet, and it is not
/// holder itself or a compound that holds holder.
bool mayHold(const SimObject* holder, const UndoAction* action, const char* origin)
{
    if (action->getHolder())
    {
        Con::errorLine("%s - the action %s already belongs to a compound or an undo stack", origin,
                       action->getIdString());
        return false;
    }
    // Climbs from the holder through each enclosing compound. If A holds B, adding A to B is
    // refused, because the climb from B reaches A; otherwise the two would own each other and undo
    // would never end. A manager is not an UndoAction, so the climb ends there.
    for (const SimObject* outer = holder; outer;)
    {
        if (outer == action)
        {
            Con::errorLine("%s - a compound cannot hold itself", origin);
            return false;
        }
        const auto* outerAction = dynamic_cast<const UndoAction*>(outer);
        outer = outerAction ? outerAction->getHolder() : nullptr;
    }
    return true;
}

/// Deletes an action the caller owns: registered ones leave the simulation first.
void destroyAction(UndoAction* action)
{
    if (action->isProperlyAdded())
        action->deleteObject();
    else
        delete action;
}
} // namespace

ConcreteClassRep<UndoAction> UndoAction::sClassRep("UndoAction", "TypeUndoAction", &SimObject::sClassRep, "",
                                                   kUndoActionDoc);
ConcreteClassRep<UndoScriptAction> UndoScriptAction::sClassRep("UndoScriptAction", "TypeUndoScriptAction",
                                                               &UndoAction::sClassRep, "",
                                                               kUndoScriptActionDoc);
ConcreteClassRep<CompoundUndoAction> CompoundUndoAction::sClassRep("CompoundUndoAction",
                                                                   "TypeCompoundUndoAction",
                                                                   &UndoAction::sClassRep, "",
                                                                   kCompoundUndoActionDoc);
ConcreteClassRep<UndoManager> UndoManager::sClassRep("UndoManager", "TypeUndoManager", &SimObject::sClassRep,
                                                     "", kUndoManagerDoc);

const EngineTypeInfo* UndoAction::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<UndoAction, _Private::_ConcreteClassBase<UndoAction>>>
        sType("UndoAction", &EngineExportScope::root(), kUndoActionDoc, SimObject::staticGetType());
    return &*sType;
}
const EngineTypeInfo* UndoAction::getType() const
{
    return staticGetType();
}
const EngineTypeInfo* UndoScriptAction::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<UndoScriptAction, _Private::_ConcreteClassBase<UndoScriptAction>>>
        sType("UndoScriptAction", &EngineExportScope::root(), kUndoScriptActionDoc,
              UndoAction::staticGetType());
    return &*sType;
}
const EngineTypeInfo* UndoScriptAction::getType() const
{
    return staticGetType();
}
const EngineTypeInfo* CompoundUndoAction::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<CompoundUndoAction, _Private::_ConcreteClassBase<CompoundUndoAction>>>
        sType("CompoundUndoAction", &EngineExportScope::root(), kCompoundUndoActionDoc,
              UndoAction::staticGetType());
    return &*sType;
}
const EngineTypeInfo* CompoundUndoAction::getType() const
{
    return staticGetType();
}
const EngineTypeInfo* UndoManager::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<UndoManager, _Private::_ConcreteClassBase<UndoManager>>>
        sType("UndoManager", &EngineExportScope::root(), kUndoManagerDoc, SimObject::staticGetType());
    return &*sType;
}
const EngineTypeInfo* UndoManager::getType() const
{
    return staticGetType();
}

// ---------------------------------------------------------------------------
// UndoAction

void UndoAction::registerFields()
{
    addTypedField("actionName", TypeRealString, fieldOffset(&UndoAction::mActionName),
                  "A brief description of the action, for UI representation of this undo/redo action.");
    SimObject::registerFields();
}

UndoAction::UndoAction(const char* actionName) : mActionName(actionName ? actionName : "") {}

UndoAction::~UndoAction()
{
    // Takes the action off its manager's stack, so no stack keeps a pointer to it. Managers clear
    // this link before they delete an action themselves.
    if (UndoManager* manager = getManager())
        manager->removeAction(this);
}

UndoManager* UndoAction::getManager() const
{
    return mUndoManager.getPointer();
}

void UndoAction::addToManager(UndoManager* manager)
{
    // Null selects the shared default manager, which is created when it does not exist yet.
    if (!manager)
        manager = UndoManager::getDefaultManager();
    // Set before addAction, since that call may trim and delete this very action, as it does with
    // a level count of 0. Nothing of the action may be touched after it.
    mUndoManager = manager;
    manager->addAction(this);
}

// ---------------------------------------------------------------------------
// UndoScriptAction

bool UndoScriptAction::onAdd()
{
    // The script callback runs only once the base class has accepted the object.
    if (!SimObject::onAdd())
        return false;
    if (hasScriptMethod(this, "onAdd"))
        callScript(this, "onAdd");
    return true;
}

void UndoScriptAction::onRemove()
{
    // Leaves the stack while the object is still whole, before script's onRemove runs; the base
    // class is told last, because callScript needs a registered object.
    if (UndoManager* manager = getManager())
        manager->removeAction(this);
    if (hasScriptMethod(this, "onRemove"))
        callScript(this, "onRemove");
    SimObject::onRemove();
}

// The script check matters here: the native undo is exposed under the same name, and calling it
// through script would enter this method again. Without a script method the step does nothing.
void UndoScriptAction::undo()
{
    if (hasScriptMethod(this, "undo"))
        callScript(this, "undo");
}

void UndoScriptAction::redo()
{
    if (hasScriptMethod(this, "redo"))
        callScript(this, "redo");
}

// ---------------------------------------------------------------------------
// CompoundUndoAction

CompoundUndoAction::~CompoundUndoAction()
{
    // Each child is detached in full before it is destroyed. With the deletion notice cancelled,
    // its end does not come back to onDeleteNotify while this list is being emptied.
    while (!mChildren.empty())
    {
        UndoAction* child = mChildren.back();
        mChildren.pop_back();
        child->mHolder = nullptr;
        cancelDeletionNotice(child);
        destroyAction(child);
    }
}

void CompoundUndoAction::addAction(UndoAction* action)
{
    // A refused action is left unchanged and still belongs to the caller. An accepted one is owned
    // by the compound and dies with it.
    if (!action || !mayHold(this, action, "CompoundUndoAction::addAction"))
        return;
    action->mHolder = this;
    mChildren.push_back(action);
    notifyOnDeletionOf(action);
}

void CompoundUndoAction::onDeleteNotify(SimObject* object)
{
    // A child deleted elsewhere drops out of the list, so neither undo nor the destructor meets a
    // dead pointer.
    std::erase(mChildren, object);
    UndoAction::onDeleteNotify(object);
}

void CompoundUndoAction::undo()
{
    // A child's undo may delete another child: walk by index against the live list.
    for (std::size_t i = mChildren.size(); i > 0; --i)
        if (i <= mChildren.size())
            mChildren[i - 1]->undo();
}

void CompoundUndoAction::redo()
{
    // First added, first redone. The size is read again on each pass, so the loop stays within a
    // list that shrinks.
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->redo();
}

// ---------------------------------------------------------------------------
// UndoManager

void UndoManager::registerFields()
{
    addTypedField("numLevels", TypeS32, fieldOffset(&UndoManager::mNumLevels),
                  "Number of undo & redo levels.");
}

UndoManager::UndoManager(std::int32_t levels) : mNumLevels(levels)
{
    mUndoStack.reserve(10);
    mRedoStack.reserve(10);
}

UndoManager::~UndoManager()
{
    // The stacks are emptied directly and not through clearAll, so no onClear callback runs from
    // the destructor.
    clearStack(mUndoStack);
    clearStack(mRedoStack);
    // Compounds still open are on neither stack, so they are deleted here along with the children
    // they have collected.
    while (!mCompoundStack.empty())
    {
        CompoundUndoAction* compound = mCompoundStack.front();
        mCompoundStack.erase(mCompoundStack.begin());
        compound->mHolder = nullptr;
        cancelDeletionNotice(compound);
        destroyAction(compound);
    }
}

// The one way onto either stack, and take is its exact reverse: holder mark, stack entry and
// deletion notice are set and undone together. Without the notice, an action deleted elsewhere
// would stay on the stack as a dead pointer.
void UndoManager::push(Stack& stack, UndoAction* action)
{
    action->mHolder = this;
    stack.push_back(action);
    notifyOnDeletionOf(action);
}

// Hands ownership to the caller, who must push, destroy or release the action. The index must be
// within the stack, as it is not checked here.
UndoAction* UndoManager::take(Stack& stack, std::size_t index)
{
    UndoAction* action = stack[index];
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(index));
    action->mHolder = nullptr;
    cancelDeletionNotice(action);
    return action;
}

void UndoManager::clearStack(Stack& stack)
{
    while (!stack.empty())
    {
        // Taken off before it is destroyed, so the stack never contains an action that is being
        // deleted.
        UndoAction* action = take(stack, 0);
        // Owned here: its destructor must not come back to this manager.
        if (action->getManager() == this)
            action->clearManager();
        destroyAction(action);
    }
}

void UndoManager::trim(Stack& stack)
{
    // At most one action goes per call, matching the single push before it. With two levels and A,
    // B on the stack, pushing C gives three entries and A, the oldest, is deleted. A negative
    // level count becomes a huge unsigned number, so nothing is trimmed.
    if (stack.size() <= static_cast<std::uint32_t>(mNumLevels))
        return;
    UndoAction* action = take(stack, 0);
    // The stack owned it, as clearing would: the oldest step goes with its
    // action. It must not call back into this manager on its way out.
    if (action->getManager() == this)
        action->clearManager();
    destroyAction(action);
}

// Calls a script callback that may delete this manager. False means it is gone, and the caller
// must return without touching any member.
bool UndoManager::raise(const char* callback)
{
    const SimObjectPtr<UndoManager> self(this);
    callScript(this, callback);
    return !self.isNull();
}

void UndoManager::addAction(UndoAction* action)
{
    if (!action)
        return;
    // While a compound is open the action goes into the innermost one. The undo and redo stacks
    // stay as they are and no onAddUndo is raised until the finished compound is added itself.
    if (!mCompoundStack.empty())
    {
        // The compound checks the holder itself.
        mCompoundStack.back()->addAction(action);
        return;
    }
    if (!mayHold(this, action, "UndoManager::addAction"))
        return;
    // A new step makes the undone ones obsolete, since they were recorded against a state that no
    // longer follows. This comes after the holder check, so a refused action does not cost the
    // user the redo stack.
    clearStack(mRedoStack);
    push(mUndoStack, action);
    trim(mUndoStack);
    // The last statement, because script may delete the manager in the callback.
    raise("onAddUndo");
}

// Releases the action without deleting it, so it belongs to the caller again. An action on neither
// stack, such as a child of a compound, is left alone.
void UndoManager::removeAction(UndoAction* action)
{
    Stack* stack = nullptr;
    auto found = std::find(mUndoStack.begin(), mUndoStack.end(), action);
    if (found != mUndoStack.end())
        stack = &mUndoStack;
    else
    {
        found = std::find(mRedoStack.begin(), mRedoStack.end(), action);
        if (found != mRedoStack.end())
            stack = &mRedoStack;
    }
    if (!stack)
        return;
    (void)take(*stack, static_cast<std::size_t>(found - stack->begin()));
    if (action->getManager() == this)
        action->clearManager();
    if (isProperlyAdded())
        raise("onRemoveUndo");
}

void UndoManager::onDeleteNotify(SimObject* object)
{
    // The object is being destroyed: only its address may be used here.
    const auto drop = [object](auto& stack)
    {
        const auto found = std::find(stack.begin(), stack.end(), object);
        if (found == stack.end())
            return false;
        stack.erase(found);
        return true;
    };
    // An action has one holder, so it is on one stack at most and the second search is skipped
    // after a hit. Losing an open compound raises no callback, as it was never an undo step.
    const bool dropped = drop(mUndoStack) || drop(mRedoStack);
    (void)drop(mCompoundStack);
    if (dropped && isProperlyAdded())
        raise("onRemoveUndo");
    SimObject::onDeleteNotify(object);
}

void UndoManager::undo()
{
    if (mUndoStack.empty())
        return;
    // Moves the action to the redo stack before it runs, so the callback already sees the new
    // counts and the manager owns the action throughout.
    UndoAction* action = take(mUndoStack, mUndoStack.size() - 1);
    push(mRedoStack, action);
    trim(mRedoStack);
    if (!raise("onUndo"))
        return;
    // The action may have been trimmed and deleted; run it only while held.
    if (!mRedoStack.empty() && mRedoStack.back() == action)
        action->undo();
}

void UndoManager::redo()
{
    if (mRedoStack.empty())
        return;
    // The mirror of undo. It pushes straight onto the undo stack, because addAction would clear
    // the steps that are still waiting to be redone.
    UndoAction* action = take(mRedoStack, mRedoStack.size() - 1);
    push(mUndoStack, action);
    trim(mUndoStack);
    if (!raise("onRedo"))
        return;
    if (!mUndoStack.empty() && mUndoStack.back() == action)
        action->redo();
}

void UndoManager::clearAll()
{
    clearStack(mUndoStack);
    clearStack(mRedoStack);
    raise("onClear");
}

// Opens a compound that collects every action added until popCompound. The manager owns it
// meanwhile. Compounds nest: a second one opened here joins the first only when it is popped.
CompoundUndoAction* UndoManager::pushCompound(const char* name)
{
    auto* compound = new CompoundUndoAction(name);
    compound->mHolder = this;
    mCompoundStack.push_back(compound);
    notifyOnDeletionOf(compound);
    return compound;
}

void UndoManager::popCompound(bool discard)
{
    if (mCompoundStack.empty())
    {
        const InternedString name = getName();
        Con::errorLine("UndoManager::popCompound - no compound on stack (%s) ",
                       name.isNull() ? "" : name.c_str());
        return;
    }
    CompoundUndoAction* compound = mCompoundStack.back();
    // Off the compound stack before addAction, which would otherwise offer the compound to itself.
    // The holder must be cleared too, or the holder check would refuse it.
    mCompoundStack.pop_back();
    compound->mHolder = nullptr;
    cancelDeletionNotice(compound);
    // With another compound still open, this one becomes its child; otherwise it becomes a single
    // step on the undo stack. A compound without children is deleted even when discard is false,
    // so no empty step appears.
    if (!discard && compound->getChildCount() > 0)
        addAction(compound);
    else
        destroyAction(compound);
}

UndoAction* UndoManager::getUndoAction(std::int32_t index) const
{
    // Index 0 is the oldest action and the last index the one undone next. A negative or too large
    // index gives null.
    return index >= 0 && static_cast<std::size_t>(index) < mUndoStack.size() ? mUndoStack[index] : nullptr;
}

UndoAction* UndoManager::getRedoAction(std::int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mRedoStack.size() ? mRedoStack[index] : nullptr;
}

const char* UndoManager::getUndoName(std::int32_t index) const
{
    const UndoAction* action = getUndoAction(index);
    return action ? action->getActionName().c_str() : "";
}

const char* UndoManager::getRedoName(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mRedoStack.size())
        return "";
    // Counts from the top, so index 0 names the action redone next; getRedoAction counts from the
    // bottom. With A, B on the stack and B on top, index 0 gives B's name here and A there.
    return mRedoStack[mRedoStack.size() - 1 - static_cast<std::size_t>(index)]->getActionName().c_str();
}

const char* UndoManager::getNextUndoName() const
{
    return mUndoStack.empty() ? "" : mUndoStack.back()->getActionName().c_str();
}

const char* UndoManager::getNextRedoName() const
{
    return mRedoStack.empty() ? "" : mRedoStack.back()->getActionName().c_str();
}

UndoManager* UndoManager::getDefaultManager()
{
    // The weak pointer reads as null once the manager has been deleted, and the next call then
    // creates a new one.
    if (UndoManager* manager = gDefaultUndoManager.getPointer())
        return manager;
    auto* manager = new UndoManager;
    manager->assignName("DefaultUndoManager");
    // When registration fails nothing is remembered, so null is returned and a later call tries
    // again.
    if (!manager->addToSim())
    {
        delete manager;
        return nullptr;
    }
    if (SimGroup* root = Sim::getRootGroup())
        root->addObject(manager);
    gDefaultUndoManager = manager;
    return manager;
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

ENGINE_EXPORT_CREATE(UndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(UndoAction);
ENGINE_EXPORT_CREATE(UndoScriptAction);
ENGINE_EXPORT_STATIC_GET_TYPE(UndoScriptAction);
ENGINE_EXPORT_CREATE(CompoundUndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(CompoundUndoAction);
ENGINE_EXPORT_CREATE(UndoManager);
ENGINE_EXPORT_STATIC_GET_TYPE(UndoManager);

namespace
{
// The cast is unchecked and relies on the console calling each method only on objects of its
// class.
UndoAction* asAction(SimObject* object)
{
    return static_cast<UndoAction*>(object);
}
UndoManager* asManager(SimObject* object)
{
    return static_cast<UndoManager*>(object);
}
/// Registers an action that has no id yet, so that script can name it.
std::int32_t actionIdOf(UndoAction* action)
{
    if (!action)
        return -1;
    // Actions made in native code may never have been registered. The one asked for is registered
    // now, and destroyAction will later remove it through deleteObject. Null or a failed
    // registration gives -1.
    if (!action->isProperlyAdded() && !action->addToSim())
        return -1;
    return static_cast<std::int32_t>(action->getId());
}
} // namespace

ConsoleMethod(UndoAction, addToManager, void, 2, 3, "action.addToManager([undoManager])")
{
    UndoManager* manager = nullptr;
    // The method name and the object take the first two arguments, so the manager is argv[2]. A
    // missing, empty or unknown name, or an object of another class, leaves null and so selects
    // the default manager.
    if (argc > 2 && *argv[2].getText())
        manager = dynamic_cast<UndoManager*>(Sim::lookupObject(argv[2].getText()));
    asAction(object)->addToManager(manager);
}

ConsoleMethod(UndoAction, undo, void, 2, 2, "() - Undo action contained in undo.")
{
    asAction(object)->undo();
}

ConsoleMethod(UndoAction, redo, void, 2, 2, "() - Reo action contained in undo.")
{
    asAction(object)->redo();
}

ConsoleMethod(CompoundUndoAction, addAction, void, 3, 3, "addAction( UndoAction )")
{
    // A name that finds no object, or one that is not an undo action, is ignored.
    if (auto* action = dynamic_cast<UndoAction*>(Sim::lookupObject(argv[2].getText())))
        static_cast<CompoundUndoAction*>(object)->addAction(action);
}

ConsoleMethod(UndoManager, clearAll, void, 2, 2, "Clears the undo manager.")
{
    asManager(object)->clearAll();
}

ConsoleMethod(UndoManager, getUndoCount, std::int32_t, 2, 2, "")
{
    return static_cast<std::int32_t>(asManager(object)->getUndoCount());
}

ConsoleMethod(UndoManager, getRedoCount, std::int32_t, 2, 2, "")
{
    return static_cast<std::int32_t>(asManager(object)->getRedoCount());
}

ConsoleMethod(UndoManager, getUndoName, const char*, 3, 3, "(index)")
{
    return asManager(object)->getUndoName(static_cast<std::int32_t>(argv[2].getInt()));
}

ConsoleMethod(UndoManager, getRedoName, const char*, 3, 3, "(index)")
{
    return asManager(object)->getRedoName(static_cast<std::int32_t>(argv[2].getInt()));
}

ConsoleMethod(UndoManager, getUndoAction, std::int32_t, 3, 3, "(index)")
{
    return actionIdOf(asManager(object)->getUndoAction(static_cast<std::int32_t>(argv[2].getInt())));
}

ConsoleMethod(UndoManager, getRedoAction, std::int32_t, 3, 3, "(index)")
{
    return actionIdOf(asManager(object)->getRedoAction(static_cast<std::int32_t>(argv[2].getInt())));
}

ConsoleMethod(UndoManager, undo, void, 2, 2, "UndoManager.undo();")
{
    asManager(object)->undo();
}

ConsoleMethod(UndoManager, redo, void, 2, 2, "UndoManager.redo();")
{
    asManager(object)->redo();
}

ConsoleMethod(UndoManager, getNextUndoName, const char*, 2, 2, "UndoManager.getNextUndoName();")
{
    // Returned as a copy, so script does not depend on the action that holds the name.
    return Con::copyToScratchText(asManager(object)->getNextUndoName());
}

ConsoleMethod(UndoManager, getNextRedoName, const char*, 2, 2, "UndoManager.getNextRedoName();")
{
    return Con::copyToScratchText(asManager(object)->getNextRedoName());
}

ConsoleMethod(UndoManager, pushCompound, const char*, 2, 3,
              "( string name=\"\" ) - Push a CompoundUndoAction onto the compound stack for assembly.")
{
    // Without a name the compound is named by the empty text the usage shows.
    CompoundUndoAction* compound = asManager(object)->pushCompound(argc > 2 ? argv[2].getText() : "");
    // Registered so that script can address the compound by the returned id and add actions to it.
    if (!compound->addToSim())
        return "";
    return compound->getIdString();
}

ConsoleMethod(UndoManager, popCompound, void, 2, 3,
              "( bool discard=false ) - Pop the current CompoundUndoAction off the stack.")
{
    asManager(object)->popCompound(argc > 2 && argv[2].getBool());
}
