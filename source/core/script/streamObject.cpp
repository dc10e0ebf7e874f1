// StreamObject and FileStreamObject: the script side of streams.
#include "core/script/streamObject.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"

namespace
{
constexpr const char* kStreamObjectDoc =
    "@brief Base class for working with streams.\n\nYou do not instantiate a StreamObject directly. Instead, "
    "it is used as part of a FileStreamObject and ZipObject to support working with uncompressed and "
    "compressed files respectively.";
constexpr const char* kFileStreamObjectDoc =
    "@brief A wrapper around StreamObject for parsing text and data from files.\n\nFileStreamObject inherits "
    "from StreamObject and provides some unique methods for working with strings. If you're looking for "
    "general file handling, you may want to use FileObject.";

// Room for 255 characters and a terminator, which matches the cap of 255 that writeString puts on
// what it writes. readLine, readSTString and readString all use it.
constexpr std::uint32_t kLineBufferSize = 256;
} // namespace

// Must stay above the FileStreamObject record: within one source file the order of definition is
// the order of construction, so the parent record is complete when the child's constructor
// receives its address.
ConcreteClassRep<StreamObject> StreamObject::sClassRep("StreamObject", "TypeStreamObject",
                                                       &SimObject::sClassRep, "", kStreamObjectDoc);
ConcreteClassRep<FileStreamObject> FileStreamObject::sClassRep("FileStreamObject", "TypeFileStreamObject",
                                                               &StreamObject::sClassRep, "",
                                                               kFileStreamObjectDoc);

namespace
{
// Both ids are initialised with constants, so they hold -1 before the constructors of the type
// objects below receive their addresses.
std::int32_t gTypeStreamObjectRefId = -1;
std::int32_t gTypeFileStreamObjectRefId = -1;
SimObjectRefConsoleBaseType<StreamObject> gTypeStreamObjectRef(&gTypeStreamObjectRefId,
                                                               "TypeStreamObjectRef");
SimObjectRefConsoleBaseType<FileStreamObject> gTypeFileStreamObjectRef(&gTypeFileStreamObjectRefId,
                                                                       "TypeFileStreamObjectRef");
} // namespace

// The description is a function-local static, built on the first call and the same pointer from
// then on, so other files may ask for it during their own start-up.
const EngineTypeInfo* StreamObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<StreamObject, _Private::_ConcreteClassBase<StreamObject>>>
        sType("StreamObject", &EngineExportScope::root(), kStreamObjectDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* StreamObject::getType() const
{
    return staticGetType();
}

// Asking for StreamObject's description as a constructor argument builds the chain from the top:
// SimObject first, then StreamObject, then this one.
const EngineTypeInfo* FileStreamObject::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<FileStreamObject, _Private::_ConcreteClassBase<FileStreamObject>>>
        sType("FileStreamObject", &EngineExportScope::root(), kFileStreamObjectDoc,
              StreamObject::staticGetType());
    return &*sType;
}

// Overrides the StreamObject version, so a FileStreamObject reached through a base pointer still
// reports its own type.
const EngineTypeInfo* FileStreamObject::getType() const
{
    return staticGetType();
}

// ---------------------------------------------------------------------------
// StreamObject

bool StreamObject::onAdd()
{
    // The stream must be attached before the object is registered. The refusal comes before the
    // base call, so SimObject::onAdd does none of its work for a rejected object.
    if (!mStream)
    {
        Con::errorLine("StreamObject::onAdd - StreamObject can not be instantiated from script.");
        return false;
    }
    return SimObject::onAdd();
}

// The empty text means that no stream is attached; it differs from "Closed", which is a status
// reported by a stream that is attached.
const char* StreamObject::getStatus() const
{
    if (!mStream)
        return "";
    // The switch has no default label, which lets compilers warn when a new status is not handled.
    // A value outside the listed ones falls through to "Invalid".
    switch (mStream->getStatus())
    {
    case Stream::Ok:
        return "Ok";
    case Stream::IOError:
        return "IOError";
    case Stream::EOS:
        return "EOS";
    case Stream::IllegalCall:
        return "IllegalCall";
    case Stream::Closed:
        return "Closed";
    case Stream::UnknownError:
        return "UnknownError";
    }
    return "Invalid";
}

// A missing stream counts as the end, so a script loop that runs until isEOS stops at once instead
// of turning forever. With a stream only the EOS status counts; IOError and Closed give false and
// have to be told apart through getStatus.
bool StreamObject::isEOS() const
{
    return !mStream || mStream->getStatus() == Stream::EOS;
}

