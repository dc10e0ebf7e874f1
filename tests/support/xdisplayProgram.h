// The game program on a virtual X display driven by xdotool: the start of
// the shell script that runs it and finds its window, and the run of that
// script under xvfb-run with the reasons to skip when the display or the
// adapter is missing.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "math/mRect.h"

#include "support/programRun.h"
#include "support/shotWrittenScript.h"
#include "support/tempFolder.h"

namespace test
{
/// Drive script lines run once the program (pid $p, output in out.txt) has
/// said it is ready: wait for its window, leave the window id in $w (empty
/// when none was found) and echo "window=$w", the line on which the runner
/// starts the whole run again. Should the program draw and say "ready" with
/// no window at all on this display (its video layer could not connect and
/// fell back to the offscreen driver), the try is given up once it has had
/// none for twenty looks (a few seconds), saying "no window on <display>",
/// rather than waited out. A program that
/// has ended before its window was found says so in "window=none, the
/// program ended" (a run again would end the same way).
inline std::string xdisplayFindWindow()
{
    return "w=\n"
           "for i in $(seq 300); do\n"
           "  w=$(xdotool search --onlyvisible --pid $p 2>/dev/null | head -1); [ -n \"$w\" ] && break\n"
           "  kill -0 $p 2>/dev/null || break\n"
           "  if [ $i -ge 20 ] && [ -z \"$(xdotool search --pid $p 2>/dev/null)\" ]; then\n"
           "    echo \"no window on $DISPLAY\"; break\n"
           "  fi\n"
           "  sleep 0.1\n"
           "done\n"
           "if [ -z \"$w\" ] && ! kill -0 $p 2>/dev/null; then echo \"window=none, the program ended\"; "
           "else echo \"window=$w\"; fi\n";
}

/// Starts the program with the arguments (output to out.txt), waits for
/// its "ready" line (or its end) and its window (xdisplayFindWindow). Every
/// wait is bounded.
inline std::string xdisplayDriveStart(const std::string& programArguments)
{
    return std::string("'") + vorlithPath() + "' " + programArguments +
           " > out.txt 2>&1 & p=$!\n"
           "for i in $(seq 300); do grep -qs '^ready' out.txt && break; kill -0 $p 2>/dev/null || break; "
           "sleep 0.1; done\n" +
           xdisplayFindWindow();
}

/// Shell functions of a drive script: wait_for LINE waits up to six seconds
/// for an output line starting so; drag X1 Y1 X2 Y2 moves to the start and
/// rests there (a press that soon after a click on the same spot would count
/// as its second click), presses, moves in five steps with the button held
/// and releases. The X server queues the events in order and the canvas
/// takes each in turn, so the steps need only a short pause apart; the last
/// position is held a little before the release, since the world editor
/// gathers what its rubber band covers only while it draws a frame. What
/// the drag did is for the caller to wait for.
inline std::string xdisplayDragFunctions()
{
    return "wait_for() { for j in $(seq 60); do grep -qs \"^$1\" out.txt && return 0; sleep 0.1; done; "
           "return 1; }\n"
           "drag() {\n"
           "  xdotool mousemove --window $w $1 $2; sleep 0.3; xdotool mousedown --window $w 1; sleep 0.1\n"
           "  for k in 1 2 3 4 5; do\n"
           "    xdotool mousemove --window $w $(($1 + ($3 - $1) * k / 5)) $(($2 + ($4 - $2) * k / 5)); "
           "sleep 0.05\n"
           "  done\n"
           "  sleep 0.2; xdotool mouseup --window $w 1; sleep 0.1\n"
           "}\n";
}

/// The end of the drive script: waits up to ten seconds for the program to
/// quit by itself (not when it had no window: nothing was done with it),
/// then interrupts it, echoes "status=<exit status>" and prints its output.
inline std::string xdisplayDriveEnd()
{
    return "[ -n \"$w\" ] && for i in $(seq 100); do kill -0 $p 2>/dev/null || break; sleep 0.1; done\n"
           "kill -INT $p 2>/dev/null; wait $p; echo status=$?\n"
           "cat out.txt\n";
}

/// Script lines of a run that shows what it did in screenshots:
/// takeShot(NAME, NEXT) takes the screenshot NAME, prints "shot NAME" once
/// it is written (whenShotWritten: a shot that never comes still goes on,
/// and the check of the picture fails), then calls the function NEXT, or
/// quits when NEXT is empty. A run that never gets that far quits after 90
/// seconds.
inline std::string screenShotScript()
{
    return std::string(kWhenShotWritten) + R"(
function takeShot(%name, %next)
{
   screenShot(%name, "PNG");
   whenShotWritten(%name @ ".png", shotTaken, %name TAB %next);
}
function shotTaken(%nameAndNext)
{
   echo("shot " @ getField(%nameAndNext, 0));
   if (getField(%nameAndNext, 1) $= "")
      quit();
   else
      call(getField(%nameAndNext, 1));
}
schedule(90000, 0, quit);
)";
}

/// Writes screenShotScript() into the folder as "takeShot.cs", for a script
/// of the folder to run before its first takeShot.
inline void writeShotScript(const std::filesystem::path& folder)
{
    writeFile(folder / "takeShot.cs", screenShotScript());
}

