// The creation room's datablocks and materials, loaded before its objects:
// it has none of its own (its camera, walls and light take the game's).
