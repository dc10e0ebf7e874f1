// Video capture tried as a new user would: a script records a still canvas
// with the default resolution, and the files are counted and played back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ogg/oggContainerReader.h"
#include "core/ogg/oggTheoraDecoder.h"
#include "core/stream/memStream.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/theoraFrames.h"

namespace
{
/// A still canvas recorded for 0.7 s at 30 frames a second with the encoder
/// named, into "clip".
std::string stillCaptureScript(const std::string& encoder)
{
    return "new GuiControlProfile(GuiDefaultProfile);\n"
           "new GuiControlProfile(GuiTooltipProfile);\n"
           "new GuiCanvas(Canvas);\n"
           "new GuiControl(StillContent) { extent = \"640 480\"; };\n"
           "Canvas.setContent(StillContent);\n"
           "function finish()\n"
           "{\n"
           "   stopVideoCapture();\n"
           "   echo(\"stopped at\" SPC getSimTime());\n"
           "   quit();\n"
           "}\n"
           "startVideoCapture(Canvas, \"clip\", \"" +
           encoder +
           "\");\n"
           "schedule(700, 0, \"finish\");\n"
           // The capture's first frame at time 0: the loop's own frames
           // draw after each time step, the first of which takes the
           // start-up's time.
           "Canvas.repaint();\n";
}
} // namespace

TEST(VorlithVideoCapture, StillCanvasGivesOneFrameForEveryThirtiethOfASecond)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_video_capture");
    test::writeFile(folder / "png.cs", stillCaptureScript("PNG"));
    test::writeFile(folder / "theora.cs", stillCaptureScript("THEORA"));
    for (const char* script : {"png.cs", "theora.cs"})
    {
        const test::ProgramRun run = test::runProgram(folder, script, "SDL_VIDEODRIVER=offscreen ");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(test::hasLine(run.output, "stopped at 700")) << run.output;
    }

    // Numbered images, one a frame, at the window's size.
    std::vector<std::string> images;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "clip"))
        images.push_back(entry.path().filename().string());
    EXPECT_EQ(images.size(), 21u);
    EXPECT_TRUE(std::filesystem::exists(folder / "clip" / "000020.png"));

    // The Theora file plays back through the engine's decoder as 21 frames.
    std::ifstream in(folder / "clip.ogv", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    ThreadSafeRef<OggContainerReader> reader(
        new OggContainerReader(new MemStream(std::uint32_t(bytes.size()), bytes.data(), true, false)));
    reader->registerDecoder<OggTheoraDecoder>();
    ASSERT_TRUE(reader->init());
    auto* video = static_cast<OggTheoraDecoder*>(reader->getDecoder("Theora"));
    ASSERT_NE(video, nullptr);
    EXPECT_NEAR(video->getFramesPerSecond(), 30.0f, 1e-4f);
    EXPECT_EQ(test::countDecodedFrames(*video), 21u);
    std::filesystem::remove_all(folder);
}
