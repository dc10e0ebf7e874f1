// The decal file: the record store, the spheres and the file's reader and
// writer.
#include "qnr/decal/decalDataFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "core/stream/fileStream.h"
#include "core/stream/stream.h"
#include "math/mBox.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"

namespace
{
// Keeps decal records in fixed blocks with a free list, groups them by position into spheres, and
// reads and writes them as a binary file. A record comes from allocInstance, gets its fields and
// datablock, and then enters a sphere through addToSpheres; removeDecal takes it out of its sphere
// before the record is reused. read collects the stream in local records before it makes a decal,
// and write walks the spheres to gather what carries SaveDecal. mLastSphere remembers where the
// last decal went and must not outlive that sphere.
constexpr char kMagic[4] = {'Q', 'D', 'D', 'F'};
/// Records per block of the pool: as many as fit in 16376 bytes.
constexpr std::uint32_t kRecordsPerBlock = 16376 / sizeof(DecalInstance);

void readError()
{
    Con::errorLine("DecalDataFile::read() - the decal file ends early or is damaged!");
}

/// The datablock a name of the file stands for: the datablock of that
/// name, else its replacement "<name>_missing", made once.
DecalData* resolveDataBlock(const String& name)
{
    // The plain name is tried first, so a datablock registered since an earlier read takes over
    // from the replacement that read made.
    if (DecalData* data = DecalData::findDatablock(name.c_str()))
        return data;
    char replacement[512];
    std::snprintf(replacement, sizeof(replacement), "%s_missing", name.c_str());
    if (DecalData* data = DecalData::findDatablock(replacement))
        return data;
    auto* data = new DecalData;
    // findDatablock compares lookupName, so this assignment is what lets the second look-up above
    // find the replacement again instead of making another.
    data->lookupName = replacement;
    data->assignName(replacement);
    if (!data->addToSim())
    {
        // A datablock that could not be registered is still owned here. The null result makes read
        // skip the records that name it.
        delete data;
        return nullptr;
    }
    Sim::getRootGroup()->addObject(data);
    data->material = "WarningMaterial";
    data->materialRef = dynamic_cast<Material*>(Sim::lookupObject("WarningMaterial"));
    Con::errorLine("DecalDataFile::read() - DecalData %s does not exist! Temporarily created %s_missing.",
                   name.c_str(), name.c_str());
    return data;
}

bool readPoint(Stream& stream, Point3F* point)
{
    return stream.read(&point->x) && stream.read(&point->y) && stream.read(&point->z);
}

bool writePoint(Stream& stream, const Point3F& point)
{
    return stream.write(point.x) && stream.write(point.y) && stream.write(point.z);
}
} // namespace

// ---- Spheres ------------------------------------------------------------------

float DecalSphere::smDistanceTolerance = 30.0f;
float DecalSphere::smRadiusTolerance = 40.0f;

// A sphere is built around its first decal, so it starts with one member; updateWorldSphere needs
// at least one to form a box.
DecalSphere::DecalSphere(DecalInstance* first) : worldSphere(first->position, first->size * 0.5f)
{
    items.push_back(first);
}

// Two tests decide: the decal's near edge must lie within smDistanceTolerance of the centre, and
// its far edge, plus a margin of 0.5, must fit the present radius or stay within
// smRadiusTolerance.
bool DecalSphere::tryAddItem(DecalInstance* decal)
{
    const float distance = (decal->position - worldSphere.center).length();
    const float half = decal->size * 0.5f;
    if (distance - half > smDistanceTolerance)
        return false;
    // With size 5 at distance 20, reach is 2.5 + 20 + 0.5 = 23, which may enlarge a sphere of
    // radius 10. With size 30 at distance 26, reach is 41.5, which a sphere that small refuses at
    // the default limit of 40.
    const float reach = half + distance + 0.5f;
    if (reach > worldSphere.radius && reach > smRadiusTolerance)
        return false;
    items.push_back(decal);
    // A decal that already fits leaves the bounds and the zones as they are; one that sticks out
    // must be in items by now to be counted.
    if (reach > worldSphere.radius)
        updateWorldSphere();
    return true;
}

void DecalSphere::updateWorldSphere()
{
    Box3F box;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const float half = items[i]->size * 0.5f;
        const Box3F cube(items[i]->position - Point3F(half, half, half),
                         items[i]->position + Point3F(half, half, half));
        if (i == 0)
            box = cube;
        else
            box.extend(cube);
    }
    worldSphere = box.getBoundingSphere();
    zones.clear();
}

// ---- Records --------------------------------------------------------------------

DecalDataFile::DecalDataFile() = default;

DecalDataFile::~DecalDataFile()
{
    clear();
}

// Freed records are handed out first, reset to their defaults so that no old id, flag or geometry
// pointer survives. Otherwise the next unused slot of the newest block is taken; blocks do not
// move, so pointers to records stay valid as the store grows.
DecalInstance* DecalDataFile::allocInstance()
{
    if (DecalInstance* decal = mFreeList)
    {
        // The link must be read before the reset on the next line wipes dataBlock.
        mFreeList = reinterpret_cast<DecalInstance*>(decal->dataBlock);
        *decal = DecalInstance();
        return decal;
    }
    if (mBlocks.empty() || mBlockUsed == kRecordsPerBlock)
    {
        mBlocks.push_back(std::make_unique<DecalInstance[]>(kRecordsPerBlock));
        mBlockUsed = 0;
    }
    return &mBlocks.back()[mBlockUsed++];
}

