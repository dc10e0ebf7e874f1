// Sound streams: the sample format, the stream interface every player reads
// through, the base of the file readers with the registry of sound file
// extensions, and a stream over sample blocks a producer hands over.
//
// Contract: a stream is read by one thread at a time; the thread-safe count
// lets the main thread and the sound pool share it. A file reader may also
// be cloned while another thread reads it. The extension registry
// changes on the main thread only (sound module start and shutdown). A
// format of 0 bytes per sample or 0 samples per second gives durations and
// reads of 0, never a division by zero.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/stream/ioInterfaces.h"
#include "core/util/rawData.h"
#include "core/util/str.h"
#include "platform/threads/threadSafeRefCount.h"

class Stream;

/// Sample format; a "sample" is one frame of all channels.
class SFXFormat
{
public:
    SFXFormat() = default;
    SFXFormat(std::uint8_t channels, std::uint8_t bitsPerSample, std::uint32_t samplesPerSecond)
        : mChannels(channels), mBitsPerSample(bitsPerSample), mSamplesPerSecond(samplesPerSecond)
    {
    }

    void set(std::uint8_t channels, std::uint8_t bitsPerSample, std::uint32_t samplesPerSecond)
    {
        mChannels = channels;
        mBitsPerSample = bitsPerSample;
        mSamplesPerSecond = samplesPerSecond;
    }

    std::uint8_t getChannels() const { return mChannels; }
    /// Bits of one whole frame (16-bit stereo is 32).
    std::uint8_t getBitsPerSample() const { return mBitsPerSample; }
    std::uint32_t getSamplesPerSecond() const { return mSamplesPerSecond; }
    std::uint32_t getBytesPerSample() const { return mBitsPerSample / 8u; }
    /// True when samples can be sized and timed (bytes and rate not 0).
    bool isValid() const { return getBytesPerSample() != 0 && mSamplesPerSecond != 0; }

    /// Milliseconds of that many samples, truncated; 0 at a rate of 0.
    std::uint32_t getDuration(std::uint32_t samples) const
    {
        return mSamplesPerSecond
                   ? static_cast<std::uint32_t>(std::uint64_t(samples) * 1000u / mSamplesPerSecond)
                   : 0u;
    }
    /// Samples in that many milliseconds, truncated.
    std::uint32_t getSampleCount(std::uint32_t ms) const
    {
        return static_cast<std::uint32_t>(std::uint64_t(ms) * mSamplesPerSecond / 1000u);
    }
    /// Bytes of that many samples.
    std::uint32_t getDataLength(std::uint32_t ms) const { return getSampleCount(ms) * getBytesPerSample(); }

    bool operator==(const SFXFormat&) const = default;

private:
    std::uint8_t mChannels = 0;
    std::uint8_t mBitsPerSample = 0;
    std::uint32_t mSamplesPerSecond = 0;
};

/// The sample bytes of one sound and their format.
class SFXStream : public IInputStream<std::uint8_t>, public IResettable, public ThreadSafeRefCount<SFXStream>
{
public:
    /// Unknown counts, durations and sizes.
    static constexpr std::uint32_t Unknown = 0xFFFFFFFFu;

    /// Copies up to count bytes of sample data and advances.
    std::uint32_t read(std::uint8_t* buffer, std::uint32_t count) override = 0;
    ~SFXStream() override = default;
    /// A new, independent stream over the same data; null when not possible.
    virtual SFXStream* clone() const { return nullptr; }
    virtual const SFXFormat& getFormat() const = 0;
    virtual std::uint32_t getSampleCount() const = 0;
    virtual std::uint32_t getDataLength() const = 0;
    virtual std::uint32_t getDuration() const = 0;
    virtual bool isEOS() const = 0;
};

using SFXStreamRef = ThreadSafeRef<SFXStream>;

