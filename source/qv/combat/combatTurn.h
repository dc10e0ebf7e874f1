// CombatTurn: the order in which the characters taking part in a combat act.
// What is here is what the wait command and the joining of characters rely
// on: bringing a character in, moving one to the end of the order, and
// closing one turn and opening the next. The combat markers, the order for
// the next turn, the allies a newcomer pulls in and the end of combat come
// with the rest of the combat rules.
//
// The order itself (character ids), the position of the character whose
// turn it is and the turn number live with the game controller
// (CGC::mTurnOrder, mTurnPosition, mCombatTurnNumber).
//
// Contract: the game controller owns the one instance. Main thread only.
#pragma once

#include <cstdint>

class CCharacter;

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

    /// Clears the values a character keeps for one turn.
    static void resetTurnValues(CCharacter& character);
};
