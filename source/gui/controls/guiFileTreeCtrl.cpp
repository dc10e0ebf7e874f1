// The file tree: class record, fields and script methods, filling from the
// disk, lazy folder listing and selection by path.
#include "gui/controls/guiFileTreeCtrl.h"

#include <strings.h>

#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "core/strings/stringFunctions.h"
#include "platform/platformFile.h"

// Fills a tree view from folder listings on disk, one level at a time. A wake or reload clears the
// items and lists the root path, opening a folder lists that folder, and selecting a folder by
// path creates the items along the way. These routes meet in insertPathUnder, which finds or makes
// the item for one path component and calls itself for the rest. diskPath turns item values into
// disk paths and gives an empty text for a refused one, which the listings treat as an empty
// folder.
ConcreteClassRep<GuiFileTreeCtrl> GuiFileTreeCtrl::sClassRep(
    "GuiFileTreeCtrl", "TypeGuiFileTreeCtrl", &GuiTreeViewCtrl::sClassRep, "Gui Lists",
    "A control that displays a hierarchical tree view of a path in the game file system.\nNote that to enable "
    "expanding/collapsing of directories, the control must be\nplaced inside a GuiScrollCtrl.");
std::int32_t TypeGuiFileTreeCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiFileTreeCtrl> gTypeGuiFileTreeCtrlRef(&TypeGuiFileTreeCtrlRef,
                                                                     "TypeGuiFileTreeCtrlRef");

const EngineTypeInfo* GuiFileTreeCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiFileTreeCtrl, _Private::_ConcreteClassBase<GuiFileTreeCtrl>>>
        sType("GuiFileTreeCtrl", &EngineExportScope::root(),
              "A control that displays a hierarchical tree view of a path in the game file system.\n\n@note "
              "Currently not used, most likely existed for editors. Possibly deprecated.",
              GuiTreeViewCtrl::staticGetType());
    return &*sType;
}
ENGINE_EXPORT_CREATE(GuiFileTreeCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiFileTreeCtrl);

void GuiFileTreeCtrl::registerFields()
{
    using C = GuiFileTreeCtrl;
    beginFieldGroup("File Tree");
    addTypedField("rootPath", TypeRealString, fieldOffset(&C::mRootPath),
                  "Path in game directory that should be displayed in the control.");
    // The filter goes through a handler because the text and the parsed patterns must change
    // together; rootPath is a plain field, read at the next rebuild.
    addGuardedField("fileFilter", TypeRealString, fieldOffset(&C::mFileFilter), &setFileFilterField, nullptr,
                    "Vector of file patterns.  If not empty, only files matching the pattern will be shown in the "
                    "control.");
    endFieldGroup("File Tree");
    Parent::registerFields();
}

namespace
{
// Longest pattern kept, and longest first component compared at the root level. Longer text is
// cut, not refused.
constexpr std::size_t kComponentLimit = 2047;
// Longest path and longest item value that insertPathUnder works with; the rest is cut off.
constexpr std::size_t kValueLimit = 1023;

// A path with a ".." component could climb out of the main script folder.
bool leavesMainFolder(const char* path)
{
    // Walks the components between slashes. In "art/../x" the first has length 3 and passes, the
    // second is ".." and ends the walk with true. Names that merely contain dots, such as "a..b"
    // or "...", pass.
    for (const char* at = path; *at;)
    {
        const std::size_t length = std::strcspn(at, "/");
        if (length == 2 && at[0] == '.' && at[1] == '.')
            return true;
        at += length;
        at += *at == '/';
    }
    return false;
}

String cut(const char* text, std::size_t limit)
{
    const std::size_t length = std::strlen(text);
    return String(text, length > limit ? limit : length);
}
} // namespace

GuiFileTreeCtrl::GuiFileTreeCtrl() : mFileFilter("*.cs *.gui *.ed.cs")
{
    // The default filter is set as text only, so it has to be parsed here before matching can use
    // it.
    parseFileFilter();
    mBounds = RectI(0, 0, 200, 100);
    mDestroyOnSleep = false;
    mSupportMouseDragging = false;
    mMultipleSelections = false;
}

