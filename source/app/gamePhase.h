// The main loop's game phase: what the game on top of the engine does at
// the start of a run, at each time step and at the end. The engine knows
// nothing of the game; the game fills these calls when the program loads
// (source/qv/engineHooks.cpp), and a program without the game leaves them
// empty, so that a script runs on the engine alone. Main thread only.
#pragma once

struct GamePhase
{
    /// Before the main script runs: a run in a game's folder builds the
    /// game's managers and reads the game's data files; a plain script
    /// elsewhere leaves them to its first need. False when they could not be
    /// built (the program then ends).
    bool (*start)(bool inGameFolder) = nullptr;
    /// Takes the game's managers down, once the script has said goodbye.
    void (*stop)() = nullptr;
    /// Runs the real-time events that are due, at the start of a time step.
    void (*checkEvents)() = nullptr;
    /// Whether real-time events are still waiting (the loop then goes on).
    bool (*hasPendingEvents)() = nullptr;
};

/// The one game phase of the program.
GamePhase& gamePhase();
