/*
 * Looks up video encoders by name, implements the PNG encoder, and controls when a pushed bitmap
 * goes back to the capture. Each pushed frame is written to its own file and then held, because
 * the next push may repeat it. A different bitmap, or the end of the recording, moves the held one
 * to the return queue.
 */
#include "gfx/video/videoEncoder.h"

#include <strings.h>

#include <memory>

#include "console/console.h"
#include "core/stream/fileStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/video/videoEncoderTheora.h"

namespace
{
struct EncoderEntry
{
    const char* name;
    VideoEncoder::Factory factory;
};

// In the order the capture's documentation lists them.
const EncoderEntry kEncoders[] = {
    {"PNG", [] { return std::unique_ptr<VideoEncoder>(new VideoEncoderPNG); }},
    {"THEORA", [] { return std::unique_ptr<VideoEncoder>(new VideoEncoderTheora); }},
};
} // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::create(const char* name)
{
    for (const EncoderEntry& entry : kEncoders)
        if (name && strcasecmp(entry.name, name) == 0)
            return entry.factory();
    return nullptr;
}

// Pushing A, A, B and then ending returns A once, when B arrives, and B at the end.
void VideoEncoder::holdFrame(GBitmap* next)
{
    if (mHeldFrame && mHeldFrame != next)
        (void)mReturnedBitmaps.pushBack(mHeldFrame);
    mHeldFrame = next;
}

bool VideoEncoderPNG::begin()
{
    // The path names a folder; FileStream makes it on the first write.
    mPath += "/";
    mCurrentFrame = 0;
    return true;
}

bool VideoEncoderPNG::pushFrame(GBitmap* bitmap)
{
    const String fileName = mPath + String::format("%.6u.png", mCurrentFrame);
    std::unique_ptr<FileStream> stream(FileStream::createAndOpen(fileName, Quenor::FS::AccessMode::Write));
    if (!stream)
    {
        Con::errorLine("VideoEncoderPNG::pushFrame() - Failed to open output file '%s'!", fileName.c_str());
        // The capture stops and deletes its own bitmaps; this one is not ours.
        return false;
    }
    // Counted only after the file opened; names run 000000.png, 000001.png and so on.
    ++mCurrentFrame;

    bool written = false;
    if (const BitmapFormatRegistration* format = GBitmap::findFormatRegistration("png");
        format && format->writer)
        written = format->writer(bitmap, *stream, 0);
    else
        Con::errorLine("[GBitmap::writeBitmap] unable to find registration for extension [%s]", "png");
    holdFrame(bitmap);
    // The close comes first so that it runs even when writing failed.
    return stream->close() && written;
}

bool VideoEncoderPNG::end()
{
    releaseHeldFrame();
    return true;
}
