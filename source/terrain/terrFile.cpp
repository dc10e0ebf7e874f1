// Reading, writing and building the data of a terrain file.
#include "terrain/terrFile.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "terrain/terrMaterial.h"

namespace
{
// A power of two has a single set bit, so clearing its lowest set bit leaves 0: 8 & 7 is 0, but 12
// & 11 is 8. Zero would pass that test too and is ruled out first.
bool isPowerOfTwo(std::uint64_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

/// The file-name part of a path: no folder, no extension.
String terrainFileBaseName(const String& path)
{
    return Quenor::Path(path).getFileName();
}
} // namespace

// ---- Bounded reading ---------------------------------------------------------

/// Reads from a stream while counting what is left of it, so that every
/// count can be checked against the remaining bytes before anything is
/// allocated for it. The first failure keeps its reason.
class TerrainFile::Reader
{
public:
    // Counts from the stream's current position, so a reader may start partway through a stream. A
    // position at or past the end gives 0 bytes left instead of a wrapped, huge count.
    explicit Reader(Stream& stream) : mStream(stream)
    {
        const std::uint32_t size = stream.getStreamSize();
        const std::uint32_t position = stream.getPosition();
        mRemaining = size > position ? size - position : 0;
    }

    // Returns false whatever the reason, so a caller can report and leave in one statement. Later
    // failures on the way out do not replace the first reason, which load prints.
    bool fail(const char* reason)
    {
        if (!mReason)
            mReason = reason;
        return false;
    }
    const char* reason() const { return mReason ? mReason : "truncated"; }
    std::uint64_t remaining() const { return mRemaining; }

    // The other readers get their data through here, which keeps mRemaining in step with the
    // stream. The count is checked before the narrowing cast; mRemaining came from a 32-bit size,
    // so a count that passes also fits 32 bits. A count of 0 succeeds without touching the stream.
    bool bytes(void* buffer, std::uint64_t count)
    {
        if (count > mRemaining)
            return fail("truncated");
        if (count && !mStream.read(static_cast<std::uint32_t>(count), buffer))
            return fail("truncated");
        mRemaining -= count;
        return true;
    }
    // Moves past data without reading it. The bound is checked first, so a damaged length cannot
    // push the position beyond the end or make mRemaining wrap below 0.
    bool skip(std::uint64_t count)
    {
        if (count > mRemaining)
            return fail("truncated");
        if (!mStream.setPosition(mStream.getPosition() + static_cast<std::uint32_t>(count)))
            return fail("truncated");
        mRemaining -= count;
        return true;
    }
    // Assembles the value from single bytes, lowest first: 0x00, 0x01, 0x00, 0x00 read as a 32-bit
    // number give 256. On failure the value is left as it was.
    template <typename T>
    bool number(T& value)
    {
        std::uint8_t raw[sizeof(T)];
        if (!bytes(raw, sizeof(T)))
            return false;
        // Little-endian on disk, whatever the machine.
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= std::uint64_t(raw[i]) << (8 * i);
        value = static_cast<T>(bits);
        return true;
    }
    // The size test comes before both allocations, so a damaged count fails here without asking
    // for memory. Each sample is two bytes, low byte first: 0x34, 0x12 becomes 0x1234.
    bool heights(std::vector<std::uint16_t>& out, std::uint64_t count)
    {
        if (count * 2 > mRemaining)
            return fail("truncated");
        std::vector<std::uint8_t> raw(count * 2);
        if (!bytes(raw.data(), raw.size()))
            return false;
        out.resize(count);
        for (std::uint64_t i = 0; i < count; ++i)
            out[i] = std::uint16_t(raw[2 * i] | raw[2 * i + 1] << 8);
        return true;
    }
    /// The String stream form: a length byte, or 255 and a 16-bit length.
    bool string(String& out)
    {
        std::uint8_t shortLength = 0;
        if (!number(shortLength))
            return fail("a material name is cut off");
        std::uint32_t length = shortLength;
        // A length of 255 or more does not fit the short form. A 300-character name starts with
        // the bytes 255, 44, 1, as 300 is 1 * 256 + 44.
        if (shortLength == 255)
        {
            std::uint16_t longLength = 0;
            if (!number(longLength))
                return fail("a material name is cut off");
            length = longLength;
        }
        if (length > mRemaining)
            return fail("a material name is cut off");
        // The extra element keeps the text zero-terminated and gives the buffer a valid address
        // even for an empty name.
        std::vector<char> text(length + 1, '\0');
        if (!bytes(text.data(), length))
            return false;
        out = String(text.data(), length);
        return true;
    }

private:
    Stream& mStream;
    // Bytes between the stream position and its end; it goes down only after a read or seek has
    // succeeded.
    std::uint64_t mRemaining = 0;
    // Null until the first failure. The callers pass string literals, so the pointer needs no
    // owner and stays valid.
    const char* mReason = nullptr;
};

// ---- Life ---------------------------------------------------------------------

TerrainFile::TerrainFile() = default;
TerrainFile::~TerrainFile() = default;

// The four-character tag of terrain resources.
template <>
ResourceBase::Signature Resource<TerrainFile>::signature()
{
    return makeSignature('t', 'e', 'r', 'd');
}

// Gives nullptr when the file cannot be opened or load rejects it, with the error already logged
// in both cases. The stream closes when this function returns, so load has to take everything it
// needs from it beforehand.
template <>
void* Resource<TerrainFile>::create(const Quenor::Path& path)
{
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(path.getFullPath(), Quenor::FS::AccessMode::Read));
    if (!stream)
    {
        Con::errorLine("Resource<TerrainFile>::create - could not open '%s'", path.getFullPath().c_str());
        return nullptr;
    }
    return TerrainFile::load(*stream, path);
}

