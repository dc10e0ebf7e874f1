// The creation screen's body view as a new player sees it, from the title's
// New game in the built game folder on a virtual X display: the character
// being made stands in the view, framed whole and lit. A watch script
// (tests/data/screens) reports the screens and pictures the view; the run
// acts by the pointer alone. The view's picture is kept as a PNG beside the
// test's temporary folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "handRun.h"
#include "math/mRect.h"
#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace creation_body_view_program_test
{
namespace fs = std::filesystem;

/// A copy of the built game folder with the watch scripts as the play
/// script and the drive functions beside it.
fs::path bodyViewFolder(const std::string& tag)
{
    const fs::path folder = test::builtGameCopy(tag);
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs",
                    test::fileBytes(data / "watch.cs") + test::fileBytes(data / "bodyWatch.cs"));
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    return folder;
}

/// What of a view's rectangle is not its background (the colour of its
/// top left corner): how many pixels, how many rows they span, and their
/// mean brightness (0..255).
struct Figure
{
    int pixels = 0;
    int rows = 0;
    int brightness = 0;
};

Figure figureIn(const test::RgbImage& image, const RectI& view)
{
    const auto at = [&image](int x, int y, int channel)
    {
        return int(std::uint8_t(image.rgb[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3 +
                                          std::size_t(channel)]));
    };
    const int x0 = view.point.x + 2, y0 = view.point.y + 2;
    const int background[3] = {at(x0, y0, 0), at(x0, y0, 1), at(x0, y0, 2)};
    Figure figure;
    long long sum = 0;
    int top = -1, bottom = -1;
    for (int y = std::max(0, view.point.y); y < std::min(image.height, view.point.y + view.extent.y); ++y)
        for (int x = std::max(0, view.point.x); x < std::min(image.width, view.point.x + view.extent.x); ++x)
        {
            const int r = at(x, y, 0), g = at(x, y, 1), b = at(x, y, 2);
            if (std::abs(r - background[0]) + std::abs(g - background[1]) + std::abs(b - background[2]) <= 30)
                continue;
            ++figure.pixels;
            sum += (r + g + b) / 3;
            top = top < 0 ? y : top;
            bottom = y;
        }
    figure.rows = top < 0 ? 0 : bottom - top + 1;
    figure.brightness = figure.pixels ? int(sum / figure.pixels) : 0;
    return figure;
}

/// The view's part of a shot written beside it, where a person can look at
/// it after a failed run (whose folder is kept); the path written, empty
/// when convert could not.
std::string keepViewPicture(const fs::path& shot, const RectI& view, const std::string& name)
{
    const fs::path kept = shot.parent_path() / (name + ".png");
    const std::string crop = std::to_string(view.extent.x) + "x" + std::to_string(view.extent.y) + "+" +
                             std::to_string(view.point.x) + "+" + std::to_string(view.point.y);
    if (test::runCommand("convert '" + shot.string() + "' -crop " + crop + " +repage '" + kept.string() + "'")
            .status != 0)
        return "";
    return kept.string();
}

/// The drive script: New game from the title, the pointer resting on the
/// screen's title, the body's first picture as "hand: opened SHOT", then
/// the steps, then Cancel. In the steps, shown WHAT names the second
/// picture of the view taken from then on (so one drawn after the step) as
/// "hand: WHAT SHOT", and rest moves the pointer back onto the title.
std::string creationDrive(const std::string& steps)
{
    return test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
           "shown() {\n"
           "  n=$(count 'shot CcsBody'); awaitmore 'shot CcsBody' $((n + 1)) 100\n"
           "  echo \"hand: $1 $(grep -a '^shot CcsBody' out.txt | tail -1 | cut -d' ' -f2)\"\n"
           "}\n"
           "rest() { set -- $(place CCS_title); moveto $(($1 + 12)) $(($2 + 10)); }\n"
           "if [ -n \"$w\" ]; then\n"
           "  await 'placed MainMenuGui' && clickon MM_newGame && await 'placed CharCreationScreen'\n"
           "  rest; await 'value body shown 1' 300 && shown opened\n" +
           steps +
           "  echo 'hand: done'\n"
           "  clickon CCS_button_cancel\n"
           "fi\n" +
           test::xdisplayDriveEnd();
}

/// The shot a drive line names, and that picture's view.
struct Picture
{
    std::string name;
    std::optional<test::RgbImage> image;
};

