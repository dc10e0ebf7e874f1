// GFont cache files (".uft"), glyph strips and the usage report. Cache files
// sit in a writable folder and are read at every start, so the reader
// checks every count, index and box against what the file really holds.
#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

#include "console/console.h"
#include "core/resource.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"

namespace
{
/// Bytes of one glyph record in the file.
constexpr std::uint32_t GlyphRecordSize = 30;
/// The writer compresses the remap block into this much scratch space; a
/// block that claims more is not one it wrote.
constexpr std::uint32_t RemapScratchSize = 0x80000;
/// 64 MiB of sheets: far beyond a font of the whole plane at text sizes.
constexpr std::uint32_t MaxSheets = 1024;
/// The smallest complete PNG stream (signature, IHDR, IDAT, IEND).
constexpr std::uint32_t MinPngSize = 8 + 25 + 12 + 12;

// The comparison comes before the subtraction because both values are unsigned: position 120 in a
// stream of 100 bytes must give 0, not a number near four billion. read() holds its glyph count,
// sheet count and compressed size against this result before it allocates for them.
std::uint32_t fontBytesLeft(Stream& stream)
{
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t position = stream.getPosition();
    return size > position ? size - position : 0;
}

/// The width and height an upcoming PNG stream declares, without moving the
/// stream; false when the bytes are not a PNG header.
bool peekPngSize(Stream& stream, std::uint32_t& width, std::uint32_t& height)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Kept so the stream can be put back whether or not the header matches; read() goes on to
    // decode the same PNG from its signature.
    const std::uint32_t start = stream.getPosition();
    // A PNG starts with its signature (bytes 0 to 7), then the length and type of the IHDR chunk
    // (8 to 15), the width (16 to 19) and the height (20 to 23).
    std::uint8_t header[24];
    // The tests run left to right, so the bytes are compared only after all 24 have been read.
    const bool ok = fontBytesLeft(stream) >= sizeof(header) && stream.read(sizeof(header), header) &&
                    std::memcmp(header, kSignature, 8) == 0 && std::memcmp(header + 12, "IHDR", 4) == 0;
    (void)stream.setPosition(start);
    if (!ok)
        return false;
    // PNG stores both numbers big-endian: the bytes 00 00 01 00 give 256. They are set only on
    // this path, so a false return leaves the caller's values as they were.
    width = std::uint32_t(header[16]) << 24 | std::uint32_t(header[17]) << 16 |
            std::uint32_t(header[18]) << 8 | header[19];
    height = std::uint32_t(header[20]) << 24 | std::uint32_t(header[21]) << 16 |
             std::uint32_t(header[22]) << 8 | header[23];
    return true;
}

// Returns false so that a failed check can log its reason and leave read() in one statement.
bool fontReadFail(const char* reason)
{
    Con::errorLine("GFont::read - %s", reason);
    return false;
}

/// The cells of a strip: which glyphs have one, and the shared geometry.
struct StripLayout
{
    std::vector<std::uint32_t> cells; ///< glyph indices, in list order
    // Summed over all glyphs, also those without a cell, so it can be more than the cells take up.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t minTop = 0;
};
} // namespace

// ---- Reading and writing ---------------------------------------------------------

