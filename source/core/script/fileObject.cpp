// FileObject: whole-file line reading and line writing for scripts.
#include "core/script/fileObject.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/util/path.h"

namespace
{
// Used twice below, by the class record and by the engine type description, so both show the same
// text.
constexpr const char* kFileObjectDoc =
    "@brief This class is responsible opening, reading, creating, and saving file contents.\n\nFileObject "
    "acts as the interface with OS level files.  You create a new FileObject and pass into it a file's "
    "path and name.  The FileObject class supports three distinct operations for working with files:\n\n"
    "<table border='1' cellpadding='1'><tr><th>Operation</th><th>FileObject Method</th><th>Description</th>"
    "</tr><tr><td>Read</td><td>openForRead()</td><td>Open the file for reading</td></tr><tr><td>Write</td>"
    "<td>openForWrite()</td><td>Open the file for writing</td></tr><tr><td>Append</td><td>openForAppend()"
    "</td><td>Open the file and prepare to write to the end of it</td></tr></table>\n\nBefore you may work "
    "with a file you need to use one of these three methods on your FileObject.\n\n@ingroup FileSystem";

// Counts the terminator too, so a peeked line of 600 characters comes back as its first 511.
// readLine has no such cap because it copies nothing.
constexpr std::uint32_t kPeekBufferSize = 512;

/// Script-relative names become full ones; an expansion that fails is the empty text.
void expandName(char (&expanded)[1024], const char* fileName)
{
    // A null name is expanded as the empty text. Callers never see the failure as such:
    // openWriteStream tests for the empty result, while openForRead passes it on and relies on the
    // file lookup giving nothing.
    if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), fileName ? fileName : ""))
        expanded[0] = 0;
}

// Initialised with a constant, so it already holds -1 when the constructor of the type object
// below receives its address.
std::int32_t gTypeFileObjectRefId = -1;
SimObjectRefConsoleBaseType<FileObject> gTypeFileObjectRef(&gTypeFileObjectRefId, "TypeFileObjectRef");
} // namespace

// The parent record is handed over by address. That address is valid even if SimObject's record,
// which is defined in another source file, has not been constructed yet.
ConcreteClassRep<FileObject> FileObject::sClassRep("FileObject", "TypeFileObject", &SimObject::sClassRep, "",
                                                   kFileObjectDoc);

const EngineTypeInfo* FileObject::staticGetType()
{
    // Built on the first call and kept, so each call gives the same pointer.
    // SimObject::staticGetType() is an argument of the constructor, so the parent's description
    // exists before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<FileObject, _Private::_ConcreteClassBase<FileObject>>>
        sType("FileObject", &EngineExportScope::root(), kFileObjectDoc, SimObject::staticGetType());
    return &*sType;
}

// The virtual way in: through a SimObject pointer it still gives the FileObject description,
// whereas staticGetType needs no object.
const EngineTypeInfo* FileObject::getType() const
{
    return staticGetType();
}

// Constructor and destructor are defined here and not in the header because the header only
// declares FileStream. The unique_ptr member needs the complete type wherever the object may have
// to delete it.
FileObject::FileObject() = default;
FileObject::~FileObject() = default;

// Returns the object to idle from whichever state it is in, and does no harm when it is idle
// already. The open methods rely on this to drop the previous file before they take a new one.
void FileObject::close()
{
    // Deleting the stream flushes and closes the file.
    mWriteStream.reset();
    // Pointers that readLine returned die with this array. Size and position go to zero along with
    // it, which keeps isEOF true while nothing is loaded.
    mLoadedText.reset();
    mLoadedSize = 0;
    mReadPosition = 0;
}