// Turns a stream into a finished terrain, or nullptr after logging why. The version byte picks the
// parser: the current version goes to _load, each older one from 1 up to _loadLegacy. On success
// the caller owns the returned object.
TerrainFile* TerrainFile::load(Stream& stream, const Quenor::Path& path)
{
    Reader reader(stream);
    std::uint8_t version = 0;
    if (!reader.number(version))
    {
        Con::errorLine("Resource<TerrainFile>::create - '%s' is damaged: empty file",
                       path.getFullPath().c_str());
        return nullptr;
    }
    // A newer file is refused before any more is read, since the layout after the version byte is
    // known only up to FILE_VERSION.
    if (version > FILE_VERSION)
    {
        Con::errorLine("Resource<TerrainFile>::create - file version '%i' is newer than engine version '%i'",
                       int(version), int(FILE_VERSION));
        return nullptr;
    }
    if (version == 0)
    {
        Con::errorLine("Resource<TerrainFile>::create - '%s' is damaged: unknown file version '0'",
                       path.getFullPath().c_str());
        return nullptr;
    }

    // Held by a unique_ptr so that a parser failing halfway frees the partly filled object.
    std::unique_ptr<TerrainFile> file(new TerrainFile);
    // Version and path must be set before parsing: _loadLegacy picks its sections by mFileVersion
    // and completes relative material names from the folder in mFilePath.
    file->mFileVersion = version;
    file->mFilePath = path;
    Vector<String> names;
    const bool read = version == FILE_VERSION ? file->_load(reader, names) : file->_loadLegacy(reader, names);
    if (!read)
    {
        Con::errorLine("Resource<TerrainFile>::create - '%s' is damaged: %s", path.getFullPath().c_str(),
                       reader.reason());
        return nullptr;
    }
    // The parsers only collect names; the materials are looked up once the whole file has proved
    // readable. This must precede _initMaterialList, which walks mMaterials, while the grid map
    // needs just the heights and layers.
    file->_resolveMaterials(names);
    file->_buildGridMap();
    file->_initMaterialList();
    return file.release();
}

// ---- The current format -----------------------------------------------------

bool TerrainFile::_load(Reader& reader, Vector<String>& names)
{
    std::uint32_t size = 0;
    if (!reader.number(size))
        return false;
    // The grid map halves the side at each level down to 1, which works out evenly only for a
    // power of two. This also refuses a size of 0.
    if (!isPowerOfTwo(size))
        return reader.fail("the size is not a power of two");
    // Widened before multiplying. The largest accepted side is 2^31, giving 2^62 samples, and
    // three times that still fits 64 bits, so the test below cannot wrap.
    const std::uint64_t samples = std::uint64_t(size) * size;
    // Each sample costs two height bytes and one layer byte. A side of 256 has 65536 samples and
    // needs 196608 bytes. Testing the total here keeps a damaged size from causing a large
    // allocation.
    if (samples * 3 > reader.remaining())
        return reader.fail("the heights and layers run past the end");
    mSize = size;
    if (!reader.heights(mHeightMap, samples))
        return false;
    mLayerMap.resize(samples);
    if (!reader.bytes(mLayerMap.data(), samples))
        return false;

    std::uint32_t count = 0;
    if (!reader.number(count))
        return false;
    // A layer byte addresses the materials below the hole layer; every name
    // takes at least its length byte.
    if (count > HoleLayer)
        return reader.fail("more materials than a layer byte addresses");
    if (count > reader.remaining())
        return reader.fail("the material count exceeds the file");
    // The count has passed both limits above, so reserving for it is bounded by the file's own
    // length.
    names.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        String name;
        if (!reader.string(name))
            return false;
        names.push_back(name);
    }
    return true;
}

// Produces the layout _load reads: version, side, heights, layers, material count, names. All but
// the names is gathered in memory and written in one call; the names follow through writeString,
// whose form Reader::string understands.
bool TerrainFile::write(Stream& stream) const
{
    // Order fixed by the file format; numbers little-endian.
    std::vector<std::uint8_t> bytes;
    // The 9 bytes are the version byte, the 4-byte side and the 4-byte material count; the 3 per
    // sample are a height and its layer.
    bytes.reserve(9 + mHeightMap.size() * 3);
    auto put32 = [&bytes](std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
    };
    bytes.push_back(FILE_VERSION);
    put32(mSize);
    for (const std::uint16_t height : mHeightMap)
    {
        bytes.push_back(std::uint8_t(height));
        bytes.push_back(std::uint8_t(height >> 8));
    }
    bytes.insert(bytes.end(), mLayerMap.begin(), mLayerMap.end());
    put32(mMaterials.size());
    // Stream::write takes a 32-bit count, so a larger block is refused here rather than cut short
    // by the cast.
    if (bytes.size() > 0xFFFFFFFFu || !stream.write(std::uint32_t(bytes.size()), bytes.data()))
        return false;
    bool written = true;
    for (const TerrainMaterial* material : mMaterials)
    {
        // A null material or one without a name is stored as an empty name, not left out: layer
        // bytes are positions in this list, and a dropped entry would shift those after it.
        const char* name = material ? material->getInternalName().c_str() : nullptr;
        // The call stands before the && so that every name is still attempted after one has
        // failed, while the failure stays recorded.
        written = stream.writeString(String(name ? name : "")) && written;
    }
    // A stream that ends right after the last byte reports its end, not an error.
    return written && (stream.getStatus() == Stream::Ok || stream.getStatus() == Stream::EOS);
}

