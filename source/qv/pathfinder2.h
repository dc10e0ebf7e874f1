// CPathfinder2: the one path finder of the tactical map. An A* search over
// fixed arrays finds a tile path on one floor; the queries built on it pick
// a goal (a tile, the nearest free tile, an attack position) and the full
// searches cut a plan across doors and teleporters into a FullMapPath.
//
// Contract: exactly one instance, a member of the game object, published
// through get(). Its arrays (about 6 MB) are allocated once with it; a
// search allocates nothing but the growth of the caller's result. Main
// thread only and not re-entrant: the queries run their searches one after
// another. A map side outside 1..512 is refused by init, and every search
// then answers 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "krn_common/characterCommon.h"
#include "krn_common/gameMap.h"
#include "qv/fullMapPath.h"
#include "qv/moveOptions.h"
#include "qv/publishedManager.h"

class CCharacter;
class CInvItem;

/// What a caller hands to CPathfinder2::search: where the path goes and how
/// the search runs.
struct PathSearchRequest
{
    /// Owning form: a new empty result that the request deletes.
    explicit PathSearchRequest(bool combat) : result(new std::vector<TilePoint>), inCombat(combat), ownsResult(true)
    {
    }
    /// Borrowing form: the caller's vector.
    PathSearchRequest(std::vector<TilePoint>& into, bool combat) : result(&into), inCombat(combat) {}
    ~PathSearchRequest()
    {
        if (ownsResult)
            delete result;
    }
    PathSearchRequest(const PathSearchRequest&) = delete;
    PathSearchRequest& operator=(const PathSearchRequest&) = delete;

    std::vector<TilePoint>* result = nullptr;
    /// A diagonal step costs 20 instead of 14.
    bool inCombat = false;
    /// Expanded nodes after which the search gives up; 0 for no limit.
    std::int32_t maxExpansions = 0;
    /// When false a search whose start is its goal answers 3 at once.
    bool searchSameTile = false;
    bool ownsResult = false;
};

class CPathfinder2 : public PublishedManager<CPathfinder2>
{
public:
    using MoveOptions = ::MoveOptions;
    static constexpr std::int32_t MaxSide = 512;

    /// Answers of the searches and queries.
    enum Answer : std::int32_t
    {
        LimitReached = -1,
        NoPath = 0,
        Found = 1,
        KeptStep = 2,
        SameTile = 3,
    };

    CPathfinder2();
    virtual ~CPathfinder2();

    /// Prepares for a new map: generation 10, every array zeroed. False,
    /// reported, when a side lies outside 1..512; searches then answer 0.
    bool init(std::int32_t width, std::int32_t height);
    std::int32_t getWidth() const { return mWidth; }
    std::int32_t getHeight() const { return mHeight; }

    /// An A* search from start to goal on the floor of the game's map, under
    /// the map's passability mode. 1 a path (first step to goal, start left
    /// out) in request.result; 0 none, or the goal or start off the map or
    /// the goal not passable; 3 start is goal without searchSameTile; -1 the
    /// expansion limit was reached. The start tile itself is not tested.
    std::int32_t search(const TilePoint& start, const TilePoint& goal, std::int32_t floor,
                        PathSearchRequest& request);

    /// The step of a direction code; (0, 0), with a warning, for another code.
    static TilePoint getDirectionTile(std::int32_t code);

    /// The search generation. Only tests set it, to reach the reset of the
    /// visit marks without half a million searches.
    std::int32_t getGeneration() const { return mMark; }
    void setGenerationForTest(std::int32_t mark) { mMark = mark; }

    // ---- Goal-selection queries. The request supplies the result vector and
    // inCombat; a query that finds nothing leaves the result as it was.