// The caller must have taken the record out of its sphere and freed its geometry. From here on
// dataBlock holds a list link, not a datablock, and freeing a record twice would tie the list into
// a loop.
void DecalDataFile::freeInstance(DecalInstance* decal)
{
    decal->dataBlock = reinterpret_cast<DecalData*>(mFreeList);
    mFreeList = decal;
}

DecalInstance* DecalDataFile::addDecal(const Point3F& position, const Point3F& normal, const Point3F& tangent,
                                       DecalData* data, float scale, std::int32_t, std::uint8_t flags)
{
    DecalInstance* decal = allocInstance();
    decal->position = position;
    decal->normal = normal;
    decal->tangent = tangent;
    decal->dataBlock = data;
    // A datablock size of 5 with scale 2 gives 10. startSize takes the same value, as the size a
    // growing decal begins from.
    decal->size = decal->startSize = scale * data->size;
    decal->textureRectIdx = data->chooseFrame();
    decal->createTime = Sim::getCurrentTime();
    decal->flags = std::uint8_t(flags | ClipDecal);
    addToSpheres(decal);
    return decal;
}

// The sphere used last is tried first because decals are often added near each other. After that
// the first sphere that accepts wins, which need not be the nearest, and a new one is made when
// none does.
bool DecalDataFile::addToSpheres(DecalInstance* decal)
{
    if (mLastSphere && mLastSphere->tryAddItem(decal))
        return true;
    for (const std::unique_ptr<DecalSphere>& sphere : mSpheres)
        if (sphere.get() != mLastSphere && sphere->tryAddItem(decal))
        {
            mLastSphere = sphere.get();
            return true;
        }
    mSpheres.push_back(std::make_unique<DecalSphere>(decal));
    mLastSphere = mSpheres.back().get();
    return true;
}

bool DecalDataFile::removeFromSpheres(DecalInstance* decal)
{
    for (auto sphere = mSpheres.begin(); sphere != mSpheres.end(); ++sphere)
    {
        std::vector<DecalInstance*>& items = (*sphere)->items;
        auto found = std::find(items.begin(), items.end(), decal);
        if (found == items.end())
            continue;
        items.erase(found);
        if (!items.empty())
            (*sphere)->updateWorldSphere();
        else
        {
            // The cached pointer has to go before the erase destroys the sphere, or the next
            // addToSpheres would use freed memory. The erase also invalidates the iterator, so the
            // loop is left at once.
            if (mLastSphere == sphere->get())
                mLastSphere = nullptr;
            mSpheres.erase(sphere);
        }
        return true;
    }
    return false;
}

void DecalDataFile::removeDecal(DecalInstance* decal)
{
    // A record found in no sphere is not put on the free list, which keeps out records made
    // elsewhere and those already removed.
    if (removeFromSpheres(decal))
        freeInstance(decal);
}

// Membership depends on position and size, so a changed decal is taken out, which shrinks its old
// sphere, and then placed as if it were new.
void DecalDataFile::notifyDecalModified(DecalInstance* decal)
{
    removeFromSpheres(decal);
    addToSpheres(decal);
}

// Geometry blocks are not returned here, and other tables may still point at the records. The
// manager's clearData deals with both before it lets go of the file.
void DecalDataFile::clear()
{
    mSpheres.clear();
    mLastSphere = nullptr;
    mBlocks.clear();
    mBlockUsed = 0;
    mFreeList = nullptr;
    mModified = true;
}

// ---- File ---------------------------------------------------------------------------

