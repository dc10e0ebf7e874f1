// CombatTurn: the order in which the characters taking part in a combat act.
// Only bringing a character into the running combat is here so far; the
// initiative, the turn's start and end and the allies a newcomer pulls in
// come with the rest of the combat rules.
//
// Contract: the game controller owns the one instance. Main thread only.
#pragma once

class CCharacter;

class CombatTurn
{
public:
    /// Brings the character into the running combat: it is marked as in
    /// combat, its unit settles into its combat stance, and it acts after
    /// everyone already in this turn's order. Nothing happens for a
    /// character already in combat. updateQueue rebuilds the combat queue
    /// strip.
    void addCharacter(CCharacter& character, bool updateQueue);
};
