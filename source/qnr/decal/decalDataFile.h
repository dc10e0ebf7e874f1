// DecalDataFile: the level's decal file ("<mission>.mis.decals") once read,
// and the store every decal record of the client is allocated from. Decals
// are grouped into spheres of nearby decals for culling and picking.
//
// File: "QDDF", version byte 5, a table of datablock names (N, then texts),
// then M records of 46 bytes: name index, position, normal, tangent, frame,
// size and draw priority, all little-endian.
//
// Contract: main thread only. Records stay valid until clear or the file's
// destruction; they never return memory one by one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "math/mSphere.h"
#include "qnr/decal/decalInstance.h"

class DecalData;
class Stream;

struct DecalSphere
{
    DecalSphere(DecalInstance* first);

    /// Takes the decal when it lies close enough and the sphere would not
    /// grow too large.
    bool tryAddItem(DecalInstance* decal);
    /// Encloses every member's cube; the zones are computed again.
    void updateWorldSphere();

    std::vector<DecalInstance*> items;
    std::vector<std::uint32_t> zones;
    Sphere3F worldSphere;

    /// "$Decals::sphereDistanceTolerance" and "$Decals::sphereRadiusTolerance".
    static float smDistanceTolerance;
    static float smRadiusTolerance;
};

class DecalDataFile
{
public:
    static constexpr std::uint8_t FileVersion = 5;
    /// The name index is one byte.
    static constexpr std::uint32_t MaxDataBlocks = 256;
    static constexpr std::uint32_t RecordSize = 46;

    DecalDataFile();
    virtual ~DecalDataFile();
    DecalDataFile(const DecalDataFile&) = delete;
    DecalDataFile& operator=(const DecalDataFile&) = delete;

    DecalInstance* allocInstance();
    void freeInstance(DecalInstance* decal);
    /// A new decal in the spheres, with the defaults and frame of a new
    /// instance; the unused argument keeps the manager's form.
    DecalInstance* addDecal(const Point3F& position, const Point3F& normal, const Point3F& tangent,
                            DecalData* data, float scale, std::int32_t unused, std::uint8_t flags);
    bool addToSpheres(DecalInstance* decal);
    bool removeFromSpheres(DecalInstance* decal);
    void removeDecal(DecalInstance* decal);
    void notifyDecalModified(DecalInstance* decal);
    /// Forgets every sphere and record.
    void clear();

    /// False, with an error line, on a wrong magic, a wrong version or a
    /// file that ends early; decals read before the failure stay.
    bool read(Stream& stream);
    /// False, with an error line and nothing written, when the saved decals
    /// use more datablocks than a name index can count.
    bool write(Stream& stream);

    bool isModified() const { return mModified; }
    const std::vector<std::unique_ptr<DecalSphere>>& getSpheres() const { return mSpheres; }

private:
    bool mModified = false;
    std::vector<std::unique_ptr<DecalInstance[]>> mBlocks;
    std::uint32_t mBlockUsed = 0;
    DecalInstance* mFreeList = nullptr;
    DecalSphere* mLastSphere = nullptr;
    std::vector<std::unique_ptr<DecalSphere>> mSpheres;
};

/// Loading a path reads it as a decal file; a file that fails to read
/// leaves the handle empty.
template <>
ResourceBase::Signature Resource<DecalDataFile>::signature();
template <>
void* Resource<DecalDataFile>::create(const Quenor::Path& path);