// Returns true only when the file was opened, fully written and committed. A failed write leaves
// before the commit and logs an error; a failed open returns false without logging here.
bool TerrainFile::save(const char* path) const
{
    // The braces matter: with parentheses this line would declare a function taking a String named
    // path.
    SafeFileWrite file{String(path)};
    if (!file.open())
        return false;
    if (!write(file.stream()))
    {
        Con::errorLine("TerrainFile::save - could not write '%s'", path);
        return false;
    }
    return file.commit();
}

// ---- Older formats -----------------------------------------------------------

bool TerrainFile::_loadLegacy(Reader& reader, Vector<String>& names)
{
    // These versions store no side length, so the grid is taken as 256 by 256, with eight material
    // name slots.
    constexpr std::uint32_t LegacySize = 256;
    constexpr std::uint32_t Samples = LegacySize * LegacySize;
    constexpr std::uint32_t Slots = 8;
    mSize = LegacySize;
    if (!reader.heights(mHeightMap, Samples))
        return false;
    std::vector<std::uint8_t> baseMaterial(Samples);
    if (!reader.bytes(baseMaterial.data(), Samples))
        return false;
    // Keeps the low three bits, giving 0 to 7, so that the value can index the eight maps built
    // for version 1 below.
    for (std::uint8_t& value : baseMaterial)
        value &= 7;

    // All eight slots are read even when empty, because each takes up bytes in the file. Only the
    // filled ones enter names, so a position in names can be lower than its slot number.
    for (std::uint32_t slot = 0; slot < Slots; ++slot)
    {
        String name;
        if (!reader.string(name))
            return false;
        if (name.isEmpty())
            continue;
        // In versions 4 and 5 the names are relative to the terrain file's folder. They are joined
        // to it and any relative segments collapsed.
        if (mFileVersion == 4 || mFileVersion == 5)
            name = Quenor::Path::collapseRelativeSegments(mFilePath.getRootAndPath() + "/" + name);
        names.push_back(name);
    }

    if (mFileVersion <= 3)
    {
        // Old files named their textures from the game folder they shipped in.
        for (String& name : names)
        {
            // A name that already leads to a file, as written or with some image extension, is
            // kept.
            if (Quenor::FS::isFile(name) || GBitmap::findFileWithAnyExtension(name))
                continue;
            const std::uint32_t slash = name.find('/');
            if (slash == String::NPos)
                continue;
            const char* game = Con::getVariableText("$defaultGame");
            // Swaps the first folder for the one in $defaultGame. With that set to "game",
            // "old/terrains/grass" has its slash at 3 and becomes "game/terrains/grass". The new
            // name is taken only if a file is found for it; otherwise the old one stays.
            const String moved = String(game ? game : "") + name.substr(slash);
            if (Quenor::FS::isFile(moved) || GBitmap::findFileWithAnyExtension(moved))
            {
                name = moved;
                // Marks that the names in memory now differ from those on disk.
                mNeedsResaving = true;
            }
        }
    }

    std::vector<std::vector<std::uint8_t>> alpha;
    if (mFileVersion == 1)
    {
        // Version 1 has no alpha maps, just one material per sample. Building full-strength maps
        // from it lets the selection at the end serve all the older versions alike.
        alpha.assign(Slots, std::vector<std::uint8_t>(Samples, 0));
        for (std::uint32_t i = 0; i < Samples; ++i)
            alpha[baseMaterial[i]][i] = 255;
    }
    else
    {
        // From version 2 on there is one map per filled name slot, 65536 bytes each. Three names
        // need 196608 bytes, checked together before the maps are allocated.
        if (std::uint64_t(names.size()) * Samples > reader.remaining())
            return reader.fail("the alpha maps run past the end");
        alpha.resize(names.size());
        for (auto& map : alpha)
        {
            map.resize(Samples);
            if (!reader.bytes(map.data(), Samples))
                return false;
        }
    }

    // From version 3 on two blocks follow, each with a 32-bit length in front. They are not used,
    // but must be stepped over to reach what comes after; skip refuses a length that runs past the
    // end.
    if (mFileVersion >= 3)
        for (int block = 0; block < 2; ++block)
        {
            std::uint32_t length = 0;
            if (!reader.number(length) || !reader.skip(length))
                return false;
        }
    // From version 5 on two more pieces follow, with a single length byte each. They are skipped
    // in the same way.
    if (mFileVersion >= 5)
        for (int text = 0; text < 2; ++text)
        {
            std::uint8_t length = 0;
            if (!reader.number(length) || !reader.skip(length))
                return false;
        }

    // The strongest map wins; the earlier one on equal values.
    const std::uint32_t highest = names.empty() ? 0 : names.size() - 1;
    mLayerMap.assign(Samples, 0);
    for (std::uint32_t i = 0; i < Samples; ++i)
    {
        // The comparison below is strict and starts from 0, so a sample whose maps are all 0 gets
        // layer 0.
        std::uint32_t best = 0;
        std::uint8_t bestValue = 0;
        for (std::uint32_t m = 0; m < alpha.size(); ++m)
            if (alpha[m][i] > bestValue)
            {
                bestValue = alpha[m][i];
                best = m;
            }
        // Clamped so that the layer byte addresses an entry of names. With three names, a version
        // 1 sample using slot 5 ends up on layer 2. Without names every sample gets 0, the entry
        // _resolveMaterials adds for an empty list.
        mLayerMap[i] = std::uint8_t(std::min(best, highest));
    }
    return true;
}

