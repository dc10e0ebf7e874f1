// Damaged saves met by hand: the built game starts with the crypt's quick
// save and autosave in its save folder, beside copies of the quick save cut
// by one byte, with 64 bytes flipped inside and of a version no game wrote.
// A new game is begun, the in-game menu opened by Escape and its save
// screen: each damaged file's row is marked, a click on it and Load bring
// the notice that it cannot be read, and the game runs on as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "handRun.h"
#include "math/mRect.h"
#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/saveChecksum.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace refused_saves_program_test
{
namespace fs = std::filesystem;

/// The saves the run starts with, newest first: the list shows them in this
/// order, all in the group of games begun before the creation screen's ids
/// (the crypt's own saves carry the id 0, and a file of an unknown version
/// tells no id).
struct StartSave
{
    const char* file;
    bool refused;
};
constexpr StartSave kSaves[] = {
    {"crypt_quick.sav", false}, {"crypt_auto.sav", false}, {"cut.sav", true},
    {"flipped.sav", true},      {"unknown.sav", true},
    // A character record damaged under a good checksum, and in a file of
    // version 221, which has none: the list cannot tell, the load does.
    {"badrecord.sav", false},   {"old221.sav", false},
};
/// The rows the list marks or not by their description alone.
constexpr std::size_t kMarkedRows = 5;

void placeSaves(const fs::path& folder)
{
    const fs::path seeds =
        fs::path(test::dataFolder()).parent_path().parent_path() / "fuzz" / "corpus" / "SaveGameFuzz";
    const std::string quick = test::fileBytes(seeds / "crypt222");
    ASSERT_GT(quick.size(), 1000u);
    std::string flipped = quick;
    for (std::size_t i = 0; i < 64; ++i)
        flipped[quick.size() / 2 + i] = char(flipped[quick.size() / 2 + i] ^ 0x5A);
    std::string unknown = quick;
    unknown[0] = char(0xF0);
    // Maera's name (character 102) said to be longer than any name.
    const std::size_t name = quick.find("Maera");
    ASSERT_NE(name, std::string::npos);
    std::string badRecord = quick;
    badRecord[name - 1] = char(200);
    test::resealSave(badRecord);
    std::string old = badRecord.substr(0, 12) + badRecord.substr(16);
    old[0] = char(221);
    const std::string bytes[] = {quick,    test::fileBytes(seeds / "cryptAutosave222"),
                                 quick.substr(0, quick.size() - 1),
                                 flipped,  unknown,
                                 badRecord, old};
    const fs::path saves = folder / "My Games" / "Vorlith";
    fs::create_directories(saves);
    const auto now = fs::file_time_type::clock::now();
    for (std::size_t i = 0; i < std::size(kSaves); ++i)
    {
        test::writeFile(saves / kSaves[i].file, bytes[i]);
        fs::last_write_time(saves / kSaves[i].file, now - std::chrono::hours(1 + i));
    }
}

/// A row's place in one picture of the list.
struct RowInShot
{
    std::string shot;
    int item = 0;
    RectI rect{0, 0, 0, 0};
};

/// The rows of every picture the watch took: "rows SHOT|k x y w h|...".
std::vector<RowInShot> rowsInShots(const std::string& output)
{
    std::vector<RowInShot> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("rows saves", 0) != 0)
            continue;
        std::istringstream fields(line.substr(5));
        std::string shot;
        std::getline(fields, shot, '|');
        for (std::string field; std::getline(fields, field, '|');)
        {
            RowInShot row;
            row.shot = shot;
            std::istringstream in(field);
            in >> row.item >> row.rect.point.x >> row.rect.point.y >> row.rect.extent.x >> row.rect.extent.y;
            rows.push_back(row);
        }
    }
    return rows;
}

/// Of the row's inside (its frame and text left out by a margin), the share
/// of pixels whose red stands well above green and blue: the refused mark.
double redShare(const test::RgbImage& image, const RectI& row)
{
    int red = 0, all = 0;
    for (int y = row.point.y + 4; y < row.point.y + row.extent.y - 4 && y < image.height; ++y)
        for (int x = row.point.x + 4; x < row.point.x + row.extent.x - 4 && x < image.width; ++x)
        {
            const std::size_t at = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
            const int r = std::uint8_t(image.rgb[at]), g = std::uint8_t(image.rgb[at + 1]),
                      b = std::uint8_t(image.rgb[at + 2]);
            ++all;
            if (r > g + 40 && r > b + 40)
                ++red;
        }
    return all ? double(red) / all : 0.0;
}

