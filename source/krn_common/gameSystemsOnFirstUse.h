// A plain script (one run outside a game's folder) gets the game's managers
// the first time something asks for one, not at start-up; a run of the game
// has them from start-up. Main thread only.
#pragma once

/// Builds the game's managers when a plain script first needs one; does
/// nothing once they are built or taken down, or in a program that never
/// started a run (a test that builds its own).
void startGameSystemsOnFirstUse();
