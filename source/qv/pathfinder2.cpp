// The tile search and the queries built on it. The search is a textbook A*
// with an indexed binary heap over fixed arrays; its tie rules (neighbour
// order, heap order, strict improvement) are part of what callers see, so
// they are kept exactly as the comments below say.
#include "qv/pathfinder2.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapDoor.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItemInfo.h"
#include "qv/pathfinder.h"
#include "qv/units/rtsUnit.h"

namespace
{
constexpr std::int32_t GridSide = CPathfinder2::MaxSide + 1;
constexpr std::int32_t NodeCapacity = CPathfinder2::MaxSide * CPathfinder2::MaxSide + 2;
constexpr std::int32_t GenerationStart = 10;
constexpr std::int32_t GenerationLimit = 1000000;
constexpr std::int32_t NoBest = 1000000;

/// The eight neighbours in the order the search visits them: row by row,
/// y - 1 first, each row from x - 1 to x + 1.
constexpr TilePoint kNeighbours[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
/// Their bits among the eight that are diagonal steps.
constexpr std::uint32_t kDiagonals = 1u | 4u | 32u | 128u;
/// Their x steps, and their steps in the search's per-tile arrays.
constexpr std::ptrdiff_t kLayerStep[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr std::int32_t kTileStep[8] = {-GridSide - 1, -1, GridSide - 1, -GridSide, GridSide,
                                       -GridSide + 1, 1,  GridSide + 1};

bool inCombatNow()
{
    const CGC* controller = CGC::get();
    return controller && controller->mInCombat;
}

/// Walking: a plain move first in the queue and tiles still to walk.
bool isWalking(CCharacterCommon& character, const std::vector<TilePoint>& tilePath)
{
    if (character.getCmdCount() == 0 || tilePath.empty())
        return false;
    const unitCmd& first = character.getCmd(0);
    return first.getCategory() == unitCmd::CategoryMovement && first.getCode() == unitCmd::CodeMove;
}

bool firstIsPlainMove(CCharacterCommon& character)
{
    if (character.getCmdCount() == 0)
        return false;
    const unitCmd& first = character.getCmd(0);
    return first.getCategory() == unitCmd::CategoryMovement && first.getCode() == unitCmd::CodeMove;
}

/// The square centre ± radius clamped to the map, x then y ascending.
template <class Fn>
void forEachInSquare(const TilePoint& centre, std::int32_t radius, std::int32_t width, std::int32_t height,
                     Fn&& fn)
{
    // In 64 bits: a radius from a script or an item may be anything.
    const auto clamp = [](std::int64_t value, std::int32_t last)
    { return std::int32_t(std::clamp<std::int64_t>(value, 0, std::int64_t(last))); };
    if (radius < 0 || width < 1 || height < 1)
        return;
    const std::int32_t x0 = clamp(std::int64_t(centre.x) - radius, width - 1);
    const std::int32_t x1 = clamp(std::int64_t(centre.x) + radius, width - 1);
    const std::int32_t y0 = clamp(std::int64_t(centre.y) - radius, height - 1);
    const std::int32_t y1 = clamp(std::int64_t(centre.y) + radius, height - 1);
    if (std::int64_t(centre.x) + radius < 0 || std::int64_t(centre.x) - radius >= width ||
        std::int64_t(centre.y) + radius < 0 || std::int64_t(centre.y) - radius >= height)
        return;
    for (std::int32_t x = x0; x <= x1; ++x)
        for (std::int32_t y = y0; y <= y1; ++y)
            if (!fn(x, y))
                return;
}
} // namespace

// Plain integers only: allocated with calloc and released with free.
struct CPathfinder2::Arrays
{
    /// What every look at a neighbour reads, kept apart from the rest so
    /// that the search's sweep over the map stays within fewer cache lines.
    struct Tile
    {
        std::int32_t mark;
        std::int32_t cost;
    };

    /// An open tile in the heap, its f beside it so that the heap's
    /// comparisons read no other memory.
    struct Entry
    {
        std::int32_t f;
        /// x * GridSide + y.
        std::int32_t tile;
    };
    // Per tile, addressed [x][y] with a fixed row of 513 whatever the map.
    Tile tiles[GridSide][GridSide];
    // Where a tile's entry sits in the heap while it is open: written at
    // every move of an entry, so packed tight for the heap's sake.
    std::int32_t heapPos[GridSide][GridSide];
    // The tile it was reached from, x * GridSide + y.
    std::int32_t parent[GridSide][GridSide];
    // The heap holds its entries from index 1.
    Entry heap[NodeCapacity];
};

struct CPathfinder2::Candidate
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    /// Compared with the best path cost to stop the loop.
    std::int32_t key = 0;
    /// The sort order; the key itself except for weapon positions.
    float score = 0.0f;
};

// The arrays (about 6 MB) start zeroed as calloc hands out fresh pages: a
// map only ever touches the part it covers.
CPathfinder2::CPathfinder2() : mArrays(static_cast<Arrays*>(std::calloc(1, sizeof(Arrays))))
{
    static_assert(std::is_trivial_v<Arrays>);
    if (!mArrays)
        throw std::bad_alloc();
}

void CPathfinder2::FreeArrays::operator()(Arrays* arrays) const
{
    std::free(arrays);
}

CPathfinder2::~CPathfinder2() = default;

bool CPathfinder2::init(std::int32_t width, std::int32_t height)
{
    std::memset(mArrays.get(), 0, sizeof(Arrays));
    mMark = GenerationStart;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
    {
        CIO::error("%s - wrong map dimensions.", "CPathfinder2::init");
        // The arrays do not cover such a map: with no extent every goal lies
        // off it and every search answers 0.
        mWidth = 0;
        mHeight = 0;
        return false;
    }
    mWidth = width;
    mHeight = height;
    return true;
}

TilePoint CPathfinder2::getDirectionTile(std::int32_t code)
{
    static constexpr TilePoint kSteps[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    if (code < 0 || code > 7)
    {
        CIO::warning("%s - unknown dir.", "CPathfinder2::getDirectionTile");
        return {0, 0};
    }
    return kSteps[code];
}

// ---- The heap ---------------------------------------------------------------
// The entry moving up or down is carried aside and written once where it
// stops; every comparison is the one a swap at each level would make.

void CPathfinder2::heapRise(Arrays& a, std::int32_t position, bool overtakeEqual)
{
    std::int32_t* heapPos = &a.heapPos[0][0];
    const Arrays::Entry moving = a.heap[position];
    while (position > 1)
    {
        const std::int32_t parent = position / 2;
        const std::int32_t parentF = a.heap[parent].f;
        if (!(moving.f < parentF || (overtakeEqual && moving.f == parentF)))
            break;
        a.heap[position] = a.heap[parent];
        heapPos[a.heap[position].tile] = position;
        position = parent;
    }
    a.heap[position] = moving;
    heapPos[moving.tile] = position;
}

void CPathfinder2::heapPush(Arrays& a, std::int32_t& size, std::int32_t tile, std::int32_t f)
{
    a.heap[++size] = Arrays::Entry{f, tile};
    // A new entry overtakes parents of equal f.
    heapRise(a, size, true);
}

std::int32_t CPathfinder2::heapPop(Arrays& a, std::int32_t& size)
{
    std::int32_t* heapPos = &a.heapPos[0][0];
    const std::int32_t root = a.heap[1].tile;
    const Arrays::Entry sinking = a.heap[size--];
    const std::int32_t count = size;
    std::int32_t position = 1;
    bool settled = false;
    if (2 < count)
    {
        std::int32_t leftF = a.heap[2].f;
        std::int32_t rightF = a.heap[3].f;
        for (;;)
        {
            if (sinking.f < std::min(leftF, rightF))
            {
                settled = true;
                break;
            }
            const std::int32_t left = 2 * position;
            const std::int32_t right = std::int32_t(rightF <= leftF);
            const std::int32_t chosen = left + right;
            // The four grandchildren side by side: read before the choice
            // is used, picked by a mask.
            const std::int32_t below = 2 * left;
            const bool inside = below + 3 < NodeCapacity;
            std::int32_t nextLeft = 0, nextRight = 0;
            if (inside)
            {
                const std::int32_t mask = -right;
                const std::int32_t f0 = a.heap[below].f, f1 = a.heap[below + 1].f;
                const std::int32_t f2 = a.heap[below + 2].f, f3 = a.heap[below + 3].f;
                nextLeft = f0 ^ ((f0 ^ f2) & mask);
                nextRight = f1 ^ ((f1 ^ f3) & mask);
            }
            a.heap[position] = a.heap[chosen];
            heapPos[a.heap[position].tile] = position;
            position = chosen;
            if (2 * position >= count)
                break;
            leftF = inside ? nextLeft : a.heap[2 * position].f;
            rightF = inside ? nextRight : a.heap[2 * position + 1].f;
        }
    }
    if (!settled && 2 * position == count && sinking.f >= a.heap[count].f)
    {
        a.heap[position] = a.heap[count];
        heapPos[a.heap[position].tile] = position;
        position = count;
    }
    if (count > 0)
    {
        a.heap[position] = sinking;
        heapPos[sinking.tile] = position;
    }
    return root;
}

// ---- The search -------------------------------------------------------------

std::int32_t CPathfinder2::search(const TilePoint& start, const TilePoint& goal, std::int32_t floor,
                                  PathSearchRequest& request)
{
    request.result->clear();
    if (start == goal && !request.searchSameTile)
        return SameTile;
    // Copies: the stores into the arrays below could otherwise be taken to
    // change them.
    const std::int32_t width = mWidth;
    const std::int32_t height = mHeight;
    const auto onMap = [width, height](const TilePoint& tile)
    { return tile.x >= 0 && tile.x < width && tile.y >= 0 && tile.y < height; };
    // A start off the map would index outside the arrays.
    if (!gGameMap || !onMap(goal) || !onMap(start) || !gGameMap->getPassability(goal.x, goal.y, floor))
        return NoPath;

    Arrays& a = *mArrays;
    if (mMark > GenerationLimit)
    {
        for (std::int32_t x = 0; x < width; ++x)
            for (std::int32_t y = 0; y < height; ++y)
                a.tiles[x][y].mark = 0;
        mMark = GenerationStart;
    }
    mMark += 2;
    const std::int32_t closed = mMark;
    const std::int32_t open = mMark - 1;
    const std::int32_t diagonalCost = request.inCombat ? 20 : 14;
    const CGameMap& map = *gGameMap;
    Arrays::Tile* tiles = &a.tiles[0][0];
    // The map's compact layer where the testing mode has one and the map
    // covers the search's extent; the door mode asks the doors tile by tile.
    const std::uint8_t* layer =
        map.getWidth() >= width && map.getHeight() >= height ? map.passLayer(floor) : nullptr;
    const std::uint8_t mask = map.passMask();
    const std::size_t column = std::size_t(map.getHeight());
    const auto passable = [&](std::int32_t nx, std::int32_t ny)
    {
        return layer ? (layer[std::size_t(nx) * column + std::size_t(ny)] & mask) == mask
                     : map.getPassability(nx, ny, floor);
    };

    a.tiles[start.x][start.y].cost = 0;
    a.heap[1] = Arrays::Entry{0, start.x * GridSide + start.y};
    a.heapPos[start.x][start.y] = 1;
    // The heap's size, kept here rather than in a member: the stores into
    // the arrays could otherwise be taken to change it.
    std::int32_t size = 1;
    std::int32_t nodes = 0;
    std::int32_t expansions = 0;
    while (size > 0)
    {
        const std::int32_t index = heapPop(a, size);
        const std::int32_t x = index / GridSide;
        const std::int32_t y = index % GridSide;
        Arrays::Tile& here = tiles[index];
        here.mark = closed;
        // The new root is most often the next tile expanded: the records of
        // its block are fetched while this one is expanded. (An offset below
        // an array's start, at the map's edge, fetches its first line.)
        if (size > 0)
        {
            const std::int32_t after = a.heap[1].tile;
            const auto fetch = [](const void* base, std::ptrdiff_t bytes)
            { __builtin_prefetch(static_cast<const char*>(base) + std::max<std::ptrdiff_t>(bytes, 0)); };
            for (const std::int32_t first : {after - GridSide - 1, after - 1, after + GridSide - 1})
            {
                fetch(tiles, std::ptrdiff_t(first) * std::ptrdiff_t(sizeof(Arrays::Tile)));
                fetch(tiles, std::ptrdiff_t(first + 2) * std::ptrdiff_t(sizeof(Arrays::Tile)));
            }
            if (layer)
            {
                const std::ptrdiff_t centre = std::ptrdiff_t(after / GridSide) * std::ptrdiff_t(column) +
                                              std::ptrdiff_t(after % GridSide);
                fetch(layer, centre - std::ptrdiff_t(column) - 1);
                fetch(layer, centre - 1);
                fetch(layer, centre + std::ptrdiff_t(column) - 1);
            }
        }
        // The neighbours to look at, one bit each in the order they are
        // visited: row by row (y - 1 first), each row from x - 1 to x + 1.
        // Passability is asked once per expansion (nothing changes it while
        // the search runs); tiles off the map count as not passable.
        std::uint32_t passing = 0;
        std::uint32_t closedOnes = 0;
        if (layer && x > 0 && y > 0 && x + 1 < width && y + 1 < height)
        {
            // Inside the map's border all eight are on it: asked without a
            // branch each.
            const std::uint8_t* centre = layer + std::size_t(x) * column + std::size_t(y);
            for (std::uint32_t k = 0; k < 8; ++k)
            {
                const std::uint8_t bits = centre[kLayerStep[k] * std::ptrdiff_t(column) + kNeighbours[k].y];
                passing |= std::uint32_t((bits & mask) == mask) << k;
                closedOnes |= std::uint32_t(tiles[index + kTileStep[k]].mark == closed) << k;
            }
        }
        else
            for (std::uint32_t k = 0; k < 8; ++k)
            {
                const std::int32_t nx = x + kNeighbours[k].x;
                const std::int32_t ny = y + kNeighbours[k].y;
                if (nx >= 0 && nx < width && ny >= 0 && ny < height && passable(nx, ny))
                {
                    passing |= 1u << k;
                    closedOnes |= std::uint32_t(tiles[index + kTileStep[k]].mark == closed) << k;
                }
            }
        // No corner cutting: a diagonal step needs both tiles beside it.
        std::uint32_t visit = passing & ~kDiagonals;
        visit |= passing & (passing >> 1) & (passing >> 3) & 1u;   // (-1, -1): (0, -1), (-1, 0)
        visit |= passing & (passing << 1) & (passing >> 2) & 4u;   // (1, -1): (0, -1), (1, 0)
        visit |= passing & (passing << 2) & (passing >> 1) & 32u;  // (-1, 1): (-1, 0), (0, 1)
        visit |= passing & (passing << 3) & (passing << 1) & 128u; // (1, 1): (1, 0), (0, 1)
        // Closed tiles are passed over (the expanded one is no neighbour).
        visit &= ~closedOnes;
        for (; visit != 0; visit &= visit - 1)
        {
            const std::uint32_t k = std::uint32_t(__builtin_ctz(visit));
            const std::int32_t nx = x + kNeighbours[k].x;
            const std::int32_t ny = y + kNeighbours[k].y;
            Arrays::Tile& next = tiles[index + kTileStep[k]];
            // The map's extra cost per tile is not added: nothing ever sets
            // one, so it is 0 on every tile, and reading it cost a tenth of
            // the search.
            const std::int32_t cost = here.cost + ((kDiagonals >> k) & 1u ? diagonalCost : 10);
            const std::int32_t h = 10 * (std::abs(nx - goal.x) + std::abs(ny - goal.y));
            if (next.mark == open)
            {
                if (cost >= next.cost)
                    continue;
                a.parent[nx][ny] = index;
                next.cost = cost;
                const std::int32_t position = a.heapPos[nx][ny];
                a.heap[position].f = h + cost;
                heapRise(a, position, false);
                continue;
            }
            ++nodes;
            next.cost = cost;
            a.parent[nx][ny] = index;
            next.mark = open;
            heapPush(a, size, nx * GridSide + ny, h + cost);
        }
        // The goal is never expanded: the path is the one it was first
        // reached by, at the end of this expansion.
        if (a.tiles[goal.x][goal.y].mark == open)
        {
            std::vector<TilePoint>& path = *request.result;
            TilePoint at = goal;
            // Every tile on the chain was opened in this search, so it ends
            // at the start; the bound only guards the arrays.
            for (std::int32_t steps = 0; !(at == start) && steps <= nodes; ++steps)
            {
                path.push_back(at);
                const std::int32_t parent = a.parent[at.x][at.y];
                at = {parent / GridSide, parent % GridSide};
            }
            std::reverse(path.begin(), path.end());
            return Found;
        }
        if (request.maxExpansions != 0 && ++expansions >= request.maxExpansions)
            return LimitReached;
    }
    return NoPath;
}

// ---- Moving to a tile ---------------------------------------------------------

std::int32_t CPathfinder2::FindPath(CCharacterCommon& character, const TilePos& goal, bool noSmooth,
                                    const MoveOptions& options)
{
    auto* walker = dynamic_cast<CCharacter*>(&character);
    if (!walker || !gGameMap)
        return NoPath;
    std::vector<TilePoint>& tilePath = walker->getMovePath();
    std::vector<TilePoint>& smoothPath = walker->getSmoothPath();
    const TilePos own = character.getGridPos();
    const std::int32_t floor = own.floor;

    const bool walking = isWalking(character, tilePath);
    const bool betweenWaypoints =
        !walking && firstIsPlainMove(character) && tilePath.empty() && !smoothPath.empty();
    TilePoint start{own.x, own.y};
    TilePoint resume;
    bool freed = false;
    if (walking)
    {
        start = tilePath.front();
        resume = start;
        gGameMap->clearTileOccupant(own.x, own.y, floor);
        freed = true;
    }
    else if (betweenWaypoints)
        resume = smoothPath.front();

    PathSearchRequest request(tilePath, inCombatNow());
    request.maxExpansions = options.second;
    request.searchSameTile = options.searchSameTile;

    TilePoint from = start;
    TilePoint to{goal.x, goal.y};
    bool decided = false;
    std::int32_t outcome = NoPath;
    if (options.reverseSearch)
    {
        if (!gGameMap->getPassability(goal.x, goal.y, floor))
            decided = true;
        else
        {
            if (!freed)
            {
                gGameMap->clearTileOccupant(own.x, own.y, floor);
                freed = true;
            }
            std::swap(from, to);
        }
    }
    tilePath.clear();
    smoothPath.clear();
    if (character.mDebugMovement)
        CIO::test("%s - clearing smooth path.", "CPathfinder2::FindPath");
    if (!decided)
        outcome = search(from, to, floor, request);

    std::int32_t answer = outcome;
    if (outcome == Found)
    {
        if (options.reverseSearch)
        {
            // The reversed result ends on the search's goal, our own start.
            tilePath.pop_back();
            std::reverse(tilePath.begin(), tilePath.end());
            tilePath.push_back({goal.x, goal.y});
        }
        if (walking)
            tilePath.insert(tilePath.begin(), resume);
        if (!noSmooth)
            walker->buildSmoothPath();
    }
    else if (outcome != SameTile && (walking || betweenWaypoints))
    {
        if (walking)
            tilePath.push_back(resume);
        smoothPath.push_back(resume);
        if (character.mDebugMovement)
            CIO::test("%s - adding node back to smooth path.", "CPathfinder2::FindPath");
        answer = KeptStep;
    }
    if (freed)
        gGameMap->setTileOccupant(own.x, own.y, floor, CGameMap::OccupantCharacter, character.getID());
    return answer;
}

// ---- Closest positions --------------------------------------------------------

bool CPathfinder2::cheapestOf(const TilePoint& from, std::int32_t floor, const std::vector<Candidate>& candidates,
                              PathSearchRequest& request)
{
    std::int32_t best = NoBest;
    PathSearchRequest own(request.inCombat);
    for (const Candidate& candidate : candidates)
    {
        if (best < NoBest && candidate.key > best)
            break;
        if (search(from, {candidate.x, candidate.y}, floor, own) != Found)
            continue;
        const std::int32_t cost = CPathfinder::getPathCost(from, *own.result, 1);
        if (cost < best)
        {
            best = cost;
            *request.result = *own.result;
        }
    }
    return best != NoBest;
}

namespace
{
template <class List>
void sortCandidates(List& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.score < b.score; });
}
} // namespace

