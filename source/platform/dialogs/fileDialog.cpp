// FileDialog: settings, field access, and Execute over the native dialog.
#include "platform/dialogs/fileDialog.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/strings/stringTable.h"
#include "platform/dialogs/fileDialogResult.h"
#include "platform/platformFile.h"
#include "platform/platformPaths.h"
#include "platform/platformState.h"
#include "shim/dialogs/zenityFileDialog.h"

namespace
{
// Binds the script-visible dialog objects to a native file dialog run through zenity. The
// registered fields collect the settings on the object; Execute turns them into one request, runs
// it, parses the output and stores the choice back on the object. The boolean fields share a
// single style byte, which the constructors preset and which decides between open, save and folder
// mode. Each class registers its own fields first and then calls its parent's registration, so
// derived dialogs carry the inherited fields too.
constexpr const char* kFileDialogDoc =
    "@brief Base class responsible for displaying an OS file browser.\n\n"
    "FileDialog is a platform agnostic dialog interface for querying the user "
    "for file locations. It is designed to be used through the exposed "
    "scripting interface.\n\n@internal";
constexpr const char* kOpenFileDialogDoc = "@brief Derived from FileDialog, this class is responsible for "
                                           "opening a file browser with the intention of "
                                           "opening a file.\n\n@ingroup FileSystem";
constexpr const char* kSaveFileDialogDoc = "@brief Derived from FileDialog, this class is responsible for "
                                           "opening a file browser with the intention of "
                                           "saving a file.\n\n@ingroup FileSystem";
constexpr const char* kOpenFolderDialogDoc =
    "@brief OS level dialog used for browsing folder structures.\n\nThis is essentially an OpenFileDialog, "
    "but "
    "only used for returning directory paths, not files.\n\n@ingroup FileSystem";
constexpr const char* kFiltersDoc =
    "The filter string for limiting the types of files visible in the dialog.  It makes use of the pipe "
    "symbol "
    "'|' as a delimiter.  For example:\n\n'All Files|*.*'\n\n'Image Files|*.png;*.jpg|Png Files|*.png|Jepg "
    "Files|*.jpg'";

// The fields hold string table handles, so text built in a local string is inserted here before
// that string goes away.
InternedString intern(const std::string& text)
{
    return StringTable::get().insert(text.c_str(), true);
}

/// The full form of a path as the dialog fields keep it: '/' separators, one
/// trailing '/' dropped (the root keeps its own).
std::string fullPathOf(const char* text)
{
    char buffer[1024];
    Platform::makeFullPath(text, buffer, sizeof(buffer));
    std::string path = buffer;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // Execute puts its own '/' after the default folder, so a separator kept here could end up
    // doubled there.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Script values arrive as text. "TRUE", "1" and "0.5" read as true; "0", "yes" and null read as
// false, since atof gives 0 for text without a leading number.
bool readsTrue(const char* text)
{
    return text && (strcasecmp(text, "true") == 0 || std::atof(text) != 0.0);
}
} // namespace

/// The field accessors: registered once, so kept apart from the class.
struct FileDialogFields
{
    // The cast from void* checks and adjusts nothing, so the pointer passed in must be the address
    // of the FileDialog itself.
    static FileDialog* of(void* object) { return static_cast<FileDialog*>(object); }

    // Empty text returns true without touching the field here. Other text is dealt with completely
    // in this function, which then returns false.
    static bool setDefaultPath(void* object, const char*, const char* data)
    {
        if (!data || !*data)
            return true;
        const std::string path = fullPathOf(data);
        // A path that is not an existing directory leaves the previous default in place, and the
        // return value does not tell the two cases apart.
        if (!path.empty() && Platform::isDirectory(path.c_str()))
            of(object)->mData.mDefaultPath = intern(path);
        return false;
    }
    static const char* getDefaultPath(void* object, const char*) { return of(object)->mData.mDefaultPath; }

    static bool setDefaultFile(void* object, const char*, const char* data)
    {
        if (!data || !*data)
            return true;
        // Unlike the folder, the file is not tested for existence, so a save dialog can suggest a
        // name that is still to be created.
        of(object)->mData.mDefaultFile = intern(fullPathOf(data));
        return false;
    }
    static const char* getDefaultFile(void* object, const char*) { return of(object)->mData.mDefaultFile; }

    // The setter of fileName: it stores nothing, because that field is a result which Execute
    // writes directly to the data.
    static bool refuse(void*, const char*, const char*) { return false; }
    static const char* getFileName(void* object, const char*) { return of(object)->mData.mFileName; }

