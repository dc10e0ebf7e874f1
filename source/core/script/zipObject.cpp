// ZipObject: archives and member streams for scripts.
#include "core/script/zipObject.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/script/streamObject.h"
#include "core/util/zip/zipArchive.h"

namespace
{
// One text serves both registrations below, the console class rep and the engine type info, so an
// edit here changes what both of them carry.
constexpr const char* kZipObjectDoc =
    "@brief Provides access to a zip file.\n\nA ZipObject add, delete and extract files that are within a "
    "zip archive.  You may also read and write directly to the files within the archive by obtaining a "
    "StreamObject for the file.\n\n@tsexample\n// Open a zip archive, creating it if it doesn't exist\n"
    "%archive = new ZipObject();\n%archive.openArchive(\"testArchive.zip\", Write);\n\n// Add a file to the "
    "archive with the given name\n%archive.addFile(\"./water.png\", \"water.png\");\n\n// Close the archive "
    "to save the changes\n%archive.closeArchive();\n@endtsexample\n\n@note Behind the scenes all of the work "
    "is being done with the ZipArchive and StreamObject classes.\n@see StreamObject when using methods such "
    "as "
    "openFileForRead() and openFileForWrite()\n\n@ingroup FileSystem\n";

// The console type below keeps its id here and receives the address, so this needs static storage.
// It is -1 until something writes an id through that pointer.
std::int32_t gTypeZipObjectRefId = -1;
SimObjectRefConsoleBaseType<ZipObject> gTypeZipObjectRef(&gTypeZipObjectRefId, "TypeZipObjectRef");
} // namespace

// Built during static initialisation. The doc pointer is constexpr, so it is already set whenever
// this constructor runs. The parent rep passed here must match the C++ base class.
ConcreteClassRep<ZipObject> ZipObject::sClassRep("ZipObject", "TypeZipObject", &SimObject::sClassRep, "",
                                                 kZipObjectDoc);

// The type info is built on the first call and shared by all later ones.
// SimObject::staticGetType() is evaluated as an argument, so the parent's info exists before this
// one is constructed.
const EngineTypeInfo* ZipObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ZipObject, _Private::_ConcreteClassBase<ZipObject>>> sType(
        "ZipObject", &EngineExportScope::root(), kZipObjectDoc, SimObject::staticGetType());
    return &*sType;
}

// Virtual counterpart of staticGetType(): through a SimObject pointer it still yields the
// ZipObject info.
const EngineTypeInfo* ZipObject::getType() const
{
    return staticGetType();
}

// Closing happens in the destructor body, while the pool and the SimObject base are still alive;
// closeArchive() needs both to withdraw its deletion notices.
ZipObject::~ZipObject()
{
    closeArchive();
}

bool ZipObject::openArchive(const char* fileName, const char* accessMode)
{
    using Quenor::FS::AccessMode;
    // Read is the starting value, so a null or unknown mode needs no branch of its own.
    // "READWRITE" gives ReadWrite, while "append" matches neither comparison and stays Read.
    AccessMode mode = AccessMode::Read;
    if (accessMode && strcasecmp(accessMode, "write") == 0)
        mode = AccessMode::Write;
    else if (accessMode && strcasecmp(accessMode, "readwrite") == 0)
        mode = AccessMode::ReadWrite;

    char expanded[512];
    // When the name cannot be expanded the buffer is cut to an empty path, so openArchive() below
    // never sees partly written or uninitialised characters.
    if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), fileName ? fileName : ""))
        expanded[0] = 0;

    // The former archive goes first, so its changes are written before the new one is opened, even
    // if both names are the same file. It also means that a failed open leaves this object with no
    // archive, not with the old one.
    closeArchive();
    auto* archive = new Zip::ZipArchive();
    // The new archive stays in a local until it has opened. The other methods take a non-null
    // mArchive to mean an open archive, so a failed one is deleted here and never stored.
    if (!archive->openArchive(expanded, mode))
    {
        delete archive;
        return false;
    }
    mArchive = archive;
    return true;
}

void ZipObject::closeArchive()
{
    // Makes a second call harmless, which the destructor and openArchive() rely on as they call
    // this unconditionally. Returning early skips no wrappers: the pool is filled only while an
    // archive is open and emptied here.
    if (!mArchive)
        return;
    // The pool is taken first: deleting a wrapper must not find itself in it.
    std::vector<StreamObject*> pool;
    pool.swap(mStreamPool);
    for (StreamObject* wrapper : pool)
    {
        // Withdraws the notice requested in openMember(). This loop does the whole clean-up
        // itself, so onDeleteNotify() has nothing left to do for these wrappers.
        cancelDeletionNotice(wrapper);
        if (Stream* stream = wrapper->getStream())
        {
            // Member streams are closed while the archive is still open, since closeArchive()
            // below writes the result and the delete ends the archive. The wrapper's pointer is
            // then cleared so that it never refers to a closed stream. Wrappers closed earlier
            // hold null and skip this step.
            mArchive->closeFile(stream);
            wrapper->setStream(nullptr);
        }
        // The wrapper was registered through addToSim(), so it is removed through deleteObject()
        // and not with a plain delete.
        wrapper->deleteObject();
    }
    (void)mArchive->closeArchive();
    delete mArchive;
    // Null is the "no archive" state that the other methods test, and it lets openArchive() be
    // used again on the same object.
    mArchive = nullptr;
}