bool GFont::read(Stream& stream)
{
    // Fields are read in the order write() stores them, and members are replaced as the data
    // arrives. After a false return the font can hold a mix of old and new data, so it must not be
    // used. A file of another version is turned away before any member has changed.
    std::uint32_t version = 0;
    if (!stream.read(&version) || version != FileVersion)
        return false;

    std::uint8_t faceLength = 0;
    // The length is one byte, at most 255, so at least one of the 256 zeroed bytes is left behind
    // the name to end the string.
    char face[256] = {};
    if (!stream.read(&faceLength) || !stream.read(faceLength, face))
        return false;
    mFaceName = String(face);
    if (!stream.read(&mSize) || !stream.read(&mCharset) || !stream.read(&mHeight) ||
        !stream.read(&mBaseline) || !stream.read(&mAscent) || !stream.read(&mDescent))
        return false;

    std::uint32_t glyphCount = 0;
    if (!stream.read(&glyphCount))
        return false;
    // Tested before resize(), so a count cannot claim more records than the file can hold: 100
    // glyphs need 3000 bytes still to come. The product is taken in 64 bits so that it cannot wrap
    // to a small number.
    if (glyphCount > RemapSize || std::uint64_t{glyphCount} * GlyphRecordSize > fontBytesLeft(stream))
        return fontReadFail("glyph count exceeds data");
    mGlyphs.clear();
    mGlyphs.resize(glyphCount);
    // The count check above relies on these eight fields taking GlyphRecordSize bytes. A field
    // added here needs that constant, write() and FileVersion changed with it.
    for (GlyphInfo& glyph : mGlyphs)
        if (!stream.read(&glyph.sheetIndex) || !stream.read(&glyph.sheetX) || !stream.read(&glyph.sheetY) ||
            !stream.read(&glyph.width) || !stream.read(&glyph.height) || !stream.read(&glyph.originX) ||
            !stream.read(&glyph.originY) || !stream.read(&glyph.advance))
            return false;

    std::uint32_t sheetCount = 0;
    if (!stream.read(&sheetCount))
        return false;
    // Sheets have no size in front of them, so the smallest possible PNG sets the limit: ten
    // sheets need at least 570 bytes.
    if (std::uint64_t{sheetCount} * MinPngSize > fontBytesLeft(stream))
        return fontReadFail("sheet count exceeds data");
    // Every sheet the font made holds a glyph, so the glyph records bound
    // the sheets (and the memory they take) too.
    std::uint32_t boxedGlyphs = 0;
    // Each comparison adds 1 or 0, which counts the glyphs that have a picture at all.
    for (const GlyphInfo& glyph : mGlyphs)
        boxedGlyphs += glyph.width != 0 && glyph.height != 0;
    // One sheet more than the boxed glyphs is let through, so a font with no boxed glyph may still
    // carry a single sheet. With 5 boxed glyphs, 6 sheets pass and 7 fail.
    if (sheetCount > boxedGlyphs + 1 || sheetCount > MaxSheets)
        return fontReadFail("sheet count exceeds its glyphs");
    // Old sheets go first, so that the sheet numbers in the glyph records count from the first
    // sheet of this file.
    releaseSheets();
    for (std::uint32_t i = 0; i < sheetCount; ++i)
    {
        // Checked before decoding, so a forged header cannot make the reader
        // allocate a huge image.
        std::uint32_t width = 0, height = 0;
        if (!peekPngSize(stream, width, height) || width != SheetSize || height != SheetSize)
            return fontReadFail("sheet is not a 256 x 256 image");
        auto bitmap = std::make_unique<GBitmap>();
        // The decoded image is tested again, because the check above saw only the header. Pixels
        // of 1 to 4 bytes are accepted.
        if (!bitmap->readBitmap("png", stream) || bitmap->getWidth() != SheetSize ||
            bitmap->getHeight() != SheetSize || bitmap->getBytesPerPixel() == 0 ||
            bitmap->getBytesPerPixel() > 4)
            return false;
        appendSheet(std::move(bitmap), String::format("%s() - Read Font Sheet for %s %d (line %d)",
                                                      "GFont::read", mFaceName.c_str(), int(mSize), 743));
    }

    if (!stream.read(&mPackX) || !stream.read(&mPackY) || !stream.read(&mPackSheet))
        return false;
    // A sheet of -1 means that no sheet is being filled, and the cursor position is then not
    // checked. With 3 sheets the valid values are -1 to 2; with none, only -1. A position equal to
    // SheetSize is allowed, as it marks a full row or sheet.
    if (mPackSheet < -1 || mPackSheet >= std::int32_t(sheetCount) ||
        (mPackSheet >= 0 && (mPackX > SheetSize || mPackY > SheetSize)))
        return fontReadFail("packing cursor outside the sheets");

    // Glyph boxes must lie on a sheet the file holds.
    for (const GlyphInfo& glyph : mGlyphs)
    {
        // A glyph without an area has nothing to draw, so its sheet number and position are not
        // checked. Code that uses them must test for an empty box first, as layoutStrip() does.
        if (glyph.width == 0 || glyph.height == 0)
            continue;
        // The order matters: the sheet number is cast only once it is known not to be negative,
        // and the width and height are compared with SheetSize before they are subtracted from it,
        // so the unsigned difference cannot wrap. A glyph 20 wide may start at column 236 at the
        // latest.
        if (glyph.sheetIndex < 0 || std::uint32_t(glyph.sheetIndex) >= sheetCount ||
            glyph.width > SheetSize || glyph.height > SheetSize || glyph.sheetX > SheetSize - glyph.width ||
            glyph.sheetY > SheetSize - glyph.height)
            return fontReadFail("glyph box outside its sheet");
    }

    std::uint32_t lowest = 0, highest = 0;
    if (!stream.read(&lowest) || !stream.read(&highest))
        return false;
    // The whole table is cleared first, since the file holds only the entries from lowest to
    // highest; codes outside that range stay unmapped. A highest below lowest is how write() marks
    // an empty table, and then no block follows.
    std::fill_n(mRemap.get(), RemapSize, -1);
    if (highest >= lowest)
    {
        // With highest inside the table, the entry count cannot pass RemapSize and lowest + i
        // below stays a valid index.
        if (highest >= RemapSize)
            return fontReadFail("invalid remap table data!");
        std::uint32_t compressedSize = 0;
        if (!stream.read(&compressedSize))
            return false;
        if (compressedSize > RemapScratchSize || compressedSize > fontBytesLeft(stream))
            return fontReadFail("invalid remap table data!");
        std::vector<std::uint8_t> compressed(compressedSize);
        // A size of zero skips the read but does not pass as a table: empty input cannot inflate,
        // so the call below fails.
        if (compressedSize && !stream.read(compressedSize, compressed.data()))
            return false;
        // Both ends are included: codes 32 to 126 make 95 entries, which is 380 bytes.
        const std::uint32_t entryCount = highest - lowest + 1;
        std::vector<std::uint8_t> entries(std::size_t{entryCount} * 4);
        // Goes in as the room available and comes back as the bytes produced. Too much data makes
        // uncompress() fail, while too little shows only in this number, so both are tested.
        uLongf inflated = uLongf(entries.size());
        if (uncompress(entries.data(), &inflated, compressed.data(), uLong(compressedSize)) != Z_OK ||
            inflated != entries.size())
        {
            Con::errorLine("GFont::read - invalid remap table data!");
            return false;
        }
        for (std::uint32_t i = 0; i < entryCount; ++i)
        {
            const std::uint8_t* bytes = entries.data() + std::size_t{i} * 4;
            // Put together byte by byte, so the result does not depend on the byte order of the
            // machine. FF FF FF FF becomes -1, an unmapped code.
            const std::int32_t index =
                std::int32_t(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                             std::uint32_t(bytes[2]) << 8 | bytes[3]);
            // After this check a mapped code names an existing glyph, so it can be used as an
            // index into mGlyphs.
            if (index < -1 || index >= std::int32_t(glyphCount))
                return fontReadFail("remap entry names a missing glyph");
            mRemap[lowest + i] = index;
        }
    }
    // Every read above was checked; a stream at its end reports EOS.
    return true;
}