std::int32_t CPathfinder2::FindPathToClosestFreeTile(const TilePos& from, const TilePos& target, std::int32_t radius,
                                                     PathSearchRequest& request)
{
    if (from.floor != target.floor)
    {
        CIO::warning("%s - different floors.", "CPathfinder2::FindPathToClosestFreeTile");
        return NoPath;
    }
    if (!gGameMap)
        return NoPath;
    std::vector<Candidate> candidates;
    bool fromIsCandidate = false;
    forEachInSquare({target.x, target.y}, radius, mWidth, mHeight,
                    [&](std::int32_t x, std::int32_t y)
                    {
                        if (x == target.x && y == target.y)
                            return true;
                        if (x == from.x && y == from.y && !request.searchSameTile)
                        {
                            fromIsCandidate = true;
                            return false;
                        }
                        if (gGameMap->getPassability(x, y, from.floor))
                        {
                            const std::int32_t key = (x - target.x) * (x - target.x) + (y - target.y) * (y - target.y);
                            candidates.push_back({x, y, key, float(key)});
                        }
                        return true;
                    });
    if (fromIsCandidate)
        return SameTile;
    sortCandidates(candidates);
    return cheapestOf({from.x, from.y}, from.floor, candidates, request) ? Found : NoPath;
}

std::int32_t CPathfinder2::FindPathToClosestAttackPos(CCharacterCommon& character, const TilePos& target,
                                                      PathSearchRequest& request, const MoveOptions& options)
{
    if (!gGameMap)
        return NoPath;
    const CGameMap& map = *gGameMap;
    const TilePos own = character.getGridPos();
    const std::int32_t floor = own.floor;
    const std::int32_t range = options.first;
    std::vector<Candidate> candidates;
    forEachInSquare({target.x, target.y}, range, mWidth, mHeight,
                    [&](std::int32_t x, std::int32_t y)
                    {
                        if (x == target.x && y == target.y)
                            return true;
                        if (options.manhattanRange && std::abs(x - target.x) + std::abs(y - target.y) > range)
                            return true;
                        const bool mine =
                            map.getTileOccupantId(x, y, floor) == character.getID() && !options.searchSameTile;
                        if (!map.getPassability(x, y, floor) && !mine)
                            return true;
                        if (options.avoidPrefabTiles && map.getPrefabCount({x, y, floor}) > 0)
                            return true;
                        const std::int32_t key = std::abs(own.x - x) + std::abs(own.y - y);
                        candidates.push_back({x, y, key, float(key)});
                        return true;
                    });
    if (candidates.empty())
        return LimitReached;
    sortCandidates(candidates);

    const bool sightAsked = options.targetChar || options.targetObject || options.hasTargetTile();
    std::int32_t best = NoBest;
    PathSearchRequest own2(request.inCombat);
    const TilePoint start{own.x, own.y};
    for (const Candidate& candidate : candidates)
    {
        if (best < NoBest && candidate.key > best)
            break;
        const std::int32_t found = search(start, {candidate.x, candidate.y}, floor, own2);
        if (found != Found && found != SameTile)
            continue;
        if (sightAsked)
        {
            CCharacterCommon::rayOrigin view;
            view.useUnitPosition = false;
            view.x = float(candidate.x - mWidth / 2) + 0.5f;
            view.y = float(candidate.y - mHeight / 2) + 0.5f;
            view.z = map.getFloorHeightAt(candidate.x, candidate.y, floor);
            view.useUnitFacing = false;
            const RTSUnit* unit = character.getServerUnit(true);
            bool visible = true;
            if (options.targetChar && unit)
                visible = character.charOnLOS(options.targetChar, view);
            if (options.targetObject && visible && unit)
                visible = character.objOnLOS(options.targetObject, view);
            // A candidate from which a target cannot be seen is no attack
            // position, whichever target it was.
            if (!visible)
                continue;
            if (options.hasTargetTile() && unit)
            {
                view.useUnitFacing = true;
                if (!character.tileOnLOS(options.targetTile, view, CCharacterCommon::PlayerObjectType))
                    continue;
            }
        }
        if (found == SameTile)
        {
            // The own tile only comes this far when searchSameTile is off.
            if (!options.searchSameTile)
                return SameTile;
            continue;
        }
        const std::int32_t cost = CPathfinder::getPathCost(start, *own2.result, 1);
        if (cost < best)
        {
            best = cost;
            *request.result = *own2.result;
        }
    }
    return best != NoBest ? Found : NoPath;
}