// ---- Materials -------------------------------------------------------------

void TerrainFile::_resolveMaterials(const Vector<String>& names)
{
    // Keeps the order and any duplicates of the names, as the layer bytes are positions in this
    // list.
    mMaterials.clear();
    for (const String& name : names)
        mMaterials.push_back(TerrainMaterial::lookupOrCreate(name.c_str()));
    // The list never stays empty, so that layer 0 has an entry even in a file without names.
    if (mMaterials.empty())
        mMaterials.push_back(TerrainMaterial::lookupOrCreate(nullptr));
}

void TerrainFile::_initMaterialList()
{
    // Cleared first so that a repeated call does not append to the old list. Entries are added in
    // the order of mMaterials, so the two lists share their indices, and mapMaterials runs once
    // all names are in.
    mMaterialList.clearMaterials();
    for (const TerrainMaterial* material : mMaterials)
        mMaterialList.addMaterialName(terrainFileBaseName(material->getDiffuseMap()));
    mMaterialList.mapMaterials();
}

// Gives an interned empty string, not null, when the sample has no named material. A hole in a
// loaded file ends up there too, since _load allows at most HoleLayer materials and the hole's
// byte is therefore past the last one.
InternedString TerrainFile::getMaterialName(std::uint32_t x, std::uint32_t y) const
{
    const std::uint8_t layer = getLayerIndex(x, y);
    if (layer >= mMaterials.size() || !mMaterials[layer] || mMaterials[layer]->getInternalName() == nullptr)
        return StringTable::get().insert("");
    return mMaterials[layer]->getInternalName();
}

// ---- Making and changing terrains ----------------------------------------

