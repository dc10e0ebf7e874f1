// What the generator's parts share: the recipes as read and checked, and one
// maker per kind of file. Makers only run when every recipe was sound, and
// put their files into the output; a maker that cannot make a file reports
// it there.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "contentOutput.h"
#include "recipeTable.h"

namespace contentgen
{
/// A level's tile layout: one character per tile, row 0 the first line.
/// A level's tiles, floor by floor: rows holds floor 0, each further floor
/// its own rows of the same size at its own height.
struct LevelLayout
{
    struct Floor
    {
        float height = 0.0f;
        std::vector<std::string> rows;
    };
    std::string name;
    std::vector<std::string> rows;
    std::vector<Floor> upperFloors;
    std::int32_t width() const { return rows.empty() ? 0 : std::int32_t(rows[0].size()); }
    std::int32_t height() const { return std::int32_t(rows.size()); }
    std::int32_t floorCount() const { return 1 + std::int32_t(upperFloors.size()); }
    const std::vector<std::string>& floorRows(std::int32_t floor) const
    {
        return floor == 0 ? rows : upperFloors[std::size_t(floor - 1)].rows;
    }
    float floorHeight(std::int32_t floor) const
    {
        return floor == 0 ? 0.0f : upperFloors[std::size_t(floor - 1)].height;
    }
    /// The tile of the floor: '#' wall, '_' none, anything else ground.
    char tile(std::int32_t x, std::int32_t y, std::int32_t floor) const
    {
        return floorRows(floor)[std::size_t(y)][std::size_t(x)];
    }
};

struct Recipes
{
    std::string folder;
    RecipeTable items;
    RecipeTable characters;
    RecipeTable itemLists;
    RecipeTable pictures;
    RecipeTable sounds;
    RecipeTable humanMeshes;
    RecipeTable humanSequences;
    std::vector<LevelLayout> levels;
    /// Item ids the items recipe defines, for the other recipes' checks.
    std::set<std::int64_t> itemIds;
};

/// Reads every recipe of the folder and checks it; the errors are printed.
void readRecipes(const std::string& folder, Recipes& recipes, RecipeErrors& errors);

/// One material an item is made of: the material item and its share in
/// per cent.
struct ItemMaterial
{
    std::int32_t id = -1;
    std::int16_t share = 0;
};
/// The "materials" cell of an item ("1400:70 1401:30"); false for a text
/// that is no list of up to four id:share pairs of shares 1 to 100 in all.
bool parseItemMaterials(const std::string& text, std::vector<ItemMaterial>& materials);

// Each part: its recipe's columns, its checks beyond one cell, its maker.
std::vector<Column> itemColumns();
void checkItems(Recipes& recipes, RecipeErrors& errors);
void makeItems(const Recipes& recipes, ContentOutput& out);

std::vector<Column> characterColumns();
void checkCharacters(const Recipes& recipes, RecipeErrors& errors);
void makeCharacters(const Recipes& recipes, ContentOutput& out);

std::vector<Column> itemListColumns();
void checkItemLists(const Recipes& recipes, RecipeErrors& errors);
void makeItemLists(const Recipes& recipes, ContentOutput& out);

void readLevelLayout(const std::string& path, const std::string& shownName, Recipes& recipes,
                     RecipeErrors& errors);
void makeLevels(const Recipes& recipes, ContentOutput& out);

std::vector<Column> pictureColumns();
void checkPictures(const Recipes& recipes, RecipeErrors& errors);
void makePictures(const Recipes& recipes, ContentOutput& out);

std::vector<Column> soundColumns();
void checkSounds(const Recipes& recipes, RecipeErrors& errors);
void makeSounds(const Recipes& recipes, ContentOutput& out);

std::vector<Column> humanMeshColumns();
std::vector<Column> humanSequenceColumns();
void checkHuman(const Recipes& recipes, RecipeErrors& errors);
void makeShapes(const Recipes& recipes, ContentOutput& out);
/// The unit cube, sphere and capsule under core/art/shapes.
void makeUnitShapes(ContentOutput& out);
void makeTerrain(ContentOutput& out);
/// The sky's, clouds', water's and roads' pictures.
void makeEnvironment(ContentOutput& out);
/// The level editor's images under tools/.
void makeEditorPictures(ContentOutput& out);

/// Reports a second row of a table that repeats a key column's value.
void checkUniqueKey(const RecipeTable& table, const std::string& column, RecipeErrors& errors);
} // namespace contentgen
