// PersistenceManager: the dirty and remove lists, the save order and the
// script interface. The file model's members are fenced at the end.
#include "console/sim/persistenceManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"

namespace
{
constexpr const char* kPersistenceManagerDoc =
    "@brief this class manages updating SimObjects in the file they were created in non-destructively "
    "(mostly "
    "aimed at datablocks and materials).\n\n"
    "Basic scripting interface:\n\n"
    "   - Creation: new PersistenceManager(FooManager);\n"
    "   - Flag objects as dirty: FooManager.setDirty(<object name or id>);\n"
    "   - Remove objects from dirty list: FooManager.removeDirty(<object name or id>);\n"
    "   - List all currently dirty objects: FooManager.listDirty();\n"
    "   - Check to see if an object is dirty: FooManager.isDirty(<object name or id>);\n"
    "   - Save dirty objects to their files: FooManager.saveDirty();\n\n"
    "@note Dirty objects don't update their files until saveDirty() is called so you can change their "
    "properties after you flag them as dirty\n\n"
    "@note Currently only used by editors, not intended for actual game development\n\n"
    "@ingroup Console\n@ingroup Editors\n@ingroup Editors\n";

std::int32_t gTypePersistenceManagerRefId = -1;
SimObjectRefConsoleBaseType<PersistenceManager> gTypePersistenceManagerRef(&gTypePersistenceManagerRefId,
                                                                           "TypePersistenceManagerRef");

// Sizes of the expanded names: dirty files, and files to remove from.
constexpr std::uint32_t kDirtyFileNameSize = 4096;
constexpr std::uint32_t kRemoveFileNameSize = 1024;

/// The file name expanded as script file names are; empty when it cannot be.
InternedString expandPersistFileName(const char* fileName, std::uint32_t size)
{
    // Null, empty and unexpandable names all come back as the same empty name, so callers need one
    // test for "no file" and fall back from there.
    if (!fileName || !*fileName)
        return StringTable::get().getEmptyName();
    std::vector<char> buffer(size, '\0');
    if (!Con::expandOldStyleScriptFilename(buffer.data(), size, fileName))
        return StringTable::get().getEmptyName();
    // The buffer dies with this call. Interning the text gives a name that outlives it, and one
    // that the dirty list can compare quickly.
    return StringTable::get().insert(buffer.data());
}

const char* persistNameOf(const SimObject* object)
{
    const InternedString name = object->getName();
    return name.isNull() ? "" : name.c_str();
}

/// "<class> <name> (<id>)", or "<class> (<id>)" for an unnamed object.
String describePersistObject(const SimObject* object)
{
    if (*persistNameOf(object))
        return String::format("%s %s (%d)", object->getClassName(), persistNameOf(object),
                              static_cast<std::int32_t>(object->getId()));
    return String::format("%s (%d)", object->getClassName(), static_cast<std::int32_t>(object->getId()));
}
} // namespace

ConcreteClassRep<PersistenceManager> PersistenceManager::sClassRep("PersistenceManager",
                                                                   "TypePersistenceManager",
                                                                   &SimObject::sClassRep, "",
                                                                   kPersistenceManagerDoc);

