// GIF files through giflib: the first image of the file, plain or interlaced,
// placed on a canvas of the screen's size and clipped to it.
#include <gif_lib.h>

#include <algorithm>

#include "console/console.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "platform/platformLibrary.h"

namespace
{
/// The GIF decoder's functions, from a library loaded at the first GIF
/// read; null when it is missing.
struct GifApi
{
    decltype(&DGifOpen) open = nullptr;
    decltype(&DGifCloseFile) closeFile = nullptr;
    decltype(&DGifGetRecordType) getRecordType = nullptr;
    decltype(&DGifGetExtension) getExtension = nullptr;
    decltype(&DGifGetExtensionNext) getExtensionNext = nullptr;
    decltype(&DGifGetImageDesc) getImageDesc = nullptr;
    decltype(&DGifGetLine) getLine = nullptr;
};

const GifApi* gifApi()
{
    static const GifApi api = []
    {
        GifApi bound;
        DLibrary* library = Platform::systemLibrary("libgif.so.7");
        bound.open = Platform::bindFunction<decltype(&DGifOpen)>(library, "DGifOpen");
        bound.closeFile = Platform::bindFunction<decltype(&DGifCloseFile)>(library, "DGifCloseFile");
        bound.getRecordType =
            Platform::bindFunction<decltype(&DGifGetRecordType)>(library, "DGifGetRecordType");
        bound.getExtension = Platform::bindFunction<decltype(&DGifGetExtension)>(library, "DGifGetExtension");
        bound.getExtensionNext =
            Platform::bindFunction<decltype(&DGifGetExtensionNext)>(library, "DGifGetExtensionNext");
        bound.getImageDesc = Platform::bindFunction<decltype(&DGifGetImageDesc)>(library, "DGifGetImageDesc");
        bound.getLine = Platform::bindFunction<decltype(&DGifGetLine)>(library, "DGifGetLine");
        return bound;
    }();
    return api.open && api.closeFile && api.getRecordType && api.getExtension && api.getExtensionNext &&
                   api.getImageDesc && api.getLine
               ? &api
               : nullptr;
}
/// Reads what is there: at the end of the stream, the bytes actually read.
int gifReadData(GifFileType* gif, GifByteType* buffer, int length)
{
    Stream& stream = *static_cast<Stream*>(gif->UserData);
    if (length <= 0)
        return 0;
    std::uint32_t count = std::uint32_t(length);
    if (stream.hasCapability(Stream::CanPosition))
        count =
            std::min(count, stream.getStreamSize() - std::min(stream.getPosition(), stream.getStreamSize()));
    if (count == 0 || !stream.read(count, buffer))
        return 0;
    return int(count);
}

/// A 12-bit LZW code stands for at most 4096 pixels.
constexpr std::uint64_t c_gifMaxExpansion = 4096 * 8 / 12 + 1;

/// What the records before the image said.
struct GifControl
{
    bool transparent = false;
    int transparentIndex = -1;
};

/// The graphic control extension: flags, delay (2 bytes), transparent index.
void gifReadControl(int code, const GifByteType* extension, GifControl& control)
{
    if (code != GRAPHICS_EXT_FUNC_CODE || !extension || extension[0] < 4)
        return;
    control.transparent = (extension[1] & 1) != 0;
    control.transparentIndex = control.transparent ? extension[4] : -1;
}

/// File row `line` of an image `height` rows high, in the order of the four
/// interlace passes: every 8th row from 0, every 8th from 4, every 4th from
/// 2, every 2nd from 1.
std::int64_t gifInterlacedRow(std::int64_t line, std::int64_t height)
{
    const std::int64_t pass1 = (height + 7) / 8;
    const std::int64_t pass2 = (height + 3) / 8;
    const std::int64_t pass3 = (height + 1) / 4;
    if (line < pass1)
        return line * 8;
    line -= pass1;
    if (line < pass2)
        return 4 + line * 8;
    line -= pass2;
    if (line < pass3)
        return 2 + line * 4;
    return 1 + (line - pass3) * 2;
}

/// Reads the image's indices row by row and writes the part inside the canvas.
bool gifReadImage(GifFileType* gif, GBitmap& bitmap, int transparentIndex)
{
    const GifImageDesc& desc = gif->Image;
    const std::int64_t width = desc.Width ? desc.Width : bitmap.getWidth();
    const std::int64_t height = desc.Height ? desc.Height : bitmap.getHeight();
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map)
        return true;