    // The style bit is a template argument because the accessor signature has no parameter for it;
    // each boolean field gets its own instantiation.
    template <std::uint8_t Bit>
    static bool setBit(void* object, const char*, const char* data)
    {
        of(object)->setStyleBit(Bit, readsTrue(data));
        return false;
    }
    template <std::uint8_t Bit>
    static const char* getBit(void* object, const char*)
    {
        // The text is made from the bit, so a field set with "1" reads back as "true".
        return (of(object)->mData.mStyle & Bit) ? "true" : "false";
    }

    // Adds the member's place inside FileDialogData to the place of mData inside FileDialog: with
    // mData at 200 and the member at 16, the result is 216.
    static std::int32_t dataOffset(std::size_t member)
    {
        return fieldOffset(&FileDialog::mData) + static_cast<std::int32_t>(member);
    }
    static std::int32_t standInOffset() { return fieldOffset(&FileDialog::mBoolFieldStandIn); }
};

// ---------------------------------------------------------------------------
// Registration

ConcreteClassRep<FileDialog> FileDialog::sClassRep("FileDialog", "TypeFileDialog", &SimObject::sClassRep, "",
                                                   kFileDialogDoc);
ConcreteClassRep<OpenFileDialog> OpenFileDialog::sClassRep("OpenFileDialog", "TypeOpenFileDialog",
                                                           &FileDialog::sClassRep, "", kOpenFileDialogDoc);
ConcreteClassRep<SaveFileDialog> SaveFileDialog::sClassRep("SaveFileDialog", "TypeSaveFileDialog",
                                                           &FileDialog::sClassRep, "", kSaveFileDialogDoc);
// The parent given here follows the C++ base: this class hangs below OpenFileDialog and not
// directly below FileDialog.
ConcreteClassRep<OpenFolderDialog> OpenFolderDialog::sClassRep("OpenFolderDialog", "TypeOpenFolderDialog",
                                                               &OpenFileDialog::sClassRep, "",
                                                               kOpenFolderDialogDoc);

// The type info is a function-local static, built on the first call. Its initialiser asks for the
// parent's type, so the parent's info exists before the child's whatever the order of use. getType
// is virtual and therefore gives the type of the actual object, while staticGetType gives that of
// the named class. The parent argument has to match the C++ base class.
#define QUENOR_DIALOG_TYPE(cls, parent, doc)                                                                 \
    const EngineTypeInfo* cls::staticGetType()                                                               \
    {                                                                                                        \
        static EngineAPI::Lasting<EngineClassTypeInfo<cls, _Private::_ConcreteClassBase<cls>>> sType(        \
            #cls, &EngineExportScope::root(), doc, parent::staticGetType());                                 \
        return &*sType;                                                                                      \
    }                                                                                                        \
    const EngineTypeInfo* cls::getType() const                                                               \
    {                                                                                                        \
        return staticGetType();                                                                              \
    }
QUENOR_DIALOG_TYPE(FileDialog, SimObject, kFileDialogDoc)
QUENOR_DIALOG_TYPE(OpenFileDialog, FileDialog, kOpenFileDialogDoc)
QUENOR_DIALOG_TYPE(SaveFileDialog, FileDialog, kSaveFileDialogDoc)
QUENOR_DIALOG_TYPE(OpenFolderDialog, OpenFileDialog, kOpenFolderDialogDoc)
#undef QUENOR_DIALOG_TYPE

void FileDialog::registerFields()
{
    using F = FileDialogFields;
    addGuardedField("defaultPath", TypeString, F::dataOffset(offsetof(FileDialogData, mDefaultPath)),
                    F::setDefaultPath, F::getDefaultPath,
                    "The default directory path when the dialog is shown.");
    addGuardedField("defaultFile", TypeString, F::dataOffset(offsetof(FileDialogData, mDefaultFile)),
                    F::setDefaultFile, F::getDefaultFile, "The default file path when the dialog is shown.");
    addGuardedField("fileName", TypeString, F::dataOffset(offsetof(FileDialogData, mFileName)), F::refuse,
                    F::getFileName, "The default file name when the dialog is shown.");
    // Filters and title have no setter of their own here, so no check is made at this point; the
    // filter text is first taken apart in Execute.
    addTypedField("filters", TypeString, F::dataOffset(offsetof(FileDialogData, mFilters)), kFiltersDoc);
    addTypedField("title", TypeString, F::dataOffset(offsetof(FileDialogData, mTitle)),
                  "The title for the dialog.");
    addGuardedField(
        "changePath", TypeBool, F::standInOffset(), F::setBit<DialogStyle::ChangePath>,
        F::getBit<DialogStyle::ChangePath>,
        "True/False whether to set the working directory to the directory returned by the dialog.");
    SimObject::registerFields();
}

void OpenFileDialog::registerFields()
{
    using F = FileDialogFields;
    addGuardedField("MustExist", TypeBool, F::standInOffset(), F::setBit<DialogStyle::MustExist>,
                    F::getBit<DialogStyle::MustExist>,
                    "True/False whether the file returned must exist or not");
    addGuardedField("MultipleFiles", TypeBool, F::standInOffset(), F::setBit<DialogStyle::MultipleFiles>,
                    F::getBit<DialogStyle::MultipleFiles>,
                    "True/False whether multiple files may be selected and returned or not");
    FileDialog::registerFields();
}

void SaveFileDialog::registerFields()
{
    using F = FileDialogFields;
    addGuardedField("OverwritePrompt", TypeBool, F::standInOffset(), F::setBit<DialogStyle::OverwritePrompt>,
                    F::getBit<DialogStyle::OverwritePrompt>,
                    "True/False whether the dialog should prompt before accepting an existing file name");
    FileDialog::registerFields();
}

void OpenFolderDialog::registerFields()
{
    // This member belongs to the folder dialog itself and not to the shared data struct, so its
    // offset is taken directly.
    addTypedField("fileMustExist", TypeFilename, fieldOffset(&OpenFolderDialog::mFileMustExist),
                  "File that must be in selected folder for it to be valid");
    OpenFileDialog::registerFields();
}

// ---------------------------------------------------------------------------
// Construction

FileDialog::FileDialog()
{
    // This is also the preset of OpenFileDialog, which has no constructor of its own.
    mData.mStyle = DialogStyle::Open | DialogStyle::MustExist;
    // The variable is read once, at construction, so a later change does not reach dialogs that
    // already exist. A value that is no longer a directory falls back to the current folder.
    const char* last = Con::getVariableText("Tools::FileDialogs::LastFilePath");
    if (last && *last && Platform::isDirectory(last))
        mData.mDefaultPath = StringTable::get().insert(last, true);
    else
        mData.mDefaultPath = Platform::getCurrentDirectory();
    mData.mFilters = mData.mFileName = mData.mDefaultFile = mData.mTitle = StringTable::get().insert("");
}

SaveFileDialog::SaveFileDialog()
{
    // Assigned and not or-ed: the base constructor has already set Open, and Execute treats a
    // style with both Open and Save as an open dialog.
    mData.mStyle = DialogStyle::Save | DialogStyle::OverwritePrompt;
}

OpenFolderDialog::OpenFolderDialog()
{
    // ChooseFolder alone is not enough, because Execute refuses a style that has neither Open nor
    // Save.
    mData.mStyle = DialogStyle::Open | DialogStyle::OverwritePrompt | DialogStyle::ChooseFolder;
    mFileMustExist = StringTable::get().insert("");
}

// The bit is a mask, not an index: style 0x09 with 0x10 switched on becomes 0x19, and with 0x08
// switched off becomes 0x01. The operators work on int, hence the cast back to a byte.
void FileDialog::setStyleBit(std::uint8_t bit, bool on)
{
    mData.mStyle = static_cast<std::uint8_t>(on ? (mData.mStyle | bit) : (mData.mStyle & ~bit));
}

// ---------------------------------------------------------------------------
// Execute

std::string FileDialog::defaultExtensionOf(const char* filters)
{
    // After the first '.' of the text, up to a ';', a '|', white space or the end.
    const char* dot = filters ? std::strchr(filters, '.') : nullptr;
    if (!dot)
        return {};
    // "Mission Files|*.mis" gives "mis", and "Images|*.png;*.jpg" gives "png" because the ';' ends
    // the scan.
    std::string extension;
    for (const char* at = dot + 1; *at && *at != ';' && *at != '|' &&
                                   !std::isspace(static_cast<unsigned char>(*at)) && extension.size() < 259;
         ++at)
        extension += *at;
    return extension;
}

// Builds a request from the fields, runs it, then stores the result as a folder, a single file or
// a list. The result fields are written only after the last check of their branch, so a return of
// false leaves them as they were.
bool FileDialog::Execute()
{
    const std::uint8_t style = mData.mStyle;
    const bool open = style & DialogStyle::Open;
    if (!open && !(style & DialogStyle::Save))
        return false;
    const bool multiple = open && (style & DialogStyle::MultipleFiles);
    const bool folder = style & DialogStyle::ChooseFolder;

    ZenityFileDialog::Request request;
    request.save = !open;
    // A folder dialog inherits MultipleFiles, but the request ignores it there. The parser below
    // gets the same flag, so a folder path is not split at separators.
    request.multiple = multiple && !folder;
    request.directory = folder;
    // The folder preset also carries OverwritePrompt; without save mode it has no effect on the
    // request.
    request.confirmOverwrite = request.save && (style & DialogStyle::OverwritePrompt);
    request.title = mData.mTitle ? mData.mTitle.c_str() : "";
    // zenity takes system paths, without the engine's drive.
    const std::string defaultPath = mData.mDefaultPath ? Platform::toSystemPath(mData.mDefaultPath) : "";
    const std::string defaultFile = mData.mDefaultFile ? Platform::toSystemPath(mData.mDefaultFile) : "";
    // A default file wins over the default folder. The trailing '/' marks the path as a folder to
    // start in, not as a name to preselect: "/data/maps" becomes "/data/maps/", while "/" stays as
    // it is.
    if (!defaultFile.empty())
        request.startPath = defaultFile;
    else if (!defaultPath.empty())
        request.startPath = defaultPath == "/" ? defaultPath : defaultPath + "/";
    // filters -> (description '|' patterns)* ; a description without patterns is dropped
    const std::string filters = mData.mFilters ? mData.mFilters.c_str() : "";
    // For "All Files|*.*|Maps|*.mis" the first round finds bars at 9 and 13, stores "All Files"
    // with "*.*" and goes on at 14. The second finds a bar at 18 and no other, so the patterns run
    // to the end at 24; start becomes 25 and the loop stops.
    for (std::size_t start = 0; start < filters.size();)
    {
        const std::size_t bar = filters.find('|', start);
        if (bar == std::string::npos)
            break;
        std::size_t end = filters.find('|', bar + 1);
        if (end == std::string::npos)
            end = filters.size();
        request.filters.emplace_back(filters.substr(start, bar - start),
                                     filters.substr(bar + 1, end - bar - 1));
        start = end + 1;
    }

    // The dialog may wander; the working folder after the run is the one
    // from before it, whatever changePath says.
    const InternedString workingFolder = Platform::getCurrentDirectory();
    std::string output;
    // The flag covers just the blocking run. A return added before it is reset would leave it at
    // 1.
    Platform::getState().nativeDialogOpen = 1;
    const bool chosen = ZenityFileDialog::run(request, output);
    Platform::getState().nativeDialogOpen = 0;
    // Done before the outcome is tested, so a cancelled dialog gets its working folder back as
    // well.
    if (workingFolder)
        (void)Platform::setCurrentDirectory(workingFolder);
    std::vector<std::string> paths;
    // The parser returns true only with at least one name, which is what makes paths[0] valid in
    // the branches below.
    if (!chosen || !parseFileDialogResult(output, request.multiple, paths))
        return false;

    if (folder)
    {
        // setStyleBit is public, so a dialog of another class can have ChooseFolder set; the cast
        // then gives null and the required-file test is skipped.
        auto* folderDialog = dynamic_cast<OpenFolderDialog*>(this);
        const char* mustExist = folderDialog ? folderDialog->getFileMustExist().c_str() : nullptr;
        // With "main.cs" required and "/game" chosen, "/game/main.cs" must be a file; otherwise
        // the call ends like a cancelled one.
        if (mustExist && *mustExist && !Platform::isFile((paths[0] + "/" + mustExist).c_str()))
            return false;
        mData.mFileName = intern(paths[0]);
        return true;
    }
    if (!multiple)
    {
        // A name saved without an extension takes the filters' first one,
        // as the system's save dialog gives it.
        if (request.save)
        {
            const std::string extension = defaultExtensionOf(mData.mFilters ? mData.mFilters.c_str() : "");
            const std::size_t slash = paths[0].rfind('/');
            const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
            // The search for a '.' starts after the last '/', so dots in folder names do not
            // count: with "mis", "/maps.old/level" becomes "/maps.old/level.mis", while
            // "/maps/level.v2" is kept. A path ending in '/' has no name to extend.
            if (!extension.empty() && paths[0].find('.', nameStart) == std::string::npos &&
                nameStart < paths[0].size())
                paths[0] += "." + extension;
        }
        mData.mFileName = intern(paths[0]);
        return true;
    }
    // Several files go to dynamic fields, and fileName keeps its earlier value. Entries from an
    // earlier, longer choice are not removed here, so scripts must read files only up to
    // fileCount.
    const InternedString files = StringTable::get().insert("files");
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        // Sixteen bytes are enough for the ten digits of the largest 32-bit value and the
        // terminator.
        char index[16];
        std::snprintf(index, sizeof(index), "%u", static_cast<unsigned>(i));
        setDataField(files, index, paths[i].c_str());
    }
    char count[16];
    std::snprintf(count, sizeof(count), "%u", static_cast<unsigned>(paths.size()));
    // A null index makes this a plain field and not an array element.
    setDataField(StringTable::get().insert("fileCount"), nullptr, count);
    return true;
}

// ---------------------------------------------------------------------------
// Engine interface

namespace
{
// Gives the script binding a plain function to call; the call inside is virtual, so an override in
// a derived dialog is still reached.
bool dialogExecute(FileDialog* dialog)
{
    return dialog->Execute();
}

// These constants are set before any constructor of a static object runs, so an id that a type
// object below stores through its pointer is not overwritten by a later initialiser.
std::int32_t gTypeFileDialogRefId = -1, gTypeOpenFileDialogRefId = -1, gTypeSaveFileDialogRefId = -1,
             gTypeOpenFolderDialogRefId = -1;
SimObjectRefConsoleBaseType<FileDialog> gTypeFileDialogRef(&gTypeFileDialogRefId, "TypeFileDialogRef");
SimObjectRefConsoleBaseType<OpenFileDialog> gTypeOpenFileDialogRef(&gTypeOpenFileDialogRefId,
                                                                   "TypeOpenFileDialogRef");
SimObjectRefConsoleBaseType<SaveFileDialog> gTypeSaveFileDialogRef(&gTypeSaveFileDialogRefId,
                                                                   "TypeSaveFileDialogRef");
SimObjectRefConsoleBaseType<OpenFolderDialog> gTypeOpenFolderDialogRef(&gTypeOpenFolderDialogRefId,
                                                                       "TypeOpenFolderDialogRef");
} // namespace

// A further dialog class would take the same pair of exports, besides its class representation,
// type info and reference type above.
ENGINE_EXPORT_CREATE(FileDialog);
ENGINE_EXPORT_STATIC_GET_TYPE(FileDialog);
ENGINE_EXPORT_CREATE(OpenFileDialog);
ENGINE_EXPORT_STATIC_GET_TYPE(OpenFileDialog);
ENGINE_EXPORT_CREATE(SaveFileDialog);
ENGINE_EXPORT_STATIC_GET_TYPE(SaveFileDialog);
ENGINE_EXPORT_CREATE(OpenFolderDialog);
ENGINE_EXPORT_STATIC_GET_TYPE(OpenFolderDialog);

// Registered without an argument count check: extra arguments are ignored.
ENGINE_SCRIPT_METHOD0_HEADED(
    FileDialog, Execute, dialogExecute, "virtual bool Execute()",
    "@brief Launches the OS file browser\n\nAfter an Execute() call, the chosen file name and "
    "path is available in one of two areas.  If only a single file selection is permitted, "
    "the results will be stored in the @a fileName attribute.\n\nIf multiple file selection is "
    "permitted, the results will be stored in the @a files array.  The total number of files "
    "in the array will be stored in the @a fileCount attribute.\n\n"
    "@tsexample\n"
    "// Opening one file\n"
    "%dlg = new OpenFileDialog()\n{\n   Filters = \"All Files|*.*\";\n   ChangePath = false;\n"
    "   MustExist = true;\n   MultipleFiles = false;\n};\n"
    "if ( %dlg.Execute() )\n   echo( \"Chose \" @ %dlg.FileName );\n%dlg.delete();\n\n"
    "// Opening several files\n"
    "%dlg = new OpenFileDialog()\n{\n   Filters = \"Image Files|*.png;*.jpg\";\n"
    "   MultipleFiles = true;\n};\n"
    "if ( %dlg.Execute() )\n   for ( %i = 0; %i < %dlg.fileCount; %i++ )\n      echo( %dlg.files[%i] );\n"
    "%dlg.delete();\n\n"
    "// Saving a file\n"
    "%dlg = new SaveFileDialog()\n{\n   Filters = \"Mission Files|*.mis\";\n   OverwritePrompt = true;\n};\n"
    "if ( %dlg.Execute() )\n   echo( \"Saving to \" @ %dlg.FileName );\n%dlg.delete();\n\n"
    "// Choosing a folder\n"
    "%dlg = new OpenFolderDialog()\n{\n   Title = \"Select a folder\";\n   fileMustExist = \"main.cs\";\n};\n"
    "if ( %dlg.Execute() )\n   echo( \"Folder \" @ %dlg.FileName );\n%dlg.delete();\n"
    "@endtsexample\n\n"
    "@return True if the file was selected was successfully found (opened) or declared (saved).");