// Compares addresses only and never dereferences the wrapper. This is how closeFile() tells its
// own wrappers from those of another zip object.
bool ZipObject::ownsWrapper(const StreamObject* wrapper) const
{
    return std::find(mStreamPool.begin(), mStreamPool.end(), wrapper) != mStreamPool.end();
}

// Opens the member first and then finds a wrapper for it: the first pooled one without a stream,
// or else a new one. For example, open A and B, close A, then open C: C arrives in the wrapper
// that held A, and the pool still counts two. A script variable that still names A's wrapper
// therefore now reaches C.
StreamObject* ZipObject::openMember(const char* fileName, bool write)
{
    if (!mArchive)
        return nullptr;
    Stream* stream = mArchive->openFile(fileName ? fileName : "",
                                        write ? Quenor::FS::AccessMode::Write : Quenor::FS::AccessMode::Read);
    // Tested before the pool is touched, so a failed open neither takes a free wrapper nor creates
    // one.
    if (!stream)
        return nullptr;

    for (StreamObject* wrapper : mStreamPool)
        if (!wrapper->getStream())
        {
            wrapper->setStream(stream);
            return wrapper;
        }

    // The stream is given to the constructor because a StreamObject without one is refused at
    // registration.
    auto* wrapper = new StreamObject(stream);
    if (!wrapper->addToSim())
    {
        // The wrapper is not in the pool yet and no notice has been requested, so only the stream
        // and the object need undoing. The stream is closed here because no later step would know
        // of it.
        mArchive->closeFile(stream);
        wrapper->setStream(nullptr);
        wrapper->deleteObject();
        return nullptr;
    }
    // A script may delete the wrapper; the pool must hear of it.
    notifyOnDeletionOf(wrapper);
    // Added only after registration and the notice request, so every pooled wrapper is a
    // registered object whose deletion is reported to onDeleteNotify().
    mStreamPool.push_back(wrapper);
    return wrapper;
}

StreamObject* ZipObject::openFileForRead(const char* fileName)
{
    return openMember(fileName, false);
}

StreamObject* ZipObject::openFileForWrite(const char* fileName)
{
    return openMember(fileName, true);
}

void ZipObject::closeFile(SimObject* stream)
{
    // A null argument also fails this cast. The check comes before the archive test, so a wrong
    // object gives the error line even when no archive is open.
    auto* wrapper = dynamic_cast<StreamObject*>(stream);
    if (!wrapper)
    {
        Con::errorLine("ZipObject::closeFile - Invalid stream specified");
        return;
    }
    if (!mArchive)
        return;
    // A file stream object is let go of its stream, and nothing reaches the
    // archive. A wrapper of another zip object holds a member of that
    // archive: nothing of it is touched.
    if (dynamic_cast<FileStreamObject*>(wrapper))
    {
        wrapper->setStream(nullptr);
        return;
    }
    if (!ownsWrapper(wrapper))
        return;
    // A wrapper that was already closed holds null, so closing it twice does not reach the archive
    // a second time.
    if (Stream* member = wrapper->getStream())
        mArchive->closeFile(member);
    // Clearing the stream is also what marks the wrapper as free for the next openMember().
    wrapper->setStream(nullptr);
}

// Handles a wrapper deleted from outside while it is pooled. Objects not in the pool are ignored.
// The wrapper is still called below, so the notice has to arrive before its StreamObject part is
// destroyed.
void ZipObject::onDeleteNotify(SimObject* object)
{
    const auto found = std::find(mStreamPool.begin(), mStreamPool.end(), object);
    if (found == mStreamPool.end())
        return;
    // Copied out before erase(), which invalidates the iterator. Taking it from the pool also
    // gives the StreamObject type without a cast from SimObject.
    StreamObject* wrapper = *found;
    mStreamPool.erase(found);
    if (Stream* member = wrapper->getStream(); member && mArchive)
        mArchive->closeFile(member);
    wrapper->setStream(nullptr);
}

bool ZipObject::addFile(const char* fileName, const char* pathInZip, bool replace)
{
    // Without an archive the && stops before any call. Null names are passed on as empty text, so
    // the archive never receives a null pointer; extractFile() and deleteFile() follow the same
    // pattern.
    return mArchive && mArchive->addFile(fileName ? fileName : "", pathInZip ? pathInZip : "", replace);
}

