// SFXResource: the cached record of one sound file - the path that opened,
// its sample format and duration - kept by the resource manager and shared
// by every profile of the file. It opens a fresh sample stream whenever a
// device buffer is made; the stream it read the format from is not kept.
//
// Contract: main thread only. File names are resolved by the sound file
// readers (a registered extension may be left out).
#pragma once

#include <cstdint>

#include "core/resource.h"
#include "core/util/str.h"
#include "sfx/sfxStream.h"

class SFXResource
{
public:
    virtual ~SFXResource() = default;

    /// The record of a file opened as stream (not kept).
    static SFXResource* fromStream(const String& fileName, const SFXStreamRef& stream);
    /// True when a sound file exists for the name under a registered extension.
    static bool fileExists(const String& fileName);

    /// A new stream of the file, or null when it no longer opens.
    SFXStreamRef newStream() const;

    const String& getFileName() const { return mFileName; }
    const SFXFormat& getFormat() const { return mFormat; }
    /// Milliseconds.
    std::uint32_t getDuration() const { return mDuration; }

protected:
    SFXResource(const String& fileName, const SFXFormat& format, std::uint32_t duration)
        : mFileName(fileName), mFormat(format), mDuration(duration)
    {
    }

private:
    String mFileName;
    SFXFormat mFormat;
    std::uint32_t mDuration = 0;
};