// Everything is gathered in locals and moved into the members only at the end, so a failure at any
// step leaves the object idle and never half loaded.
bool FileObject::openForRead(const char* fileName)
{
    char expanded[1024];
    expandName(expanded, fileName);
    // Comes before the lookup so that a file this object was just writing is flushed before it is
    // read back. It also means that the previous file is given up even when the new one cannot be
    // opened.
    close();

    Quenor::FS::FileRef file =
        Quenor::FS::getMountSystem().openFile(Quenor::Path(expanded), Quenor::FS::AccessMode::Read);
    if (!file)
        return false;
    // Kept in 64 bits until the range test has passed. Narrowed earlier, a file of 0x10000000A
    // bytes would look like one of 10 bytes and load in part.
    const std::uint64_t size = file->getSize();
    // The array holds size + 1 bytes, counted in 32 bits.
    if (size == 0 || size >= 0xFFFFFFFFull)
    {
        file->close();
        return false;
    }
    const auto byteCount = static_cast<std::uint32_t>(size);
    // The nothrow form turns a lack of memory into a plain false instead of an exception. The
    // array starts uninitialised; the full-length read and the terminator below fill every byte of
    // it.
    std::unique_ptr<char[]> text(new (std::nothrow) char[std::size_t(byteCount) + 1]);
    if (!text)
    {
        file->close();
        return false;
    }
    // The file is closed before the count is checked, so the short-read path needs no close of its
    // own, and the local unique_ptr frees the text.
    const std::uint32_t got = file->read(text.get(), byteCount);
    file->close();
    if (got != byteCount)
        return false;
    // The extra byte ends the last line when the file has no final line break; readLine writes no
    // terminator of its own in that case.
    text[byteCount] = 0;

    // From here nothing can fail, so the three members change together.
    mLoadedText = std::move(text);
    mLoadedSize = byteCount;
    mReadPosition = 0;
    return true;
}

bool FileObject::openForWrite(const char* fileName)
{
    return openWriteStream(fileName, false);
}

bool FileObject::openForAppend(const char* fileName)
{
    return openWriteStream(fileName, true);
}

// The common half of openForWrite and openForAppend, which differ only in the access mode chosen
// here.
bool FileObject::openWriteStream(const char* fileName, bool append)
{
    char expanded[1024];
    expandName(expanded, fileName);
    close();
    // Tested after close, so a name that could not be expanded still ends the previous session; no
    // stream is created for it.
    if (!expanded[0])
        return false;
    const auto mode = append ? Quenor::FS::AccessMode::WriteAppend : Quenor::FS::AccessMode::Write;
    // On success the caller owns the returned stream. The unique_ptr takes it over below, and
    // close later deletes it.
    FileStream* stream = FileStream::createAndOpen(String(expanded), mode);
    if (!stream)
        return false;
    // The position is then set to the stream's size. When a file of 120 bytes is opened for
    // appending, the first write lands at 120; a file just emptied has size 0 and starts there.
    mWriteStream.reset(stream);
    (void)mWriteStream->setPosition(mWriteStream->getStreamSize());
    return true;
}

// Takes the text "ab", CR, LF, "cd" (6 bytes) as follows: the first call finds LF at 3 and CR at
// 2, writes the zero at 2, moves the position to 4 and returns "ab". The second finds no line end,
// moves to 6 and returns "cd". A blank line gives the empty text as well, so loops must test isEOF
// and not the returned line.
const char* FileObject::readLine()
{
    if (!mLoadedText)
        return "";
    char* text = mLoadedText.get();
    char* const start = text + mReadPosition;
    char* const end = text + mLoadedSize;
    // The line ends at the first CR or LF, which is overwritten in place so
    // that the caller gets a pointer, not a copy. Two memchr passes (LF over
    // the rest, CR over the line) beat one byte loop looking for either.
    char* lineEnd = static_cast<char*>(std::memchr(start, '\n', std::size_t(end - start)));
    // Without an LF the rest of the text is the candidate line; a lone CR may still shorten it
    // below.
    if (!lineEnd)
        lineEnd = end;
    // Searching only up to the LF makes the earlier of the two characters win. The length may be
    // zero, at the end of the text or on a line that starts with LF, and memchr then finds
    // nothing.
    if (char* cr = static_cast<char*>(std::memchr(start, '\r', std::size_t(lineEnd - start))))
        lineEnd = cr;
    char* next = lineEnd;
    // At the end of the text there is nothing to overwrite, since the terminator set by
    // openForRead already stands there.
    if (lineEnd != end)
    {
        // Must be worked out before the next statement overwrites the CR. The test against end
        // keeps a CR that is the file's last byte from being paired with the terminator behind it.
        const bool crLf = *lineEnd == '\r' && lineEnd + 1 != end && lineEnd[1] == '\n';
        *lineEnd = 0;
        // Skipping both characters of a CR LF pair keeps the LF from being read as a blank line of
        // its own.
        next = lineEnd + (crLf ? 2 : 1);
    }
    // Never passes the loaded size, because the step of 2 is taken only when a second byte exists.
    // After a final line break the position equals the size, so no extra empty line follows.
    mReadPosition = static_cast<std::uint32_t>(next - text);
    return start;
}