std::uint32_t TerrainFile::raiseToPowerOfTwo(std::uint32_t value)
{
    // Doubles from 1 until the value is reached: 300 gives 512, 256 stays 256 and 0 gives 1. The
    // second condition stops at 2^31, as one more doubling would wrap to 0 and loop forever.
    std::uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

std::uint16_t TerrainFile::metresToHeight(float metres)
{
    // Heights are stored in 1/32 metre, and the added half rounds to the nearest unit: 10 metres
    // gives 320.5, stored as 320.
    const float units = metres * 32.0f + 0.5f;
    // Written as a negated test so that a NaN gives 0 as well as negative input. Along with the
    // upper limit below, it keeps the final cast within 16 bits; 2048 metres and more give 65535.
    if (!(units > 0.0f))
        return 0;
    if (units >= 65535.0f)
        return 0xFFFF;
    return static_cast<std::uint16_t>(units);
}

// Writes a new flat terrain file and hands its path back through *path, which comes in as the path
// to derive it from. A mission path puts the terrain in the mission's folder under the mission's
// name; other paths lead to the preferred terrain folder and the name "terrain".
void TerrainFile::create(String* path, std::uint32_t size, const Vector<String>& materials)
{
    const Quenor::Path source(*path);
    Quenor::Path target = source;
    String name = source.getFileName();
    if (!source.getExtension().equal("mis", String::NoCase))
    {
        const char* folder = Con::getVariableText("$pref::Directories::Terrain");
        // The closing slash makes the whole text a folder, so its last part is not taken for a
        // file name.
        target = Quenor::Path(String(folder && *folder ? folder : "art/terrains") + "/");
        name = "terrain";
    }
    const String folder =
        target.getRoot() == "/" || target.getRoot().isEmpty() ? target.getPath() : target.getRootAndPath();
    *path = Quenor::FS::makeUniquePath(folder.c_str(), name.c_str(), "ter");

    // A temporary that exists only to be saved. With no materials given, a count of 0 is written,
    // and load later supplies the single fallback entry.
    TerrainFile file;
    for (const String& material : materials)
        file.mMaterials.push_back(TerrainMaterial::lookupOrCreate(material.c_str()));
    file.setSize(size);
    if (!file.save(path->c_str()))
        Con::errorLine("TerrainFile::create - could not write '%s'", path->c_str());
}

// Starts the terrain afresh at the given side, rounded up to a power of two. Existing heights and
// layers are discarded, not resampled; the materials stay.
void TerrainFile::setSize(std::uint32_t size)
{
    size = raiseToPowerOfTwo(size);
    const std::size_t samples = std::size_t(size) * size;
    mLayerMap.assign(samples, 0);
    // 0x4000 is 16384 units, or 512 metres at 32 units per metre, which leaves room to dig as well
    // as to raise.
    mHeightMap.assign(samples, 0x4000);
    // Must be set before the rebuild, which takes its dimensions from mSize.
    mSize = size;
    _buildGridMap();
}

// Blends each sample with its eight neighbours, once per step. Only mHeightMap changes here; the
// grid map keeps the ranges of the earlier heights until it is rebuilt or updated.
void TerrainFile::smooth(float factor, std::uint32_t steps)
{
    const std::int64_t size = mSize;
    std::vector<float> current(mHeightMap.begin(), mHeightMap.end());
    std::vector<float> next(current.size());
    const float f = std::clamp(factor, 0.0f, 1.0f);
    // Four edge neighbours at f/6 and four corners at f/12 add up to f, and the sample itself
    // keeps 1 - f. The weights thus sum to 1, and smoothing does not raise or lower the terrain as
    // a whole beyond rounding.
    const float edge = f / 6.0f;
    const float corner = f / 12.0f;
    for (std::uint32_t step = 0; step < steps; ++step)
    {
        for (std::int64_t y = 0; y < size; ++y)
            for (std::int64_t x = 0; x < size; ++x)
            {
                const float self = current[x + y * size];
                // Outside the grid a neighbour takes the sample's own value.
                auto at = [&](std::int64_t nx, std::int64_t ny)
                { return nx < 0 || ny < 0 || nx >= size || ny >= size ? self : current[nx + ny * size]; };
                const float edges = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
                const float corners =
                    at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
                next[x + y * size] = self * (1.0f - f) + edges * edge + corners * corner;
            }
        // Each step reads one buffer and fills the other, so a sample never sees neighbours
        // already smoothed in the same step. The swap makes the result the next step's input.
        current.swap(next);
    }
    for (std::size_t i = 0; i < current.size(); ++i)
    {
        // Steps work on floats and round up once at the end, so rounding does not build up between
        // them. With 0 steps the heights come back unchanged.
        const float rounded = std::ceil(current[i]);
        mHeightMap[i] = rounded <= 0.0f ? 0 : rounded >= 65535.0f ? 0xFFFF : std::uint16_t(rounded);
    }
}

// Replaces heights, layers and materials from an image and its companion lists. The image width
// alone sets the side; rows beyond that side are ignored.
void TerrainFile::import(const GBitmap& heightMap, float heightScale, const Vector<std::uint8_t>& layerMap,
                         const Vector<String>& materials, bool flipYAxis)
{
    std::uint32_t size = heightMap.getWidth();
    if (size == 0)
        size = 1;
    // The grid map needs a power of two; callers refuse other maps first.
    size = raiseToPowerOfTwo(size);
    // The heights are cleared only when the dimensions change. If the image has fewer rows than
    // the side, the samples it does not reach are then 0; with unchanged dimensions they keep
    // their earlier heights.
    if (size != mSize || mHeightMap.size() != std::size_t(size) * size)
    {
        mHeightMap.assign(std::size_t(size) * size, 0);
        mSize = size;
    }

    // The height of a full-white pixel, in stored units. With a scale of 100 metres it is 3200,
    // and an 8-bit pixel of 128 gives 128 * 3200 / 255 = 1606.3, rounded up to 1607.
    const std::uint32_t hs = metresToHeight(heightScale);
    const bool wide = heightMap.getFormat() == GFXFormatR5G6B5;
    const std::uint32_t width = std::min(heightMap.getWidth(), size);
    const std::uint32_t height = std::min(heightMap.getHeight(), size);
    for (std::uint32_t row = 0; row < height; ++row)
    {
        // Without the flip the image's first row lands in the grid's last row: row 0 at a side of
        // 256 goes to y = 255.
        const std::uint32_t y = flipYAxis ? row : size - 1 - row;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint8_t* pixel = heightMap.getAddress(std::int32_t(x), std::int32_t(row));
            double value = 0.0;
            // A 16-bit grey map holds its samples little-endian, as the PNG
            // reader leaves them.
            if (wide)
                value = std::ceil(double(pixel[0] | pixel[1] << 8) * hs / 65535.0);
            else
                value = std::ceil(double(pixel[0]) * hs / 255.0);
            mHeightMap[x + y * size] = std::uint16_t(std::min(value, 65535.0));
        }
    }

    // Samples past the end of a short layer map use layer 0, and surplus entries of a long one are
    // dropped.
    mLayerMap.assign(std::size_t(size) * size, 0);
    std::copy_n(layerMap.begin(), std::min<std::size_t>(layerMap.size(), mLayerMap.size()),
                mLayerMap.begin());
    _resolveMaterials(materials);
    // Comes after heights and layers are complete, as the height ranges and hole flags are made
    // from both.
    _buildGridMap();
}

// ---- The grid map -----------------------------------------------------------

const TerrainSquare* TerrainFile::findSquare(std::uint32_t level, std::uint32_t x, std::uint32_t y) const
{
    // Also covers a grid map that has not been built, which has no levels.
    if (level >= mGridMap.size())
        return nullptr;
    const std::uint32_t side = mSize >> level;
    // Coordinates are in samples, wrapped into the terrain and then reduced to squares of this
    // level. With a side of 256, level 3 has 32 squares per row; sample (300, 10) wraps to (44,
    // 10), lies in square (5, 1) and has index 37.
    return mGridMap[level] + ((x % mSize) >> level) + ((y % mSize) >> level) * side;
}

TerrainSquare* TerrainFile::findSquare(std::uint32_t level, std::uint32_t x, std::uint32_t y)
{
    // as_const selects the const overload; without it this function would call itself. Casting the
    // const away is sound because this object is not const here.
    return const_cast<TerrainSquare*>(std::as_const(*this).findSquare(level, x, y));
}