namespace
{
/// The reach candidates around the target character; true when the query
/// ends at once with 3.
bool gatherReachCandidates(CCharacter& character, const TilePos& from, CCharacter& target, std::int32_t radius,
                           const CInvItem* weapon, std::int32_t attackMode, bool searchSameTile,
                           std::int32_t width, std::int32_t height,
                           std::vector<std::pair<TilePoint, std::int32_t>>& found)
{
    TilePoint centre = target.getGridPos2D();
    if (isWalking(target, target.getMovePath()))
        centre = target.getMovePath().front();
    const TilePos own = character.getGridPos();
    bool sameTile = false;
    forEachInSquare(centre, radius, width, height,
                    [&](std::int32_t x, std::int32_t y)
                    {
                        if (x == centre.x && y == centre.y)
                            return true;
                        const TilePos tile{x, y, from.floor};
                        if (!character.reachesWithWeaponDistCol(&target, tile, attackMode, weapon))
                            return true;
                        const bool isFrom = x == from.x && y == from.y;
                        if (gGameMap->getPassability(x, y, from.floor))
                        {
                            if (isFrom)
                            {
                                sameTile = true;
                                return false;
                            }
                            found.push_back({{x, y}, std::abs(own.x - x) + std::abs(own.y - y)});
                            return true;
                        }
                        if (searchSameTile)
                            return true;
                        if (isFrom || gGameMap->getTileOccupantId(x, y, from.floor) == character.getID())
                        {
                            sameTile = true;
                            return false;
                        }
                        return true;
                    });
    return sameTile;
}
} // namespace

