// The folder file list: reading the folder, the name patterns and the
// selected names.
#include "gui/controls/guiDirectoryFileListCtrl.h"

#include <cstring>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/consoleTypesSim.h"
#include "core/strings/stringFunctions.h"
#include "gui/core/guiExportCall.h"
#include "platform/platformFile.h"

namespace
{
// Fills a list box with the names of the files in one folder below the main script folder that
// match the filter. The path and filter are stored first and reload then rebuilds all rows from
// them; setPath, setFilter, the two field setters and onWake all end there. The selection lives in
// the list items, so the getSelected methods walk the rows and a reload starts without one. The
// functions at the end give scripts the same methods.
constexpr const char* kFileListDoc =
    "A control that displays a list of files from within a single directory in the game file system.\n\n"
    "@tsexample\n"
    "new GuiDirectoryFileListCtrl()\n"
    "{\n"
    "   filePath = \"art/shapes\";\n"
    "   fileFilter = \"*.dts\" TAB \"*.dae\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup GuiControls";

// A path with a ".." component could climb out of the main script folder.
bool climbsOut(const char* path)
{
    // Walks the path one component at a time, split at '/'.
    for (const char* at = path; *at;)
    {
        const char* end = std::strchr(at, '/');
        const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        // Only a whole component counts: "a/../b" is caught, while "a..b" and "..." pass.
        if (length == 2 && at[0] == '.' && at[1] == '.')
            return true;
        at += length;
        // Steps over one slash. A doubled slash gives a component of length 0, and the loop still
        // moves on.
        if (*at == '/')
            ++at;
    }
    return false;
}
} // namespace

ConcreteClassRep<GuiDirectoryFileListCtrl> GuiDirectoryFileListCtrl::sClassRep(
    "GuiDirectoryFileListCtrl", "TypeGuiDirectoryFileListCtrl", &GuiListBoxCtrl::sClassRep, "Gui Lists",
    "A control that displays a list of files from within a single\ndirectory in the game file system.");
std::int32_t TypeGuiDirectoryFileListCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiDirectoryFileListCtrl>
    gTypeGuiDirectoryFileListCtrlRef(&TypeGuiDirectoryFileListCtrlRef, "TypeGuiDirectoryFileListCtrlRef");

const EngineTypeInfo* GuiDirectoryFileListCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiDirectoryFileListCtrl, _Private::_ConcreteClassBase<GuiDirectoryFileListCtrl>>>
        sType("GuiDirectoryFileListCtrl", &EngineExportScope::root(), kFileListDoc,
              GuiListBoxCtrl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiDirectoryFileListCtrl::getType() const
{
    return staticGetType();
}

// Only the two strings are set; no folder is read until the control wakes or a path or filter is
// set.
GuiDirectoryFileListCtrl::GuiDirectoryFileListCtrl()
    : mFilePath(StringTable::get().insert("")), mFileFilter(StringTable::get().insert("*.*", true))
{
}

// Goes through setPath with the current filter, so the field gets the same trimming and reload as
// the script method.
bool GuiDirectoryFileListCtrl::setFilePathField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiDirectoryFileListCtrl*>(object);
    (void)self->setPath(data ? data : "", self->mFileFilter.c_str());
    // setPath has already stored the trimmed path; false keeps the field code from writing the raw
    // text over it.
    return false;
}

bool GuiDirectoryFileListCtrl::setFileFilterField(void* object, const char*, const char* data)
{
    static_cast<GuiDirectoryFileListCtrl*>(object)->setFilter(data ? data : "");
    // False for the same reason as in setFilePathField: setFilter has stored the value.
    return false;
}

void GuiDirectoryFileListCtrl::registerFields()
{
    using C = GuiDirectoryFileListCtrl;
    addGuardedField("filePath", TypeString, fieldOffset(&C::mFilePath), &setFilePathField, nullptr,
                    "Path in game directory from which to list files.");
    addGuardedField("fileFilter", TypeString, fieldOffset(&C::mFileFilter), &setFileFilterField, nullptr,
                    "Tab-delimited list of file name patterns. Only matched files will be displayed.");
    Parent::registerFields();
}

// Null counts as an empty filter, which lets all names through in reload.
void GuiDirectoryFileListCtrl::setFilter(const char* filter)
{
    mFileFilter = StringTable::get().insert(filter ? filter : "", true);
    reload();
}

bool GuiDirectoryFileListCtrl::setPath(const char* path, const char* filter)
{
    // A null path changes nothing, the filter included.
    if (!path)
        return false;
    std::size_t length = std::strlen(path);
    // Drops one trailing slash: "art/shapes/" has 11 characters and is stored as the first 10. The
    // length is passed on because the caller's text is not cut.
    if (length > 0 && path[length - 1] == '/')
        --length;
    mFilePath = StringTable::get().insertn(path, length, true);
    // Both members are set before the single reload, so the folder is never read with the new path
    // and the old filter.
    mFileFilter = StringTable::get().insert(filter ? filter : "", true);
    reload();
    // True means that the path was stored, not that the folder exists or holds a match.
    return true;
}

