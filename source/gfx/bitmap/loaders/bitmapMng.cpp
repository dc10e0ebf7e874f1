// MNG and JNG files through libmng: the first frame lands in the bitmap
// through the library's canvas callbacks.
#include <cstdio>
// libmng pulls in jpeglib.h, which needs FILE declared first.
#include <libmng.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "console/console.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "platform/platformLibrary.h"

namespace
{
/// The MNG decoder's functions, from a library loaded at the first MNG read;
/// null when it is missing.
struct MngApi
{
    // Each pointer takes its type from the libmng header through decltype, so a signature that
    // changes there shows up at compile time. A new entry needs three edits: the field here, its
    // binding in mngApi(), and its place in that function's null check.
    decltype(&mng_cleanup) cleanup = nullptr;
    decltype(&mng_display) display = nullptr;
    decltype(&mng_get_alphadepth) getAlphadepth = nullptr;
    decltype(&mng_get_colortype) getColortype = nullptr;
    decltype(&mng_get_sigtype) getSigtype = nullptr;
    decltype(&mng_get_userdata) getUserdata = nullptr;
    decltype(&mng_initialize) initialize = nullptr;
    decltype(&mng_read) read = nullptr;
    decltype(&mng_set_canvasstyle) setCanvasstyle = nullptr;
    decltype(&mng_setcb_closestream) setcbClosestream = nullptr;
    decltype(&mng_setcb_errorproc) setcbErrorproc = nullptr;
    decltype(&mng_setcb_getcanvasline) setcbGetcanvasline = nullptr;
    decltype(&mng_setcb_gettickcount) setcbGettickcount = nullptr;
    decltype(&mng_setcb_openstream) setcbOpenstream = nullptr;
    decltype(&mng_setcb_processheader) setcbProcessheader = nullptr;
    decltype(&mng_setcb_readdata) setcbReaddata = nullptr;
    decltype(&mng_setcb_refresh) setcbRefresh = nullptr;
    decltype(&mng_setcb_settimer) setcbSettimer = nullptr;
};

// Binds the functions once, on the first call, and gives the same answer from then on; a
// function-local static is initialised by one thread while others wait. The result is all or
// nothing: one absent symbol makes it null, so callers test the table pointer and not the single
// entries.
const MngApi* mngApi()
{
    static const MngApi api = []
    {
        MngApi bound;
        DLibrary* library = Platform::systemLibrary("libmng.so.1");
        bound.cleanup = Platform::bindFunction<decltype(&mng_cleanup)>(library, "mng_cleanup");
        bound.display = Platform::bindFunction<decltype(&mng_display)>(library, "mng_display");
        bound.getAlphadepth =
            Platform::bindFunction<decltype(&mng_get_alphadepth)>(library, "mng_get_alphadepth");
        bound.getColortype =
            Platform::bindFunction<decltype(&mng_get_colortype)>(library, "mng_get_colortype");
        bound.getSigtype = Platform::bindFunction<decltype(&mng_get_sigtype)>(library, "mng_get_sigtype");
        bound.getUserdata = Platform::bindFunction<decltype(&mng_get_userdata)>(library, "mng_get_userdata");
        bound.initialize = Platform::bindFunction<decltype(&mng_initialize)>(library, "mng_initialize");
        bound.read = Platform::bindFunction<decltype(&mng_read)>(library, "mng_read");
        bound.setCanvasstyle =
            Platform::bindFunction<decltype(&mng_set_canvasstyle)>(library, "mng_set_canvasstyle");
        bound.setcbClosestream =
            Platform::bindFunction<decltype(&mng_setcb_closestream)>(library, "mng_setcb_closestream");
        bound.setcbErrorproc =
            Platform::bindFunction<decltype(&mng_setcb_errorproc)>(library, "mng_setcb_errorproc");
        bound.setcbGetcanvasline =
            Platform::bindFunction<decltype(&mng_setcb_getcanvasline)>(library, "mng_setcb_getcanvasline");
        bound.setcbGettickcount =
            Platform::bindFunction<decltype(&mng_setcb_gettickcount)>(library, "mng_setcb_gettickcount");
        bound.setcbOpenstream =
            Platform::bindFunction<decltype(&mng_setcb_openstream)>(library, "mng_setcb_openstream");
        bound.setcbProcessheader =
            Platform::bindFunction<decltype(&mng_setcb_processheader)>(library, "mng_setcb_processheader");
        bound.setcbReaddata =
            Platform::bindFunction<decltype(&mng_setcb_readdata)>(library, "mng_setcb_readdata");
        bound.setcbRefresh =
            Platform::bindFunction<decltype(&mng_setcb_refresh)>(library, "mng_setcb_refresh");
        bound.setcbSettimer =
            Platform::bindFunction<decltype(&mng_setcb_settimer)>(library, "mng_setcb_settimer");
        return bound;
    }();
    return api.cleanup && api.display && api.getAlphadepth && api.getColortype && api.getSigtype &&
                   api.getUserdata && api.initialize && api.read && api.setCanvasstyle &&
                   api.setcbClosestream && api.setcbErrorproc && api.setcbGetcanvasline &&
                   api.setcbGettickcount && api.setcbOpenstream && api.setcbProcessheader &&
                   api.setcbReaddata && api.setcbRefresh && api.setcbSettimer
               ? &api
               : nullptr;
}

// What the callbacks share during one read. It lives on readMNG()'s stack and reaches them as the
// handle's user data, so it must outlive the handle.
struct MngReadState
{
    Stream* stream = nullptr;
    GBitmap* bitmap = nullptr;
    // Set when the image is grey. The canvas is still three bytes a pixel, and readMNG() packs it
    // down to one afterwards.
    bool grey = false;
    // Set with each refusal in mngProcessHeader(). readMNG() tests it beside the library's return
    // codes, so a refused header fails the read whatever those codes say.
    bool refused = false;
    /// Bytes from the read's start to the end of the stream.
    std::uint64_t dataBytes = 0;
};

/// A deflated byte gives at most 1032 bytes, each up to 8 pixels of a 1-bit image.
constexpr std::uint64_t c_mngMaxPixelsPerByte = 1032 * 8;

// Only callbacks use this, and a callback needs a handle, which readMNG() creates after it has
// found the table non-null. That is why mngApi() is dereferenced without a test here and in the
// callbacks below.
MngReadState& mngState(mng_handle handle)
{
    return *static_cast<MngReadState*>(mngApi()->getUserdata(handle));
}

/// libmng leaves some row buffers behind when a stream breaks off in the
/// middle of an image. Every block of one read is linked into that read's
/// list, and what the library did not free goes when the read ends.
struct MngBlock
{
    // The links sit directly in front of the bytes handed to libmng. The list is doubly linked so
    // that mngFree() can take out a block from any place without a search.
    MngBlock* prev;
    MngBlock* next;
    // The array is only a marker for where the caller's bytes begin; mngAlloc() asks for the real
    // length. The alignment makes the payload fit for any ordinary type, as malloc's result would
    // be.
    alignas(std::max_align_t) unsigned char payload[1];
};
// The distance between a block and its payload, added in mngAlloc() and subtracted in mngFree().
// With two 8-byte pointers and 16-byte maximum alignment it is 16.
constexpr std::size_t c_mngBlockHeader = offsetof(MngBlock, payload);

struct MngBlockList
{
    MngBlock* head = nullptr;

