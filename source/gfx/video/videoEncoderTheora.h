// The "THEORA" capture encoder: frames become an Ogg Theora ".ogv" file,
// encoded on a worker thread of its own.
//
// Contract:
// - pushFrame returns once the previous frame has been encoded (each frame
//   is encoded when the next one comes): the main thread is never more than
//   one frame ahead of the worker. It answers false once an encoding error
//   has happened.
// - The worker sleeps while no frame is queued. end() lets it drain the
//   queue, encodes the final frame with the end-of-stream mark (a capture of
//   N frames gives N) and closes the file.
// - Errors go to the console and the debugger output.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/stream/fileStream.h"
#include "gfx/video/videoEncoder.h"
#include "platform/threads/semaphore.h"
#include "platform/threads/thread.h"

class VideoEncoderTheora : public VideoEncoder, public Thread
{
public:
    VideoEncoderTheora();
    ~VideoEncoderTheora() override;

    /// Rounds both sides up to a multiple of 16 (the codec's block size) and
    /// writes them back, so the capture grabs frames of that size.
    void setResolution(Point2I* resolution) override;
    bool begin() override;
    bool pushFrame(GBitmap* bitmap) override;
    bool end() override;

    void run(void* argument = nullptr) override;

    std::uint32_t getFramesWritten() const { return mFramesWritten.load(); }

private:
    /// Converts and encodes one frame; releases the hand-over once either way.
    void encodeFrame(GBitmap* bitmap, bool last);
    void convertFrame(const GBitmap& bitmap);
    bool writePage(const ogg_page& page);
    void fail(const char* message);
    void closeCodec();

    std::atomic<std::uint32_t> mFramesWritten{0};
    ogg_stream_state mOggStream{};
    bool mOggStarted = false;
    th_enc_ctx* mTheoraEncoder = nullptr;
    th_info mTheoraInfo{};
    th_comment mTheoraComment{};
    std::unique_ptr<FileStream> mFile;
    th_ycbcr_buffer mBuffer{};
    std::vector<std::uint8_t> mPlanes[3];
    LockFreeDeque<GBitmap*> mFrameQueue;
    /// Released once per encoded frame; pushFrame takes it.
    Semaphore mSemaphore{1};
    /// Released once per queued frame and once for the stop request.
    Semaphore mFramesQueued{0};
    std::atomic<bool> mIsEncoding{false};
    bool mThreadStarted = false;
};
