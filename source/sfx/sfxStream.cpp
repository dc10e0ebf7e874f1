// File stream base with the sound file registry, and the memory stream.
#include "sfx/sfxStream.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "core/mountSystem.h"
#include "core/resource.h"
#include "core/stream/fileStream.h"
#include "core/stream/stream.h"

namespace
{
// The extension includes its dot: baseOf() compares it with the text from the dot onwards, and
// openFile() appends it without adding one.
struct FileType
{
    String extension;
    SFXFileStream::Factory factory;
};

/// Why the last header read on this thread was refused.
thread_local String tRefusal;

std::vector<FileType>& fileTypes()
{
    static std::vector<FileType> sTypes;
    return sTypes;
}

/// The path without its extension when that extension is registered.
String baseOf(const String& path)
{
    const char* text = path.c_str();
    const char* dot = std::strrchr(text, '.');
    // A dot followed by a slash belongs to a directory, as in "music.old/theme", and is not an
    // extension.
    if (!dot || std::strchr(dot, '/'))
        return path;
    // Letter case is ignored. An unregistered ending is kept as part of the name, so "theme.v2"
    // stays whole and gets an extension appended.
    for (const FileType& type : fileTypes())
        if (strcasecmp(dot, type.extension.c_str()) == 0)
            return String(text, static_cast<std::uint32_t>(dot - text));
    return path;
}
} // namespace

SFXFileStream::SFXFileStream(const SFXFileStream& other)
    : SFXStream(other), mFormat(other.mFormat), mSamples(other.mSamples)
{
    {
        // The other stream may be in use on another thread, so it is cloned under its lock. The
        // format and length are copied, so the header is not read again.
        std::lock_guard<std::mutex> lock(other.mSourceLock);
        mStream = other.mStream ? other.mStream->clone() : nullptr;
    }
    mOwnStream = mStream != nullptr;
    if (!mStream)
        Con::errorLine("SFXFileStream::SFXFileStream() - Failed to clone source stream");
}

SFXFileStream::~SFXFileStream()
{
    if (mOwnStream)
        delete mStream;
}

void SFXFileStream::dropStream()
{
    // Runs first, while mStream is still there for the format's own cleanup to use.
    _close();
    if (mOwnStream)
        delete mStream;
    mStream = nullptr;
    mOwnStream = false;
    mFormat = SFXFormat();
    mSamples = 0;
}

// Takes ownership of the stream even when it returns false: after a bad header the stream is held
// until close(), the next open() or destruction, so the caller must not delete it. An earlier
// stream is dropped first in any case.
bool SFXFileStream::open(Stream* stream)
{
    if (mStream)
        dropStream();
    mStream = stream;
    mOwnStream = stream != nullptr;
    if (!mStream || !_readHeader())
        return false;
    reset();
    return true;
}

void SFXFileStream::close()
{
    if (mStream)
        dropStream();
}

std::uint32_t SFXFileStream::getDataLength() const
{
    // Multiplied in 64 bits so that the product itself does not overflow; 4 bytes per sample and
    // 44100 samples give 176400. Without an open stream it is 0.
    return static_cast<std::uint32_t>(std::uint64_t(mFormat.getBytesPerSample()) * mSamples);
}

bool SFXFileStream::isEOS() const
{
    // Any status but Ok counts as the end, so a read error stops playback just as the end of the
    // file does.
    return !mStream || mStream->getStatus() != Stream::Ok;
}

// Order matters: openFile() tries types in the order they were registered. A repeated extension is
// added again, and unregisterExtension() takes out only the earliest match.
void SFXFileStream::registerExtension(const String& extension, Factory factory)
{
    fileTypes().push_back({extension, factory});
}

void SFXFileStream::unregisterExtension(const String& extension)
{
    std::vector<FileType>& types = fileTypes();
    const auto found = std::find_if(types.begin(), types.end(),
                                    [&](const FileType& type)
                                    { return strcasecmp(type.extension.c_str(), extension.c_str()) == 0; });
    if (found != types.end())
        types.erase(found);
}

std::uint32_t SFXFileStream::getExtensionCount()
{
    return static_cast<std::uint32_t>(fileTypes().size());
}

