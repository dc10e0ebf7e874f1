// The image format readers and writers the bitmap registry binds to file
// extensions. A reader fills the bitmap from the stream and answers whether it
// now holds the image; a writer answers whether the file was written. Every
// reader checks decoded sizes against GBitmap::c_maxDimension before it
// allocates, and a bad file fails the read instead of the program.
#pragma once

#include <cstdint>

#include "gfx/gfxEnums.h"

class GBitmap;
class Stream;

/// Bytes from the stream's position to its end; a stream that cannot tell
/// answers the most there could be.
std::uint64_t bitmapBytesLeft(Stream& stream);
/// Whether `imageBytes` of decoded image can come out of `dataBytes` of a codec
/// that expands its data at most `expansion` times. A small image always can,
/// so that headers and tables around little data do not matter. Readers ask
/// this before they allocate, so a header cannot make them allocate what the
/// file does not hold.
bool bitmapFitsData(std::uint64_t imageBytes, std::uint64_t dataBytes, std::uint64_t expansion);

bool readBMP(Stream& stream, GBitmap* bitmap);
bool writeBMP(GBitmap* bitmap, Stream& stream, std::uint32_t compressionLevel);
bool readGIF(Stream& stream, GBitmap* bitmap);
bool writeGIF(GBitmap* bitmap, Stream& stream, std::uint32_t compressionLevel);
bool readJPEG(Stream& stream, GBitmap* bitmap);
bool writeJPEG(GBitmap* bitmap, Stream& stream, std::uint32_t compressionLevel);
bool readMNG(Stream& stream, GBitmap* bitmap);
bool writeMNG(GBitmap* bitmap, Stream& stream, std::uint32_t compressionLevel);
bool readPNG(Stream& stream, GBitmap* bitmap);
/// Levels 0 to 9 write with that level and all row filters; 10 and above try
/// every level and filter and write the smallest result.
bool writePNG(GBitmap* bitmap, Stream& stream, std::uint32_t compressionLevel);
/// One PNG write with a level of 0 to 9 and libpng's row filter flags.
bool writePNGWithFilter(const GBitmap& bitmap, Stream& stream, std::uint32_t level, int filter);
bool readTGA(Stream& stream, GBitmap* bitmap);
bool writeTGA(GBitmap* bitmap, Stream& stream, std::uint32_t compressionLevel);

/// Writes a PNG in bands of rows (screenshots): begin, appendRows as often as
/// needed, end. The stream must outlive the writer's active span.
class IncrementalPNGWriter
{
public:
    IncrementalPNGWriter() = default;
    IncrementalPNGWriter(const IncrementalPNGWriter&) = delete;
    IncrementalPNGWriter& operator=(const IncrementalPNGWriter&) = delete;
    ~IncrementalPNGWriter();

    /// False for a format the PNG writer refuses or a failed header.
    bool begin(GFXFormat format, std::uint32_t width, std::uint32_t height, Stream& stream);
    /// Writes the first min(count, height) rows of the bitmap's top level.
    void appendRows(const GBitmap& bitmap, std::uint32_t count);
    void end();

private:
    void* mPng = nullptr;
    void* mInfo = nullptr;
    std::uint32_t mHeight = 0;
    std::uint32_t mWritten = 0;
    bool mActive = false;
    bool mFailed = false;
};