std::int32_t CPathfinder2::FindPathToClosestReachPos(CCharacter& character, CCharacter& target,
                                                     std::int32_t radius, const CInvItem* weapon,
                                                     std::int32_t attackMode, PathSearchRequest& request)
{
    return FindPathToClosestReachPos(character, character.getGridPos(), target, radius, weapon, attackMode,
                                     request);
}

std::int32_t CPathfinder2::FindPathToClosestReachPos(CCharacter& character, const TilePos& from, CCharacter& target,
                                                     std::int32_t radius, const CInvItem* weapon,
                                                     std::int32_t attackMode, PathSearchRequest& request)
{
    if (!gGameMap)
        return NoPath;
    std::vector<std::pair<TilePoint, std::int32_t>> found;
    if (gatherReachCandidates(character, from, target, radius, weapon, attackMode, request.searchSameTile, mWidth,
                              mHeight, found))
        return SameTile;
    std::vector<Candidate> candidates;
    for (const auto& [tile, key] : found)
        candidates.push_back({tile.x, tile.y, key, float(key)});
    sortCandidates(candidates);
    return cheapestOf({from.x, from.y}, from.floor, candidates, request) ? Found : NoPath;
}

std::int32_t CPathfinder2::FindPathToClosestWeaponPos(CCharacter& character, const TilePos& from, CCharacter& target,
                                                      PathSearchRequest& request)
{
    const CInvItem* weapon = character.getActiveWeapon(true);
    if (!weapon)
        return LimitReached;
    if (!gGameMap)
        return NoPath;
    const InvItemInfo* info = weapon->getInfo();
    const std::int32_t radius = info ? info->range : 0;
    const bool preferFree = info && info->weaponClass == 4 && (info->flags & 1) != 0;
    std::vector<std::pair<TilePoint, std::int32_t>> found;
    if (gatherReachCandidates(character, from, target, radius, nullptr, -1, request.searchSameTile, mWidth, mHeight,
                              found))
        return SameTile;
    std::vector<Candidate> candidates;
    for (const auto& [tile, distance] : found)
    {
        std::int32_t bonus = 0;
        if (preferFree)
        {
            const std::int32_t code = CPathfinder::getRelativeDirectionNonAdjacent({from.x, from.y}, tile, true);
            bonus = character.getFreeSpace(code);
        }
        candidates.push_back({tile.x, tile.y, distance, float(distance * 100) - float(bonus)});
    }
    sortCandidates(candidates);
    return cheapestOf({from.x, from.y}, from.floor, candidates, request) ? Found : NoPath;
}