// The given extension is only a hint. With .ogg registered before .wav, a request for "theme.wav"
// tries "theme.ogg" first. A file that its factory refuses does not end the search.
SFXStream* SFXFileStream::openFile(const String& path)
{
    const String base = baseOf(path);
    // A factory may not change the registry, but work on a copy regardless.
    const std::vector<FileType> types = fileTypes();
    for (const FileType& type : types)
    {
        const String name = base + type.extension;
        FileStream* file = FileStream::createAndOpen(name, Quenor::FS::AccessMode::Read);
        if (!file)
            continue;
        // Cleared so that a reason left by an earlier file is not reported for this one.
        tRefusal = String();
        // The factory takes over the file: it is not freed here, even when no stream comes back.
        if (SFXStream* stream = type.factory(file))
            return stream;
        // A file that is there but cannot be played is bad input: the caller
        // only learns that no stream came, so the file and the reason are
        // said here.
        Con::errorLine("SFXFileStream::openFile - cannot play '%s': %s", name.c_str(),
                       tRefusal.isEmpty() ? "not a file of its type" : tRefusal.c_str());
        ResourceBase::failureExplained();
    }
    return nullptr;
}

// Returns false so that a header reader can record its reason and fail in one statement.
bool SFXFileStream::refuse(const char* reason)
{
    tRefusal = reason;
    return false;
}

const String& SFXFileStream::lastRefusal()
{
    return tRefusal;
}

// Tells only that a file exists under some registered extension, not that it can be played.
bool SFXFileStream::fileExists(const String& path)
{
    const String base = baseOf(path);
    for (const FileType& type : fileTypes())
        if (Quenor::FS::getMountSystem().isFile(Quenor::Path(base + type.extension)))
            return true;
    return false;
}

SFXMemoryStream::SFXMemoryStream(const SFXFormat& format, IInputStream<RawData*>* source)
    : mSource(source), mFormat(format)
{
}

SFXMemoryStream::~SFXMemoryStream()
{
    // Frees a block that was only partly read. The source itself is not deleted here.
    delete mCurrent;
}

std::uint32_t SFXMemoryStream::read(std::uint8_t* buffer, std::uint32_t count)
{
    const std::uint32_t bytesPerSample = mFormat.getBytesPerSample();
    // A sample size of 0 would make the remainder below divide by zero.
    if (bytesPerSample == 0 || !mSource)
        return 0;
    if (mSamplesLeft != Unknown)
        count = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(count, std::uint64_t(mSamplesLeft) * bytesPerSample));
    // Only whole samples are asked for: with 4 bytes per sample, a request for 10 bytes becomes 8.
    count -= count % bytesPerSample;

    std::uint32_t copied = 0;
    while (copied < count)
    {
        if (!mCurrent)
        {
            RawData* block = nullptr;
            // No block means the source has nothing more to give now, so the caller gets what was
            // copied so far, possibly 0.
            if (mSource->read(&block, 1) != 1 || !block)
                break;
            mCurrent = block;
            mOffset = 0;
        }
        const std::uint32_t available = mCurrent->size > mOffset ? mCurrent->size - mOffset : 0;
        const std::uint32_t now = std::min(count - copied, available);
        if (now)
            std::memcpy(buffer + copied, mCurrent->data + mOffset, now);
        copied += now;
        mOffset += now;
        // A used-up block is freed at once. An empty block passes through here too, having copied
        // nothing, and the loop goes on to the next.
        if (mOffset >= mCurrent->size)
        {
            delete mCurrent;
            mCurrent = nullptr;
            mOffset = 0;
        }
    }
    if (mSamplesLeft != Unknown)
        mSamplesLeft -= copied / bytesPerSample;
    return copied;
}

void SFXMemoryStream::reset()
{
    // A source that cannot be reset, or a null one, leaves the position and the current block as
    // they were.
    auto* resettable = dynamic_cast<IResettable*>(mSource);
    if (!resettable)
    {
        Con::errorLine("SFXMemoryStream - cannot reset source stream");
        return;
    }
    resettable->reset();
    // The half-read block belongs to the old position and would otherwise be played before the
    // restarted data.
    delete mCurrent;
    mCurrent = nullptr;
    mSamplesLeft = mTotalSamples;
    mOffset = 0;
}

std::uint32_t SFXMemoryStream::getDuration() const
{
    return mTotalSamples == Unknown ? Unknown : mFormat.getDuration(mTotalSamples);
}

std::uint32_t SFXMemoryStream::getDataLength() const
{
    if (mTotalSamples == Unknown)
        return Unknown;
    // Works from the duration in milliseconds: 44100 samples a second, 4 bytes each and 2000 ms
    // give 352800 bytes.
    return static_cast<std::uint32_t>(std::uint64_t(mFormat.getSamplesPerSecond()) *
                                      mFormat.getBytesPerSample() * getDuration() / 1000u);
}