bool ZipObject::extractFile(const char* pathInZip, const char* fileName)
{
    return mArchive && mArchive->extractFile(pathInZip ? pathInZip : "", fileName ? fileName : "");
}

bool ZipObject::deleteFile(const char* pathInZip)
{
    return mArchive && mArchive->deleteFile(pathInZip ? pathInZip : "");
}

std::int32_t ZipObject::getFileEntryCount() const
{
    return mArchive ? static_cast<std::int32_t>(mArchive->entryCount()) : 0;
}

String ZipObject::getFileEntry(std::int32_t index) const
{
    // With three entries, 0 to 2 pass, while -1 and 3 give the empty text. The negative test must
    // come before the unsigned cast below, which would turn -1 into 4294967295.
    if (!mArchive || index < 0 || index >= getFileEntryCount())
        return String();
    const Zip::CentralDir* record = mArchive->recordAt(static_cast<std::uint32_t>(index));
    if (!record)
        return String();
    char buffer[1024];
    // A member a.txt of 5 bytes, stored with method 0 and CRC 0x1a2b, gives a.txt, 5, 5, 0 and
    // 00001a2b, separated by tabs. The CRC is padded to eight hex digits. Sizes go through a
    // signed 32-bit cast, so 3000000000 prints as -1294967296. snprintf keeps the text within the
    // buffer, terminator included.
    std::snprintf(buffer, sizeof(buffer), "%s\t%d\t%d\t%d\t%08x", record->mFilename.c_str(),
                  static_cast<std::int32_t>(record->mUncompressedSize),
                  static_cast<std::int32_t>(record->mCompressedSize),
                  static_cast<int>(record->mCompressMethod), static_cast<unsigned>(record->mCRC32));
    return String(buffer);
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
// The functions from here to the end of the namespace are what the script registrations below bind
// to. They take the object as first argument and add no checks, so the rules stay in the ZipObject
// methods.
bool zipOpenArchive(ZipObject* object, const char* filename, const char* accessMode)
{
    return object->openArchive(filename, accessMode);
}
void zipCloseArchive(ZipObject* object)
{
    object->closeArchive();
}
// Returned as SimObject, the type the script signature names. The result is null without an
// archive, when the member cannot be opened or when the wrapper cannot be registered.
SimObject* zipOpenFileForRead(ZipObject* object, const char* filename)
{
    return object->openFileForRead(filename);
}
SimObject* zipOpenFileForWrite(ZipObject* object, const char* filename)
{
    return object->openFileForWrite(filename);
}
// Takes any SimObject, since a script may pass whatever it holds; ZipObject::closeFile() sorts out
// the kinds.
void zipCloseFile(ZipObject* object, SimObject* stream)
{
    object->closeFile(stream);
}
bool zipAddFile(ZipObject* object, const char* filename, const char* pathInZip, bool replace)
{
    return object->addFile(filename, pathInZip, replace);
}
bool zipExtractFile(ZipObject* object, const char* pathInZip, const char* filename)
{
    return object->extractFile(pathInZip, filename);
}
bool zipDeleteFile(ZipObject* object, const char* pathInZip)
{
    return object->deleteFile(pathInZip);
}
std::int32_t zipGetFileEntryCount(ZipObject* object)
{
    return object->getFileEntryCount();
}
String zipGetFileEntry(ZipObject* object, std::int32_t index)
{
    return object->getFileEntry(index);
}
} // namespace

ENGINE_EXPORT_CREATE(ZipObject);
ENGINE_EXPORT_STATIC_GET_TYPE(ZipObject);

// The last argument is the default for accessMode, so a script that gives only a file name opens
// the archive for reading.
ENGINE_SCRIPT_METHOD(ZipObject, openArchive, zipOpenArchive,
                     "virtual bool openArchive( const char* filename, const char* accessMode )",
                     "@brief Open a zip archive for manipulation.\n\nOnce a zip archive is opened use the "
                     "various ZipObject methods for working with the files within the archive.  Be sure to "
                     "close the archive when you are done with it.\n\n@param filename The path and file "
                     "name of the zip archive to open.\n@param accessMode One of read, write or readwrite\n\n"
                     "@return True is the archive was successfully opened.\n\n@note If you wish to make any "
                     "changes to the archive, be sure to open it with a write or readwrite access mode.\n\n"
                     "@see closeArchive()",
                     "read");
ENGINE_SCRIPT_METHOD0(ZipObject, closeArchive, zipCloseArchive, "virtual void closeArchive()",
                      "@brief Close an already opened zip archive.\n\n@see openArchive()");
