// The path managers, the event that carries one path and the "PathManager"
// module.
#include "scene/pathManager.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/module.h"
#include "core/stream/bitStream.h"
#include "sim/netConnection.h"

PathManager* gClientPathManager = nullptr;
PathManager* gServerPathManager = nullptr;

ConcreteClassRep<PathManagerEvent> PathManagerEvent::sClassRep("PathManagerEvent", "TypePathManagerEvent",
                                                               nullptr, "", nullptr,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::NetEventKind,
                                                               NetEvent::DirAny);

namespace
{
// Bytes one knot takes in an event and in a demo block, and one path's
// header in a demo block: counts beyond what the bits left can hold are
// damaged input, not a reason to allocate.
constexpr std::uint32_t kEventKnotBytes = 9 * 4;
// Position x, y, z and the time to the next knot, 4 bytes each.
constexpr std::uint32_t kDemoKnotBytes = 4 * 4;
// Total time and knot count, 4 bytes each.
constexpr std::uint32_t kDemoPathBytes = 2 * 4;

// A negative remainder becomes 0; cast directly it would turn into a huge unsigned number and let
// damaged counts pass the limits.
std::uint32_t bytesLeft(const BitStream* stream)
{
    const std::int32_t left = stream->getReadByteSize();
    return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

template <class T>
void resizeList(Vector<T>& list, std::uint32_t count)
{
    list.clear();
    list.setSize(count);
}
} // namespace

// ---- PathManager ---------------------------------------------------------------

PathManager::~PathManager()
{
    clearPaths();
}

// The new id is the index of the appended entry. Nothing is sent until updatePath fills it.
std::uint32_t PathManager::allocatePath()
{
    mPaths.push_back(new PathEntry);
    return mPaths.size() - 1;
}

// An unknown id is ignored, so the entry must come from allocatePath or a received path. The lists
// are copied, and the caller keeps its own.
void PathManager::updatePath(std::uint32_t id, const Vector<Point3F>& positions,
                             const Vector<QuaternionF>& rotations, const Vector<std::uint32_t>& msToNext,
                             const Vector<std::uint32_t>& smoothingTypes)
{
    if (id >= mPaths.size())
        return;
    PathEntry& entry = *mPaths[id];
    entry.positions = positions;
    entry.rotations = rotations;
    entry.msToNext = msToNext;
    entry.smoothingType = smoothingTypes;
    // Summed afresh so that repeated updates do not add up: times of 500 and 1500 give 2000 on
    // each call.
    entry.totalTime = 0;
    for (std::uint32_t time : msToNext)
        entry.totalTime += time;
    // Comes last because the queued event takes a copy of the entry as it stands now.
    transmitPath(id);
}

void PathManager::transmitPaths(NetConnection* connection)
{
    if (!connection)
        return;
    // Ascending order matters: applyPath appends a path only when its id equals the receiver's
    // count. Index 0 carries the clear flag, so the receiver's numbering restarts before the rest
    // arrive.
    for (std::uint32_t i = 0; i < mPaths.size(); ++i)
        connection->queueNetEvent(new PathManagerEvent(i, i == 0, *mPaths[i]));
}

void PathManager::transmitPath(std::uint32_t id)
{
    if (id >= mPaths.size())
        return;
    auto* clients = dynamic_cast<SimSet*>(Sim::lookupObject("ClientGroup"));
    if (!clients)
        return;
    for (std::uint32_t i = 0; i < clients->size(); ++i)
    {
        auto* connection = dynamic_cast<NetConnection*>(clients->at(i));
        // A connection that has not been sent the full list is passed over: an id beyond its count
        // would be dropped there, and transmitPaths later sends the entry's current contents
        // anyway.
        if (connection && connection->getPathsSent())
            connection->queueNetEvent(new PathManagerEvent(id, false, *mPaths[id]));
    }
}

// Pointers obtained from getPath dangle after this, and the next allocated id is 0 again.
void PathManager::clearPaths()
{
    for (PathEntry* entry : mPaths)
        delete entry;
    mPaths.clear();
}

// With two entries held, id 2 appends, ids 0 and 1 overwrite in place, and id 5 is dropped, so the
// list never gets gaps. The clearing comes first because it changes the count the id is compared
// with.
void PathManager::applyPath(std::uint32_t id, bool clearFirst, const PathEntry& path)
{
    if (clearFirst)
        clearPaths();
    if (id == mPaths.size())
        mPaths.push_back(new PathEntry(path));
    else if (id < mPaths.size())
        *mPaths[id] = path;
}

// Writes the path count, then for each path its total time, knot count and knots. readState
// depends on this exact order.
bool PathManager::dumpState(BitStream* stream) const
{
    stream->write(static_cast<std::uint32_t>(mPaths.size()));
    for (const PathEntry* entry : mPaths)
    {
        stream->write(entry->totalTime);
        stream->write(static_cast<std::uint32_t>(entry->positions.size()));
        for (std::uint32_t k = 0; k < entry->positions.size(); ++k)
        {
            stream->write(entry->positions[k].x);
            stream->write(entry->positions[k].y);
            stream->write(entry->positions[k].z);
            // A missing time is written as 0, which keeps a knot at the 16 bytes readState counts
            // on.
            stream->write(k < entry->msToNext.size() ? entry->msToNext[k] : 0u);
        }
    }
    return !stream->hasError();
}

bool PathManager::readState(BitStream* stream)
{
    clearPaths();
    std::uint32_t count = 0;
    // The limit is taken after the count itself has been read: 80 bytes left allow at most 10
    // paths, and a larger count is refused before any entry is allocated.
    if (!stream->read(&count) || count > bytesLeft(stream) / kDemoPathBytes)
    {
        NetConnection::setLastErrorText("Invalid demo. (bad path count)");
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        mPaths.push_back(new PathEntry);
    for (PathEntry* entry : mPaths)
    {
        std::uint32_t knots = 0;
        if (!stream->read(&entry->totalTime) || !stream->read(&knots) ||
            knots > bytesLeft(stream) / kDemoKnotBytes)
        {
            NetConnection::setLastErrorText("Invalid demo. (bad path)");
            // Drops the paths already read as well, so this failure leaves an empty manager
            // instead of half a list.
            clearPaths();
            return false;
        }
        // Rotations and smoothing types are not in the block and stay empty; pack fills in
        // defaults for such short lists.
        resizeList(entry->positions, knots);
        resizeList(entry->msToNext, knots);
        for (std::uint32_t k = 0; k < knots; ++k)
        {
            (void)stream->read(&entry->positions[k].x);
            (void)stream->read(&entry->positions[k].y);
            (void)stream->read(&entry->positions[k].z);
            (void)stream->read(&entry->msToNext[k]);
        }
    }
    return !stream->hasError();
}

// ---- PathManagerEvent ----------------------------------------------------------

const EngineTypeInfo* PathManagerEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<PathManagerEvent, _Private::_ConcreteClassBase<PathManagerEvent>>>
        sType("PathManagerEvent", &EngineExportScope::root(),
              "@brief Class responsible for the registration, transmission, and management of paths on "
              "client and server.\n\n@internal\n",
              NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PathManagerEvent::getType() const
{
    return staticGetType();
}

// The number of positions decides the knot count. Shorter lists are padded with a default
// rotation, time 0 or smoothing type 0, so a knot always takes nine 4-byte values, as unpack
// expects.
void PathManagerEvent::pack(NetConnection*, BitStream* stream)
{
    stream->write(mModifiedPath);
    stream->writeFlag(mClearPaths);
    stream->write(mPath.totalTime);
    const std::uint32_t knots = mPath.positions.size();
    stream->write(knots);
    for (std::uint32_t k = 0; k < knots; ++k)
    {
        const Point3F& p = mPath.positions[k];
        const QuaternionF q = k < mPath.rotations.size() ? mPath.rotations[k] : QuaternionF();
        stream->write(p.x);
        stream->write(p.y);
        stream->write(p.z);
        stream->write(q.x);
        stream->write(q.y);
        stream->write(q.z);
        stream->write(q.w);
        stream->write(k < mPath.msToNext.size() ? mPath.msToNext[k] : 0u);
        stream->write(k < mPath.smoothingType.size() ? mPath.smoothingType[k] : 0u);
    }
}

void PathManagerEvent::unpack(NetConnection*, BitStream* stream)
{
    // Resets the flag and path first, so nothing from an earlier unpack of the same event
    // survives.
    mDamaged = false;
    mPath = PathManager::PathEntry();
    std::uint32_t knots = 0;
    if (!stream->read(&mModifiedPath))
        mModifiedPath = 0;
    mClearPaths = stream->readFlag();
    // A knot takes 36 bytes, so 100 bytes left allow 2 knots and a count of 3 is refused before
    // the lists are sized.
    if (!stream->read(&mPath.totalTime) || !stream->read(&knots) ||
        knots > bytesLeft(stream) / kEventKnotBytes)
    {
        NetConnection::setLastErrorText("Invalid packet. (bad path knot count)");
        mDamaged = true;
        return;
    }
    // All four lists get the same length, which lets the loop index them without the bounds checks
    // pack needs.
    resizeList(mPath.positions, knots);
    resizeList(mPath.rotations, knots);
    resizeList(mPath.msToNext, knots);
    resizeList(mPath.smoothingType, knots);
    for (std::uint32_t k = 0; k < knots; ++k)
    {
        Point3F& p = mPath.positions[k];
        QuaternionF& q = mPath.rotations[k];
        (void)stream->read(&p.x);
        (void)stream->read(&p.y);
        (void)stream->read(&p.z);
        (void)stream->read(&q.x);
        (void)stream->read(&q.y);
        (void)stream->read(&q.z);
        (void)stream->read(&q.w);
        (void)stream->read(&mPath.msToNext[k]);
        (void)stream->read(&mPath.smoothingType[k]);
    }
    // Single reads in the loop are not checked; a failure among them shows up here, and the flag
    // keeps process from applying a partly filled path.
    if (stream->hasError())
    {
        NetConnection::setLastErrorText("Invalid packet. (bad path knot count)");
        mDamaged = true;
    }
}

void PathManagerEvent::process(NetConnection* connection)
{
    // Paths flow from the host to its clients only: a client must not
    // rewrite the paths a server holds (or, in a local pair, shares).
    if (mDamaged || !gClientPathManager || (connection && !connection->isConnectionToServer()))
        return;
    // The manager copies the path, so its entry does not depend on this event's lifetime.
    gClientPathManager->applyPath(mModifiedPath, mClearPaths, mPath);
}

ENGINE_EXPORT_CREATE(PathManagerEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(PathManagerEvent);

// ---- Script functions ----------------------------------------------------------

ConsoleFunction(clearServerPaths, void, 1, 1, "")
{
    if (gServerPathManager)
        gServerPathManager->clearPaths();
}

ConsoleFunction(clearClientPaths, void, 1, 1, "")
{
    if (gClientPathManager)
        gClientPathManager->clearPaths();
}

ConsoleMethod(NetConnection, transmitPaths, void, 2, 2,
              "@brief Sent by the server during phase 2 of the mission download to update motion spline "
              "paths.\n\n")
{
    auto* connection = dynamic_cast<NetConnection*>(object);
    if (!connection)
        return;
    if (gServerPathManager)
        gServerPathManager->transmitPaths(connection);
    // Set after the full list is queued: from now on transmitPath includes this connection when a
    // single path changes.
    connection->setPathsSent(true);
}

ConsoleMethod(NetConnection, clearPaths, void, 2, 2,
              "@brief On the server, resets the connection to indicate that motion spline paths have not "
              "been transmitted.\n\n")
{
    // Sends nothing and deletes no path; the connection merely stops getting single-path updates
    // until transmitPaths runs for it again.
    if (auto* connection = dynamic_cast<NetConnection*>(object))
        connection->setPathsSent(false);
}

// ---- Module --------------------------------------------------------------------

namespace _PathManager
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "PathManager"; }
    void initialize() override
    {
        // Both managers are made whatever role the process plays, so the host and client sides of
        // one process keep separate lists.
        gClientPathManager = new PathManager(false);
        gServerPathManager = new PathManager(true);
    }
    void shutdown() override
    {
        delete gClientPathManager;
        // Nulled because the script functions and PathManagerEvent::process test these pointers to
        // tell whether a manager exists.
        gClientPathManager = nullptr;
        delete gServerPathManager;
        gServerPathManager = nullptr;
    }
} gModuleInst;
} // namespace _PathManager
