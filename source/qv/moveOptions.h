// MoveOptions: what a move request asks of the path search and of the
// goal-selection queries built on it.
#pragma once

#include <cstdint>

#include "krn_common/characterCommon.h"

class GameBase;

struct MoveOptions
{
    /// The range: radius in tiles of the attack-position square (the
    /// closest-position retries count their attempt here).
    std::int32_t first = 0;
    /// The expansion limit that a plain move hands to the search.
    std::int32_t second = 1000;
    /// The move ends a chain of moves.
    bool last = false;
    /// Must be in line of sight from an attack position, when set.
    CCharacterCommon* targetChar = nullptr;
    const GameBase* targetObject = nullptr;
    /// All three -1: no tile to see.
    TilePos targetTile{-1, -1, -1};
    /// Search from the goal back toward the character.
    bool reverseSearch = false;
    /// Attack positions lie within the range in Manhattan distance.
    bool manhattanRange = false;
    bool searchSameTile = false;
    /// Attack positions on tiles with a decoration prefab are refused.
    bool avoidPrefabTiles = false;
    /// Lets the controlled character move outside its combat turn.
    bool ignoreCombatTurn = false;
    /// The teleporter route search counts the destination as free.
    bool destMayBeOccupied = false;

    bool hasTargetTile() const { return targetTile.x != -1 || targetTile.y != -1 || targetTile.floor != -1; }
};