// Gives 0 both without a stream and at the very start of one.
std::int32_t StreamObject::getPosition() const
{
    return mStream ? static_cast<std::int32_t>(mStream->getPosition()) : 0;
}

// The cast reverses the one in getPosition, so a position obtained there can be handed back
// unchanged. Without a stream the answer is false and nothing moves.
bool StreamObject::setPosition(std::int32_t position)
{
    return mStream && mStream->setPosition(static_cast<std::uint32_t>(position));
}

// As with getPosition, 0 does not tell an empty stream from a missing one.
std::int32_t StreamObject::getStreamSize()
{
    return mStream ? static_cast<std::int32_t>(mStream->getStreamSize()) : 0;
}

const char* StreamObject::readLine()
{
    if (!mStream)
        return "";
    // Reserved before the stream is touched, so when no buffer is to be had the position stays
    // where it was and the line can still be read later.
    char* buffer = Con::reserveReturnText(kLineBufferSize);
    if (!buffer)
        return "";
    // The stream is given the whole buffer size as its limit. FileObject::readLine, which returns
    // a pointer into loaded text, has no comparable cap.
    mStream->readLine(buffer, kLineBufferSize);
    return buffer;
}

void StreamObject::writeLine(const char* line)
{
    if (mStream)
        mStream->writeLine(line);
}

// Differs from readString in where the result lives: the text is entered in the string table and
// the returned pointer belongs to that entry, not to the shared result buffer.
const char* StreamObject::readSTString(bool caseSensitive)
{
    if (!mStream)
        return "";
    // A local array is enough because only the table's copy leaves the method.
    char buffer[kLineBufferSize];
    // Set before the read, whose result is not used, so that insert receives a terminated text
    // even when the read leaves the array alone.
    buffer[0] = 0;
    (void)mStream->readString(buffer);
    // caseSensitive is passed on to the table. When it is false, an entry that differs only in
    // case may be matched, and the returned spelling can then differ from the one in the stream.
    return StringTable::get().insert(buffer, caseSensitive).c_str();
}

// Result in the shared buffer, like readLine. A failed read and a stored empty string both come
// back as the empty text.
const char* StreamObject::readString()
{
    if (!mStream)
        return "";
    char* buffer = Con::reserveReturnText(kLineBufferSize);
    if (!buffer)
        return "";
    buffer[0] = 0;
    // A read that fails midway may have left part of the text in the buffer. Clearing it gives the
    // script either the whole string or nothing.
    if (!mStream->readString(buffer))
        buffer[0] = 0;
    return buffer;
}

const char* StreamObject::readLongString(std::int32_t maxLength)
{
    // A negative limit has to be refused before the cast to unsigned below, where -1 would become
    // 4294967295 and no longer limit anything.
    if (!mStream || maxLength < 0)
        return "";
    // The length field comes first; a stored length beyond what is left
    // cannot be read anyway, so the buffer is sized by what the stream can
    // still supply rather than by the caller's limit.
    const std::uint32_t size = mStream->getStreamSize();
    // Taken before the length field is read, which is why the size of that field is subtracted
    // from what is left.
    const std::uint32_t position = mStream->getPosition();
    // The comparison keeps the unsigned subtraction from wrapping to a huge value when the
    // position lies beyond the size.
    const std::uint32_t left = size > position ? size - position : 0;
    // With a size of 100 and a position of 60, 40 bytes are left and 36 of them can be text after
    // the 4-byte length. With 3 bytes left not even the length fits, and the supply is 0.
    const std::uint32_t supply =
        left > sizeof(std::uint32_t) ? left - std::uint32_t(sizeof(std::uint32_t)) : 0;
    // Continuing that case, a caller's limit of 1000 becomes 36 and the buffer takes 37 bytes; a
    // limit of 10 stays 10. Since maxLength is a signed 32-bit value, cap + 1 cannot overflow.
    const std::uint32_t cap = std::min(static_cast<std::uint32_t>(maxLength), supply);
    char* buffer = Con::reserveReturnText(cap + 1);
    if (!buffer)
        return "";
    buffer[0] = 0;
    // The read is given cap and not maxLength, because cap is what the buffer was sized for. On
    // failure the buffer is emptied, as in readString.
    if (!mStream->readLongString(cap, buffer))
        buffer[0] = 0;
    return buffer;
}

