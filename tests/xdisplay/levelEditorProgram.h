// What the level editor's by-hand program tests share: the watching
// script's screenshots, line reports and report of each open menu list, the
// drive's shell functions, and the crate's wood counted in a screenshot.
#pragma once

#include <cstdint>
#include <string>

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
} // namespace test