// Copies instead of ending the line in place, since a zero written into the text here would cut
// the line for the readLine that follows. The zeros that readLine wrote lie behind the read
// position and are not met.
const char* FileObject::peekLine()
{
    char* buffer = Con::reserveReturnText(kPeekBufferSize);
    if (!buffer)
        return "";
    std::uint32_t copied = 0;
    if (mLoadedText)
    {
        const char* text = mLoadedText.get();
        // The limit leaves one byte for the terminator. The position is a local copy, so peeking
        // again gives the same line.
        for (std::uint32_t position = mReadPosition; position < mLoadedSize && copied < kPeekBufferSize - 1 &&
                                                     text[position] != '\r' && text[position] != '\n';
             ++position)
            buffer[copied++] = text[position];
    }
    // Also reached with nothing copied, which makes the result empty at the end of the text or
    // when no file is loaded.
    buffer[copied] = 0;
    return buffer;
}

void FileObject::writeLine(const char* text)
{
    if (!mWriteStream)
        return;
    mWriteStream->writeText(text);
    // The same pair on every platform. readLine takes it as a single line end, so a line without
    // breaks of its own reads back unchanged.
    mWriteStream->writeText("\r\n");
}

bool FileObject::flushWrites()
{
    if (!mWriteStream)
        return false;
    // The flush runs before the status is read, so an error it raises is counted too.
    const bool flushed = mWriteStream->flush();
    return flushed && mWriteStream->getStatus() == Stream::Ok;
}

void FileObject::writeObject(SimObject* object, const char* prepend)
{
    // Checked before the stream, so a missing object is reported even when no file is open, while
    // a missing stream stays silent.
    if (!object)
    {
        Con::printLine("FileObject::writeObject - Invalid Object!");
        return;
    }
    if (!mWriteStream)
        return;
    // The separator goes out before the definition. A caller's prepend replaces the line break and
    // is not added to it.
    mWriteStream->writeText(prepend && *prepend ? prepend : "\r\n");
    object->write(*mWriteStream, 0, 0);
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
// The functions from here on give each method the shape that the script bindings take: a free
// function with the object as its first parameter. They add no checks of their own, so every rule
// stays in the class.
bool fileOpenForRead(FileObject* object, const char* fileName)
{
    return object->openForRead(fileName);
}
bool fileOpenForWrite(FileObject* object, const char* fileName)
{
    return object->openForWrite(fileName);
}
bool fileOpenForAppend(FileObject* object, const char* fileName)
{
    return object->openForAppend(fileName);
}
bool fileIsEOF(FileObject* object)
{
    return object->isEOF();
}
const char* fileReadLine(FileObject* object)
{
    return object->readLine();
}
const char* filePeekLine(FileObject* object)
{
    return object->peekLine();
}
void fileWriteLine(FileObject* object, const char* text)
{
    object->writeLine(text);
}
void fileClose(FileObject* object)
{
    object->close();
}
void fileWriteObject(FileObject* object, SimObject* target, const char* prepend)
{
    object->writeObject(target, prepend);
}
} // namespace

