// The named objects start-up registers with the simulation for scripts:
// "ModuleDatabase", "AssetDatabase" and the "GlobalActionMap" at the bottom
// of the active action-map set. Main thread only.
#pragma once

namespace EngineObjects
{
/// Names and registers the module and asset databases. Until the module
/// and asset managers exist, plain simulation objects stand under those
/// names so that scripts can already test for them; an object of that name
/// that is already registered is kept.
void registerDatabases();
/// Unregisters and deletes what registerDatabases made.
void unregisterDatabases();

/// Creates "GlobalActionMap" and pushes it; false when it cannot be
/// registered. (Running out of memory for it ends the process.)
[[nodiscard]] bool createGlobalActionMap();
} // namespace EngineObjects