const EngineTypeInfo* PersistenceManager::staticGetType()
{
    // Built on the first call and shared by later ones. The parent's type is an argument of the
    // constructor, so it is obtained before this one is built.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<PersistenceManager, _Private::_ConcreteClassBase<PersistenceManager>>>
        sType("PersistenceManager", &EngineExportScope::root(), kPersistenceManagerDoc,
              SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PersistenceManager::getType() const
{
    return staticGetType();
}

PersistenceManager::~PersistenceManager()
{
    // Lines still loaded are dropped here and not written: edits reach the disk only through
    // writeFile.
    clearFileData();
}

// ---------------------------------------------------------------------------
// Dirty and remove lists

PersistenceManager::DirtyObject* PersistenceManager::findDirty(SimObject* object)
{
    // A deleted object's entry yields a null pointer. Without the test for null, a null argument
    // would match such a dead entry and pass for a dirty object.
    for (DirtyObject& entry : mDirtyObjects)
        if (object && entry.object.getPointer() == object)
            return &entry;
    return nullptr;
}

const PersistenceManager::DirtyObject* PersistenceManager::findDirty(SimObject* object) const
{
    // The cast only reuses the search above, which changes nothing; the result becomes const again
    // on return.
    return const_cast<PersistenceManager*>(this)->findDirty(object);
}

bool PersistenceManager::setDirty(SimObject* object, const char* fileName)
{
    if (!object)
        return false;
    // The file is chosen in this order: the name given, the file of an entry already there, the
    // object's own file. A later call with a usable name moves the entry to that file.
    DirtyObject* entry = findDirty(object);
    InternedString file = expandPersistFileName(fileName, kDirtyFileNameSize);
    if (file.isNull() || !*file.c_str())
    {
        // An object that is already queued keeps its file when no usable name is given. After
        // setDirty(a, "x.cs"), a plain setDirty(a) leaves the entry on x.cs and does not move it
        // back to the file a came from.
        if (entry)
            return true;
        const InternedString own = object->getFilename();
        file = expandPersistFileName(own.isNull() ? "" : own.c_str(), kDirtyFileNameSize);
        if (file.isNull() || !*file.c_str())
        {
            if (*persistNameOf(object))
                Con::errorLine(
                    "PersistenceManager::setDirty() - SimObject %s has no file name associated with it "
                    "- can not save",
                    persistNameOf(object));
            else
                Con::errorLine(
                    "PersistenceManager::setDirty() - SimObject %d has no file name associated with it "
                    "- can not save",
                    static_cast<std::int32_t>(object->getId()));
            return false;
        }
    }
    if (!entry)
    {
        mDirtyObjects.push_back(DirtyObject{WeakRefPtr<SimObject>(object), file});
        // The entry pointer was null, and push_back may have moved the vector's storage, so the
        // pointer is taken from the vector after the insertion.
        entry = &mDirtyObjects.back();
    }
    entry->fileName = file;
    return true;
}

void PersistenceManager::removeDirty(SimObject* object)
{
    if (!object)
        return;
    const auto found =
        std::find_if(mDirtyObjects.begin(), mDirtyObjects.end(),
                     [object](const DirtyObject& entry) { return entry.object.getPointer() == object; });
    // One erase is enough, because setDirty adds an entry only when findDirty found none. The
    // remove list can hold several fields of one object, so it is swept in full.
    if (found != mDirtyObjects.end())
        mDirtyObjects.erase(found);
    std::erase_if(mRemoveFields,
                  [object](const RemoveFieldEntry& entry) { return entry.object.getPointer() == object; });
}

bool PersistenceManager::isDirty(SimObject* object) const
{
    return findDirty(object) != nullptr;
}

SimObject* PersistenceManager::getDirtyObject(std::int32_t index) const
{
    // The sign is tested first: cast to size_t, an index of -1 would turn into a huge number. A
    // null result without a warning means that the entry exists but its object was deleted.
    if (index < 0 || static_cast<std::size_t>(index) >= mDirtyObjects.size())
    {
        Con::warnLine("PersistenceManager::getDirtyObject() - Index (%s) out of range.",
                      String::format("%d", index).c_str());
        return nullptr;
    }
    return mDirtyObjects[static_cast<std::size_t>(index)].object.getPointer();
}

void PersistenceManager::listDirty() const
{
    for (const DirtyObject& entry : mDirtyObjects)
    {
        // Entries of deleted objects stay on the list until it is pruned, so they are passed over
        // here. The number of lines printed can therefore be lower than getDirtyObjectCount.
        SimObject* object = entry.object.getPointer();
        if (!object)
            continue;
        const char* group = dynamic_cast<SimSet*>(object) ? "(g)" : "";
        const char* file = entry.fileName.isNull() ? "" : entry.fileName.c_str();
        if (*persistNameOf(object))
            Con::printLine("   %d,\"%s\": %s %s %s", static_cast<std::int32_t>(object->getId()),
                           persistNameOf(object), object->getClassName(), file, group);
        else
            Con::printLine("   %d: %s %s, %s", static_cast<std::int32_t>(object->getId()),
                           object->getClassName(), file, group);
    }
}

void PersistenceManager::addRemoveField(SimObject* object, const char* fieldName)
{
    // Queuing a field does not make the object dirty. The entry takes effect when the object is
    // written, either as a dirty entry or as a member of a set being written; saveDirty drops
    // whatever is left over.
    if (!object || !fieldName || !*fieldName)
        return;
    String name(fieldName);
    std::uint32_t arrayPos = 0;
    const std::size_t length = std::strlen(fieldName);
    // Splits an array element into name and position. For "slots[2]" the length is 8 and the last
    // '[' stands at 5, so the name becomes "slots" and the position 2. The shortest text that
    // qualifies has four characters, such as "a[0]". A plain name keeps position 0.
    if (length > 3 && fieldName[length - 1] == ']')
    {
        const char* open = std::strrchr(fieldName, '[');
        if (!open)
            Con::errorLine("PersistenceManager::addRemoveField() - error parsing array position -"
                           "                       was expecting a '[' character");
        else
        {
            std::int32_t index = 0;
            if (std::sscanf(open, "[%d]", &index) == 1 && index >= 0)
                arrayPos = static_cast<std::uint32_t>(index);
            name = String(fieldName, static_cast<std::uint32_t>(open - fieldName));
        }
    }
    const InternedString interned = StringTable::get().insert(name.c_str(), true);
    // The same field of the same object is queued once. Names compare without regard to case, as
    // they do in findRemoveField and findParsedProperty, so "Scale" and "scale" are one entry.
    for (const RemoveFieldEntry& entry : mRemoveFields)
        if (entry.object.getPointer() == object && entry.arrayPos == arrayPos &&
            strcasecmp(entry.fieldName.c_str(), interned.c_str()) == 0)
            return;
    mRemoveFields.push_back(RemoveFieldEntry{WeakRefPtr<SimObject>(object), interned, arrayPos});
}

void PersistenceManager::pruneLists()
{
    // The references are weak and turn null when their object is deleted. Both lists are swept,
    // since an object can stand on either one without the other.
    std::erase_if(mDirtyObjects,
                  [](const DirtyObject& entry) { return entry.object.getPointer() == nullptr; });
    std::erase_if(mRemoveFields,
                  [](const RemoveFieldEntry& entry) { return entry.object.getPointer() == nullptr; });
}

void PersistenceManager::sortDirtyList()
{
    // Pruning has to come first: the comparison below calls getDeclarationLine on both objects
    // without testing for null.
    pruneLists();
    // Groups the entries by file, then orders them by line within a file. Entries b.cs:10, a.cs:7
    // and a.cs:3 come out as a.cs:3, a.cs:7, b.cs:10. Names that are the same interned string skip
    // the text comparison, and entries that tie keep the order in which they were queued.
    std::stable_sort(mDirtyObjects.begin(), mDirtyObjects.end(),
                     [](const DirtyObject& a, const DirtyObject& b)
                     {
                         if (a.fileName != b.fileName)
                             return strcasecmp(a.fileName.c_str(), b.fileName.c_str()) < 0;
                         return a.object.getPointer()->getDeclarationLine() <
                                b.object.getPointer()->getDeclarationLine();
                     });
}

void PersistenceManager::clearAll()
{
    clearFileData();
    mDirtyObjects.clear();
    mRemoveFields.clear();
}

// ---------------------------------------------------------------------------
// Saving and removing

// False when any object or file could not be written, which the caller
// would otherwise take for a save.
bool PersistenceManager::saveDirty()
{
    // Sorting puts the entries of one file next to each other, so the loop can load a file once,
    // apply all of its objects to the same lines and write it once, when the next file begins.
    sortDirtyList();
    bool saved = true;
    for (const DirtyObject& entry : mDirtyObjects)
    {
        SimObject* object = entry.object.getPointer();
        if (!object)
            continue;
        if (isFileLoaded() && strcasecmp(mFile.getFileName().c_str(), entry.fileName.c_str()) == 0)
        {
            // The call stands left of the && so that it runs even after an earlier failure. With
            // the operands swapped, the first failure would stop later objects from being written
            // at all.
            saved = writeObjectFields(object, nullptr) && saved;
            continue;
        }
        // The previous file has to be written before the next one is read, because readFile starts
        // by dropping the loaded lines and every edit made to them.
        if (isFileLoaded())
            saved = writeFile() && saved;
        // A file that does not exist loads as an empty one, so this succeeds for a new file name
        // and the object is appended to it. Only a file that is there but cannot be read leads to
        // the error below.
        if (readFile(entry.fileName.c_str()))
        {
            saved = writeObjectFields(object, nullptr) && saved;
            continue;
        }
        saved = false;
        if (*persistNameOf(object))
            Con::errorLine("PersistenceManager::saveDirty(): Unable to open %s to save %s %s (%d)",
                           entry.fileName.c_str(), object->getClassName(), persistNameOf(object),
                           static_cast<std::int32_t>(object->getId()));
        else
            Con::errorLine("PersistenceManager::saveDirty(): Unable to open %s to save %s (%d)",
                           entry.fileName.c_str(), object->getClassName(),
                           static_cast<std::int32_t>(object->getId()));
    }
    // Inside the loop a file is written when the next one starts. The last file has no successor,
    // so it is written here.
    if (isFileLoaded())
        saved = writeFile() && saved;
    // The lists are emptied only now, because writeObjectFields still reads the remove list while
    // the objects are being written. They are emptied whatever the result, so a caller that wants
    // to retry has to mark its objects again.
    clearAll();
    return saved;
}

bool PersistenceManager::saveDirtyObject(SimObject* object)
{
    if (!object)
        return false;
    // An object that is not on the dirty list skips the whole block and the call answers true, as
    // there was nothing to save.
    if (const DirtyObject* entry = findDirty(object))
    {
        const InternedString file = entry->fileName;
        if (!readFile(file.c_str()))
        {
            if (*persistNameOf(object))
                Con::errorLine("PersistenceManager::saveDirtyObject(): Unable to open %s to save %s %s (%d)",
                               file.c_str(), object->getClassName(), persistNameOf(object),
                               static_cast<std::int32_t>(object->getId()));
            else
                Con::errorLine("PersistenceManager::saveDirtyObject(): Unable to open %s to save %s (%d)",
                               file.c_str(), object->getClassName(),
                               static_cast<std::int32_t>(object->getId()));
            return false;
        }
        const bool written = writeObjectFields(object, nullptr);
        if (!writeFile() || !written)
        {
            // The dirty entry is left in place on this path, so the save can be tried again; only
            // the file data is dropped.
            clearFileData();
            return false;
        }
    }
    // This also discards the object's queued field removals, which have been applied by now. Other
    // objects' entries are not touched.
    removeDirty(object);
    return true;
}

void PersistenceManager::removeObjectFromFile(SimObject* object, const char* fileName)
{
    if (!object)
        return;
    // readFile would throw away the lines of a file that is still being edited, so the request is
    // refused instead.
    if (isFileLoaded())
    {
        Con::errorLine("PersistenceManager::removeObjectFromFile(): Can't remove an object from a"
                       "                   file while another is currently opened");
        return;
    }
    InternedString file = expandPersistFileName(fileName, kRemoveFileNameSize);
    if (file.isNull() || !*file.c_str())
        file = object->getFilename();

    // The text is built once up front because three of the error lines below use it.
    const String description = describePersistObject(object);
    if (file.isNull() || !*file.c_str())
        Con::errorLine("PersistenceManager::removeObjectFromFile(): File was null trying to save %s",
                       description.c_str());
    else if (!readFile(file.c_str()))
        Con::errorLine("PersistenceManager::removeObjectFromFile(): Unable to open %s to save %s",
                       file.c_str(), description.c_str());
    else if (ParsedObject* declaration = findParsedObject(object, nullptr))
    {
        // Only the declaration in the file is cut. The live object goes on existing.
        removeObjectText(declaration);
        (void)writeFile();
    }
    else
        Con::errorLine("PersistenceManager::removeObjectFromFile(): Unable to find %s in %s",
                       description.c_str(), file.c_str());

    // Only this object's entries go: the other dirty objects still wait for their save.
    clearFileData();
    // If the object stayed on the dirty list, the next saveDirty would find no declaration for it
    // and write a new one, undoing the removal.
    removeDirty(object);
}

// ---------------------------------------------------------------------------
// Script interface

ENGINE_EXPORT_CREATE(PersistenceManager);
ENGINE_EXPORT_STATIC_GET_TYPE(PersistenceManager);

namespace
{
PersistenceManager* asPersistenceManager(SimObject* object)
{
    // The cast is not checked at run time. The script methods below pass the object they were
    // called on, which has to be a PersistenceManager.
    return static_cast<PersistenceManager*>(object);
}

/// The object an argument names; null for the empty text and, with the
/// method's line, for a text that names nothing.
SimObject* persistArgument(const char* text, const char* method)
{
    // An empty argument is passed over without a message; only a text that names no object is
    // reported. Callers just test for null in both cases.
    if (!text || !*text)
        return nullptr;
    SimObject* object = Sim::lookupObject(text);
    if (!object)
        Con::printLine("PersistenceManager::%s(): Invalid SimObject: %s", method, text);
    return object;
}
} // namespace

ConsoleMethod(PersistenceManager, setDirty, void, 3, 4,
              "(SimObject object, [filename])Mark an existing SimObject as dirty (will be written out when "
              "saveDirty() is called).")
{
    SimObject* dirty = persistArgument(argv[2].getText(), "setDirty");
    if (!dirty)
        return;
    // Saving a set also writes its members, and theirs in turn, into the same file. For the root
    // group that would pour the object tree into one script file.
    if (dirty == Sim::getRootGroup())
    {
        Con::errorLine("PersistenceManager::setDirty(): Cannot save RootGroup");
        return;
    }
    (void)asPersistenceManager(object)->setDirty(dirty, argc > 3 ? argv[3].getText() : nullptr);
}

ConsoleMethod(PersistenceManager, removeDirty, void, 3, 3,
              "(SimObject object)Remove a SimObject from the dirty list.")
{
    if (SimObject* dirty = persistArgument(argv[2].getText(), "removeDirty"))
        asPersistenceManager(object)->removeDirty(dirty);
}

ConsoleMethod(PersistenceManager, isDirty, bool, 3, 3,
              "(SimObject object)Returns true if the SimObject is on the dirty list.")
{
    SimObject* dirty = persistArgument(argv[2].getText(), "isDirty");
    // The null test comes first, so an unknown object answers false after persistArgument has
    // printed its line.
    return dirty && asPersistenceManager(object)->isDirty(dirty);
}

ConsoleMethod(PersistenceManager, hasDirty, bool, 2, 2,
              "()Returns true if the manager has dirty objects to save.")
{
    // Entries whose objects were deleted still count until the lists are pruned, so this can be
    // true with nothing left to write. The same holds for the count below.
    return asPersistenceManager(object)->hasDirty();
}

ConsoleMethod(PersistenceManager, getDirtyObjectCount, std::int32_t, 2, 2,
              "()Returns the number of dirty objects.")
{
    return static_cast<std::int32_t>(asPersistenceManager(object)->getDirtyObjectCount());
}

ConsoleMethod(PersistenceManager, getDirtyObject, std::int32_t, 3, 3,
              "( index )Returns the ith dirty object.")
{
    SimObject* dirty =
        asPersistenceManager(object)->getDirtyObject(static_cast<std::int32_t>(argv[2].getInt()));
    // Zero stands both for an index out of range and for an entry whose object was deleted; only
    // the first prints a warning.
    return dirty ? static_cast<std::int32_t>(dirty->getId()) : 0;
}

ConsoleMethod(PersistenceManager, listDirty, void, 2, 2, "()Prints the dirty list to the console.")
{
    asPersistenceManager(object)->listDirty();
}

ConsoleMethod(PersistenceManager, saveDirty, bool, 2, 2,
              "()Saves all of the SimObject's on the dirty list to their respective files.")
{
    return asPersistenceManager(object)->saveDirty();
}

ConsoleMethod(PersistenceManager, saveDirtyObject, bool, 3, 3,
              "(SimObject object)Save a dirty SimObject to it's file.")
{
    const char* text = argv[2].getText();
    // An empty argument fails without a message, while an unknown name is reported under this
    // manager's own name. Both answer false, so a script can tell them from a save that worked.
    if (!*text)
        return false;
    SimObject* dirty = Sim::lookupObject(text);
    if (!dirty)
    {
        Con::printLine("%s(): Invalid SimObject: %s", persistNameOf(object), text);
        return false;
    }
    return asPersistenceManager(object)->saveDirtyObject(dirty);
}

ConsoleMethod(PersistenceManager, clearAll, void, 2, 2,
              "()Clears all the tracked objects without saving them.")
{
    asPersistenceManager(object)->clearAll();
}

ConsoleMethod(
    PersistenceManager, removeObjectFromFile, void, 3, 4,
    "(SimObject object, [filename])Remove an existing SimObject from a file (can optionally specify a "
    "different file than                the one it was created in.")
{
    // The file name is optional. Without it null is passed on, and the member function falls back
    // to the file the object came from.
    if (SimObject* target = persistArgument(argv[2].getText(), "removeObjectFromFile"))
        asPersistenceManager(object)->removeObjectFromFile(target, argc > 3 ? argv[3].getText() : nullptr);
}

ConsoleMethod(PersistenceManager, removeField, void, 4, 4,
              "(SimObject object, string fieldName)Remove a specific field from an object declaration.")
{
    if (SimObject* target = persistArgument(argv[2].getText(), "removeField"))
        asPersistenceManager(object)->addRemoveField(target, argv[3].getText());
}

ConsoleMethod(PersistenceManager, deleteObjectsFromFile, void, 3, 3,
              "( fileName )Delete all of the objects that are created from the given file.")
{
    asPersistenceManager(object)->deleteObjectsFromFile(argv[2].getText());
}