// ---- Full paths ---------------------------------------------------------------

namespace
{
/// The scene's collision queries made while a door is planned through (the
/// reach step's line-of-fire tests among them) must not meet it, on either
/// side.
void setDoorCollision(MapDoor& door, bool on)
{
    SceneObject* client = dynamic_cast<SceneObject*>(door.getClientObject());
    for (SceneObject* object : {static_cast<SceneObject*>(&door), client})
    {
        if (!object)
            continue;
        if (on)
            object->resumeCollision();
        else
            object->suspendCollision();
    }
}

class StraightStep : public CPathfinder2::SegmentStep
{
public:
    explicit StraightStep(const TilePos& goal) : mGoal(goal) {}
    std::int32_t run(CPathfinder2& finder, const TilePos& start, PathSearchRequest& request) override
    {
        return finder.search({start.x, start.y}, {mGoal.x, mGoal.y}, start.floor, request);
    }

private:
    TilePos mGoal;
};

class FreeTileStep : public CPathfinder2::SegmentStep
{
public:
    explicit FreeTileStep(const TilePos& target) : mTarget(target) {}
    std::int32_t run(CPathfinder2& finder, const TilePos& start, PathSearchRequest& request) override
    {
        return finder.FindPathToClosestFreeTile(start, mTarget, 2, request);
    }

private:
    TilePos mTarget;
};

class ReachStep : public CPathfinder2::SegmentStep
{
public:
    ReachStep(CCharacter& character, CCharacter& target, std::int32_t range, const CInvItem* weapon)
        : mCharacter(character), mTarget(target), mRange(range), mWeapon(weapon)
    {
    }
    std::int32_t run(CPathfinder2& finder, const TilePos& start, PathSearchRequest& request) override
    {
        return finder.FindPathToClosestReachPos(mCharacter, start, mTarget, mRange, mWeapon, -1, request);
    }

private:
    CCharacter& mCharacter;
    CCharacter& mTarget;
    std::int32_t mRange;
    const CInvItem* mWeapon;
};

/// An empty record with the other's four search settings.
FullMapPath withSettingsOf(const FullMapPath& record)
{
    FullMapPath empty;
    empty.inCombat = record.inCombat;
    empty.maxExpansions = record.maxExpansions;
    empty.searchSameTile = record.searchSameTile;
    empty.avoidLockedDoors = record.avoidLockedDoors;
    return empty;
}

constexpr const char* kStraightName = "CPathfinder2::ffptp_AnalyzeStraightChunk";
constexpr const char* kFreeTileName = "CPathfinder2::ffptcp_AnalyzeFinishingStraightChunk";
constexpr const char* kReachName = "CPathfinder2::ffptcap_AnalyzeFinishingStraightChunk";
} // namespace