/// Script of a play script that works in a level: whenLevelShown(FUNCTION)
/// calls the function once the level has reached the program's own client,
/// that is once the client's connection has its control object (the game
/// makes the level's camera that object when the datablocks are through).
/// It arrives only after the datablocks and the objects every client gets,
/// which on a busy machine is seconds after the level's objects exist on
/// the server side: a view opened and pictured before then has no camera to
/// draw from. After 60 seconds it echoes "level not shown" and quits.
inline std::string levelShownScript()
{
    return R"(
function whenLevelShown(%function, %tries)
{
   %control = isObject(LocalClient) ? LocalClient.getControlObject() : 0;
   if (isObject(%control))
      return call(%function);
   if (%tries >= 1200)
   {
      echo("level not shown");
      return quit();
   }
   schedule(50, 0, whenLevelShown, %function, %tries + 1);
}
)";
}

/// Python lines that write "levels/flat.ter" as another tool would: a flat
/// 64 x 64 terrain (file version 7, zero heights, one layer) of the one
/// material named.
inline std::string flatTerrainPython(const std::string& material)
{
    return "import struct\n"
           "n = 64\n"
           "data = struct.pack('<BI', 7, n) + bytes(2 * n * n) + bytes(n * n) + struct.pack('<I', 1)\n"
           "data += struct.pack('<B', " +
           std::to_string(material.size()) + ") + b'" + material +
           "'\n"
           "open('levels/flat.ter', 'wb').write(data)\n";
}

/// Runs the python3 script in the folder (saved there as "make.py"); its
/// exit status.
inline int runPythonIn(const std::filesystem::path& folder, const std::string& script)
{
    writeFile(folder / "make.py", script);
    return runCommand("cd '" + folder.string() + "' && python3 make.py").status;
}

/// The rectangle of a program's output line "<prefix>x y w h" (a control's
/// place as its script reports it); empty when there is none.
inline RectI reportedRect(const std::string& output, const std::string& prefix)
{
    const std::size_t at = output.find("\n" + prefix);
    RectI rect(0, 0, 0, 0);
    if (at == std::string::npos)
        return rect;
    std::istringstream in(output.substr(at + 1 + prefix.size()));
    in >> rect.point.x >> rect.point.y >> rect.extent.x >> rect.extent.y;
    return rect;
}

/// The rectangle of the last such line (a control's place as its script
/// last reported it); empty when there is none.
inline RectI lastReportedRect(const std::string& output, const std::string& prefix)
{
    const std::size_t at = output.rfind("\n" + prefix);
    return at == std::string::npos ? RectI(0, 0, 0, 0) : reportedRect(output.substr(at), prefix);
}

/// Runs drive.sh of the folder on a fresh virtual display (a number of its
/// own, so that a server still going down is not taken), again (up to three
/// times: a lost try is given up within seconds) when no window was found
/// or when the program's only fault was the leak checker's own tracer
/// crashing at exit (now and then the GL driver's threads are still going
/// down then; it says nothing of the program); the last try goes without
/// the leak check when the one before lost its tracer so. Each try starts from the
/// folder as the first found it (FolderStart). The X libraries' own
/// allocations, kept for the connection until the process ends, are not
/// reported as leaks. skipReason is set when there is no display or no
/// OpenGL adapter for the Direct3D 9 device, never for a run cut off at its
/// limit (its status is timeout's). The display's screen is
/// 1024 x 768 unless another size ("WxH") is given.
inline ProgramRun runOnVirtualDisplay(const std::filesystem::path& folder, int seconds,
                                      std::string& skipReason, const std::string& screen = "1024x768")
{
    writeFile(folder / "leaks.supp", "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n");
    const std::string command = "cd '" + folder.string() + "' && env -u SDL_VIDEODRIVER HOME='" +
                                folder.string() + "' LSAN_OPTIONS=suppressions=leaks.supp timeout -k 10 " +
                                std::to_string(seconds) + " " + onVirtualDisplay("sh drive.sh", screen);
    const FolderStart start(folder);
    ProgramRun run = runCommand(command);
    for (int again = 0; again < 3 && (hasLine(run.output, "window=") ||
                                      run.output.find("Tracer caught signal") != std::string::npos);
         ++again)
    {
        start.restore();
        // The last try of a run whose leak checker keeps dying goes without
        // the leak check, which still checks everything the program does.
        const bool withoutLeakCheck =
            again == 2 && run.output.find("Tracer caught signal") != std::string::npos;
        run = runCommand(withoutLeakCheck
                             ? "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; " +
                                   command
                             : command);
    }
    // A run cut off at its limit (timeout's 124, or 137 once it had to kill)
    // is a failure of the test, whatever it had printed by then: never a
    // display or an adapter missing.
    if (run.status == 124 || run.status == 137)
        return run;
    if (run.output.find("xvfb-run: error") != std::string::npos)
        skipReason = "the virtual X display did not start:\n" + run.output;
    else if (run.output.find(" (D3D9)\n") == std::string::npos)
        skipReason = "no OpenGL adapter for the Direct3D 9 device on the virtual display:\n" + run.output;
    return run;
}
} // namespace test