    // Runs as readMNG() returns, after the library's own cleanup, so only blocks that were never
    // handed to mngFree() are still linked here.
    ~MngBlockList()
    {
        while (head)
        {
            // The link has to be read before the block that holds it is freed.
            MngBlock* next = head->next;
            std::free(head);
            head = next;
        }
    }
};

/// The list of the read running on this thread; libmng's allocation
/// callbacks carry no user data.
thread_local MngBlockList* tMngBlocks = nullptr;

// Gives libmng its memory and pushes the block on the front of the current list. tMngBlocks must
// already point at a list, so readMNG() sets it before it calls initialize.
mng_ptr MNG_DECL mngAlloc(mng_size_t size)
{
    // calloc and not malloc, because libmng expects the memory from this callback to be zeroed.
    auto* block = static_cast<MngBlock*>(std::calloc(1, c_mngBlockHeader + size));
    if (!block)
        return nullptr;
    block->prev = nullptr;
    block->next = tMngBlocks->head;
    if (block->next)
        block->next->prev = block;
    tMngBlocks->head = block;
    return block->payload;
}

// Steps back from the payload to its header and unlinks the block. The size is not needed, since
// the header is found by a fixed offset.
void MNG_DECL mngFree(mng_ptr pointer, mng_size_t)
{
    if (!pointer)
        return;
    auto* block = reinterpret_cast<MngBlock*>(static_cast<unsigned char*>(pointer) - c_mngBlockHeader);
    // A block without a predecessor is the head, so the list itself has to move on. This is where
    // tMngBlocks must still be the list the block was allocated into.
    if (block->prev)
        block->prev->next = block->next;
    else
        tMngBlocks->head = block->next;
    if (block->next)
        block->next->prev = block->prev;
    std::free(block);
}

// The stream arrives open and belongs to readMNG()'s caller, so opening and closing have nothing
// to do but report success.
mng_bool MNG_DECL mngOpenStream(mng_handle)
{
    return MNG_TRUE;
}

mng_bool MNG_DECL mngCloseStream(mng_handle)
{
    return MNG_TRUE;
}

/// Reports the bytes really read, so the library sees where the data ends.
mng_bool MNG_DECL mngReadData(mng_handle handle, mng_ptr buffer, mng_uint32 size, mng_uint32p read)
{
    Stream& stream = *mngState(handle).stream;
    std::uint32_t count = size;
    // Cuts the request to what is left: at position 900 of 1000, a request for 256 bytes becomes
    // 100. The inner min keeps the unsigned subtraction from wrapping when the position lies past
    // the end. A stream that can't tell its position is asked for the full size.
    if (stream.hasCapability(Stream::CanPosition))
        count =
            std::min(count, stream.getStreamSize() - std::min(stream.getPosition(), stream.getStreamSize()));
    *read = 0;
    // At the end of the data the call succeeds with zero bytes, which tells the library that the
    // data is over, while MNG_FALSE reports a failed read.
    if (count == 0)
        return MNG_TRUE;
    if (!stream.read(count, buffer))
        return MNG_FALSE;
    *read = count;
    return MNG_TRUE;
}

mng_bool MNG_DECL mngError(mng_handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32,
                           mng_pchar text)
{
    Con::errorLine("Error reading MNG file:\n %s", text ? text : "unknown error");
    return MNG_FALSE;
}

// Called once the library knows the image size. It picks the bitmap format and the matching canvas
// style, checks the size and allocates, all before any row is asked for. Format and style must
// agree in bytes per pixel, because libmng writes straight into the bitmap's rows.
mng_bool MNG_DECL mngProcessHeader(mng_handle handle, mng_uint32 width, mng_uint32 height)
{
    MngReadState& state = mngState(handle);
    GFXFormat format = GFXFormatR8G8B8;
    mng_uint32 canvas = MNG_CANVAS_RGB8;
    // An MNG stream announces its size before any image inside it says its
    // colour type (which then reads as grey): it is drawn as RGBA.
    const mng_uint8 colorType = mngApi()->getSigtype(handle) == mng_it_mng ? mng_uint8(MNG_COLORTYPE_RGBA)
                                                                           : mngApi()->getColortype(handle);
    switch (colorType)
    {
    // Grey keeps the RGB8 canvas chosen above, so the library writes each level three times.
    case MNG_COLORTYPE_GRAY:
    case MNG_COLORTYPE_JPEGGRAY:
        state.grey = true;
        break;
    case MNG_COLORTYPE_INDEXED:
    case MNG_COLORTYPE_RGB:
    case MNG_COLORTYPE_JPEGCOLOR:
        // These types have no alpha channel of their own, but transparency given beside the pixels
        // still shows as an alpha depth, and then the canvas needs a fourth byte.
        if (mngApi()->getAlphadepth(handle) >= 1)
        {
            format = GFXFormatR8G8B8A8;
            canvas = MNG_CANVAS_RGBA8;
        }
        break;
    case MNG_COLORTYPE_RGBA:
    case MNG_COLORTYPE_JPEGCOLORA:
        format = GFXFormatR8G8B8A8;
        canvas = MNG_CANVAS_RGBA8;
        break;
    // Colour types without a case, grey with alpha among them, end the read here.
    default:
        Con::errorLine("Unknown color format in bitmap MNG Loading");
        state.refused = true;
        return MNG_FALSE;
    }
    // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32. At 8256 pixels a
    // byte, 100 bytes of data can stand for 825600 pixels at most.
    if (!bitmapFitsData(std::uint64_t(width) * height, state.dataBytes, c_mngMaxPixelsPerByte))
    {
        Con::errorLine("readMNG - image larger than its data can hold (%u x %u)", unsigned(width),
                       unsigned(height));
        state.refused = true;
        return MNG_FALSE;
    }
    if (!state.bitmap->allocate(width, height, false, format))
    {
        state.refused = true;
        return MNG_FALSE;
    }
    mngApi()->setCanvasstyle(handle, canvas);
    return MNG_TRUE;
}

// Hands out the bitmap's own row, so decoded pixels need no copy afterwards. A row outside the
// bitmap gets null, and the test also keeps the cast to a signed row in range.
mng_ptr MNG_DECL mngCanvasLine(mng_handle handle, mng_uint32 row)
{
    GBitmap& bitmap = *mngState(handle).bitmap;
    if (row >= bitmap.getHeight())
        return nullptr;
    return bitmap.getAddress(0, std::int32_t(row));
}

// The pixels are already in the bitmap when this is called, so there is no screen to update.
mng_bool MNG_DECL mngRefresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32)
{
    return MNG_TRUE;
}