ENGINE_EXPORT_CREATE(FileObject);
ENGINE_EXPORT_STATIC_GET_TYPE(FileObject);

ENGINE_SCRIPT_METHOD(FileObject, openForRead, fileOpenForRead,
                     "virtual bool openForRead( const char* filename )",
                     "@brief Open a specified file for reading\n\nThere is no limit as to what kind of file "
                     "you can read. Any format and data contained within is accessible, not just text\n\n"
                     "@param filename Path, name, and extension of file to be read\n\n@tsexample\n// Create "
                     "a file object for reading\n%fileRead = new FileObject();\n\n// Open a text file, if "
                     "it exists\n%result = %fileRead.OpenForRead(\"./test.txt\");\n@endtsexample\n\n@return "
                     "True if file was successfully opened, false otherwise\n");
ENGINE_SCRIPT_METHOD(FileObject, openForWrite, fileOpenForWrite,
                     "virtual bool openForWrite( const char* filename )",
                     "@brief Open a specified file for writing\n\nThere is no limit as to what kind of file "
                     "you can write. Any format and data is allowable, not just text\n\n@param filename "
                     "Path, name, and extension of file to write to\n\n@tsexample\n// Create a file object "
                     "for writing\n%fileWrite = new FileObject();\n\n// Open a file to write to, if it does "
                     "not exist it will be created\n%result = %fileWrite.OpenForWrite(\"./test.txt\");\n"
                     "@endtsexample\n\n@return True if file was successfully opened, false otherwise\n");
ENGINE_SCRIPT_METHOD(FileObject, openForAppend, fileOpenForAppend,
                     "virtual bool openForAppend( const char* filename )",
                     "@brief Open a specified file for writing, adding data to the end of the file\n\nThere "
                     "is no limit as to what kind of file you can write. Any format and data is allowable, "
                     "not just text. Unlike openForWrite(), which will erase an existing file if it is "
                     "opened, openForAppend() preserves data in an existing file and adds to it.\n\n@param "
                     "filename Path, name, and extension of file to append to\n\n@tsexample\n// Create a "
                     "file object for writing\n%fileWrite = new FileObject();\n\n// Open a file to write "
                     "to, if it does not exist it will be created\n// If it does exist, whatever we write "
                     "will be added to the end\n%result = %fileWrite.OpenForAppend(\"./test.txt\");\n"
                     "@endtsexample\n\n@return True if file was successfully opened, false otherwise\n");
// The form ending in 0 is used here for methods that take nothing besides the object. Testing
// isEOF before the first readLine works because openForRead refuses empty files, so a successful
// open has at least one byte to read.
ENGINE_SCRIPT_METHOD0(FileObject, isEOF, fileIsEOF, "virtual bool isEOF()",
                      "@brief Determines if the parser for this FileObject has reached the end of the "
                      "file\n\n@tsexample\n// Create a file object for reading\n%fileRead = new "
                      "FileObject();\n\n// Open a text file, if it exists\n%fileRead.OpenForRead(\"./"
                      "test.txt\");\n\n// Keep reading until we reach the end of the file\nwhile( "
                      "!%fileRead.isEOF() )\n{\n   %line = %fileRead.readline();\n   echo(%line);\n}\n\n// "
                      "Made it to the end\necho(\"Finished reading file\");\n@endtsexample\n\n@return True "
                      "if the parser has reached the end of the file, false otherwise\n");
ENGINE_SCRIPT_METHOD0(FileObject, readLine, fileReadLine, "virtual const char* readLine()",
                      "@brief Read a line from file.\n\nEmphasis on *line*, as in you cannot parse "
                      "individual characters or chunks of data.  There is no limitation as to what kind of "
                      "data you can read.\n\n@tsexample\n// Create a file object for reading\n%fileRead = "
                      "new FileObject();\n\n// Open a text file, if it exists\n%fileRead.OpenForRead(\"./"
                      "test.txt\");\n\n// Read in the first line\n%line = %fileRead.readline();\n\n// Print "
                      "the line we just read\necho(%line);\n@endtsexample\n\n@return String containing the "
                      "line of data that was just read\n");
