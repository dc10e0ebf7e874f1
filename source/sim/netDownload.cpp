// File transfer over a connection: the client's requests for missing files,
// the server's chunked answers over the ordered event stream (32 chunks in
// flight), and the client's saving of each finished file.
//
// Only names relative to the game folder travel either way; a peer can
// neither read nor write anything outside it. A server sends only files
// whose real path (links resolved) lies below the game folder and whose name
// matches a pattern of "$pref::Net::DownloadableFiles".
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/bitStream.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/strings/stringFunctions.h"
#include "core/util/path.h"
#include "platform/platformTime.h"
#include "sim/fileDownloadEvents.h"
#include "sim/netConnection.h"

namespace
{
/// Root every transferred name is resolved under.
constexpr const char* kDownloadRoot = "game:/";
/// Default of the largest file a client accepts, in bytes.
constexpr std::int32_t kDefaultMaxDownloadSize = 16 * 1024 * 1024;
/// Default of the files a server sends: content, never scripts or settings.
constexpr const char* kDefaultDownloadableFiles = "*.png\t*.jpg\t*.jpeg\t*.dds\t*.bmp\t*.tga\t*.gif\t"
                                                  "*.dts\t*.dsq\t*.dae\t*.dif\t*.ter\t*.wav\t*.ogg\t*.ttf";

// Accepts "true" in any letter case or a number other than zero: "1" and "0.5" are on, while "0",
// "yes" and an unset variable are off.
bool isTransferSwitchOn(const char* name)
{
    const char* text = Con::getVariableText(name);
    if (!text || !*text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    return std::atof(text) != 0.0;
}

// An unset or empty preference gives the 16777216 byte default. Zero, a negative number or a text
// without leading digits gives 0, which lets just empty files through.
std::uint32_t maxTransferSize()
{
    const char* text = Con::getVariableText("$pref::Net::MaxDownloadSize");
    if (!text || !*text)
        return kDefaultMaxDownloadSize;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

// Turns "art/a.png" into "game:/art/a.png". It does no checking, so callers test the name with
// isTransferableFileName first.
String transferPath(const char* fileName)
{
    String path(kDownloadRoot);
    path += fileName;
    return path;
}

/// True when the name's real path (links resolved, also for the part that
/// does not exist yet) lies below the game folder's. A folder that is no
/// native one (an archive, memory) holds no links: always true there.
bool staysInsideGameFolder(const char* fileName)
{
    Quenor::Path root;
    Quenor::Path file;
    if (!Quenor::FS::getNativePath(Quenor::Path(kDownloadRoot), root))
        return true;
    std::error_code error;
    const std::filesystem::path realRoot = std::filesystem::canonical(root.getFullPath().c_str(), error);
    if (error)
        return true;
    if (!Quenor::FS::getNativePath(Quenor::Path(transferPath(fileName)), file))
        return false;
    const std::filesystem::path realFile =
        std::filesystem::weakly_canonical(file.getFullPath().c_str(), error);
    if (error)
        return false;
    // Compares whole path components, not characters. With the root /srv/game, the file
    // /srv/game/art/a.png uses up the root and leaves "art", so it passes; /srv/gamedata/a.png
    // differs at the second name and fails. The root itself fails too, as nothing is left after
    // it.
    const auto [rootEnd, fileAt] =
        std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
    return rootEnd == realRoot.end() && fileAt != realFile.end();
}

/// Why a server may not send the file, or null when it may.
const char* refusalReason(const char* fileName)
{
    const char* patterns = Con::getVariableText("$pref::Net::DownloadableFiles");
    if (!patterns || !*patterns)
        patterns = kDefaultDownloadableFiles;
    // The pattern test comes first because it works on the name alone, while the next one has to
    // ask the file system.
    if (!matchAnyPattern(patterns, fileName, false))
        return "it matches no pattern of $pref::Net::DownloadableFiles";
    if (!staysInsideGameFolder(fileName))
        return "its real path lies outside the game folder";
    return nullptr;
}

// Reports progress to the script function onFileChunkReceived as texts. It is raised for chunks
// that leave the file incomplete; the last chunk goes on to saving instead. Sixteen characters
// hold the largest 32-bit number, which has ten digits.
void raiseFileChunkReceived(const char* fileName, std::uint32_t received, std::uint32_t size)
{
    char receivedText[16];
    char sizeText[16];
    std::snprintf(receivedText, sizeof(receivedText), "%u", received);
    std::snprintf(sizeText, sizeof(sizeText), "%u", size);
    const char* argv[] = {"onFileChunkReceived", fileName, receivedText, sizeText};
    Con::executeFunctionTexts(4, argv);
}
} // namespace

// Tests the text of the name alone, without touching the disk, and serves both sides: the client
// before asking and saving, the server before opening.
bool NetConnection::isTransferableFileName(const char* fileName)
{
    if (!fileName || !*fileName || std::strlen(fileName) > MaxFileNameLength)
        return false;
    // Refuses rooted names and a colon anywhere, which could name a drive or another mount instead
    // of a place below the game folder.
    if (fileName[0] == '/' || fileName[0] == '\\' || std::strchr(fileName, ':'))
        return false;
    // No component may climb out of the folder.
    const char* start = fileName;
    while (true)
    {
        const char* end = start;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        // Refuses a component that is exactly "..", so "a/../b" fails but "a..b" passes. The test
        // stands before the end-of-text check so that a closing component, as in "art/..", is
        // caught too.
        if (end - start == 2 && start[0] == '.' && start[1] == '.')
            return false;
        if (!*end)
            return true;
        start = end + 1;
    }
}

// A null name is stored as an empty text, which requestFiles later drops because
// isTransferableFileName refuses it.
void NetConnection::addMissingFile(const char* fileName)
{
    mMissingFileList.push_back(String(fileName ? fileName : ""));
}

// ---- Client --------------------------------------------------------------------

void NetConnection::requestFiles()
{
    // With downloads switched off, the loop below drops each name in turn and the step ends at
    // once through onFileDownloadSegmentDone.
    const bool neverDownload = isTransferSwitchOn("$NetConnection::neverDownloadFiles");
    while (!mMissingFileList.empty())
    {
        const char* name = mMissingFileList.front().c_str();
        // The loop stops at the first name worth asking for. Names behind it are not examined yet;
        // they get their turn when they reach the front.
        if (!neverDownload && isTransferableFileName(name) && !Quenor::FS::isFile(transferPath(name)))
            break;
        mMissingFileList.erase(mMissingFileList.begin());
    }
    if (mMissingFileList.empty())
    {
        onFileDownloadSegmentDone();
        return;
    }
    mFileRequestOutstanding = true;
    // Must use the same cap as the FileDownloadRequestEvent constructor, because
    // handleNextFileRequest drops this many names as answered.
    mRequestedFileCount =
        static_cast<std::uint32_t>(std::min<std::size_t>(mMissingFileList.size(), MaxFileNamesPerRequest));
    queueNetEvent(new FileDownloadRequestEvent(mMissingFileList));
}

void NetConnection::handleNextFileRequest()
{
    // Without a request of ours outstanding the message is a repeat (a
    // server refusing uploads sends one per name).
    if (!mFileRequestOutstanding)
        return;
    // Names the server answered with an empty chunk have already left both the list and the count.
    // If three names were asked for and one was answered that way, two remain to drop here. The
    // smaller of the two numbers keeps the erase within the list.
    const std::size_t drop = std::min<std::size_t>(mRequestedFileCount, mMissingFileList.size());
    mMissingFileList.erase(mMissingFileList.begin(),
                           mMissingFileList.begin() + static_cast<std::ptrdiff_t>(drop));
    mFileRequestOutstanding = false;
    mRequestedFileCount = 0;
    requestFiles();
}

void NetConnection::beginFileDownload(std::uint32_t size)
{
    // Clears a transfer that was still running, so its offset and bytes cannot mix with the new
    // file.
    releaseDownload();
    // The size is checked before the buffer is resized, so an announced size above the limit costs
    // no memory. A missing-file name must also exist, since the front entry decides where the data
    // is saved.
    if (size > maxTransferSize() || mMissingFileList.empty())
    {
        setLastErrorText("Invalid file chunk from server.");
        return;
    }
    mCurrentFileBufferSize = size;
    mCurrentFileBufferOffset = 0;
    mReceivingFile = true;
    mCurrentFileBuffer.resize(size);
    // An empty file gets no chunk: it is complete now.
    if (size == 0)
        receiveFileChunk(nullptr, 0);
}

void NetConnection::releaseDownload()
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity of a
    // large file.
    std::vector<std::uint8_t>().swap(mCurrentFileBuffer);
    mCurrentFileBufferSize = 0;
    mCurrentFileBufferOffset = 0;
    mReceivingFile = false;
}

// Ends both roles at once: the file this side was sending from and the buffer it was receiving
// into.
void NetConnection::endFileTransfer()
{
    delete mCurrentDownloadingFile;
    mCurrentDownloadingFile = nullptr;
    releaseDownload();
}

// Appends a chunk to the buffer and, once the announced size is reached, saves the file under the
// front name of mMissingFileList and asks for the next. A chunk carries no name, so the list order
// must match the order of the server's answers.
void NetConnection::receiveFileChunk(const std::uint8_t* data, std::uint32_t size)
{
    // Size 0 has two meanings. While an empty file is being received it completes that file;
    // otherwise it is the server's answer that it will not send the front name.
    if (size == 0 && !(mReceivingFile && mCurrentFileBufferSize == 0))
    {
        // The server has no such file.
        releaseDownload();
        // The front name goes and the request stays outstanding, because the server goes on to the
        // next name of the same request.
        if (!mMissingFileList.empty())
            mMissingFileList.erase(mMissingFileList.begin());
        if (mRequestedFileCount)
            --mRequestedFileCount;
        return;
    }
    // The sum is made in 64 bits because in 32 bits it could wrap: 4294967000 + 500 would become
    // 204 and pass the test.
    if (!mReceivingFile || mMissingFileList.empty() ||
        static_cast<std::uint64_t>(mCurrentFileBufferOffset) + size > mCurrentFileBufferSize)
    {
        setLastErrorText("Invalid file chunk from server.");
        return;
    }
    if (size)
        std::memcpy(mCurrentFileBuffer.data() + mCurrentFileBufferOffset, data, size);
    mCurrentFileBufferOffset += size;

    // A copy, so the name does not depend on the list while the script function runs.
    const String name = mMissingFileList.front();
    if (mCurrentFileBufferOffset < mCurrentFileBufferSize)
    {
        raiseFileChunkReceived(name.c_str(), mCurrentFileBufferOffset, mCurrentFileBufferSize);
        return;
    }

    Con::printLine("Saving file %s.", printablePeerText(name.c_str()).c_str());
    // The place is checked again just before writing, since links on the disk may have changed
    // since the request was made.
    if (!isTransferableFileName(name.c_str()) || !staysInsideGameFolder(name.c_str()))
    {
        setLastErrorText("Couldn't open file downloaded by server.");
        return;
    }
    // A failed write never leaves a partial file under the real name.
    const String path = transferPath(name.c_str());
    if (!SafeFileWrite::writeFile(path, mCurrentFileBuffer.data(), mCurrentFileBufferSize))
    {
        setLastErrorText("Couldn't open file downloaded by server.");
        return;
    }
    // The server stops at the first file it sends and leaves the later names of the request
    // unanswered. The request therefore counts as finished, and requestFiles asks again for the
    // rest.
    mMissingFileList.erase(mMissingFileList.begin());
    mFileRequestOutstanding = false;
    mRequestedFileCount = 0;
    ++mNumDownloadedFiles;
    // Must follow the write, which still reads the buffer, and come before requestFiles, which may
    // end the whole download step.
    releaseDownload();
    requestFiles();
}

// ---- Server --------------------------------------------------------------------

bool NetConnection::sendFile(const char* fileName)
{
    if (isTransferSwitchOn("$NetConnection::neverUploadFiles"))
    {
        // No chunk is queued here, so the client's list is shortened by handleNextFileRequest
        // instead.
        sendConnectionMessage(MsgNextFileRequest, 0, 0);
        return false;
    }
    // A name that is not transferable skips this block and gets the "No such file" answer below.
    if (isTransferableFileName(fileName))
        if (const char* reason = refusalReason(fileName))
        {
            mPeerLines.errorLine(Platform::getVirtualMilliseconds(), "Refused to send file '%s': %s.",
                                 printablePeerText(fileName).c_str(), reason);
            // The empty chunk makes the client drop the name at the front of its list, which keeps
            // both sides at the same name.
            queueNetEvent(new FileChunkEvent(nullptr, 0));
            return false;
        }
    FileStream* file = isTransferableFileName(fileName)
                           ? FileStream::createAndOpen(transferPath(fileName), Quenor::FS::AccessMode::Read)
                           : nullptr;
    if (!file)
    {
        mPeerLines.printLine(Platform::getVirtualMilliseconds(), "No such file '%s'.",
                             printablePeerText(fileName).c_str());
        queueNetEvent(new FileChunkEvent(nullptr, 0));
        return false;
    }
    mPeerLines.printLine(Platform::getVirtualMilliseconds(), "Sending file '%s'.",
                         printablePeerText(fileName).c_str());
    // A new request replaces a transfer still in progress; the connection owns the stream and has
    // to delete the old one.
    delete mCurrentDownloadingFile;
    mCurrentDownloadingFile = file;
    // The server counts its reading progress in the same two fields that the client uses for its
    // receive buffer.
    mCurrentFileBufferSize = file->getStreamSize();
    mCurrentFileBufferOffset = 0;
    // The size has to be sent ahead of the chunks, because the client rejects data while no file
    // has been begun.
    sendConnectionMessage(MsgFileSize, mCurrentFileBufferSize, 0);
    // Fills the window; after that each notifyDelivered queues one more chunk. For a short file
    // the extra calls find nothing left and return.
    for (std::uint32_t i = 0; i < FileChunksInFlight; ++i)
        sendNextFileChunk();
    return true;
}

void NetConnection::sendNextFileChunk()
{
    const std::uint32_t size = std::min(MaxFileChunkBytes, mCurrentFileBufferSize - mCurrentFileBufferOffset);
    // Reached once the file is used up, and again for the chunks still in flight at that moment.
    // Deleting the null pointer on those later calls does nothing.
    if (size == 0 || !mCurrentDownloadingFile)
    {
        delete mCurrentDownloadingFile;
        mCurrentDownloadingFile = nullptr;
        return;
    }
    // A local buffer is enough because the FileChunkEvent constructor copies the bytes.
    std::uint8_t buffer[MaxFileChunkBytes];
    if (!mCurrentDownloadingFile->read(size, buffer))
    {
        // The file shrank under us: what is left of it goes as zeros, so the
        // client still receives the size it was promised.
        std::memset(buffer, 0, size);
    }
    // Advances after a failed read as well, so the chunks still add up to the announced size.
    mCurrentFileBufferOffset += size;
    queueNetEvent(new FileChunkEvent(buffer, size));
}

// ---- The events ----------------------------------------------------------------

ConcreteClassRep<FileDownloadRequestEvent> FileDownloadRequestEvent::sClassRep(
    "FileDownloadRequestEvent", "TypeFileDownloadRequestEvent", nullptr, "",
    "@brief Used by NetConnection for transmitting requests to obtain files from server during loading.\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal",
    AbstractClassRep::GameGroupMask, AbstractClassRep::NetEventKind, NetEvent::DirAny);

ConcreteClassRep<FileChunkEvent> FileChunkEvent::sClassRep(
    "FileChunkEvent", "TypeFileChunkEvent", nullptr, "",
    "@brief Used by NetConnection for sending/receiving chunks of data.\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal",
    AbstractClassRep::GameGroupMask, AbstractClassRep::NetEventKind, NetEvent::DirAny);

// Built on first use, after the record of NetEvent, its parent, which is fetched as an argument.
const EngineTypeInfo* FileDownloadRequestEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<FileDownloadRequestEvent, _Private::_ConcreteClassBase<FileDownloadRequestEvent>>>
        sType("FileDownloadRequestEvent", &EngineExportScope::root(), sClassRep.getDescription(),
              NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* FileDownloadRequestEvent::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* FileChunkEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<FileChunkEvent, _Private::_ConcreteClassBase<FileChunkEvent>>>
        sType("FileChunkEvent", &EngineExportScope::root(), sClassRep.getDescription(),
              NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* FileChunkEvent::getType() const
{
    return staticGetType();
}

FileDownloadRequestEvent::FileDownloadRequestEvent(const std::vector<String>& names)
{
    // Names beyond the cap are left out, not refused; requestFiles keeps them in its list for a
    // later request.
    const std::size_t count = std::min<std::size_t>(names.size(), NetConnection::MaxFileNamesPerRequest);
    for (std::size_t i = 0; i < count; ++i)
    {
        const char* text = names[i].c_str();
        // Cuts each name to the length that pack passes to writeString as its limit.
        mFileNames.emplace_back(text,
                                std::min<std::size_t>(std::strlen(text), NetConnection::MaxFileNameLength));
    }
}

void FileDownloadRequestEvent::pack(NetConnection*, BitStream* stream)
{
    // The count goes first, in the same range that unpack reads; a different bound on one side
    // would shift the bits that follow.
    stream->writeRangedValue(static_cast<std::uint32_t>(mFileNames.size()), 0,
                             NetConnection::MaxFileNamesPerRequest);
    for (const std::string& name : mFileNames)
        stream->writeString(name.c_str(), NetConnection::MaxFileNameLength);
}

void FileDownloadRequestEvent::unpack(NetConnection*, BitStream* stream)
{
    const std::uint32_t count = stream->readRangedValue(0, NetConnection::MaxFileNamesPerRequest);
    mFileNames.clear();
    char buffer[256];
    // Stops at the first stream error, so a cut-off packet does not add names up to its claimed
    // count.
    for (std::uint32_t i = 0; i < count && !stream->hasError(); ++i)
    {
        // Leaves an empty text in the buffer if the read stores nothing, instead of the previous
        // name.
        buffer[0] = '\0';
        stream->readString(buffer);
        mFileNames.emplace_back(buffer);
    }
}

void FileDownloadRequestEvent::process(NetConnection* connection)
{
    // Files go from a server to its clients only: a server that asks a
    // client for its files gets none of them.
    if (connection->isConnectionToServer())
    {
        NetConnection::setLastErrorText("Invalid Packet. (invalid direction)");
        return;
    }
    for (const std::string& name : mFileNames)
    {
        // Tries the names in order and stops at the first one whose transfer starts, so one
        // request yields at most one file.
        if (connection->sendFile(name.c_str()))
            return;
    }
    // Reached when no name led to a transfer, or the request was empty; it lets the client move on
    // to its next names.
    connection->sendConnectionMessage(NetConnection::MsgNextFileRequest, 0, 0);
}

// Keeps its own copy of the data. Null with size 0 builds the empty chunk that sendFile uses as a
// refusal.
FileChunkEvent::FileChunkEvent(const std::uint8_t* data, std::uint32_t size)
{
    mChunkSize = std::min(size, NetConnection::MaxFileChunkBytes);
    if (data && mChunkSize)
        std::memcpy(mData, data, mChunkSize);
}

void FileChunkEvent::pack(NetConnection*, BitStream* stream)
{
    stream->writeRangedValue(mChunkSize, 0, NetConnection::MaxFileChunkBytes);
    stream->write(mChunkSize, mData);
}

void FileChunkEvent::unpack(NetConnection*, BitStream* stream)
{
    mChunkSize = stream->readRangedValue(0, NetConnection::MaxFileChunkBytes);
    // The size comes from the peer and sets how many bytes are read into mData, so it is checked
    // again before the read.
    if (mChunkSize > NetConnection::MaxFileChunkBytes)
    {
        NetConnection::setLastErrorText("Invalid file chunk from server.");
        mChunkSize = 0;
        return;
    }
    // After a failed read the size is 0, so partly filled data is not taken for file content.
    if (!stream->read(mChunkSize, mData))
        mChunkSize = 0;
}

void FileChunkEvent::process(NetConnection* connection)
{
    connection->receiveFileChunk(mData, mChunkSize);
}

// Keeps the window full: each finished chunk makes room for the next. The delivery result is
// ignored.
void FileChunkEvent::notifyDelivered(NetConnection* connection, bool)
{
    // A connection that is going away must not have new chunks queued on it.
    if (!connection->isRemoved() && !connection->isBeingRemoved())
        connection->sendNextFileChunk();
}

ENGINE_EXPORT_CREATE(FileDownloadRequestEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(FileDownloadRequestEvent);
ENGINE_EXPORT_CREATE(FileChunkEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(FileChunkEvent);
