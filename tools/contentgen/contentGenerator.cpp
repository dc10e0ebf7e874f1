// The game's binary content, made from the recipes in tools/contentgen/recipes
// through the engine's own writers, so that nothing binary is committed:
// items, characters, item lists, level grids and decals, pictures, sounds,
// shapes (the collision fitter's unit shapes among them) and the showcase
// terrain. Every run writes the same bytes (no
// clock, no random source but a seeded generator of its own).
//
//    contentgen <recipe folder> <game folder>
//
// A recipe error is printed as "contentgen: <file>:<line>: <reason>" and
// nothing is written; files already holding the same bytes are left alone,
// so a rebuild does not touch their times.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "contentParts.h"

namespace fs = std::filesystem;

namespace contentgen
{
void readRecipes(const std::string& folder, Recipes& recipes, RecipeErrors& errors)
{
    recipes.folder = folder;
    const auto table = [&](const char* name, const std::vector<Column>& columns)
    { return readRecipeTable((fs::path(folder) / name).string(), name, columns, errors); };
    recipes.items = table("items.txt", itemColumns());
    checkItems(recipes, errors);
    recipes.characters = table("characters.txt", characterColumns());
    checkCharacters(recipes, errors);

    // Levels in name order, so that the run does not depend on the order the
    // folder lists them in.
    std::vector<fs::path> layouts;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(folder) / "levels", error))
        if (entry.path().extension() == ".layout")
            layouts.push_back(entry.path());
    std::sort(layouts.begin(), layouts.end());
    for (const fs::path& layout : layouts)
        readLevelLayout(layout.string(), "levels/" + layout.filename().string(), recipes, errors);

    recipes.itemLists = table("itemlists.txt", itemListColumns());
    checkItemLists(recipes, errors);
    recipes.pictures = table("pictures.txt", pictureColumns());
    checkUniqueKey(recipes.pictures, "path", errors);
    checkPictures(recipes, errors);
    recipes.sounds = table("sounds.txt", soundColumns());
    checkUniqueKey(recipes.sounds, "path", errors);
    checkSounds(recipes, errors);
    recipes.humanMeshes = table("humanMeshes.txt", humanMeshColumns());
    recipes.humanSequences = table("humanSequences.txt", humanSequenceColumns());
    checkUniqueKey(recipes.humanSequences, "sequence", errors);
    checkHuman(recipes, errors);
}
} // namespace contentgen

int main(int argc, char** argv)
{
    using namespace contentgen;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: contentgen <recipe folder> <game folder>\n");
        return 2;
    }
    Recipes recipes;
    RecipeErrors errors;
    readRecipes(argv[1], recipes, errors);
    if (errors.count() != 0)
        return 1;

    // The terrain's layers are material objects of the simulation, and the
    // grid's teleporter graph is looked up among its objects.
    Con::initScriptEngine();
    Sim::init();
    ContentOutput out;
    makeItems(recipes, out);
    makeCharacters(recipes, out);
    makeItemLists(recipes, out);
    makeLevels(recipes, out);
    makePictures(recipes, out);
    makeSounds(recipes, out);
    makeShapes(recipes, out);
    makeUnitShapes(out);
    makeTerrain(out);
    makeEnvironment(out);
    makeTrees(out);
    makeEditorPictures(out);
    Sim::shutdown();
    Con::shutdownScriptEngine();
    if (out.failures() != 0)
        return 1;
    // The folders the program itself writes into at run time.
    return out.commit(argv[2], {"shaders/procedural", "core/fonts"}) ? 0 : 1;
}