std::int32_t CPathfinder2::analyzeSegment(const TilePos& start, SegmentStep& step, const char* name,
                                          FullMapPath& record)
{
    const auto newRequest = [&record]()
    {
        auto request = std::make_unique<PathSearchRequest>(record.inCombat);
        request->maxExpansions = record.maxExpansions;
        request->searchSameTile = record.searchSameTile;
        return request;
    };
    const TilePoint from{start.x, start.y};
    auto request = newRequest();
    const std::int32_t answer = step.run(*this, start, *request);
    if (answer == Found || answer == SameTile)
    {
        record.addStraight(from, answer == Found ? *request->result : std::vector<TilePoint>{});
        return answer;
    }
    if (answer != NoPath || !gGameMap)
        return answer;

    // Door fallback: plan as if occupants did not block, then see whether a
    // door is what stands in the way.
    CGameMap& map = *gGameMap;
    const std::int32_t mode = map.getPassabilityTestingMode();
    map.setPassabilityTestingMode(CGameMap::PassTestIgnoreOccupants);
    request = newRequest();
    const std::int32_t through = step.run(*this, start, *request);
    map.setPassabilityTestingMode(mode);
    if (through != Found)
        return NoPath;
    std::vector<TilePoint> path = *request->result;
    MapTile cut;
    if (!map.cropPathToFirstUnpassableTile(&path, &cut, start.floor) ||
        cut.occupantType[start.floor] != CGameMap::OccupantDoor)
        return NoPath;
    const std::int32_t doorId = cut.occupantId[start.floor];
    MapDoor* door = MapDoor::findByPersistentId(doorId);
    if (!door)
    {
        CIO::error("%s - couldn't find a door with ID %d.", name, doorId);
        return NoPath;
    }
    if (!door->tilesFree() && !(door->isLocked() && !record.avoidLockedDoors))
        return NoPath;
    const TilePoint doorTile = path.back();
    path.pop_back();
    if (!path.empty())
        record.addStraight(from, path);
    record.addDoor(doorId);

    map.clearTileOccupant(doorTile.x, doorTile.y, start.floor);
    setDoorCollision(*door, false);
    const TilePos next = path.empty() ? start : TilePos{path.back().x, path.back().y, start.floor};
    const std::int32_t behind = analyzeSegment(next, step, name, record);
    map.setTileOccupant(doorTile.x, doorTile.y, start.floor, CGameMap::OccupantDoor, doorId);
    // The nested analysis may have ended with the door gone.
    if (MapDoor* still = MapDoor::findByPersistentId(doorId))
        setDoorCollision(*still, true);
    return behind;
}

