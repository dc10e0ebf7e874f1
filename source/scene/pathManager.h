// PathManager: the knot lists of a mission's motion paths, numbered by their
// index. The server manager is filled by the level's paths and sends each
// path to the clients as a PathManagerEvent; the client manager rebuilds the
// same numbering from those events (or from a demo's start block).
//
// Contract: main thread only. A manager owns its entries; ids are indices
// and never move.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"
#include "sim/netEvent.h"

class BitStream;
class NetConnection;
class Stream;

class PathManager
{
public:
    struct PathEntry
    {
        std::uint32_t totalTime = 0;
        Vector<Point3F> positions;
        Vector<QuaternionF> rotations;
        Vector<std::uint32_t> smoothingType;
        Vector<std::uint32_t> msToNext;
    };

    explicit PathManager(bool isServer) : mIsServer(isServer) {}
    ~PathManager();
    PathManager(const PathManager&) = delete;
    PathManager& operator=(const PathManager&) = delete;

    bool isServer() const { return mIsServer; }
    std::uint32_t getPathCount() const { return mPaths.size(); }
    /// Null for an id beyond the count.
    const PathEntry* getPath(std::uint32_t id) const { return id < mPaths.size() ? mPaths[id] : nullptr; }

    /// Appends an empty entry and answers its id.
    std::uint32_t allocatePath();
    /// Fills entry id (the lists have one element per knot), totals the
    /// times and sends the path to the clients that hold the paths.
    void updatePath(std::uint32_t id, const Vector<Point3F>& positions, const Vector<QuaternionF>& rotations,
                    const Vector<std::uint32_t>& msToNext, const Vector<std::uint32_t>& smoothingTypes);
    /// Every path to one connection, the first clearing the client's list.
    void transmitPaths(NetConnection* connection);
    /// Entry id to every connection of "ClientGroup" that holds the paths.
    void transmitPath(std::uint32_t id);
    void clearPaths();

    /// The demo start-block form: positions and times only.
    bool dumpState(BitStream* stream) const;
    /// False, with the connection's error text, for a damaged block.
    bool readState(BitStream* stream);

    /// Applies one received path (PathManagerEvent::process).
    void applyPath(std::uint32_t id, bool clearFirst, const PathEntry& path);

private:
    bool mIsServer;
    Vector<PathEntry*> mPaths;
};

/// Made and deleted by the "PathManager" module; null outside it.
extern PathManager* gClientPathManager;
extern PathManager* gServerPathManager;

class PathManagerEvent : public NetEvent
{
public:
    static ConcreteClassRep<PathManagerEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    PathManagerEvent() = default;
    PathManagerEvent(std::uint32_t modifiedPath, bool clearPaths, const PathManager::PathEntry& path)
        : mModifiedPath(modifiedPath), mClearPaths(clearPaths), mPath(path)
    {
    }

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    std::uint32_t mModifiedPath = 0;
    bool mClearPaths = false;
    PathManager::PathEntry mPath;
    /// Set by unpack when the bits did not hold a whole path.
    bool mDamaged = false;
};