// Writes the layout that read() expects, so a change of order or type here must be made there too,
// with a new FileVersion. The results are gathered with &=, which does not stop at the first
// failure: later writes are still tried, and the caller must discard the output when this returns
// false.
bool GFont::write(Stream& stream)
{
    // A stream at its end reports EOS after a write, so success is every
    // write succeeding.
    bool ok = stream.write(FileVersion);
    // The length is one byte; longer names are cut.
    const std::uint8_t faceLength = std::uint8_t(std::min<std::uint32_t>(mFaceName.length(), 254));
    ok &= stream.write(faceLength);
    // Only the characters are stored, without an ending zero; the zeroed buffer in read() supplies
    // it.
    ok &= stream.write(faceLength, mFaceName.c_str());
    ok &= stream.write(mSize);
    ok &= stream.write(mCharset);
    ok &= stream.write(mHeight);
    ok &= stream.write(mBaseline);
    ok &= stream.write(mAscent);
    ok &= stream.write(mDescent);

    ok &= stream.write(std::uint32_t(mGlyphs.size()));
    for (const GlyphInfo& glyph : mGlyphs)
    {
        ok &= stream.write(glyph.sheetIndex);
        ok &= stream.write(glyph.sheetX);
        ok &= stream.write(glyph.sheetY);
        ok &= stream.write(glyph.width);
        ok &= stream.write(glyph.height);
        ok &= stream.write(glyph.originX);
        ok &= stream.write(glyph.originY);
        ok &= stream.write(glyph.advance);
    }

    ok &= stream.write(std::uint32_t(mSheets.size()));
    // The PNG streams follow one another with no size between them, so the reader finds the next
    // sheet where decoding of the last one ended.
    for (Sheet& sheet : mSheets)
        ok &= sheet.bitmap->writeBitmap("png", stream);

    ok &= stream.write(mPackX);
    ok &= stream.write(mPackY);
    ok &= stream.write(mPackSheet);

    // These starting values are what reaches the file when no code is mapped: lowest is then above
    // highest, and read() expects no block. A single mapped code 65 gives 65 for both and a block
    // of one entry.
    std::uint32_t lowest = 0x7FFFFFFF, highest = 0;
    for (std::uint32_t code = 0; code < RemapSize; ++code)
        if (mRemap[code] != -1)
        {
            lowest = std::min(lowest, code);
            highest = std::max(highest, code);
        }
    ok &= stream.write(lowest);
    ok &= stream.write(highest);
    if (highest >= lowest)
    {
        // Entries are stored big-endian, unlike the rest of the file.
        const std::uint32_t entryCount = highest - lowest + 1;
        std::vector<std::uint8_t> entries(std::size_t{entryCount} * 4);
        for (std::uint32_t i = 0; i < entryCount; ++i)
        {
            // The cast keeps the bits, so -1 is stored as FF FF FF FF; index 258 is stored as 00
            // 00 01 02.
            const std::uint32_t value = std::uint32_t(mRemap[lowest + i]);
            std::uint8_t* bytes = entries.data() + std::size_t{i} * 4;
            bytes[0] = std::uint8_t(value >> 24);
            bytes[1] = std::uint8_t(value >> 16);
            bytes[2] = std::uint8_t(value >> 8);
            bytes[3] = std::uint8_t(value);
        }
        std::vector<std::uint8_t> compressed(RemapScratchSize);
        // Holds the room available before the call and the bytes used after it; only the used part
        // goes to the file.
        uLongf compressedSize = uLongf(compressed.size());
        if (compress2(compressed.data(), &compressedSize, entries.data(), uLong(entries.size()), 9) != Z_OK)
            compressedSize = 0;
        ok &= stream.write(std::uint32_t(compressedSize));
        ok &= stream.write(std::uint32_t(compressedSize), compressed.data());
    }
    return ok;
}