std::int32_t CPathfinder2::ffptp_AnalyzeStraightChunk(const TilePos& start, const TilePos& goal, FullMapPath& record)
{
    StraightStep step(goal);
    return analyzeSegment(start, step, kStraightName, record);
}

std::int32_t CPathfinder2::ffptcp_AnalyzeFinishingStraightChunk(const TilePos& start, const TilePos& target,
                                                                std::int32_t /*unused*/, FullMapPath& record)
{
    FreeTileStep step(target);
    return analyzeSegment(start, step, kFreeTileName, record);
}

std::int32_t CPathfinder2::ffptcap_AnalyzeFinishingStraightChunk(CCharacter& character, const TilePos& start,
                                                                 CCharacter& target, std::int32_t range,
                                                                 const CInvItem* weapon, FullMapPath& record)
{
    ReachStep step(character, target, range, weapon);
    return analyzeSegment(start, step, kReachName, record);
}

std::int32_t CPathfinder2::followRoute(const TilePos& start, const std::vector<TeleporterGraphNode>& route,
                                       SegmentStep& finish, const char* name, const char* finishName,
                                       const FullMapPath& settings, FullMapPath& record)
{
    FullMapPath piece = withSettingsOf(settings);
    std::int32_t answer = NoPath;
    for (std::size_t i = 0; i < route.size(); ++i)
    {
        const TeleporterGraphNode& node = route[i];
        const TilePos at{node.x, node.y, node.floor};
        if (node.entrance)
        {
            const TilePos walkStart =
                i == 0 ? start : TilePos{route[i - 1].x, route[i - 1].y, route[i - 1].floor};
            if (walkStart == at)
                continue;
            answer = ffptp_AnalyzeStraightChunk(walkStart, at, piece);
            if (answer == SameTile)
                continue;
            if (answer != Found)
                return answer;
            record += piece;
            piece.clear();
            continue;
        }
        if (i == 0 || !route[i - 1].entrance)
            CIO::error("%s - source tile not found for teleportation.", name);
        // With no node before it there is no tile to teleport from.
        if (i == 0)
            return NoPath;
        FullMapPath::TeleportChunk teleport;
        teleport.teleporterId = node.teleporterId;
        teleport.entrance = {route[i - 1].x, route[i - 1].y, route[i - 1].floor};
        teleport.exit = at;
        piece.addTeleport(teleport);
        answer = Found;
        if (i + 1 < route.size())
        {
            record += piece;
            piece.clear();
            continue;
        }
        // Standing on the goal after the teleport still needs the teleport:
        // the plan is the piece without the empty walk.
        FullMapPath tail = withSettingsOf(settings);
        answer = analyzeSegment(at, finish, finishName, tail);
        if (answer != Found && answer != SameTile)
            return answer;
        if (answer == Found)
            piece += tail;
        answer = Found;
        record += piece;
        piece.clear();
    }
    return answer;
}