// Rebuilds the whole square hierarchy from mSize, mHeightMap and mLayerMap, which must already
// agree in size. Level 0 has one square per sample and the top level a single square over the
// whole terrain. Ranges and holes rise from the bottom first, since the later split pass reads the
// ranges.
void TerrainFile::_buildGridMap()
{
    // Counts the halvings down to a side of 1: 256 gives 8, meaning nine levels from 0 to 8 and
    // 87381 squares in all.
    mGridLevels = 0;
    while ((mSize >> mGridLevels) > 1)
        ++mGridLevels;
    std::size_t total = 0;
    for (std::uint32_t level = 0; level <= mGridLevels; ++level)
        total += std::size_t(mSize >> level) * (mSize >> level);
    // Every square starts from TerrainSquare's defaults, which the merging of minimum and maximum
    // further down relies on. mGridMap will point into this pool, so resizing the pool later would
    // leave those pointers dangling.
    mGridMapPool.assign(total, TerrainSquare());
    mGridMap.assign(mGridLevels + 1, nullptr);
    // Top level first inside the pool.
    std::size_t offset = 0;
    for (std::int32_t level = std::int32_t(mGridLevels); level >= 0; --level)
    {
        mGridMap[level] = mGridMapPool.data() + offset;
        offset += std::size_t(mSize >> level) * (mSize >> level);
    }
    // Only a side of 0 leads here, as any other has at least one square.
    if (mGridMapPool.empty())
    {
        Con::errorLine(
            "TerrainFile::_buildGridMap() - mGridMapPool arr is null, pool size=%d, grid levels=%d",
            int(total), int(mGridLevels));
        return;
    }

    // Height ranges and holes bottom-up: a square's samples are the union of
    // its four children's, so each level is made from the one below.
    const std::uint32_t size = mSize;
    const std::uint16_t* heights = mHeightMap.data();
    const std::uint8_t* layers = mLayerMap.data();
    for (std::uint32_t y = 0; y < size; ++y)
    {
        const std::uint16_t* row = heights + std::size_t(y) * size;
        // The terrain tiles, so the last row and column take their far corners from row and column
        // 0. At a side of 256, square x = 255 uses columns 255 and 0.
        const std::uint16_t* below = heights + std::size_t(y + 1 < size ? y + 1 : 0) * size;
        TerrainSquare* squares = mGridMap[0] + std::size_t(y) * size;
        for (std::uint32_t x = 0; x < size; ++x)
        {
            const std::uint32_t right = x + 1 < size ? x + 1 : 0;
            const std::uint16_t top0 = row[x], top1 = row[right], bottom0 = below[x], bottom1 = below[right];
            const std::uint16_t topMin = top0 < top1 ? top0 : top1, topMax = top0 < top1 ? top1 : top0;
            const std::uint16_t bottomMin = bottom0 < bottom1 ? bottom0 : bottom1;
            const std::uint16_t bottomMax = bottom0 < bottom1 ? bottom1 : bottom0;
            TerrainSquare& square = squares[x];
            square.minHeight = topMin < bottomMin ? topMin : bottomMin;
            square.maxHeight = topMax < bottomMax ? bottomMax : topMax;
            square.flags = layers[std::size_t(y) * size + x] == HoleLayer
                               ? std::uint16_t(TerrainSquare::Empty | TerrainSquare::HasEmpty)
                               : std::uint16_t(0);
        }
    }
    for (std::uint32_t level = 1; level <= mGridLevels; ++level)
    {
        const std::uint32_t side = size >> level;
        const TerrainSquare* children = mGridMap[level - 1];
        for (std::uint32_t sy = 0; sy < side; ++sy)
            for (std::uint32_t sx = 0; sx < side; ++sx)
            {
                // Rows of the child level are 2 * side squares long. For square (3, 2) on level 1
                // of a 256 terrain, side is 128 and the children are 1030, 1031, 1286 and 1287.
                const TerrainSquare* quad[4] = {
                    children + std::size_t(2 * sy) * (2 * side) + 2 * sx,
                    children + std::size_t(2 * sy) * (2 * side) + 2 * sx + 1,
                    children + std::size_t(2 * sy + 1) * (2 * side) + 2 * sx,
                    children + std::size_t(2 * sy + 1) * (2 * side) + 2 * sx + 1,
                };
                TerrainSquare& square = mGridMap[level][std::size_t(sy) * side + sx];
                bool anyHole = false;
                bool allHoles = true;
                for (const TerrainSquare* child : quad)
                {
                    square.minHeight = std::min(square.minHeight, child->minHeight);
                    square.maxHeight = std::max(square.maxHeight, child->maxHeight);
                    // The two flags travel separately: one partial hole below is enough for
                    // HasEmpty, while Empty needs all four children fully empty.
                    anyHole = anyHole || (child->flags & TerrainSquare::HasEmpty);
                    allHoles = allHoles && (child->flags & TerrainSquare::Empty);
                }
                square.flags = allHoles  ? std::uint16_t(TerrainSquare::Empty | TerrainSquare::HasEmpty)
                               : anyHole ? std::uint16_t(TerrainSquare::HasEmpty)
                                         : std::uint16_t(0);
            }
    }

    // Splits and deviances top-down, as a square's split may follow its
    // parent's and its deviance bounds its children's. A level-0 square's
    // samples are its own corners, which lie on both its triangles: its
    // deviance is 0 and its split the checkerboard's.
    std::vector<float> steps;
    std::vector<float> stepsBack;
    for (std::int32_t level = std::int32_t(mGridLevels); level >= 0; --level)
    {
        const std::uint32_t span = 1u << level;
        const std::uint32_t side = size >> level;
        const float s = float(span);
        steps.resize(span + 1);
        stepsBack.resize(span + 1);
        // Fractions of the way across a square, both ends included: level 2 gives 0, 0.25, 0.5,
        // 0.75 and 1. They are shared by all squares of the level and serve both axes.
        for (std::uint32_t i = 0; i <= span; ++i)
        {
            steps[i] = i / s;
            stepsBack[i] = 1.0f - steps[i];
        }
        const float* fraction = steps.data();
        // The parent level, whose squares are twice as wide (none above the top).
        TerrainSquare* parents = std::uint32_t(level) < mGridLevels ? mGridMap[level + 1] : nullptr;
        for (std::uint32_t sy = 0; sy < side; ++sy)
            for (std::uint32_t sx = 0; sx < side; ++sx)
            {
                const std::uint32_t x0 = sx * span;
                const std::uint32_t y0 = sy * span;
                TerrainSquare* square = mGridMap[level] + std::size_t(sy) * side + sx;
                TerrainSquare* parent =
                    parents ? parents + std::size_t(sy >> 1) * (side >> 1) + (sx >> 1) : nullptr;
                // True when column and row are both even or both odd, so the splits alternate like
                // a checkerboard.
                const bool checker = (sx & 1) == (sy & 1);
                const bool parentSplit = parent && (parent->flags & TerrainSquare::Split45);
                // On levels 1 to 3 the checkerboard split is imposed when it equals the parent's
                // split; otherwise the measured deviances decide. The top square has no parent,
                // which counts as not Split45.
                const bool forced = level == 0 || (level <= 3 && checker == parentSplit);
                float dev45 = 0.0f;
                float devOther = 0.0f;
                // A square whose samples share one height lies on both its
                // triangles: both deviances stay 0 without measuring.
                if (level > 0 && square->minHeight != square->maxHeight)
                    measureDeviance(x0, y0, span, fraction, stepsBack.data(), !forced || checker,
                                    !forced || !checker, dev45, devOther);
                // The split that strays less wins, and equal values go to the other split.
                const bool split45 = forced ? checker : dev45 < devOther;
                if (split45)
                    square->flags |= TerrainSquare::Split45;
                // Assigned before the next lower level is visited, so what the children later add
                // through their parent pointer is not overwritten. mostStray caps its result at
                // 65535, which keeps the cast in range.
                square->heightDeviance = std::uint16_t(split45 ? dev45 : devOther);
                if (parent)
                    parent->heightDeviance = std::max(parent->heightDeviance, square->heightDeviance);
            }
    }
}