Picture pictureOf(const fs::path& folder, const std::string& output, const std::string& what)
{
    Picture picture;
    std::istringstream words(test::handLine(output, what));
    words >> picture.name;
    if (!picture.name.empty())
        picture.image = test::readRgbImage(folder / "My Games" / "Vorlith" / (picture.name + ".png"));
    return picture;
}

/// How many pixels of the view differ clearly between two shots.
int changedPixels(const test::RgbImage& before, const test::RgbImage& after, const RectI& view)
{
    if (before.width != after.width || before.height != after.height)
        return -1;
    int changed = 0;
    for (int y = std::max(0, view.point.y); y < std::min(before.height, view.point.y + view.extent.y); ++y)
        for (int x = std::max(0, view.point.x); x < std::min(before.width, view.point.x + view.extent.x); ++x)
        {
            const std::size_t at = (std::size_t(y) * std::size_t(before.width) + std::size_t(x)) * 3;
            int difference = 0;
            for (std::size_t channel = 0; channel < 3; ++channel)
                difference += std::abs(int(std::uint8_t(before.rgb[at + channel])) -
                                       int(std::uint8_t(after.rgb[at + channel])));
            changed += difference > 30 ? 1 : 0;
        }
    return changed;
}

// The player's character fills the body view from head to feet, in its
// skin's and clothes' colours under the view's light: no small, dark
// shape in a space framed for every item the body could carry.
TEST(CreationBodyViewProgram, TheBodyStandsWholeAndLitInTheView)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(bodyViewFolder("vorlith_creation_body_view"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(folder / "drive.sh", creationDrive(""));
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 240, run);
    if (!run)
        return;
    const std::string& output = run->output;
    const RectI view = test::watchedPlace(output, "CCS_CharView");
    ASSERT_GT(view.extent.y, 0) << output;
    const Picture opened = pictureOf(folder, output, "opened");
    ASSERT_TRUE(opened.image) << output;
    const std::string kept = keepViewPicture(folder / "My Games" / "Vorlith" / (opened.name + ".png"), view,
                                             "vorlith_creation_body_view");
    SCOPED_TRACE("the view's picture: " + kept);

    const Figure figure = figureIn(*opened.image, view);
    const int area = view.extent.x * view.extent.y;
    // The whole figure, head to feet, covers about a twelfth of the view
    // (its pose and the light's rounding move that by a few pixels); a
    // small shape far off covers a fraction of it.
    EXPECT_GT(figure.pixels, area / 16) << "the body covers too little of the view";
    EXPECT_GT(figure.rows, view.extent.y * 6 / 10) << "the body stands too small in the view";
    EXPECT_GT(figure.brightness, 70) << "the body is nearly black";
}