bool GuiFileTreeCtrl::setFileFilterField(void* object, const char* index, const char* data)
{
    static_cast<GuiFileTreeCtrl*>(object)->setFileFilter(data);
    return false;
}

// A null filter counts as empty. Items already in the tree stay as they are; the new patterns
// apply to items inserted later.
void GuiFileTreeCtrl::setFileFilter(const char* filter)
{
    mFileFilter = filter ? filter : "";
    parseFileFilter();
}

void GuiFileTreeCtrl::parseFileFilter()
{
    mPatterns.clear();
    for (const char* at = mFileFilter.c_str();;)
    {
        const std::size_t length = std::strcspn(at, " ");
        // An empty piece ends the list, be it at the end of the text or between two blanks in a
        // row. "*.cs *.gui" gives two patterns.
        if (length == 0)
            break;
        mPatterns.push_back(String(at, length > kComponentLimit ? kComponentLimit : length));
        at += length;
        if (*at != ' ')
            break;
        ++at;
    }
}

String GuiFileTreeCtrl::diskPath(const char* value) const
{
    // An empty result means refused, while an empty value means the main script folder itself.
    // With that folder at "/game", "art/shapes" becomes "/game/art/shapes".
    if (!value || leavesMainFolder(value))
        return String();
    const String main = Con::getMainScriptFolder();
    return *value ? String::format("%s/%s", main.c_str(), value) : main;
}

bool GuiFileTreeCtrl::isFolderUnderMain(const char* value) const
{
    const String path = diskPath(value);
    return !path.isEmpty() && Platform::isDirectory(path.c_str());
}

bool GuiFileTreeCtrl::matchesFileFilter(const char* value) const
{
    // No patterns means no filtering, so an empty filter shows every file. Otherwise one match is
    // enough, and the false passed below makes the match ignore case.
    if (mPatterns.empty())
        return true;
    for (const String& pattern : mPatterns)
        if (matchWildcard(pattern.c_str(), value, false))
            return true;
    return false;
}

bool GuiFileTreeCtrl::hasSubfolders(const char* value) const
{
    const String path = diskPath(value);
    if (path.isEmpty())
        return false;
    bool found = Platform::hasSubDirectory(path.c_str());
    if (!found)
    {
        Vector<InternedString> folders;
        (void)Platform::listDirectories(path.c_str(), "", folders, 0, 1, true);
        found = !folders.empty();
    }
    Platform::clearExcludedDirectories();
    return found;
}

namespace
{
// The names of a folder's files and subfolders, as the platform lists them.
void listFolder(const String& folder, Vector<String>& files, Vector<String>& folders)
{
    if (folder.isEmpty())
        return;
    Vector<Platform::FileInfo> found;
    (void)Platform::listFiles(folder.c_str(), found, 0);
    for (const Platform::FileInfo& f : found)
        if (f.fileName)
            files.push_back(String(f.fileName.c_str()));
    Vector<InternedString> dirs;
    (void)Platform::listDirectories(folder.c_str(), "", dirs, 0, 1, true);
    for (const InternedString& d : dirs)
    {
        const char* name = d.c_str();
        // A leading slash is dropped, so "/shapes" and "shapes" both give "shapes" and joining
        // with the parent's value does not double the slash.
        folders.push_back(String(*name == '/' ? name + 1 : name));
    }
    Platform::clearExcludedDirectories();
}
} // namespace

void GuiFileTreeCtrl::rebuildFileTree()
{
    clearAllItems();
    Vector<String> files;
    Vector<String> folders;
    // The names are collected before any item is made, and an unreadable or refused root leaves
    // the tree empty.
    listFolder(diskPath(mRootPath.c_str()), files, folders);
    for (const String& folder : folders)
        addPathToTree(folder.c_str());
    for (const String& file : files)
        addPathToTree(file.c_str());
    // The visible rows are built once, after the last insertion, not once per item.
    buildVisibleTree(false);
}