namespace
{
/// The farthest samples first..last (inclusive) of a row stray from the plane
/// base + slope * along[i] + rise, and at least most; at most 65535.
float mostStray(const std::uint16_t* row, std::uint32_t x0, std::uint32_t size, const float* along,
                std::uint32_t first, std::uint32_t last, float base, float slope, float rise, float most)
{
    for (std::uint32_t i = first; i <= last; ++i)
    {
        // A square ends at most at x = size, its far edge on the terrain's border, so a single
        // subtraction wraps it to column 0.
        const std::uint32_t x = x0 + i;
        const float p = row[x < size ? x : x - size] - (base + slope * along[i] + rise);
        float d = p < 0.0f ? -p : p;
        d = d < 65535.0f ? d : 65535.0f;
        most = most < d ? d : most;
    }
    return most;
}
} // namespace

// Measures how far the samples of a square stray from its two triangles, for either way of
// splitting it. If three corners are 0, the (x1, y1) corner is 100 and the centre sample is 50,
// the centre strays 0 under Split45 but 50 under the other split. A split that was not asked for
// reports 0.
void TerrainFile::measureDeviance(std::uint32_t x0, std::uint32_t y0, std::uint32_t span, const float* fraction,
                                  const float* reverse, bool want45, bool wantOther, float& dev45,
                                  float& devOther) const
{
    const std::uint32_t size = mSize;
    const std::uint16_t* heights = mHeightMap.data();
    auto rowAt = [&](std::uint32_t y) { return heights + std::size_t(y < size ? y : y - size) * size; };
    auto at = [&](std::uint32_t x, std::uint32_t y) -> float { return rowAt(y)[x < size ? x : x - size]; };
    // The digits give the x side, then the y side: h01 is the corner at x0 and y0 + span.
    const float h00 = at(x0, y0);
    const float h01 = at(x0, y0 + span);
    const float h11 = at(x0 + span, y0 + span);
    const float h10 = at(x0 + span, y0);
    // Split45: (ll, ul, ur) above the diagonal, (ll, ur, lr) below.
    // Other split: (ll, ul, lr) and (ul, ur, lr). A sample on the line
    // between two triangles counts for the farther.
    const float upperX = h11 - h01;
    const float upperY = h01 - h00;
    const float lowerX = h10 - h00;
    const float lowerY = h11 - h10;
    const float backX = h01 - h11;
    float most45 = 0.0f;
    float mostOther = 0.0f;
    for (std::uint32_t j = 0; j <= span; ++j)
    {
        const std::uint16_t* row = rowAt(y0 + j);
        const float fj = fraction[j];
        if (want45)
        {
            // In row j the diagonal lies at sample j: samples 0 to j belong to the upper triangle
            // and j to span to the lower. The rise in y is constant within the row, so it is
            // passed in ready-made.
            most45 = mostStray(row, x0, size, fraction, 0, j, h00, upperX, upperY * fj, most45);
            most45 = mostStray(row, x0, size, fraction, j, span, h00, lowerX, lowerY * fj, most45);
        }
        if (wantOther)
        {
            // This diagonal runs the other way and meets row j at span - j.
            mostOther = mostStray(row, x0, size, fraction, 0, span - j, h00, lowerX, upperY * fj, mostOther);
            // The far triangle does not contain the h00 corner, so its plane starts from h10 and
            // runs backwards, with fractions counted from the right edge. At the left end of the
            // top row this gives h10 + backX + lowerY = h01.
            mostOther = mostStray(row, x0, size, reverse, span - j, span, h10, backX, lowerY * fj, mostOther);
        }
    }
    dev45 = most45;
    devOther = mostOther;
}