// The inventory's view of the member shows him as the creation screen
// did: whole and lit on the side the view looks at, not his shaded back.
TEST(CreationBodyViewProgram, TheInventoryShowsTheMemberLit)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(bodyViewFolder("vorlith_inventory_body_view"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
            "if [ -n \"$w\" ]; then\n"
            "  newgame Tester\n"
            "  opens InventoryScreen key i\n"
            "  await 'value inventory body shown 1' 300\n"
            "  n=$(count 'shot InvBody'); awaitmore 'shot InvBody' $((n + 1)) 100\n"
            "  echo \"hand: inventory $(grep -a '^shot InvBody' out.txt | tail -1 | cut -d' ' -f2)\"\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 300, run);
    if (!run)
        return;
    const std::string& output = run->output;
    const RectI view = test::watchedPlace(output, "invCharView");
    ASSERT_GT(view.extent.y, 0) << output;
    const Picture shown = pictureOf(folder, output, "inventory");
    ASSERT_TRUE(shown.image) << output;
    const std::string kept = keepViewPicture(folder / "My Games" / "Vorlith" / (shown.name + ".png"), view,
                                             "vorlith_inventory_body_view");
    SCOPED_TRACE("the view's picture: " + kept);
    const Figure figure = figureIn(*shown.image, view);
    EXPECT_GT(figure.pixels, view.extent.x * view.extent.y / 16) << "the body covers too little of the view";
    EXPECT_GT(figure.brightness, 70) << "the body is nearly black";
}

/// A picture's measures of the body in the view: the columns the figure
/// spans (those with two or more of its pixels), and how many pixels of its
/// head (its top fifth) are of the grey of grey hair and beards (neutral,
/// middle bright; the skin and the leather are warm, the background dark).
struct BodyMeasure
{
    int width = 0;
    int grey = 0;
};

BodyMeasure measureBody(const test::RgbImage& image, const RectI& view)
{
    const auto at = [&image](int x, int y, std::size_t channel)
    {
        return int(std::uint8_t(
            image.rgb[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3 + channel]));
    };
    const int x0 = view.point.x + 2, y0 = view.point.y + 2;
    const auto isFigure = [&](int x, int y)
    {
        return std::abs(at(x, y, 0) - at(x0, y0, 0)) + std::abs(at(x, y, 1) - at(x0, y0, 1)) +
                   std::abs(at(x, y, 2) - at(x0, y0, 2)) >
               30;
    };
    const int left = std::max(0, view.point.x), right = std::min(image.width, view.point.x + view.extent.x);
    const int top = std::max(0, view.point.y), bottom = std::min(image.height, view.point.y + view.extent.y);
    BodyMeasure measure;
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (isFigure(x, y))
            {
                first = first < 0 ? y : first;
                last = y;
            }
    for (int x = left; x < right; ++x)
    {
        int inColumn = 0;
        for (int y = top; y < bottom; ++y)
            inColumn += isFigure(x, y) ? 1 : 0;
        measure.width += inColumn >= 2 ? 1 : 0;
    }
    for (int y = first; first >= 0 && y <= first + (last - first) / 5; ++y)
        for (int x = left; x < right; ++x)
        {
            const int low = std::min({at(x, y, 0), at(x, y, 1), at(x, y, 2)}),
                      high = std::max({at(x, y, 0), at(x, y, 1), at(x, y, 2)});
            measure.grey += isFigure(x, y) && high - low <= 14 && low >= 70 && high <= 200 ? 1 : 0;
        }
    return measure;
}

// By hand on the creation screen: the look arrows change the body in the
// view (the hair turned grey, then a grey beard), and a drag across the view turns the body, which stays
// turned while the screen waits. The body breathes while it stands, so the checks measure what a look or a
// turn changes, not every pixel.
TEST(CreationBodyViewProgram, TheLookArrowsAndADragChangeTheBodyShown)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(bodyViewFolder("vorlith_creation_body_looks"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(
        folder / "drive.sh",
        creationDrive(
            // Black hair to brown to grey; a full beard, black to brown to
            // grey.
            "  for arrow in haircolor haircolor; do clickon CCS_button_${arrow}_sel_right; rest; done\n"
            "  shown greyHair\n"
            "  for arrow in beard beardcolor beardcolor; do clickon CCS_button_${arrow}_sel_right; rest; "
            "done\n"
            "  shown greyBeard\n"
            // A left drag from the view's left part 120 pixels to the right.
            "  set -- $(place CCS_CharView); x=$(($1 + 50)); y=$(($2 + $4 / 2))\n"
            "  moveto $x $y; xdotool mousedown --window $w 1; sleep 0.2\n"
            "  for k in 1 2 3 4 5 6; do xdotool mousemove --window $w $((x + 20 * k)) $y; sleep 0.1; done\n"
            "  sleep 0.3; xdotool mouseup --window $w 1; sleep 0.3; rest; shown turned\n"
            "  sleep 1.5; shown kept\n"));
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 240, run);
    if (!run)
        return;
    const std::string& output = run->output;
    const RectI view = test::watchedPlace(output, "CCS_CharView");
    ASSERT_GT(view.extent.y, 0) << output;
    std::map<std::string, BodyMeasure> measures;
    for (const char* step : {"opened", "greyHair", "greyBeard", "turned", "kept"})
    {
        SCOPED_TRACE(step);
        const Picture picture = pictureOf(folder, output, step);
        ASSERT_TRUE(picture.image) << output;
        measures[step] = measureBody(*picture.image, view);
        // Seen from the side, more of the body lies in the light's shade.
        EXPECT_GT(figureIn(*picture.image, view).brightness, 55) << picture.name;
    }
    EXPECT_GE(measures["greyHair"].grey, measures["opened"].grey + 20) << "the hair turned grey";
    EXPECT_GE(measures["greyBeard"].grey, measures["greyHair"].grey + 40) << "a grey beard";
    // Turned a quarter round, the body shows its narrow side.
    EXPECT_LT(measures["turned"].width * 4, measures["greyBeard"].width * 3) << "turned";
    EXPECT_LT(measures["kept"].width * 4, measures["greyBeard"].width * 3) << "the turn kept";
}
} // namespace creation_body_view_program_test
