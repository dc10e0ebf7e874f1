// CombatTurn: the order in which the characters taking part in a combat act.
// What is here is what the wait command and the joining of characters rely
// on: bringing a character in, moving one to the end of the order, and
// closing one turn and opening the next. The combat markers, the order for
// the next turn, the allies a newcomer pulls in and the end of combat come
// with the rest of the combat rules.
//
// Contract: the game controller owns the one instance. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CCharacter;

struct InitiativeEntry
{
    std::int32_t charId = -1;
    std::int32_t initiative = 0;
    bool operator==(const InitiativeEntry&) const = default;
};

class CombatTurn
{
public:
    /// Brings the character into the running combat: it is marked as in
    /// combat, its unit settles into its combat stance, its turn's own
    /// values start afresh, and it acts after everyone already in this
    /// turn's order. Nothing happens for a character already in combat.
    /// updateQueue rebuilds the combat queue strip.
    void addCharacter(CCharacter& character, bool updateQueue);
    /// Moves the character's entry to the end of this turn's order; an id
    /// not in the order is ignored. The position keeps pointing at the
    /// character whose turn it is.
    void moveInitiativeToEnd(std::int32_t characterId);
    /// Closes the turn: the order is emptied, nobody's turn it is, and the
    /// script's onEndTurn (when defined) hears the turn number.
    void endTurn();
    /// Opens the next turn: every living character in combat is ranked by
    /// its initiative (highest first, ties in list order) and the first one
    /// acts; a member of the player's party whose turn it is takes control.
    void start();

    /// Takes the character out of combat: its lasting conditions run out
    /// step by step, its target priorities go, and a character that was in
    /// combat gets a fresh combat record and full action points. Needs no
    /// instance, so the end of a combat can call it for everyone.
    static void removeCharacter(CCharacter& character);
    /// Brings in the living characters out of combat that share a party
    /// with the newcomer; they pull in their own allies in turn.
    void pullInAllies(CCharacter& character);
    /// True when nobody in combat has an enemy left (or at most one
    /// character is in the order); with logEnemies each enemy pair that
    /// keeps the combat going is logged.
    bool isCombatOver(bool logEnemies) const;
    /// Places the character in the next turn's order, highest initiative
    /// first and ties in the order they came.
    void setNextTurnInitiative(std::int32_t characterId, std::int32_t initiative);
    void removeFromNextTurnOrder(std::int32_t characterId);
    bool isInNextTurnOrder(std::int32_t characterId) const;
    /// Whether this turn's order holds the id.
    bool hasInitiative(std::int32_t characterId) const;
    /// The ids above 0 of this turn's order and of the next turn's, in order.
    std::vector<std::int32_t> getInitiativeIds() const;
    std::vector<std::int32_t> getNextTurnIds() const;
    /// The id of the entry at the active index; -1 outside the order.
    std::int32_t getOrderedActiveId() const;
    /// Whether it is the character's turn by the order.
    bool isTurnOf(std::int32_t characterId) const
    {
        return characterId != -1 && getOrderedActiveId() == characterId;
    }
    /// Whether the character acts now, by its turn or by a reaction.
    bool isCurrent(std::int32_t characterId) const
    {
        return characterId != -1 && mTurnNumber != 0 && mCurrentCharId == characterId;
    }

    /// This turn's acting order.
    std::vector<InitiativeEntry> mInitiativeOrder;
    /// The order of the next turn, shown by the combat queue strip while the
    /// current one runs.
    std::vector<InitiativeEntry> mNextTurnOrder;
    /// The character whose turn it is and its place in the order; -1 none.
    /// They differ only while a reaction acts out of order.
    std::int32_t mCurrentCharId = -1;
    std::int32_t mActiveIndex = -1;
    /// Turns started since the combat began.
    std::int32_t mTurnNumber = 0;

    /// Clears the values a character keeps for one turn.
    static void resetTurnValues(CCharacter& character);
};
