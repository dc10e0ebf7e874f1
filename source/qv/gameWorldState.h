// What the world remembers of districts the party is not in: one record per
// district, kept by the game controller for the length of a game.
//
// So far a record holds its name and the items waiting for its containers;
// the characters, doors, containers and traps of a left district join it
// with the district capture.
//
// Contract: record names are unique ignoring case; every creator looks the
// name up first. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "krn_common/itemList.h"

/// Items for a container of a district that is not loaded; they reach the
/// container when its district is entered.
struct ContainerDeposit
{
    String containerName;
    ItemList itemsToAdd;
    ItemList itemsToRemove;
};

/// What a capture of the current district records, in this order.
struct DistrictCaptureFlags
{
    bool characters = true;
    bool includeLivingParty = true;
    bool blockedTiles = true;
    bool vocs = true;
    bool doors = true;
    bool containers = true;
    bool traps = true;
    bool parties = true;
    bool objectRenderStates = true;
};

struct DistrictState
{
    String name;
    std::vector<ContainerDeposit> deposits;

    /// Merges into the deposit for the same container (whole name, ignoring
    /// case), skipping empty slots; otherwise appends it.
    void addDeposit(const ContainerDeposit& deposit);
    /// Records the current district under its name; false, with the error,
    /// without a GameWorld.
    bool capture(const DistrictCaptureFlags& flags);
};

class GameWorldState
{
public:
    /// The record of that name (ignoring case), or null.
    DistrictState* getDistrictState(const String& name);
    /// Appends the record; a name already there is a warning and adds nothing.
    void addDistrictState(const DistrictState& state);
    void removeDistrictState(const String& name);
    void clear();
    /// Captures the current district into its record, appended when new;
    /// null, with the error, without a GameWorld.
    DistrictState* rememberDistrictState(const DistrictCaptureFlags& flags);
    /// Moves a character's state between districts; each refusal is one
    /// warning. The states themselves come with the district capture: until
    /// then the move ends after its checks.
    void moveCharState(std::int32_t id, const String& from, const String& to, const String& marker);

    std::vector<DistrictState> mDistricts;
    std::int32_t mLoadedVersion = -1;
};
