// A crash of the game program on a virtual X display: its report holds the
// log, the preferences, the backtrace and a picture of the window as it was,
// a JPEG the program's helper read from the display while the crashed
// process waited.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "math/mColor.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

const std::string kCrashScript = R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(CrashRootProfile) { modal = true; opaque = true; fillColor = "200 30 40 255"; border = 0; };
new GuiCanvas(Canvas);
new GuiControlProfile(CrashCornerProfile) { modal = true; opaque = true; fillColor = "30 40 200 255"; border = 0; };
new GuiControl(CrashRoot)
{
   profile = CrashRootProfile; extent = "800 600";
   new GuiControl(CrashCorner) { profile = CrashCornerProfile; position = "0 0"; extent = "200 150"; };
};
Canvas.setContent(CrashRoot);
function sayReady() { echo("ready"); }
schedule(500, 0, sayReady);
schedule(60000, 0, quit);
)";

std::vector<std::uint8_t> crashFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(CrashReportProgram, TheReportHoldsAPictureOfTheWindow)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display";

    const fs::path folder = test::freshFolder("vorlith_crash_picture");
    test::writeFile(folder / "crash.cs", kCrashScript);
    const fs::path user = folder / "user";
    // The window draws its frames a second, then the process is made to crash.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("crash.cs '-user_path=" + user.string() + "/'") +
                        "if [ -n \"$w\" ]; then sleep 1; kill -SEGV $p; fi\n"
                        "wait $p; echo status=$?\n"
                        "cat out.txt\n");
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 120, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_TRUE(test::hasLine(run.output, "status=139")) << run.output;

    std::vector<fs::path> reports;
    if (fs::is_directory(user / "crash_reports"))
        for (const fs::directory_entry& entry : fs::directory_iterator(user / "crash_reports"))
            reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u) << run.output;
    EXPECT_TRUE(fs::exists(reports[0] / "crash.txt"));
    const std::vector<std::uint8_t> bytes = crashFileBytes(reports[0] / "screenshot.jpg");
    ASSERT_FALSE(bytes.empty()) << run.output;

    MemStream stream(std::uint32_t(bytes.size()), const_cast<std::uint8_t*>(bytes.data()), true, false);
    GBitmap picture;
    ASSERT_TRUE(readJPEG(stream, &picture));
    // The window's client area as the canvas filled it: the corner control
    // at the top left, the root's colour elsewhere.
    EXPECT_EQ(picture.getWidth(), 800u);
    EXPECT_EQ(picture.getHeight(), 600u);
    struct Sample
    {
        Point2I at;
        ColorI color;
    };
    const ColorI root(200, 30, 40), corner(30, 40, 200);
    for (const Sample& sample :
         {Sample{Point2I(100, 75), corner}, Sample{Point2I(400, 300), root}, Sample{Point2I(300, 20), root},
          Sample{Point2I(20, 300), root}, Sample{Point2I(780, 580), root}})
    {
        ColorI pixel;
        ASSERT_TRUE(picture.getPixel(std::uint32_t(sample.at.x), std::uint32_t(sample.at.y), pixel));
        EXPECT_NEAR(pixel.red, sample.color.red, 12) << sample.at.x << " " << sample.at.y;
        EXPECT_NEAR(pixel.green, sample.color.green, 12) << sample.at.x << " " << sample.at.y;
        EXPECT_NEAR(pixel.blue, sample.color.blue, 12) << sample.at.x << " " << sample.at.y;
    }
    fs::remove_all(folder);
}