ENGINE_SCRIPT_METHOD0(FileObject, peekLine, filePeekLine, "virtual const char* peekLine()",
                      "@brief Read a line from the file without moving the stream position.\n\nEmphasis on "
                      "*line*, as in you cannot parse individual characters or chunks of data.  There is no "
                      "limitation as to what kind of data you can read. Unlike readLine, the parser does "
                      "not move forward after reading.\n\n@tsexample\n// Create a file object for reading\n"
                      "%fileRead = new FileObject();\n\n// Open a text file, if it exists\n"
                      "%fileRead.OpenForRead(\"./test.txt\");\n\n// Peek the first line\n%line = "
                      "%fileRead.peekLine();\n\n// Print the line we just peeked\necho(%line);\n// If we "
                      "peek again...\n%line = %fileRead.peekLine();\n\n// We will get the same output as the "
                      "first time\n// since the stream did not move forward\necho(%line);\n@endtsexample\n\n"
                      "@return String containing the line of data that was just peeked\n");
ENGINE_SCRIPT_METHOD(FileObject, writeLine, fileWriteLine, "virtual void writeLine( const char* text )",
                     "@brief Write a line to the file, if it was opened for writing.\n\nThere is no limit as "
                     "to what kind of text you can write. Any format and data is allowable, not just text. "
                     "Be careful of what you write, as whitespace, current values, and literals will be "
                     "preserved.\n\n@param text The data we are writing out to file.\n\n@tsexample\n// "
                     "Create a file object for writing\n%fileWrite = new FileObject();\n\n// Open a file "
                     "to write to, if it does not exist it will be created\n"
                     "%fileWrite.OpenForWrite(\"./test.txt\");\n\n// Write a line to the text files\n"
                     "%fileWrite.writeLine(\"READ. READ CODE. CODE\");\n\n@endtsexample\n\n@return True if "
                     "file was successfully opened, false otherwise\n");
ENGINE_SCRIPT_METHOD0(FileObject, close, fileClose, "virtual void close()",
                      "@brief Close the file.\n\nIt is EXTREMELY important that you call this function when "
                      "you are finished reading or writing to a file. Failing to do so is not only a bad "
                      "programming practice, but could result in bad data or corrupt files. Remember: Open, "
                      "Read/Write, Close, Delete...in that order!\n\n@tsexample\n// Create a file object "
                      "for reading\n%fileRead = new FileObject();\n\n// Open a text file, if it exists\n"
                      "%fileRead.OpenForRead(\"./test.txt\");\n\n// Peek the first line\n%line = "
                      "%fileRead.peekLine();\n\n// Print the line we just peeked\necho(%line);\n\n// Close "
                      "the file when finished\n%fileWrite.close();\n\n// Cleanup the file object\n"
                      "%fileWrite.delete();\n@endtsexample\n\n");

// writeObject is script-only: an object named by text and an optional prepend.
namespace
{
// Holds the default of the last parameter, prepend; writeObject turns this empty text into CR LF.
// It needs a name of its own because its address is a template argument of the alias below.
const EngineAPI::DefaultsOf<&fileWriteObject>::Type gWriteObjectDefaults{""};
using WriteObjectScript = EngineAPI::ScriptMethod<&fileWriteObject, &gWriteObjectDefaults>;
// The smallest argument count is derived from the number of defaults, so scripts may leave out
// prepend. The record must stay below the defaults, because objects in one source file are
// initialised in the order they are defined.
ConsoleConstructor gWriteObjectRecord("FileObject", "writeObject", &WriteObjectScript::call,
                                      "FileObject.writeObject(SimObject, object prepend)@hide",
                                      WriteObjectScript::minArgs(gWriteObjectDefaults.mNumDefaultArgs),
                                      WriteObjectScript::maxArgs());
} // namespace