bool DecalDataFile::read(Stream& stream)
{
    char magic[4] = {};
    if (!stream.read(sizeof(magic), magic) || std::memcmp(magic, kMagic, sizeof(magic)) != 0)
    {
        Con::errorLine("DecalDataFile::read() - This is not a Decal file!");
        return false;
    }
    // A stream with the wrong magic leaves the present decals alone; past this point a failure
    // leaves the store empty.
    clear();
    std::uint8_t version = 0;
    if (!stream.read(&version) || version != FileVersion)
    {
        Con::errorLine("DecalDataFile::read() - file versions do not match!");
        Con::errorLine("You must manually delete the old .decals file before continuing!");
        return false;
    }

    const auto bytesLeft = [&stream]
    {
        return stream.getStreamSize() > stream.getPosition() ? stream.getStreamSize() - stream.getPosition()
                                                             : 0u;
    };

    // A record names its datablock by one byte, so a longer table is damage;
    // every name takes at least its length byte.
    std::uint32_t nameCount = 0;
    if (!stream.read(&nameCount) || nameCount > MaxDataBlocks || nameCount > bytesLeft())
    {
        readError();
        return false;
    }
    std::vector<String> names(nameCount);
    for (String& name : names)
        if (!stream.readString(name))
        {
            readError();
            return false;
        }

    std::uint32_t recordCount = 0;
    // The product is formed in 64 bits: 100,000,000 records need 4,600,000,000 bytes, which would
    // wrap in 32 bits and pass the test. Checking first also keeps a damaged count from causing a
    // huge allocation below.
    if (!stream.read(&recordCount) || std::uint64_t(recordCount) * RecordSize > bytesLeft())
    {
        readError();
        return false;
    }
    struct FileRecord
    {
        std::uint8_t index = 0;
        DecalInstance fields;
    };
    std::vector<FileRecord> records(recordCount);
    for (FileRecord& record : records)
        if (!stream.read(&record.index) || !readPoint(stream, &record.fields.position) ||
            !readPoint(stream, &record.fields.normal) || !readPoint(stream, &record.fields.tangent) ||
            !stream.read(&record.fields.textureRectIdx) || !stream.read(&record.fields.size) ||
            !stream.read(&record.fields.renderPriority))
        {
            readError();
            return false;
        }

    // Only a file read whole resolves its names, so a refused file makes no
    // replacement datablock; then every name of the table is resolved, in
    // table order (at most 256 of them).
    std::vector<DecalData*> table;
    table.reserve(names.size());
    for (const String& name : names)
        table.push_back(resolveDataBlock(name));
    for (const FileRecord& record : records)
    {
        // One bad index costs that record alone; the rest of the file still loads.
        if (record.index >= table.size() || !table[record.index])
        {
            Con::errorLine("DecalDataFile::read - cannot find DecalData for DecalInstance read from disk.");
            continue;
        }
        DecalInstance* decal = allocInstance();
        *decal = record.fields;
        decal->dataBlock = table[record.index];
        decal->startSize = record.fields.size;
        // The rectangle table has sixteen entries.
        decal->textureRectIdx = std::clamp(record.fields.textureRectIdx, 0, DecalData::MaxFrames - 1);
        // Loaded decals do not expire, are written again by the next save, and have no geometry
        // yet, so they are marked for clipping.
        decal->flags = PermanentDecal | SaveDecal | ClipDecal;
        decal->createTime = Sim::getCurrentTime();
        addToSpheres(decal);
        // Nothing after this can fail, so the manager's table does not end up holding records of a
        // file that create throws away.
        if (gDecalManager)
            gDecalManager->appendToTable(decal);
    }
    mModified = false;
    return true;
}

bool DecalDataFile::write(Stream& stream)
{
    std::vector<DecalInstance*> saved;
    std::vector<DecalData*> table;
    for (const std::unique_ptr<DecalSphere>& sphere : mSpheres)
        for (DecalInstance* decal : sphere->items)
        {
            if (!(decal->flags & SaveDecal))
                continue;
            saved.push_back(decal);
            // The table lists datablocks in order of first use, and a record's index byte is its
            // datablock's place in that order.
            if (std::find(table.begin(), table.end(), decal->dataBlock) == table.end())
                table.push_back(decal->dataBlock);
        }
    if (table.size() > MaxDataBlocks)
    {
        Con::errorLine("DecalDataFile::write() - the saved decals use %u datablocks, more than %u!",
                       std::uint32_t(table.size()), MaxDataBlocks);
        return false;
    }

    // A full disk shows as a refused write; the caller keeps its changes
    // for another try.
    bool written = stream.write(sizeof(kMagic), kMagic) && stream.write(FileVersion) &&
                   stream.write(std::uint32_t(table.size()));
    for (std::size_t i = 0; written && i < table.size(); ++i)
        written = stream.writeString(table[i]->lookupName);
    written = written && stream.write(std::uint32_t(saved.size()));
    for (std::size_t i = 0; written && i < saved.size(); ++i)
    {
        const DecalInstance* decal = saved[i];
        // The search succeeds because the first loop entered the datablock of each saved decal.
        // With at most 256 entries the index is 0 to 255 and fits its byte.
        const auto index = std::find(table.begin(), table.end(), decal->dataBlock) - table.begin();
        written = stream.write(std::uint8_t(index)) && writePoint(stream, decal->position) &&
                  writePoint(stream, decal->normal) && writePoint(stream, decal->tangent) &&
                  stream.write(decal->textureRectIdx) && stream.write(decal->size) &&
                  stream.write(decal->renderPriority);
    }
    if (!written)
        return false;
    mModified = false;
    return true;
}

// ---- Resource -------------------------------------------------------------------------

template <>
ResourceBase::Signature Resource<DecalDataFile>::signature()
{
    return makeSignature('d', 'e', 'c', 'f');
}

template <>
void* Resource<DecalDataFile>::create(const Quenor::Path& path)
{
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(path.getFullPath(), Quenor::FS::AccessMode::Read));
    if (!stream)
        return nullptr;
    auto file = std::make_unique<DecalDataFile>();
    if (!file->read(*stream))
        return nullptr;
    // Ownership passes to the resource through the untyped pointer; on the earlier returns the
    // unique_ptr destroys the file.
    return file.release();
}