void StreamObject::writeLongString(std::int32_t maxLength, const char* text)
{
    // A negative limit writes nothing at all, not even a length, so the cast never sees one. The
    // limit comes before the text here, the reverse of writeString.
    if (mStream && maxLength >= 0)
        mStream->writeLongString(static_cast<std::uint32_t>(maxLength), text);
}

void StreamObject::writeString(const char* text, std::int32_t maxLength)
{
    // Out-of-range limits are pulled in, not refused: 300 and the script default of 256 both
    // become 255, and -5 becomes 0. The clamp works on the signed value, so it must come before
    // the cast.
    if (mStream)
        mStream->writeString(text, static_cast<std::uint32_t>(std::clamp(maxLength, 0, 255)));
}

bool StreamObject::copyFrom(SimObject* other)
{
    // A null object and one that is not a StreamObject both give null here and share one refusal.
    // Any derived class is accepted, so the source need not be a file.
    auto* source = dynamic_cast<StreamObject*>(other);
    if (!source || !source->mStream || !mStream)
        return false;
    // Reached only when both sides have a stream. The result is the stream's own answer.
    return mStream->copyFrom(source->mStream);
}

// ---------------------------------------------------------------------------
// FileStreamObject

FileStreamObject::~FileStreamObject()
{
    // Clears mStream while mFileStream still exists. The member is destroyed before the
    // StreamObject part, which would otherwise be left holding a pointer to a dead stream.
    close();
}

// The mode is checked first and the old file closed only afterwards: an unknown mode leaves the
// current file open and usable, whereas a valid mode with a file that cannot be opened leaves the
// object without a stream.
bool FileStreamObject::open(const char* fileName, const char* openMode)
{
    using Quenor::FS::AccessMode;
    // Names are stored in lower case, but the comparison ignores case, so "ReadWrite" and
    // "readwrite" pick the same entry. A new mode needs an entry here and a mention in the error
    // text below.
    static constexpr struct
    {
        const char* name;
        AccessMode mode;
    } kModes[] = {
        {"read", AccessMode::Read},
        {"write", AccessMode::Write},
        {"readwrite", AccessMode::ReadWrite},
        {"writeappend", AccessMode::WriteAppend},
    };
    // The whole name must match, so "readw" finds nothing. A null openMode is tested before
    // strcasecmp, which must not be given one, and ends up as an unknown mode.
    const auto* found = std::find_if(std::begin(kModes), std::end(kModes),
                                     [openMode](const auto& entry)
                                     { return openMode && strcasecmp(entry.name, openMode) == 0; });
    if (found == std::end(kModes))
    {
        Con::errorLine("FileStreamObject::open - Mode must be one of Read, Write, ReadWrite or WriteAppend.");
        return false;
    }

    char expanded[1024];
    // A null name is expanded as the empty text, and a failed expansion becomes empty as well.
    // Neither is refused here; the empty name goes on to the stream's open, whose answer decides.
    if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), fileName ? fileName : ""))
        expanded[0] = 0;
    // Detaches mStream as well as closing the file, so if the open below fails the inherited
    // methods see no stream and give their neutral answers.
    close();
    if (!mFileStream.open(String(expanded), found->mode))
        return false;
    // Attached only after a successful open. All the inherited reading and writing goes through
    // this pointer, which refers to a member, so there is nothing to delete.
    mStream = &mFileStream;
    return true;
}

// Runs whether or not a file is open, since open and the destructor call it without asking. Both
// steps belong together: isEOS, for one, goes by the pointer and would otherwise query the closed
// stream.
void FileStreamObject::close()
{
    mFileStream.close();
    mStream = nullptr;
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
// As with FileObject, these functions only forward to the object, in the form that the bindings
// below take. Null streams and odd limits are dealt with in the methods.
const char* streamGetStatus(StreamObject* object)
{
    return object->getStatus();
}
// Stands behind two script names, isEOS and isEOF, so a change here reaches both.
bool streamIsEOS(StreamObject* object)
{
    return object->isEOS();
}
std::int32_t streamGetPosition(StreamObject* object)
{
    return object->getPosition();
}
bool streamSetPosition(StreamObject* object, std::int32_t newPosition)
{
    return object->setPosition(newPosition);
}
std::int32_t streamGetStreamSize(StreamObject* object)
{
    return object->getStreamSize();
}
const char* streamReadLine(StreamObject* object)
{
    return object->readLine();
}
void streamWriteLine(StreamObject* object, const char* line)
{
    object->writeLine(line);
}
const char* streamReadSTString(StreamObject* object, bool caseSensitive)
{
    return object->readSTString(caseSensitive);
}
const char* streamReadString(StreamObject* object)
{
    return object->readString();
}
const char* streamReadLongString(StreamObject* object, std::int32_t maxLength)
{
    return object->readLongString(maxLength);
}
void streamWriteLongString(StreamObject* object, std::int32_t maxLength, const char* string)
{
    object->writeLongString(maxLength, string);
}
void streamWriteString(StreamObject* object, const char* string, std::int32_t maxLength)
{
    object->writeString(string, maxLength);
}
// Takes any SimObject, since a script can name any object; the check for a StreamObject is made in
// copyFrom.
bool streamCopyFrom(StreamObject* object, SimObject* other)
{
    return object->copyFrom(other);
}
// The mode stays text up to open, which alone knows the accepted names.
bool fileStreamOpen(FileStreamObject* object, const char* fileName, const char* openMode)
{
    return object->open(fileName, openMode);
}
void fileStreamClose(FileStreamObject* object)
{
    object->close();
}
} // namespace