ENGINE_SCRIPT_METHOD(ZipObject, openFileForRead, zipOpenFileForRead,
                     "virtual SimObject* openFileForRead( const char* filename )",
                     "@brief Open a file within the zip archive for reading.\n\nBe sure to close the file "
                     "when you are done with it.\n\n@param filename The path and name of the file to open "
                     "within the zip archive.\n\n@return A standard StreamObject is returned for working "
                     "with the file.\n@note You must first open the zip archive before working with files "
                     "within it.\n\n@see closeFile()\n@see openArchive()");
ENGINE_SCRIPT_METHOD(ZipObject, openFileForWrite, zipOpenFileForWrite,
                     "virtual SimObject* openFileForWrite( const char* filename )",
                     "@brief Open a file within the zip archive for writing to.\n\nBe sure to close the file "
                     "when you are done with it.\n\n@param filename The path and name of the file to open "
                     "within the zip archive.\n\n@return A standard StreamObject is returned for working "
                     "with the file.\n@note You must first open the zip archive before working with files "
                     "within it.\n\n@see closeFile()\n@see openArchive()");
ENGINE_SCRIPT_METHOD(ZipObject, closeFile, zipCloseFile, "virtual void closeFile( SimObject* stream )",
                     "@brief Close a previously opened file within the zip archive.\n\n@param stream The "
                     "StreamObject of a previously opened file within the zip archive.\n\n@see "
                     "openFileForRead()\n@see openFileForWrite()");
// The trailing true is the default for replace, the last parameter. It applies to script calls
// only; ZipObject::addFile() declares none, so C++ callers must pass the value.
ENGINE_SCRIPT_METHOD(ZipObject, addFile, zipAddFile,
                     "virtual bool addFile( const char* filename, const char* pathInZip, bool replace )",
                     "@brief Add a file to the zip archive\n\n@param filename The path and name of the file "
                     "to add to the zip archive.\n@param pathInZip The path and name to be given to the file "
                     "within the zip archive.\n@param replace If a file already exists within the zip "
                     "archive at the same location as this new file, this parameter indicates if it should "
                     "be replaced.  By default, it will be replaced.\n@return True if the file was "
                     "successfully added to the zip archive.",
                     true);
ENGINE_SCRIPT_METHOD(ZipObject, extractFile, zipExtractFile,
                     "virtual bool extractFile( const char* pathInZip, const char* filename )",
                     "@brief Extact a file from the zip archive and save it to the requested location.\n\n"
                     "@param pathInZip The path and name of the file to be extracted within the zip "
                     "archive.\n@param filename The path and name to give the extracted file.\n\n@return "
                     "True if the file was successfully extracted.");
ENGINE_SCRIPT_METHOD(ZipObject, deleteFile, zipDeleteFile, "virtual bool deleteFile( const char* pathInZip )",
                     "@brief Deleted the given file from the zip archive\n\n@param pathInZip The path and "
                     "name of the file to be deleted from the zip archive.\n@return True of the file was "
                     "successfully deleted.\n\n@note Files that have been opened for writing within the zip "
                     "archive will not be deleted by this method.");
// Deleted members stay counted until the archive is closed, so a script can call deleteFile()
// inside a loop up to this count without the bound shrinking under it.
ENGINE_SCRIPT_METHOD0(ZipObject, getFileEntryCount, zipGetFileEntryCount, "virtual S32 getFileEntryCount()",
                      "@brief Get the number of files within the zip archive.\n\nUse getFileEntry() to "
                      "retrive information on each file within the archive.\n\n@return The number of files "
                      "within the zip archive.\n\n@note The returned count will include any files that have "
                      "been deleted from the archive using deleteFile().  To clear out all deleted files, "
                      "you must close and then open the zip archive again.\n\n@see getFileEntry()\n@see "
                      "deleteFile()");
// The fields keep the order of the format string in ZipObject::getFileEntry(), with the name first
// and the CRC last. Scripts pick them by position, so a new field belongs at the end.
ENGINE_SCRIPT_METHOD(ZipObject, getFileEntry, zipGetFileEntry, "virtual String getFileEntry( S32 index )",
                     "@brief Get information on the requested file within the zip archive.\n\nThis methods "
                     "provides five different pieces of information for the requested file:\n"
                     "<ul><li>filename - The path and name of the file within the zip archive</li>"
                     "<li>uncompressed size</li><li>compressed size</li><li>compression method</li>"
                     "<li>CRC32</li></ul>\nUse getFileEntryCount() to obtain the total number of files "
                     "within the archive.\n\n@param index The index of the file within the zip archive.  "
                     "Use getFileEntryCount() to determine the number of files.\n@return A tab delimited "
                     "list of information on the requested file, or an empty string if the file could not "
                     "be found.\n\n@see getFileEntryCount()");