    /// Plans the character's tile path to the goal (its floor the
    /// character's): 1 found, 2 a walking character keeps only its next
    /// step, 3 already there, 0 none, -1 the limit was hit. The smooth path
    /// is rebuilt unless noSmooth is set.
    virtual std::int32_t FindPath(CCharacterCommon& character, const TilePos& goal, bool noSmooth,
                                  const MoveOptions& options);
    /// The same with the default options, or with the smooth path rebuilt.
    std::int32_t FindPath(CCharacterCommon& character, const TilePos& goal, bool noSmooth)
    {
        return FindPath(character, goal, noSmooth, MoveOptions());
    }
    std::int32_t FindPath(CCharacterCommon& character, const TilePos& goal, const MoveOptions& options)
    {
        return FindPath(character, goal, false, options);
    }
    /// The cheapest path from `from` to a passable tile within radius of the
    /// target (the target itself left out): 1, 3 when `from` is a candidate
    /// and searchSameTile is false, else 0.
    virtual std::int32_t FindPathToClosestFreeTile(const TilePos& from, const TilePos& target,
                                                   std::int32_t radius, PathSearchRequest& request);
    /// The cheapest path to a tile within options.first (the range) of the
    /// target from which the options' line-of-sight targets are seen: 1, 3
    /// the character's own tile serves, 0 no path, -1 no candidate tile.
    virtual std::int32_t FindPathToClosestAttackPos(CCharacterCommon& character, const TilePos& target,
                                                    PathSearchRequest& request, const MoveOptions& options);
    /// The cheapest path from `from` to a tile from which the character
    /// reaches the target with the weapon (none: its active one): 1, 3, 0.
    std::int32_t FindPathToClosestReachPos(CCharacter& character, const TilePos& from, CCharacter& target,
                                           std::int32_t radius, const CInvItem* weapon, std::int32_t attackMode,
                                           PathSearchRequest& request);
    /// The same from the character's own tile.
    std::int32_t FindPathToClosestReachPos(CCharacter& character, CCharacter& target, std::int32_t radius,
                                           const CInvItem* weapon, std::int32_t attackMode,
                                           PathSearchRequest& request);
    /// The same with the active weapon and its range; -1 without a weapon.
    std::int32_t FindPathToClosestWeaponPos(CCharacter& character, const TilePos& from, CCharacter& target,
                                            PathSearchRequest& request);

    // ---- Full searches: each empties the record, then appends the pieces
    // of the plan that succeeded. 1 planned, 3 nothing to walk, 0 no plan,
    // -1 a search's limit was hit.

    virtual std::int32_t FindFullPathToPos(CCharacterCommon& character, const TilePos& destination,
                                           FullMapPath& record);
    virtual std::int32_t FindFullPathToClosestFreeTile(const TilePos& from, const TilePos& target,
                                                       std::int32_t unused, FullMapPath& record);
    std::int32_t FindFullPathToClosestAttackPos(CCharacter& character, CCharacter& target, std::int32_t range,
                                                FullMapPath& record, const CInvItem* weapon);

    // ---- Segment analyses: a walk on the start's floor, through the doors
    // in the way; each appends to the record it is given.

    std::int32_t ffptp_AnalyzeStraightChunk(const TilePos& start, const TilePos& goal, FullMapPath& record);
    std::int32_t ffptcp_AnalyzeFinishingStraightChunk(const TilePos& start, const TilePos& target,
                                                      std::int32_t unused, FullMapPath& record);
    std::int32_t ffptcap_AnalyzeFinishingStraightChunk(CCharacter& character, const TilePos& start,
                                                       CCharacter& target, std::int32_t range,
                                                       const CInvItem* weapon, FullMapPath& record);

    /// The query that a segment analysis runs from a start tile.
    class SegmentStep
    {
    public:
        virtual ~SegmentStep() = default;
        virtual std::int32_t run(CPathfinder2& finder, const TilePos& start, PathSearchRequest& request) = 0;
    };

private:
    struct Arrays;
    struct Candidate;

    std::int32_t analyzeSegment(const TilePos& start, SegmentStep& step, const char* name, FullMapPath& record);
    /// The route loop of the full searches; name is the search's own,
    /// finishName the finishing analysis's. Each piece is planned with the
    /// four search settings of `settings`.
    std::int32_t followRoute(const TilePos& start, const std::vector<TeleporterGraphNode>& route,
                             SegmentStep& finish, const char* name, const char* finishName,
                             const FullMapPath& settings, FullMapPath& record);
    /// The cheapest path among sorted candidates, stopping once a key
    /// exceeds the best cost; true when one was copied into the result.
    bool cheapestOf(const TilePoint& from, std::int32_t floor, const std::vector<Candidate>& candidates,
                    PathSearchRequest& request);

    // The heap of open tiles, its entries from index 1 to size.
    static void heapPush(Arrays& a, std::int32_t& size, std::int32_t tile, std::int32_t f);
    /// The tile of the root entry, taken out.
    static std::int32_t heapPop(Arrays& a, std::int32_t& size);
    static void heapRise(Arrays& a, std::int32_t position, bool overtakeEqual);

    struct FreeArrays
    {
        void operator()(Arrays* arrays) const;
    };
    std::unique_ptr<Arrays, FreeArrays> mArrays;
    std::int32_t mMark = 10;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
};