    const std::int64_t left = desc.Left;
    const std::int64_t top = desc.Top;
    const std::int64_t right = std::min<std::int64_t>(left + width, bitmap.getWidth());
    const std::int64_t bottom = std::min<std::int64_t>(top + height, bitmap.getHeight());
    if (left >= right || top >= bottom)
        return true; // nothing of the image is on the screen

    const bool withAlpha = bitmap.getFormat() == GFXFormatR8G8B8A8;
    Vector<GifByteType> line(static_cast<std::uint32_t>(width));
    // Interlaced rows come in pass order, so all of them are read; plain rows
    // stop at the screen's bottom.
    const std::int64_t lines = desc.Interlace ? height : bottom - top;
    for (std::int64_t i = 0; i < lines; ++i)
    {
        if (gifApi()->getLine(gif, line.address(), int(width)) == GIF_ERROR)
            return false;
        const std::int64_t y = top + (desc.Interlace ? gifInterlacedRow(i, height) : i);
        if (y >= bottom)
            continue;
        std::uint8_t* out = bitmap.getAddress(std::int32_t(left), std::int32_t(y));
        for (std::int64_t x = left; x < right; ++x, out += bitmap.getBytesPerPixel())
        {
            const int index = line[std::uint32_t(x - left)];
            // An index past the map reads as black.
            const GifColorType color = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            if (withAlpha && index == transparentIndex)
            {
                out[0] = out[1] = out[2] = out[3] = 0;
                bitmap.setHasTransparency(true);
                continue;
            }
            out[0] = color.Red;
            out[1] = color.Green;
            out[2] = color.Blue;
            if (withAlpha)
                out[3] = 255;
        }
    }
    return true;
}
} // namespace

bool readGIF(Stream& stream, GBitmap* bitmap)
{
    const GifApi* api = gifApi();
    if (!api)
    {
        Con::errorLine("readGIF - the GIF decoder (libgif.so.7) is not available");
        return false;
    }
    int error = 0;
    GifFileType* gif = api->open(&stream, gifReadData, &error);
    if (!gif)
        return false;

    bool result = false;
    bool done = false;
    GifControl control;
    while (!done)
    {
        GifRecordType type;
        if (gifApi()->getRecordType(gif, &type) == GIF_ERROR)
            break;
        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* extension = nullptr;
            if (gifApi()->getExtension(gif, &code, &extension) == GIF_ERROR)
                break;
            gifReadControl(code, extension, control);
            while (extension)
                if (gifApi()->getExtensionNext(gif, &extension) == GIF_ERROR)
                {
                    done = true;
                    break;
                }
        }
        else if (type == IMAGE_DESC_RECORD_TYPE)
        {
            done = true;
            if (gifApi()->getImageDesc(gif) == GIF_ERROR)
                break;
            const std::uint32_t width = std::uint32_t(std::max(gif->SWidth, 0));
            const std::uint32_t height = std::uint32_t(std::max(gif->SHeight, 0));
            const std::uint64_t imagePixels =
                std::uint64_t(std::max(gif->Image.Width, 0)) * std::uint64_t(std::max(gif->Image.Height, 0));
            const std::uint64_t left = bitmapBytesLeft(stream);
            if (!bitmapFitsData(std::uint64_t(width) * height, left, c_gifMaxExpansion) ||
                !bitmapFitsData(imagePixels, left, c_gifMaxExpansion))
            {
                Con::errorLine("readGIF - image larger than its data can hold (%u x %u)", width, height);
                break;
            }
            // The control extension's transparent index, else a background
            // index other than 0, is the colour that reads as transparent:
            // GIF files mark their transparent colour in that extension, and
            // a picture read without it would show a solid background where
            // every other reader shows none.
            const int transparentIndex = control.transparent          ? control.transparentIndex
                                         : gif->SBackGroundColor != 0 ? gif->SBackGroundColor
                                                                      : -1;
            const GFXFormat format = transparentIndex >= 0 ? GFXFormatR8G8B8A8 : GFXFormatR8G8B8;
            if (!bitmap->allocate(width, height, false, format))
                break;
            bitmap->setHasTransparency(false);
            result = gifReadImage(gif, *bitmap, transparentIndex);
        }
        else
            done = true; // the terminator, or a record type giflib does not know
    }
    // A file without an image has nothing to show: the read fails.
    gifApi()->closeFile(gif, &error);
    return result;
}

bool writeGIF(GBitmap*, Stream&, std::uint32_t)
{
    return false;
}