// Finds the root item a path starts at and hands over the remainder. With root path "art",
// "art/shapes/box" loses "art/", its first component gives the value "art/shapes", and if that
// item exists only "box" is inserted below it. A path that is just an existing root item changes
// nothing.
void GuiFileTreeCtrl::addPathToTree(const char* path)
{
    if (!path)
    {
        Con::errorLine("GuiFileTreeCtrl::addPathToTree - Invalid Path!");
        return;
    }
    // Paths from the main script folder lose the root path first: the root
    // items stand for the root path's children.
    const std::size_t rootLength = mRootPath.length();
    // The slash test keeps "artwork/x" from losing "art" as if it lay below that root.
    if (rootLength && strncasecmp(path, mRootPath.c_str(), rootLength) == 0 && path[rootLength] == '/')
        path += rootLength + 1;
    const char* slash = std::strchr(path, '/');
    const String first = cut(path, slash ? static_cast<std::size_t>(slash - path) : kComponentLimit);
    const String firstValue = rootLength ? String::format("%s/%s", mRootPath.c_str(), first.c_str()) : first;
    for (Item* item = firstRootItem(); item; item = item->nextSibling)
        if (!item->isInspector() && strcasecmp(item->getValue(), firstValue.c_str()) == 0)
        {
            if (slash)
                insertPathUnder(item, slash + 1);
            return;
        }
    insertPathUnder(nullptr, path);
}

void GuiFileTreeCtrl::insertPathUnder(Item* parent, const char* path)
{
    if (!path)
        return;
    // Works on its own copy, since the text passed in may be longer than an item value can hold.
    const String copy = cut(path, kValueLimit);
    const char* at = copy.c_str();
    at += *at == '/';
    const char* slash = std::strchr(at, '/');
    const String component(at, slash ? static_cast<std::size_t>(slash - at) : std::strlen(at));
    String value;
    // Below an item with value "art/shapes", the path "box/tex" gives the component "box" and the
    // value "art/shapes/box"; the recursive call then adds "tex" below that.
    if (parent)
        value = String::format("%s/%s", parent->getValue(), component.c_str());
    else
        value = mRootPath.isEmpty() ? component : String::format("%s/%s", mRootPath.c_str(), component.c_str());
    value = cut(value.c_str(), kValueLimit);

    Item* item = nullptr;
    const bool folder = isFolderUnderMain(value.c_str());
    if (!parent)
        item = itemById(insertItem(0, component.c_str(), value.c_str(), "", 0, 1));
    else
    {
        // An item already present is used again, so opening a folder or selecting a path twice
        // adds no duplicates.
        for (Item* child = parent->firstChild; child; child = child->nextSibling)
            if (!child->isInspector() && strcasecmp(child->getValue(), value.c_str()) == 0)
            {
                item = child;
                break;
            }
        // Folders skip the patterns, as those are for file names. An empty component, left by a
        // trailing slash, adds no item.
        if (!item && (folder || matchesFileFilter(value.c_str())) && !component.isEmpty())
        {
            parent->setVirtualParent(false);
            item = itemById(insertItem(parent->id, component.c_str(), value.c_str(), "", 0, 1));
        }
    }
    if (!item)
        return;
    // Paths keep their case: "a" and "A" are two folders here.
    item->setValue(StringTable::get().insert(value.c_str(), true));
    // A folder starts as a virtual parent, meaning its contents have not been listed yet.
    if (folder)
    {
        item->setNormalImage(2);
        item->setExpandedImage(1);
        item->setVirtualParent(true);
    }
    else
        item->setNormalImage(3);
    // Items met on the way are left closed, also those that existed before; setSelectedPath opens
    // the ancestors afterwards.
    item->setExpandedState(false);
    if (!slash)
        return;
    insertPathUnder(item, slash + 1);
}