ENGINE_EXPORT_CREATE(StreamObject);
ENGINE_EXPORT_STATIC_GET_TYPE(StreamObject);
ENGINE_EXPORT_CREATE(FileStreamObject);
ENGINE_EXPORT_STATIC_GET_TYPE(FileStreamObject);

ENGINE_SCRIPT_METHOD0(
    StreamObject, getStatus, streamGetStatus, "virtual const char* getStatus()",
    "@brief Gets a printable string form of the stream's status\n\n@tsexample\n// Create a "
    "file stream object for reading\n%fsObject = new FileStreamObject();\n\n// Open a file "
    "for reading\n%fsObject.open(\"./test.txt\", \"read\");\n\n// Get the status and print "
    "it\n%status = %fsObject.getStatus();\necho(%status);\n\n// Always remember to close a "
    "file stream when finished\n%fsObject.close();\n@endtsexample\n\n@return String "
    "containing status constant, one of the following:\n\n\tOK - Stream is active and no "
    "file errors\n\n\tIOError - Something went wrong during read or writing the stream\n\n\t"
    "EOS - End of Stream reached (mostly for reads)\n\n\tIllegalCall - An unsupported "
    "operation used.  Always w/ accompanied by AssertWarn\n\n\tClosed - Tried to operate "
    "on a closed stream (or detached filter)\n\n\tUnknownError - Catch all for an error of "
    "some kind\n\n\tInvalid - Entire object is invalid\n\n");
ENGINE_SCRIPT_METHOD0(StreamObject, isEOS, streamIsEOS, "virtual bool isEOS()",
                      "@brief Tests if the stream has reached the end of the file\n\nThis is an alternative "
                      "name for isEOF. Both functions are interchangeable. This simply exists for those who "
                      "are familiar with some C++ file I/O standards.\n\n@return True if the parser has "
                      "reached the end of the file, false otherwise\n\n@see isEOF()");
// Bound to the same function as isEOS, so the two names cannot drift apart.
ENGINE_SCRIPT_METHOD0(StreamObject, isEOF, streamIsEOS, "virtual bool isEOF()",
                      "@brief Tests if the stream has reached the end of the file\n\nThis is an alternative "
                      "name for isEOS. Both functions are interchangeable.\n\n@return True if the parser has "
                      "reached the end of the file, false otherwise\n\n@see isEOS()");
ENGINE_SCRIPT_METHOD0(StreamObject, getPosition, streamGetPosition, "virtual S32 getPosition()",
                      "@brief Gets the position in the stream\n\nThe easiest way to visualize this is to "
                      "think of a cursor in a text file. If you have moved the cursor by five characters, "
                      "the current position is 5.\n\n@return (integer) Number of bytes which stream has "
                      "parsed so far, null terminators, file endings, etc.\n");
ENGINE_SCRIPT_METHOD(
    StreamObject, setPosition, streamSetPosition, "virtual bool setPosition( S32 newPosition )",
    "@brief Gets the position in the stream\n\n@param newPosition Number of bytes to move the "
    "cursor to in the stream\n\n@return True if the position was set, false otherwise\n");
ENGINE_SCRIPT_METHOD0(
    StreamObject, getStreamSize, streamGetStreamSize, "virtual S32 getStreamSize()",
    "@brief Gets the size of the stream\n\n@return Number of bytes in the stream, including "
    "null terminators, file endings, etc.\n");