// ---- Strips ---------------------------------------------------------------------------

namespace
{
// Computes the strip from the glyph records alone. Export and import both call it, so they agree
// on the cells as long as the glyphs, padding and kerning are the same. The sums are 64-bit, so
// large arguments show up as a size that is refused and do not wrap.
StripLayout layoutStrip(const GFont& font, std::int32_t padding, std::int32_t kerning)
{
    StripLayout layout;
    std::int64_t maxBottom = 0;
    for (std::uint32_t i = 0; i < font.getGlyphCount(); ++i)
    {
        const GFont::GlyphInfo& glyph = font.getGlyph(i);
        // Added before the skip below, so glyphs without a cell count too. Widths 10, 0 and 8 with
        // padding 1 and kerning 2 give 14 + 4 + 12 = 30, while the two cells fill only columns 0
        // to 25.
        layout.width += std::int64_t(glyph.width) + 2 * std::int64_t(padding) + kerning;
        if (glyph.sheetIndex == -1 || glyph.width == 0 || glyph.height == 0)
            continue;
        layout.cells.push_back(i);
        // With a baseline of 20, an originY of 15 puts the glyph's top at 5, and an originY of 23
        // puts it at -3, which then becomes minTop.
        const std::int64_t top = std::int64_t(font.getBaseline()) - glyph.originY;
        layout.minTop = std::min(layout.minTop, top);
        maxBottom = std::max(maxBottom, top + std::int64_t(glyph.height));
    }
    layout.height = maxBottom + 2 * std::int64_t(padding) - layout.minTop;
    return layout;
}

/// Glyphs that rise above the strip's top are shifted down with every
/// other cell, so export and import cut the same rectangles inside it.
std::int64_t stripCellTop(const GFont& font, const GFont::GlyphInfo& glyph, const StripLayout& layout)
{
    // Not negative for a listed cell, as minTop is at or below each of their tops. With minTop at
    // -3, tops of -3 and 5 become 0 and 8.
    return std::int64_t(font.getBaseline()) - glyph.originY - layout.minTop;
}
} // namespace

