// CPartySystem: the parties characters belong to (the player's party, a band
// of bandits, a guard post), with their members, roles and the characters
// and parties each treats as enemies; saved with the game.
//
// Contract: parties are found by id (names ignore case and are kept to 31
// characters); every failure is a CIO warning and leaves the records
// unchanged. A save record is read whole or not at all. Characters are found
// through the game controller's list. Publishes itself while it lives. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/stream/iStreamable.h"
#include "core/util/str.h"
#include "qv/publishedManager.h"

class CCharacterCommon;

class CPartySystem : public IStreamable, public PublishedManager<CPartySystem>
{
public:
    static constexpr std::size_t NameSize = 32;
    static constexpr std::int32_t MaxMembers = 32;
    static constexpr std::int32_t MaxEnemies = 64;
    static constexpr std::int32_t MaxEnemyParties = 32;

    enum Role : std::int32_t
    {
        Fighter = 0,
        Master = 1,
    };

    struct Member
    {
        std::int32_t charId = -1;
        std::int32_t role = Fighter;
    };
    struct Enemy
    {
        std::int32_t charId = -1;
        std::int32_t reserved = 0;
    };
    struct partyRecord
    {
        char name[NameSize] = {};
        std::int32_t id = -1;
        Member members[MaxMembers];
        std::int32_t memberCount = 0;
        Enemy enemies[MaxEnemies];
        std::int32_t enemyCount = 0;
        std::int32_t enemyParties[MaxEnemyParties] = {};
        std::int32_t enemyPartyCount = 0;
        std::int32_t behaviour = 0;
    };

    /// The id of the new party or of the existing one of that name; -1 with
    /// a warning for a behaviour other than 0 and 1.
    std::int32_t addParty(const char* name, std::int32_t behaviour);
    /// Moves a living character into the party; a full party refuses it and
    /// the character keeps its old party.
    void addMemberToParty(std::int32_t charId, std::int32_t partyId, std::int32_t role);
    void removeMemberFromParty(std::int32_t charId);
    /// -1 for party -1 (silently) and for an unknown party or member.
    std::int32_t getMemberPartyRole(std::int32_t charId, std::int32_t partyId);
    void addEnemyToParty(std::int32_t charId, std::int32_t partyId);
    void removeEnemyFromParty(std::int32_t charId, std::int32_t partyId);
    void addEnemyParty(std::int32_t enemyPartyId, std::int32_t partyId);
    void removeEnemyParty(std::int32_t enemyPartyId, std::int32_t partyId);
    /// Listed as an enemy, or a member of an enemy party.
    bool isEnemyToParty(std::int32_t charId, std::int32_t partyId);

    std::int32_t getPartyIDByName(const char* name) const;
    partyRecord* findParty(std::int32_t id);
    const partyRecord* findParty(std::int32_t id) const;
    /// The empty text for an unknown party.
    const char* getPartyName(std::int32_t id) const;
    std::int32_t getPartyMembersCount(std::int32_t id) const;
    /// The former members keep their party id.
    void clearMembers(std::int32_t id);
    void copyPartiesTo(std::vector<partyRecord>& out) const { out = mParties; }
    void setParties(const std::vector<partyRecord>& parties) { mParties = parties; }
    std::vector<std::int32_t> getPartyMemberIDs(std::int32_t id) const;
    std::vector<CCharacterCommon*> getPartyMembers(std::int32_t id, std::int32_t minLiveness,
                                                   bool skipPCs) const;
    /// Whether a member with the fighter role is alive.
    bool partyFightersAlive(std::int32_t id) const;
    /// Whether a living member fights: engaged in combat with a target that
    /// its active weapon reaches (melee, collisions counted) or that stands
    /// at most two tiles away (other weapons).
    bool partyFightersFight(std::int32_t id) const;
    /// The highest value of the skill among the living members, or among all
    /// living characters while the camp is active; 0 when none.
    std::int32_t getPartyMaxSkillLevel(std::int32_t id, std::int32_t skill) const;
    /// Raises the party's destroyed callback when no member is alive.
    void onMemberDeath(std::int32_t id);
    /// Calls onDestroyed in the party's namespace (its name with blanks as
    /// '_'), when that is a script name that has the method.
    void onPartyDestroyed(std::int32_t id);
    /// Empties the list, or keeps only the player character's party.
    void clearParties(bool keepPcParty);
    std::int32_t getNextPartyId() const { return mNextId; }
    std::size_t getPartyCount() const { return mParties.size(); }

    bool saveToStream(Stream& stream) override;
    /// Replaces the list only when every record was read whole and within
    /// its limits; false otherwise, with nothing changed.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version) override;

private:
    std::vector<partyRecord> mParties;
    std::int32_t mNextId = 0;
};