// The clock stands still at 0 and mngSetTimer() starts no timer: only the first frame is wanted,
// and nothing ever resumes the animation.
mng_uint32 MNG_DECL mngTickCount(mng_handle)
{
    return 0;
}

mng_bool MNG_DECL mngSetTimer(mng_handle, mng_uint32)
{
    return MNG_TRUE;
}
} // namespace

bool readMNG(Stream& stream, GBitmap* bitmap)
{
    MngReadState state;
    state.stream = &stream;
    state.bitmap = bitmap;
    // Measured before libmng consumes anything, as mngProcessHeader() compares the image size with
    // the whole input.
    state.dataBytes = bitmapBytesLeft(stream);
    // Emptied ahead of the first possible failure, so the caller never keeps an earlier picture
    // after a failed read. It also lets the getBits() test below tell whether the header callback
    // allocated.
    bitmap->deleteImage();

    if (!mngApi())
    {
        Con::errorLine("readMNG - the MNG decoder (libmng.so.1) is not available");
        return false;
    }
    MngBlockList blocks;
    // The previous list is kept and put back, so a read that starts inside another one on the same
    // thread doesn't mix their blocks. Each way out must restore it, or the thread would go on
    // pointing at a dead stack object.
    MngBlockList* const outerBlocks = std::exchange(tMngBlocks, &blocks);
    mng_handle handle = mngApi()->initialize(&state, mngAlloc, mngFree, MNG_NULL);
    if (!handle)
    {
        tMngBlocks = outerBlocks;
        return false;
    }
    // All callbacks are set before the read, because libmng calls them from within read and
    // display.
    mngApi()->setcbErrorproc(handle, mngError);
    mngApi()->setcbOpenstream(handle, mngOpenStream);
    mngApi()->setcbClosestream(handle, mngCloseStream);
    mngApi()->setcbReaddata(handle, mngReadData);
    mngApi()->setcbProcessheader(handle, mngProcessHeader);
    mngApi()->setcbGetcanvasline(handle, mngCanvasLine);
    mngApi()->setcbRefresh(handle, mngRefresh);
    mngApi()->setcbGettickcount(handle, mngTickCount);
    mngApi()->setcbSettimer(handle, mngSetTimer);

    bool ok = mngApi()->read(handle) == MNG_NOERROR && !state.refused && bitmap->getBits(0);
    if (ok)
    {
        // Draws the first frame. MNG_NEEDTIMERWAIT means that the library wants to pause before it
        // goes on, which an animation does once its first frame is out, so it counts as success
        // here.
        const mng_retcode shown = mngApi()->display(handle);
        ok = (shown == MNG_NOERROR || shown == MNG_NEEDTIMERWAIT) && !state.refused;
    }
    // Cleanup frees through mngFree(), so it must run while tMngBlocks still points at this read's
    // list.
    mngApi()->cleanup(&handle);
    tMngBlocks = outerBlocks;
    if (!ok)
    {
        bitmap->deleteImage();
        return false;
    }

    if (state.grey)
    {
        // The levels go to a bitmap of their own first, since allocating the target again replaces
        // the storage that `from` points into.
        GBitmap grey(bitmap->getWidth(), bitmap->getHeight(), false, GFXFormatA8);
        const std::uint8_t* from = bitmap->getBits(0);
        std::uint8_t* to = grey.getBits(0);
        const std::uint32_t pixels = bitmap->getWidth() * bitmap->getHeight();
        // All three channels hold the same level, so the first is enough: pixel 5 comes from byte
        // 15.
        for (std::uint32_t i = 0; i < pixels; ++i)
            to[i] = from[3 * i];
        if (!bitmap->allocate(grey.getWidth(), grey.getHeight(), false, GFXFormatA8))
            return false;
        std::copy(to, to + pixels, bitmap->getBits(0));
    }
    bitmap->scanForTransparency();
    return true;
}

// MNG can only be read; a request to write one fails without touching the stream.
bool writeMNG(GBitmap*, Stream&, std::uint32_t)
{
    return false;
}