void GFont::exportStrip(const char* fileName, std::int32_t padding, std::int32_t kerning, bool verbose)
{
    if (verbose)
        Con::printLine("GFont::exportStrip - %s", fileName ? fileName : "");
    if (padding < 0 || kerning < 0)
    {
        Con::errorLine("GFont::exportStrip - padding and kerning must not be negative.");
        return;
    }
    const StripLayout layout = layoutStrip(*this, padding, kerning);
    // Also guards mSheets[0] below, which needs at least one sheet.
    if (mSheets.empty())
    {
        if (verbose)
            Con::printLine("GFont::exportStrip - no texture sheets to export, aborting.");
        return;
    }
    // Compared while still 64-bit, because the bitmap takes 32-bit sizes and the casts below would
    // cut a larger number.
    if (layout.width <= 0 || layout.height <= 0 || layout.width > GBitmap::c_maxDimension ||
        layout.height > GBitmap::c_maxDimension)
    {
        Con::errorLine("GFont::exportStrip - a strip of %lld x %lld pixels cannot be made.",
                       static_cast<long long>(layout.width), static_cast<long long>(layout.height));
        return;
    }

    // The first sheet decides the format of the strip. A glyph on a sheet of another format is not
    // copied, but x still moves on, so its cell stays blank and the later cells keep their places.
    const GFXFormat format = mSheets[0].bitmap->getFormat();
    GBitmap strip(std::uint32_t(layout.width), std::uint32_t(layout.height), false, format);
    // Padding, kerning and the unused right end are not drawn later, so they have to be cleared
    // here.
    std::memset(strip.getBits(), 0, strip.getByteSize());
    std::int64_t x = 0;
    for (const std::uint32_t index : layout.cells)
    {
        const GlyphInfo& glyph = mGlyphs[index];
        const GBitmap* sheet = mSheets[std::size_t(glyph.sheetIndex)].bitmap.get();
        if (sheet->getFormat() == format)
            strip.copyRect(sheet,
                           RectI(std::int32_t(glyph.sheetX), std::int32_t(glyph.sheetY),
                                 std::int32_t(glyph.width), std::int32_t(glyph.height)),
                           Point2I(std::int32_t(x + kerning + padding),
                                   std::int32_t(stripCellTop(*this, glyph, layout) + padding)));
        // Kerning lies to the left of the glyph and padding on all sides: a glyph 10 wide with
        // padding 1 and kerning 2 fills columns 3 to 12 of a cell 14 wide. This step must equal
        // the cut width in importStrip(), or the cells drift apart.
        x += std::int64_t(glyph.width) + 2 * std::int64_t(padding) + kerning;
    }

    SafeFileWrite file(String(fileName ? fileName : ""));
    if (!file.open())
    {
        Con::errorLine("GFont::exportStrip - failed to open '%s' for writing.", fileName ? fileName : "");
        return;
    }
    // An artist edits the strip and imports it again: a failed export keeps
    // the strip that was there.
    if (!strip.writeBitmap("png", file.stream()) || !file.commit())
        Con::errorLine("GFont::exportStrip - could not write '%s'.", fileName ? fileName : "");
}

