// What the level editor's by-hand program tests share: the watching
// script's screenshots, line reports and report of each open menu list, the
// drive's shell functions, the crate's wood and the clipped pixels counted
// in a screenshot, and an object's fields read from a saved level.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "math/mRect.h"
#include "support/xdisplayProgram.h"

namespace test
{
/// Screenshots (takeShot), leReport(KEY, TEXT), which echoes the text when
/// it differs from the key's last, and a report of each open menu list
/// ("list <rows> <x> <y> <width> <row height>", after "first row <text>"
/// of its first row, the columns parted by '|'), "menu closed" when it
/// closes; leWatchLists() starts the reports.
inline std::string levelEditorWatchScript()
{
    return std::string("$platform::timeManagerProcessInterval = 16;\n") + screenShotScript() + R"(
function leWatchLists()
{
   %report = "";
   %count = Canvas.getCount();
   if (%count >= 2 && Canvas.getObject(%count - 1).getCount() > 0)
   {
      %frame = Canvas.getObject(%count - 1).getObject(0);
      if (%frame.getCount() > 0)
      {
         %list = %frame.getObject(0);
         %rows = %list.isMemberOfClass("GuiTextListCtrl") ? %list.rowCount() : 0;
         if (%rows > 0)
            %report = "list " @ %rows @ " " @ %list.getGlobalPosition() @ " " @ getWord(%list.getExtent(), 0)
                      @ " " @ (getWord(%list.getExtent(), 1) / %rows);
         if (%rows > 0 && %report !$= $leListReport)
            echo("first row " @ strreplace(getSubStr(%list.getRowText(0), 3, 100), "\t", "|"));
      }
   }
   if (%report !$= $leListReport && %report !$= "")
      echo(%report);
   if (%report $= "" && $leListReport !$= "")
      echo("menu closed");
   $leListReport = %report;
   schedule(50, 0, leWatchLists);
}
function leReport(%key, %text)
{
   if ($leReported[%key] $= %text)
      return;
   $leReported[%key] = %text;
   echo(%text);
}
)";
}

/// The drive's shell functions: wait_for and drag (xdisplayProgram.h);
/// click X Y; menu TITLEX ROW LINE opens the menu whose title lies at
/// (TITLEX, 9), clicks row ROW (from 0) of its list, and waits for the
/// watcher's LINE; stroke X Y presses at the point and drags 40 pixels to
/// the right; pt NAME FIELD, a field of the first line that starts so.
inline std::string levelEditorDriveFunctions()
{
    return xdisplayDragFunctions() +
           "click() { xdotool mousemove --window $w $(($1 - 1)) $2; sleep 0.3; xdotool mousemove --window $w $1 $2; "
           "sleep 0.3; xdotool click --window $w 1; sleep 0.5; }\n"
           "menu() {\n"
           "  for t in 1 2 3 4 5; do\n"
           "    n=$(grep -c '^list ' out.txt)\n"
           "    xdotool mousemove --window $w $1 9; sleep 0.3; xdotool click --window $w 1\n"
           "    for j in $(seq 30); do [ $(grep -c '^list ' out.txt) -gt $n ] && break; sleep 0.1; done\n"
           "    set -- $1 $2 \"$3\" $(grep '^list ' out.txt | tail -1)\n"
           "    if [ -n \"$9\" ]; then\n"
           "      xdotool mousemove --window $w $(($6 + 20)) $(($7 + $2 * $9 + $9 / 2 - 1)); sleep 0.4\n"
           "      xdotool mousemove --window $w $(($6 + 22)) $(($7 + $2 * $9 + $9 / 2)); sleep 0.4\n"
           "      xdotool click --window $w 1\n"
           "      wait_for \"$3\" && return 0\n"
           "    fi\n"
           "  done\n"
           "  return 1\n"
           "}\n"
           "stroke() { xdotool mousemove --window $w $(($1 - 1)) $2; sleep 0.3; xdotool mousemove --window $w $1 $2; "
           "sleep 0.3; xdotool mousedown --window $w 1; sleep 0.3; for k in 1 2 3 4 5 6 7 8; do "
           "xdotool mousemove --window $w $(($1 + 5 * k)) $2; sleep 0.1; done; xdotool mouseup --window $w 1; "
           "sleep 0.5; }\n"
           "pt() { grep \"^$1 \" out.txt | head -1 | cut -d' ' -f$2; }\n";
}

/// Pixels of the crate's wood (brown: red over green over blue, not bright)
/// in a rectangle of a screenshot.
inline std::uint32_t woodPixels(const GBitmap& shot, const RectI& rect)
{
    std::uint32_t count = 0;
    for (int y = rect.point.y; y < rect.point.y + rect.extent.y; ++y)
        for (int x = rect.point.x; x < rect.point.x + rect.extent.x; ++x)
        {
            ColorI pixel;
            if (x >= 0 && y >= 0 && shot.getPixel(std::uint32_t(x), std::uint32_t(y), pixel) &&
                pixel.red > pixel.blue + 25 && pixel.green > pixel.blue && pixel.red < 240)
                ++count;
        }
    return count;
}
/// The share of a rectangle's pixels with a channel at 250 or more: a sky
/// drawn twice over washes the ground out to white.
inline double clippedShare(const GBitmap& shot, const RectI& rect)
{
    std::uint32_t clipped = 0;
    std::uint32_t all = 0;
    for (int y = rect.point.y; y < rect.point.y + rect.extent.y; ++y)
        for (int x = rect.point.x; x < rect.point.x + rect.extent.x; ++x)
        {
            ColorI pixel;
            if (x < 0 || y < 0 || !shot.getPixel(std::uint32_t(x), std::uint32_t(y), pixel))
                continue;
            ++all;
            if (pixel.red >= 250 || pixel.green >= 250 || pixel.blue >= 250)
                ++clipped;
        }
    return all == 0 ? 1.0 : double(clipped) / double(all);
}
/// A level file as an editor that let a second sky in would have left it:
/// the sky after everything else in the level's group, drawn over the
/// first. Empty when the file has no group.
inline std::string withDoubledSky(std::string level)
{
    const std::size_t end = level.rfind("};");
    if (end == std::string::npos)
        return "";
    level.insert(end, "   new ScatterSky(DoubledSky)\n   {\n      elevation = 50;\n      azimuth = 230;\n   };\n");
    return level;
}

/// The block of the level file that starts with the text (the lines from
/// there to the object's closing brace); empty when there is none.
inline std::string objectBlock(const std::string& level, const std::string& opening)
{
    const std::size_t at = level.find(opening);
    return at == std::string::npos ? "" : level.substr(at, level.find("};", at) - at);
}

/// The numbers of a field's quoted value in a block ("scale = \"1 1 2\";").
inline std::vector<double> fieldNumbers(const std::string& block, const std::string& field)
{
    std::vector<double> numbers;
    const std::size_t at = block.find(field + " = \"");
    if (at == std::string::npos)
        return numbers;
    const std::size_t from = at + field.size() + 4;
    std::istringstream in(block.substr(from, block.find('"', from) - from));
    for (double n; in >> n;)
        numbers.push_back(n);
    return numbers;
}
} // namespace test
