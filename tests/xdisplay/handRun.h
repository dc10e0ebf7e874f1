// The game played by hand on a virtual display through the drive functions
// (tests/data/screens/driveFunctions.sh), whose driver echoes "hand: done"
// after its last step: whether this machine can make such a run, the run
// with the checks every one of them makes, and the lines it reads back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "math/mRect.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/xdisplayProgram.h"

namespace test
{
/// Why a by-hand run whose shots are read cannot be made here (no xvfb-run
/// or xdotool, or no ImageMagick to read the shots); empty when it can.
inline std::string handRunToolsMissing()
{
    if (runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        return "xvfb-run or xdotool is not installed: no virtual X display to click at";
    if (!imageMagickPresent())
        return "ImageMagick's convert is not installed: the shots cannot be read";
    return "";
}

/// The words of a drive line "hand: WHAT ...", empty without one.
inline std::string handLine(const std::string& output, const std::string& what)
{
    const std::size_t at = output.find("\nhand: " + what + " ");
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + 8 + what.size();
    return output.substr(from, output.find('\n', from) - from);
}

/// The last place the watch script reported for a control ("at NAME x y w
/// h"); empty when it reported none.
inline RectI watchedPlace(const std::string& output, const std::string& control)
{
    return lastReportedRect(output, "at " + control + " ");
}

/// Runs the folder's drive.sh on a virtual display (runOnVirtualDisplay)
/// and expects its driver to have reached its last step with none failed
/// (no "drive: ..." line). With no display or adapter here the folder is
/// removed, the test marked skipped and run left empty: the caller returns.
inline void runByHand(const std::filesystem::path& folder, int seconds, std::optional<ProgramRun>& run)
{
    std::string skip;
    ProgramRun made = runOnVirtualDisplay(folder, seconds, skip);
    if (!skip.empty())
    {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    EXPECT_TRUE(hasLine(made.output, "hand: done")) << made.output;
    EXPECT_EQ(made.output.find("drive: "), std::string::npos) << made.output;
    run = std::move(made);
}
} // namespace test