// The image carries no cell data, so the cuts are worked out again from the glyph records, and
// padding and kerning must match the export. A finished import makes the glyphs as large as their
// cells, so the next layout is wider: with padding 1 and kerning 2, a width of 10 becomes 14, and
// 18 after another import.
void GFont::importStrip(const char* fileName, std::int32_t padding, std::int32_t kerning)
{
    Resource<GBitmap> strip = GBitmap::load(Quenor::Path(fileName ? fileName : ""));
    if (strip.isNull())
    {
        Con::errorLine("GFont::importStrip - could not load file '%s'!", fileName ? fileName : "");
        return;
    }
    if (padding < 0 || kerning < 0)
    {
        Con::errorLine("GFont::importStrip - padding and kerning must not be negative.");
        return;
    }

    // Every cut must lie inside the strip and fit a sheet, or nothing changes.
    const StripLayout layout = layoutStrip(*this, padding, kerning);
    // A cell's rectangle in the strip and the glyph it belongs to. It keeps its own x, so the cuts
    // can be sorted without losing their source.
    struct Cut
    {
        std::uint32_t glyph;
        std::int64_t x, y, width, height;
    };
    std::vector<Cut> cuts;
    std::int64_t x = 0;
    for (const std::uint32_t index : layout.cells)
    {
        const GlyphInfo& glyph = mGlyphs[index];
        const Cut cut{index, x, stripCellTop(*this, glyph, layout),
                      std::int64_t(glyph.width) + 2 * std::int64_t(padding) + kerning,
                      std::int64_t(glyph.height) + 2 * std::int64_t(padding)};
        if (cut.x + cut.width > strip->getWidth() || cut.y < 0 || cut.y + cut.height > strip->getHeight())
        {
            Con::errorLine("GFont::importStrip - '%s' is smaller than its cells!", fileName);
            return;
        }
        // A cell of exactly 256 fits. The packing loop depends on this limit, since a new sheet
        // must be able to take whatever cell comes next.
        if (cut.width > SheetSize || cut.height > SheetSize)
        {
            Con::errorLine("GFont::importStrip - a cell of '%s' does not fit a sheet!", fileName);
            return;
        }
        cuts.push_back(cut);
        x += cut.width;
    }

    // The font changes from here on, after the last check that can refuse the strip.
    releaseSheets();
    mPackX = 0;
    mPackY = 0;
    mPackSheet = 0;
    for (const Cut& cut : cuts)
    {
        GlyphInfo& glyph = mGlyphs[cut.glyph];
        // The glyph's box becomes the whole cell, padding and kerning included, while the advance
        // grows by the kerning alone.
        glyph.width = std::uint32_t(cut.width);
        glyph.height = std::uint32_t(cut.height);
        glyph.advance += kerning;
        glyph.pixels.clear();
    }
    // Tall cells go first, so that cells sharing a row are close in height and waste little of it.
    // The stable sort keeps list order among equal heights, so the same strip packs the same way
    // again.
    std::stable_sort(cuts.begin(), cuts.end(),
                     [](const Cut& a, const Cut& b) { return a.height > b.height; });

    std::int64_t px = 0, py = 0, rowHeight = 0;
    std::int32_t sheetNumber = 0;
    for (const Cut& cut : cuts)
    {
        // Ends the row before the height is tested, since the new row may itself run off the
        // sheet. Three cells 100 wide and 40 high land at (0, 0), (100, 0) and, as 300 is more
        // than 256, at (0, 40).
        if (px + cut.width > SheetSize)
        {
            py += rowHeight;
            px = 0;
            rowHeight = 0;
        }
        if (py + cut.height > SheetSize)
        {
            px = py = rowHeight = 0;
            ++sheetNumber;
        }
        GlyphInfo& glyph = mGlyphs[cut.glyph];
        glyph.sheetIndex = std::int16_t(sheetNumber);
        glyph.sheetX = std::uint32_t(px);
        glyph.sheetY = std::uint32_t(py);
        rowHeight = std::max(rowHeight, cut.height);
        px += cut.width;
    }

    const GFXFormat format = strip->getFormat();
    // sheetNumber is the index of the last sheet, hence the 1; without cells no sheet is made.
    const std::int32_t sheetsUsed = cuts.empty() ? 0 : sheetNumber + 1;
    for (std::int32_t i = 0; i < sheetsUsed; ++i)
    {
        // The sheets take the format of the strip, so the copy below is between bitmaps of one
        // format.
        auto bitmap = std::make_unique<GBitmap>(SheetSize, SheetSize, false, format);
        std::memset(bitmap->getBits(), 0, bitmap->getByteSize());
        appendSheet(std::move(bitmap), String::format("%s() - Font Sheet for %s (line %d)",
                                                      "GFont::importStrip", fileName, 1057));
    }
    for (const Cut& cut : cuts)
    {
        const GlyphInfo& glyph = mGlyphs[cut.glyph];
        mSheets[std::size_t(glyph.sheetIndex)].bitmap->copyRect(
            strip.getPointer(),
            RectI(std::int32_t(cut.x), std::int32_t(cut.y), std::int32_t(cut.width),
                  std::int32_t(cut.height)),
            Point2I(std::int32_t(glyph.sheetX), std::int32_t(glyph.sheetY)));
    }
    // Done after all copies, so a sheet is refreshed once, with its picture complete.
    for (std::uint32_t i = 0; i < mSheets.size(); ++i)
        refreshSheet(i);
    // Glyphs loaded later start a sheet of their own rather than being
    // packed over the imported ones.
    mPackSheet = -1;
}

// ---- Report -------------------------------------------------------------------------

void GFont::dumpInfo() const
{
    Con::printLine("   '%s' %dpt", mFaceName.c_str(), int(mSize));
    // lowest starts at the largest value so that the first mapped code replaces it. It is printed
    // only when something is mapped, so that start value does not reach the report.
    std::uint32_t mapped = 0, lowest = 0xFFFFFFFFu, highest = 0;
    for (std::uint32_t code = 0; code < RemapSize; ++code)
        if (mRemap[code] != -1)
        {
            ++mapped;
            lowest = std::min(lowest, code);
            highest = std::max(highest, code);
        }
    Con::printLine("      - %d texture sheets, %d mapped characters.", int(mSheets.size()), int(mapped));
    if (mapped)
        Con::printLine("      - Codepoints range from 0x%x to 0x%x.", lowest, highest);
    else
        Con::printLine("      - No mapped codepoints.");
    Con::printLine("      - Platform font is %s.", mPlatformFont ? "present" : "not present");
}