ENGINE_SCRIPT_METHOD0(
    StreamObject, readLine, streamReadLine, "virtual const char* readLine()",
    "@brief Read a line from the stream.\n\nEmphasis on *line*, as in you cannot parse "
    "individual characters or chunks of data. There is no limitation as to what kind of "
    "data you can read.\n\n@return String containing the line of data that was just read\n");
ENGINE_SCRIPT_METHOD(StreamObject, writeLine, streamWriteLine, "virtual void writeLine( const char* line )",
                     "@brief Write a line to the stream, if it was opened for writing.\n\nThere is no "
                     "limit as to what kind of data you can write. Any format and data is allowable, not "
                     "just text. Be careful of what you write, as whitespace, current values, and literals "
                     "will be preserved.\n\n@param line The data we are writing out to file.\n");
// The trailing false is the default for caseSensitive, so a script that leaves the argument out
// gets a match that ignores case.
ENGINE_SCRIPT_METHOD(StreamObject, readSTString, streamReadSTString,
                     "virtual const char* readSTString( bool caseSensitive )",
                     "@brief Read in a string and place it on the string table.\n\n@param caseSensitive "
                     "If false then case will not be taken into account when attempting to match the read "
                     "in string with what is already in the string table.\n\n@return The string that was "
                     "read from the stream.\n",
                     false);
ENGINE_SCRIPT_METHOD0(StreamObject, readString, streamReadString, "virtual const char* readString()",
                      "@brief Read a string up to a maximum of 256 characters\n\n@return The string that "
                      "was read from the stream.\n");
// No default is given for maxLength, so the script has to state a limit; a generous one costs no
// memory, because the method cuts it to what the stream still holds.
ENGINE_SCRIPT_METHOD(StreamObject, readLongString, streamReadLongString,
                     "virtual const char* readLongString( S32 maxLength )",
                     "@brief Read in a string up to the given maximum number of characters.\n\n@param "
                     "maxLength The maximum number of characters to read in.\n\n@return The string that was "
                     "read from the stream.\n");
ENGINE_SCRIPT_METHOD(StreamObject, writeLongString, streamWriteLongString,
                     "virtual void writeLongString( S32 maxLength, const char* string )",
                     "@brief Writes a string to the stream with a maximum length.\n\n@param maxLength The "
                     "maximum length of the string to write.\n@param string The string to write out to the "
                     "stream.\n");
// The default of 256 is one more than writeString lets through, so leaving out maxLength means a
// limit of 255.
ENGINE_SCRIPT_METHOD(StreamObject, writeString, streamWriteString,
                     "virtual void writeString( const char* string, S32 maxLength )",
                     "@brief Writes a string to the stream.\n\n@param string The string to write out to the "
                     "stream\n@param maxLength The maximum string length to write out to the stream\n",
                     256);
ENGINE_SCRIPT_METHOD(StreamObject, copyFrom, streamCopyFrom, "virtual bool copyFrom( SimObject* other )",
                     "@brief Copy from another StreamObject into this StreamObject\n\n@param other The "
                     "StreamObject to copy from.\n\n@return True if the copy was successful.\n");

// Registered on FileStreamObject only, as is close: a plain StreamObject has no way to attach a
// stream from script.
ENGINE_SCRIPT_METHOD(FileStreamObject, open, fileStreamOpen,
                     "virtual bool open( const char* filename, const char* openMode )",
                     "@brief Open a file for reading, writing, reading and writing, or appending\n\nUsing "
                     "\"Read\" for the open mode allows you to parse the contents of file, but not making "
                     "modifications. \"Write\" will create a new file if it does not exist, or erase the "
                     "contents of an existing file when opened. Write also allows you to modify the "
                     "contents of the file.\n\n\"ReadWrite\" will provide the ability to parse data (read "
                     "it in) and manipulate data (write it out) interchangeably. Keep in mind the stream can "
                     "move during each operation. Finally, \"WriteAppend\" will open a file if it exists, "
                     "but will not clear the contents. You can write new data starting at the end of the "
                     "files existing contents.\n\n@param filename Name of file to open\n@param openMode One "
                     "of \"Read\", \"Write\", \"ReadWrite\" or \"WriteAppend\"\n\n@return True if the file "
                     "was successfully opened, false if something went wrong\n");
ENGINE_SCRIPT_METHOD0(FileStreamObject, close, fileStreamClose, "virtual void close()",
                      "@brief Close the file. You can no longer read or write to it unless you open it "
                      "again.\n");