/// Base of the file readers. The reader parses its header in _readHeader
/// and releases what it holds in _close.
class SFXFileStream : public SFXStream
{
public:
    /// Takes an opened file and returns a new stream, or null when the file
    /// is not of its type; it owns the file in every case.
    using Factory = SFXStream* (*)(Stream* stream);

    SFXFileStream() = default;
    /// The base of clone: the same format and samples over a clone of the
    /// other's file (none, logged, when that cannot be cloned).
    SFXFileStream(const SFXFileStream& other);
    SFXFileStream& operator=(const SFXFileStream&) = delete;
    ~SFXFileStream() override;

    /// Closes what is open and takes stream (owned from now on); false when
    /// its header is not valid for this reader (the stream stays held).
    bool open(Stream* stream);
    void close();

    const SFXFormat& getFormat() const override { return mFormat; }
    std::uint32_t getSampleCount() const override { return mSamples; }
    std::uint32_t getDataLength() const override;
    std::uint32_t getDuration() const override { return mFormat.getDuration(mSamples); }
    /// True without a file or once the file is not Ok.
    bool isEOS() const override;

    static void registerExtension(const String& extension, Factory factory);
    /// Removes the first extension equal without case, with its factory.
    static void unregisterExtension(const String& extension);
    /// Tries base + each registered extension in order, where base is the
    /// path without its extension when that one is registered. A file that
    /// is there but refused by its reader gets one error line naming it and
    /// the reason.
    static SFXStream* openFile(const String& path);
    static bool fileExists(const String& path);
    static std::uint32_t getExtensionCount();
    /// Why the last header this thread read was refused; empty when none.
    static const String& lastRefusal();

protected:
    /// A new reader of type R that opens stream (owned in every case); null,
    /// and the reader deleted, when its header is refused.
    template <class R>
    static R* createReader(Stream* stream)
    {
        R* reader = new R;
        if (reader->open(stream))
            return reader;
        delete reader;
        return nullptr;
    }

    virtual bool _readHeader() = 0;
    virtual void _close() = 0;
    /// Keeps why a header was refused for openFile's line; false.
    static bool refuse(const char* reason);

    Stream* mStream = nullptr;
    bool mOwnStream = false;
    SFXFormat mFormat;
    std::uint32_t mSamples = 0;
    /// Held by the readers' reads and positioning and by a copy: a voice
    /// that restarts its stream clones the reader while a pool worker may be
    /// reading it.
    mutable std::mutex mSourceLock;

private:
    void dropStream();
};

/// Sample blocks from a producer as a sound stream; never waits for them.
class SFXMemoryStream : public SFXStream, public IInputStreamFilter<std::uint8_t, IInputStream<RawData*>*>
{
public:
    /// The producer is not owned and must outlive the stream.
    SFXMemoryStream(const SFXFormat& format, IInputStream<RawData*>* source);
    ~SFXMemoryStream() override;
    SFXMemoryStream(const SFXMemoryStream&) = delete;
    SFXMemoryStream& operator=(const SFXMemoryStream&) = delete;

    /// Whole samples only; fewer bytes (possibly 0) when the producer has
    /// none ready.
    std::uint32_t read(std::uint8_t* buffer, std::uint32_t count) override;
    /// Needs a resettable producer; otherwise logged and nothing changes.
    void reset() override;
    const SFXFormat& getFormat() const override { return mFormat; }
    std::uint32_t getSampleCount() const override { return mTotalSamples; }
    std::uint32_t getDataLength() const override;
    std::uint32_t getDuration() const override;
    /// An unknown count never ends.
    bool isEOS() const override { return mSamplesLeft == 0; }
    IInputStream<RawData*>* const& getSourceStream() const override { return mSource; }

private:
    IInputStream<RawData*>* mSource;
    SFXFormat mFormat;
    std::uint32_t mTotalSamples = Unknown;
    std::uint32_t mSamplesLeft = Unknown;
    RawData* mCurrent = nullptr;
    std::uint32_t mOffset = 0;
};