// Refreshes height ranges and hole flags after the samples from minCorner to maxCorner, both
// included, have changed. It costs far less than _buildGridMap for a small edit, but leaves splits
// and heightDeviance as they were.
void TerrainFile::updateGrid(const Point2I& minCorner, const Point2I& maxCorner)
{
    if (mGridMap.empty())
        return;
    const std::int64_t size = mSize;
    // A rectangle wider than the terrain wraps onto itself: each square is
    // visited once however large the rectangle.
    const Point2I min = minCorner;
    const Point2I max(std::int32_t(std::min<std::int64_t>(maxCorner.x, std::int64_t(min.x) + size)),
                      std::int32_t(std::min<std::int64_t>(maxCorner.y, std::int64_t(min.y) + size)));
    auto wrap = [this](std::int64_t v) { return wrapCoordinate(v); };
    // Starts one square early on both axes: the square at min - 1 has the changed sample min as
    // its far corner. The 64-bit type keeps that subtraction from overflowing, and wrap brings -1
    // back to the last row or column.
    for (std::int64_t y = std::int64_t(min.y) - 1; y <= max.y; ++y)
        for (std::int64_t x = std::int64_t(min.x) - 1; x <= max.x; ++x)
        {
            const std::uint32_t wx = wrap(x);
            const std::uint32_t wy = wrap(y);
            TerrainSquare* square = findSquare(0, wx, wy);
            // A level-0 square holds one sample, so Empty and HasEmpty agree.
            square->flags &= ~(TerrainSquare::Empty | TerrainSquare::HasEmpty);
            if (getLayerIndex(wx, wy) == HoleLayer)
                square->flags |= TerrainSquare::Empty | TerrainSquare::HasEmpty;
            square->minHeight = std::min(
                {getHeight(wx, wy), getHeight(wx + 1, wy), getHeight(wx, wy + 1), getHeight(wx + 1, wy + 1)});
            square->maxHeight = std::max(
                {getHeight(wx, wy), getHeight(wx + 1, wy), getHeight(wx, wy + 1), getHeight(wx + 1, wy + 1)});
        }
    // Goes upwards because each level is made from the one below, which must already be up to
    // date.
    for (std::uint32_t level = 1; level <= mGridLevels; ++level)
    {
        const std::int64_t span = std::int64_t(1) << level;
        const std::int64_t half = span >> 1;
        // One past the last square touched. On level 2, samples 8 to 9 start at (8 - 1) >> 2 = 1
        // and end before (9 + 4) >> 2 = 3, so squares 1 and 2 are redone. The shift rounds down,
        // so -1 belongs to square -1, which wraps to the far side.
        const std::int64_t rowEnd = (std::int64_t(max.y) + span) >> level;
        const std::int64_t colEnd = (std::int64_t(max.x) + span) >> level;
        for (std::int64_t sy = (std::int64_t(min.y) - 1) >> level; sy < rowEnd; ++sy)
            for (std::int64_t sx = (std::int64_t(min.x) - 1) >> level; sx < colEnd; ++sx)
            {
                const std::uint32_t x0 = wrap(sx * span);
                const std::uint32_t y0 = wrap(sy * span);
                TerrainSquare* square = findSquare(level, x0, y0);
                // Reset to the widest opposite values so that the first child replaces both.
                // Keeping the old range would let it grow but never shrink after heights were
                // lowered.
                square->minHeight = 0xFFFF;
                square->maxHeight = 0;
                square->flags &= ~(TerrainSquare::Empty | TerrainSquare::HasEmpty);
                for (std::int64_t c = 0; c < 4; ++c)
                {
                    // The low bit of c picks the left or right child, the next bit the upper or
                    // lower row.
                    const TerrainSquare* child =
                        findSquare(level - 1, wrap(x0 + (c & 1) * half), wrap(y0 + (c >> 1) * half));
                    square->minHeight = std::min(square->minHeight, child->minHeight);
                    square->maxHeight = std::max(square->maxHeight, child->maxHeight);
                    if (child->flags & (TerrainSquare::Empty | TerrainSquare::HasEmpty))
                        square->flags |= TerrainSquare::HasEmpty;
                }
            }
    }
}