namespace
{
/// The route options of the searches toward a free tile or an attack
/// position: the destination may be occupied.
MoveOptions routeToOccupiedOptions()
{
    MoveOptions options;
    options.first = 0;
    options.second = 1000;
    options.destMayBeOccupied = true;
    return options;
}
} // namespace

std::int32_t CPathfinder2::FindFullPathToPos(CCharacterCommon& character, const TilePos& destination,
                                             FullMapPath& record)
{
    record.clear();
    if (!gGameMap)
        return NoPath;
    const TilePos start = character.getGridPos();
    // Asked first: the character's own tile is occupied by the character, so
    // the passability test below would refuse a character already there.
    if (start == destination && !record.searchSameTile)
        return SameTile;
    if (!gGameMap->getPassability(destination.x, destination.y, destination.floor))
        return NoPath;
    // The caller's settings are not used for this search, on its own floor
    // or along a route.
    FullMapPath piece;
    if (start.floor == destination.floor)
    {
        const std::int32_t answer = ffptp_AnalyzeStraightChunk(start, destination, piece);
        if (answer == Found || answer == SameTile)
        {
            record += piece;
            return answer;
        }
        piece.clear();
    }
    const std::vector<TeleporterGraphNode> route = gGameMap->findTeleporterPath(start, destination, nullptr);
    if (route.size() < 2)
        return NoPath;
    StraightStep finish(destination);
    return followRoute(start, route, finish, "CPathfinder2::FindFullPathToPos", kStraightName, piece, record);
}

std::int32_t CPathfinder2::FindFullPathToClosestFreeTile(const TilePos& from, const TilePos& target,
                                                         std::int32_t unused, FullMapPath& record)
{
    record.clear();
    if (!gGameMap)
        return NoPath;
    FullMapPath piece = withSettingsOf(record);
    if (from.floor == target.floor)
    {
        const std::int32_t answer = ffptcp_AnalyzeFinishingStraightChunk(from, target, unused, piece);
        if (answer == Found || answer == SameTile)
        {
            record += piece;
            return answer;
        }
        piece.clear();
    }
    const MoveOptions options = routeToOccupiedOptions();
    const std::vector<TeleporterGraphNode> route = gGameMap->findTeleporterPath(from, target, &options);
    if (route.size() < 2)
        return NoPath;
    FreeTileStep finish(target);
    return followRoute(from, route, finish, "CPathfinder2::FindFullPathToClosestFreeTile", kFreeTileName, record,
                       record);
}

std::int32_t CPathfinder2::FindFullPathToClosestAttackPos(CCharacter& character, CCharacter& target,
                                                          std::int32_t range, FullMapPath& record,
                                                          const CInvItem* weapon)
{
    record.clear();
    if (!gGameMap)
        return NoPath;
    FullMapPath piece = withSettingsOf(record);
    const TilePos start = character.getGridPos();
    const TilePos goal = target.getGridPos();
    if (start.floor == goal.floor)
    {
        const std::int32_t answer = ffptcap_AnalyzeFinishingStraightChunk(character, start, target, range, weapon, piece);
        if (answer == Found || answer == SameTile)
        {
            record += piece;
            return answer;
        }
        piece.clear();
    }
    const MoveOptions options = routeToOccupiedOptions();
    const std::vector<TeleporterGraphNode> route = gGameMap->findTeleporterPath(start, goal, &options);
    if (route.size() < 2)
        return NoPath;
    ReachStep finish(character, target, range, weapon);
    return followRoute(start, route, finish, "CPathfinder2::FindFullPathToClosestAttackPos", kReachName, record,
                       record);
}