// Rebuilds the list from nothing, so it can be called at any time to pick up changes on disk.
void GuiDirectoryFileListCtrl::reload()
{
    const String base = Con::getMainScriptFolder();
    const char* path = mFilePath ? mFilePath.c_str() : "";
    Vector<Platform::FileInfo> files;
    // A refused path leaves files empty. The old rows are still cleared below, so the list does
    // not go on showing another folder.
    if (!climbsOut(path))
    {
        // An empty path means the script folder itself and adds no slash.
        const String folder = *path ? String::format("%s/%s", base.c_str(), path) : base;
        (void)Platform::listFiles(folder.c_str(), files, 0);
    }
    clearItems();
    const char* filter = mFileFilter ? mFileFilter.c_str() : "";
    for (const Platform::FileInfo& file : files)
    {
        const char* name = file.fileName ? file.fileName.c_str() : "";
        // An empty filter skips the pattern test. Inserting at the current count appends, which
        // keeps the order that listFiles gave.
        if (!*filter || matchAnyPattern(filter, name, false))
            (void)insertItem(getItemCount(), name, 0);
    }
}

bool GuiDirectoryFileListCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Files may have come or gone while the control slept, so each successful wake reads the
    // folder again.
    reload();
    return true;
}

void GuiDirectoryFileListCtrl::onMouseDown(const GuiInputEvent& event)
{
    Parent::onMouseDown(event);
    // The base has handled the click by now, so the callback sees any selection it made. Only a
    // count of exactly 2 fires; a third quick click does not repeat it.
    if (event.mouseClickCount == 2)
        callOnDoubleClick();
}

// With several rows selected, the topmost one wins. The result is the bare file name without its
// folder, or an empty string when nothing is selected.
String GuiDirectoryFileListCtrl::getSelectedFile() const
{
    if (getSelCount() == 0)
        return String();
    for (std::int32_t i = 0; i < getItemCount(); ++i)
        if (getItem(i)->selected)
            return String(getItemText(i));
    return String();
}

// Joins the names in row order, not in the order they were selected: "a.dts" and "b.dts" give
// "a.dts b.dts".
String GuiDirectoryFileListCtrl::getSelectedFiles() const
{
    String result;
    if (getSelCount() == 0)
        return result;
    for (std::int32_t i = 0; i < getItemCount(); ++i)
        if (getItem(i)->selected)
        {
            // The separator goes in front of each name but the first, so none trails at the end.
            if (!result.isEmpty())
                result += " ";
            result += getItemText(i);
        }
    return result;
}

// ---- Script face ------------------------------------------------------------------------

namespace
{
using DFL = GuiDirectoryFileListCtrl;

void fileListSetFilter(DFL* self, String filter)
{
    guiExportDo(self, [&](DFL& c) { c.setFilter(filter.c_str()); });
}
void fileListReload(DFL* self)
{
    guiExportDo(self, [](DFL& c) { c.reload(); });
}
// The String parameters live until the call returns, which keeps the c_str pointers valid while
// setPath copies the text into the string table.
bool fileListSetPath(DFL* self, String path, String filter)
{
    return guiExportCall(self, false, [&](DFL& c) { return c.setPath(path.c_str(), filter.c_str()); });
}
String fileListGetSelectedFiles(DFL* self)
{
    return guiExportCall(self, String(), [](DFL& c) { return c.getSelectedFiles(); });
}
String fileListGetSelectedFile(DFL* self)
{
    return guiExportCall(self, String(), [](DFL& c) { return c.getSelectedFile(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiDirectoryFileListCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiDirectoryFileListCtrl);
// The signature and help are plain text that the compiler does not compare with the wrapper, so a
// changed parameter has to be changed in both.
ENGINE_SCRIPT_METHOD(GuiDirectoryFileListCtrl, setFilter, fileListSetFilter,
                     "virtual void setFilter( const char* filter )",
                     "Set the file filter.\n\n@param filter Tab-delimited list of file name patterns. Only "
                     "matched files will be displayed.");
ENGINE_SCRIPT_METHOD0_HEADED(GuiDirectoryFileListCtrl, reload, fileListReload, "virtual void reload()",
                             "Update the file list.");
ENGINE_SCRIPT_METHOD(GuiDirectoryFileListCtrl, setPath, fileListSetPath,
                     "virtual bool setPath( const char* path, const char* filter )",
                     "Set the search path and file filter.\n\n@param path Path in game directory from which "
                     "to list files.\n@param filter Tab-delimited list of file name patterns. Only matched "
                     "files will be displayed.");
ENGINE_SCRIPT_METHOD0_HEADED(
    GuiDirectoryFileListCtrl, getSelectedFiles, fileListGetSelectedFiles,
    "virtual const char* getSelectedFiles()",
    "Get the list of selected files.\n\n@return A space separated list of selected files");
ENGINE_SCRIPT_METHOD0_HEADED(
    GuiDirectoryFileListCtrl, getSelectedFile, fileListGetSelectedFile,
    "virtual const char* getSelectedFile()",
    "Get the currently selected filename.\n\n@return The filename of the currently selected "
    "file");