bool GuiFileTreeCtrl::onVirtualParentExpand(Item* item)
{
    // A folder closed through its image, or selected while closed, stays closed.
    if (!item || !item->isExpanded())
        return true;
    // The accessor says first why it has no value for an inspector item.
    const char* text = item->getValue();
    if (!text)
    {
        Con::errorLine("GuiFileTreeCtrl::onVirtualParentExpand - Unable to retrieve item value!");
        return false;
    }
    const String value = text;
    Vector<String> files;
    Vector<String> folders;
    listFolder(diskPath(value.c_str()), files, folders);
    // The id is kept because the item is looked up afresh after the insertions.
    const std::int32_t id = item->id;
    for (const String& file : files)
        insertPathUnder(item, file.c_str());
    for (const String& folder : folders)
        insertPathUnder(item, folder.c_str());
    if (Item* again = itemById(id))
    {
        // A folder that turned out empty is not marked as expanded.
        if (!files.empty() || !folders.empty())
            again->setExpandedState(true);
        // The contents are now listed, so the folder stops being a virtual parent.
        again->setVirtualParent(false);
    }
    buildVisibleTree(false);
    return true;
}

void GuiFileTreeCtrl::afterItemSelected(Item* item)
{
    if (!item || item->isInspector())
        return;
    // Copied first, because the script callback may change the tree the text belongs to.
    const String value = item->getValue();
    if (isProperlyAdded())
        raiseScriptCallback("onSelectPath", {value.c_str()});
    mSelectedPath = value;
    if (Item* again = itemById(item->id); again && hasSubfolders(value.c_str()))
        again->setVirtualParent(true);
}

// Folders missing from the tree are created first, but a file is selected only if its item already
// exists. The comparison ignores case, so "Art" selects "art".
bool GuiFileTreeCtrl::setSelectedPath(const char* path)
{
    if (!path || leavesMainFolder(path))
        return false;
    if (isFolderUnderMain(path))
        addPathToTree(path);
    // Ids start at 1, and one without an item gives null and is skipped.
    for (std::int32_t id = 1; id <= tableSize(); ++id)
    {
        Item* item = itemById(id);
        if (!item || item->isInspector() || strcasecmp(item->getValue(), path) != 0)
            continue;
        item->setExpandedState(true);
        clearSelection();
        (void)setItemSelected(id, true);
        // The ancestors are opened before the visible rows are built, and scrolling comes last
        // because it needs the item's row.
        for (Item* up = item->parent; up; up = up->parent)
            (void)setItemExpanded(up->id, true);
        buildVisibleTree(false);
        (void)scrollVisible(item);
    }
    // Scripts read the selection back with getSelectedPath: the answer is false even after a
    // match, as scripts written for this control expect.
    return false;
}

bool GuiFileTreeCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    rebuildFileTree();
    return true;
}

// ---- Script methods ----------------------------------------------------------------------------

namespace
{
GuiFileTreeCtrl* fileTreeSelf(SimObject* object)
{
    return dynamic_cast<GuiFileTreeCtrl*>(object);
}
} // namespace

ConsoleMethod(GuiFileTreeCtrl, getSelectedPath, const char*, 0, 0,
              "getSelectedPath() - returns the currently selected path in the tree")
{
    GuiFileTreeCtrl* self = fileTreeSelf(object);
    // Scripts get a copy, so a later selection that replaces the stored path does not change the
    // text they hold.
    return self ? Con::copyToScratchText(self->getSelectedPath().c_str()) : "";
}

ConsoleMethod(GuiFileTreeCtrl, setSelectedPath, bool, 3, 3,
              "setSelectedPath(path) - expands the tree to the specified path")
{
    GuiFileTreeCtrl* self = fileTreeSelf(object);
    // Registered with exactly 3 arguments, so argv[2] is present.
    return self && self->setSelectedPath(argv[2].getText());
}

ConsoleMethod(GuiFileTreeCtrl, reload, void, 0, 0, "() - Reread the directory tree hierarchy.")
{
    if (GuiFileTreeCtrl* self = fileTreeSelf(object))
        self->rebuildFileTree();
}