TEST(RefusedSavesProgram, EachDamagedSaveIsMarkedAndRefusedByHandAndTheGameGoesOn)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(test::builtGameCopy("vorlith_refused_saves"),
                                  test::TempFolder::KeptIfFailed);
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs",
                    test::fileBytes(data / "watch.cs") + test::fileBytes(data / "savesWatch.cs"));
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    placeSaves(folder);
    if (HasFatalFailure())
        return;
    // The saves' group: the one of seven rows or more (a save the game wrote
    // itself before the creation screen joins it, newer). The five refused
    // rows are its last; each is clicked, then Load, and the notice answered.
    // The last two are refused only as they load, once the save screen
    // closed: it is opened again by Escape and the menu. Then F5 saves, the
    // quick save is damaged on disk, and F9 is refused by its name.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
                        "if [ -n \"$w\" ]; then\n"
                        "  newgame Vera; sleep 2\n"
                        "  echo \"hand: before $(value game)\"\n"
                        "  opens MainMenuGui key Escape\n"
                        "  opens SaveLoadScreen clickon MM_saveLoad\n"
                        "  awaitmore 'rows saves' 0\n"
                        "  set -- $(value groups | tr '|' '\\n' | awk '$3 >= 7' | head -1)\n"
                        "  [ -z \"$4\" ] && echo \"drive: no group of seven saves in $(value groups)\"\n"
                        "  g=$1; first=$(($2 + $3 - 7))\n"
                        "  if [ \"$4\" = 0 ]; then\n"
                        "    shots=$(count 'rows saves')\n"
                        "    clickon SL_rollout_$g; awaitmore 'rows saves' $shots\n"
                        "  fi\n"
                        "  for k in $((first + 2)) $((first + 3)) $((first + 4)); do\n"
                        "    clickon SL_item_$k\n"
                        "    opens MessageBoxOKDlg clickon SL_button_load\n"
                        "    echo \"hand: refused $((k - first)) $(value box)\"\n"
                        "    closed=$(count 'closed MessageBoxOKDlg')\n"
                        "    clickon MBOK_ok; awaitmore 'closed MessageBoxOKDlg' $closed\n"
                        "  done\n"
                        "  for r in $((first + 5)) $((first + 6)); do\n"
                        "    reveal SL_item_$r SL_scroll\n"
                        "    clickon SL_item_$r\n"
                        "    opens MessageBoxOKDlg clickon SL_button_load\n"
                        "    echo \"hand: refused $((r - first)) $(value box)\"\n"
                        "    closed=$(count 'closed MessageBoxOKDlg')\n"
                        "    clickon MBOK_ok; awaitmore 'closed MessageBoxOKDlg' $closed\n"
                        "    opens MainMenuGui key Escape\n"
                        "    opens SaveLoadScreen clickon MM_saveLoad\n"
                        "    if [ \"$(value groups | tr '|' '\\n' | awk -v g=$g '$1 == g {print $4}')\" = 0 ]; then\n"
                        "      clickon SL_rollout_$g; sleep 2\n"
                        "    fi\n"
                        "  done\n"
                        "  clickon SL_button_close; await 'closed SaveLoadScreen'; sleep 1\n"
                        "  saves='My Games/Vorlith'\n"
                        "  menus=$(count 'closed MainMenuGui')\n"
                        "  key Escape; awaitmore 'closed MainMenuGui' $menus; sleep 1\n"
                        "  key F5\n"
                        "  for j in $(seq 300); do q=$(ls \"$saves\" | grep '^Vera[0-9]*_quick1[.]sav$'); "
                        "[ -n \"$q\" ] && break; sleep 0.1; done\n"
                        "  sleep 1\n"
                        "  printf 'damaged by the test' | dd of=\"$saves/$q\" bs=1 seek=2000 conv=notrunc 2>/dev/null\n"
                        "  opens MessageBoxOKDlg key F9\n"
                        "  echo \"hand: quick load $q|$(value box)\"\n"
                        "  closed=$(count 'closed MessageBoxOKDlg')\n"
                        "  clickon MBOK_ok; awaitmore 'closed MessageBoxOKDlg' $closed; sleep 1\n"
                        "  echo \"hand: after $(value game)\"\n"
                        "  echo \"hand: loaded $(value loaded)\"\n"
                        "  echo 'hand: done'\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 300, run);
    if (!run)
        return;
    const std::string& output = run->output;

    // Refused at the list: the notice, and nothing was loaded.
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(test::handLine(output, "refused " + std::to_string(row)),
                  "Unreadable save|This save cannot be read.")
            << output;
    // Refused as they load, by name and reason: a damaged character record
    // under a good checksum, and in a save of version 221.
    for (const char* row : {"5 badrecord.sav", "6 old221.sav"})
        EXPECT_EQ(test::handLine(output, std::string("refused ") + std::string(row, 1)),
                  std::string("Unreadable save|") + (row + 2) +
                      " cannot be loaded: it is damaged (the record of character 102). The game goes on as it "
                      "was.")
            << output;
    // F9 over the damaged newest quick save names it and why.
    const std::string quick = test::handLine(output, "quick load");
    const std::string quickFile = quick.substr(0, quick.find('|'));
    EXPECT_EQ(quickFile.rfind("Vera", 0), 0u) << output;
    EXPECT_EQ(quick, quickFile + "|Unreadable save|" + quickFile +
                         " cannot be loaded: it is damaged (its checksum does not match). The game goes on as "
                         "it was.")
        << output;
    EXPECT_NE(test::handLine(output, "before"), "");
    EXPECT_EQ(test::handLine(output, "after"), test::handLine(output, "before")) << "the game is as it was";
    EXPECT_NE(test::handLine(output, "loaded"), "1");
    EXPECT_EQ(output.find("Loaded game"), std::string::npos) << output;
    EXPECT_EQ(output.find("can't get client unit"), std::string::npos) << "the crypt entered from creation\n"
                                                                       << output;

    // Every row of the five, in the first picture showing it whole inside
    // the list's view: the damaged ones marked red, the good ones not.
    const RectI view = test::watchedPlace(output, "SL_scroll");
    ASSERT_GT(view.extent.y, 0) << output;
    const std::size_t groupsAt = output.rfind("\nvalue groups ");
    ASSERT_NE(groupsAt, std::string::npos) << output;
    std::istringstream groups(output.substr(groupsAt + 14, output.find('\n', groupsAt + 1) - groupsAt - 14));
    int first = -1;
    for (std::string group; std::getline(groups, group, '|');)
    {
        int g = 0, from = 0, count = 0;
        if (std::istringstream(group) >> g >> from >> count && count >= 7)
            first = from + count - 7;
    }
    ASSERT_GE(first, 0) << output;
    const std::vector<RowInShot> rows = rowsInShots(output);
    for (std::size_t i = 0; i < kMarkedRows; ++i)
    {
        SCOPED_TRACE(kSaves[i].file);
        std::optional<RowInShot> seen;
        for (const RowInShot& row : rows)
            if (!seen && row.item == first + int(i) && row.rect.extent.y > 20 &&
                row.rect.point.y >= view.point.y &&
                row.rect.point.y + row.rect.extent.y <= view.point.y + view.extent.y)
                seen = row;
        ASSERT_TRUE(seen) << output;
        const std::optional<test::RgbImage> shot =
            test::readRgbImage(folder / "My Games" / "Vorlith" / (seen->shot + ".png"));
        ASSERT_TRUE(shot) << seen->shot;
        const double share = redShare(*shot, seen->rect);
        if (kSaves[i].refused)
        {
            EXPECT_GT(share, 0.6) << seen->shot;
        }
        else
        {
            EXPECT_LT(share, 0.1) << seen->shot;
        }
    }
}
// A new game begun and cancelled on the creation screen, by hand from the
// title screen: the creation room, where no character is made yet, leaves
// no save behind.
TEST(RefusedSavesProgram, TheCreationRoomLeavesNoSaveWithoutACharacter)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(test::builtGameCopy("vorlith_creation_autosave"),
                                  test::TempFolder::KeptIfFailed);
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs",
                    test::fileBytes(data / "watch.cs") + test::fileBytes(data / "savesWatch.cs"));
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
                        "if [ -n \"$w\" ]; then\n"
                        "  await 'placed MainMenuGui'\n"
                        "  clickon MM_newGame\n"
                        "  await 'placed CharCreationScreen'; sleep 2\n"
                        "  titles=$(count 'open MainMenuGui')\n"
                        "  clickon CCS_button_cancel\n"
                        "  awaitmore 'open MainMenuGui' $titles 300 && echo 'hand: title'\n"
                        "  sleep 1\n"
                        "  echo \"hand: saves $(ls 'My Games/Vorlith' | grep '[.]sav$' | tr '\\n' ' ')end\"\n"
                        "  echo 'hand: done'\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 300, run);
    if (!run)
        return;
    const std::string& output = run->output;
    EXPECT_NE(output.find("hand: title"), std::string::npos) << output;
    EXPECT_EQ(test::handLine(output, "saves"), "end") << output;
    EXPECT_EQ(output.find("Test: Auto save..."), std::string::npos) << output;
}
} // namespace refused_saves_program_test
