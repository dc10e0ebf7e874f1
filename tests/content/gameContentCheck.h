// Reads every generated file of a game folder back through the engine's own
// readers and follows the references between them: item ids named by
// characters and lists, icons and portraits, each level's grid, decals and
// container lists. A file no reader opened and no record named is a fault
// too, so that nothing unused is shipped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test
{
/// The faults found, each naming its file ("levels/crypt.grid: ..."); empty
/// for a sound folder. recipes is the generator's recipe folder (the levels'
/// layouts and the containers' UUIDs); texts is the checkout's game/ folder,
/// whose files are not generated.
std::vector<std::string> checkGameContent(const std::filesystem::path& folder, const std::filesystem::path& recipes,
                                          const std::filesystem::path& texts);

/// The generator's recipes in the checkout.
std::filesystem::path contentRecipeFolder();
/// The built generator.
std::filesystem::path contentGeneratorPath();
} // namespace test
