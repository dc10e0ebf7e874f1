// The character database editor's HTML overview of the records held: ids,
// names, base stats and skill levels, one table row per record.
#include <string>

#include "core/stream/safeFileWrite.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/screens/chargenScript.h"
#include "qv/screens/windowManager.h"

namespace
{
// Builds an HTML page in one string and writes it to disk in a single call at the end. The helpers
// append lines and wrap values in cells, while the window manager's method walks chargenRecords
// and decides the column order. The heading rows and each record row must emit stats first and
// skills second, over the same counts, or values land under the wrong heading.
constexpr const char* kReportFile = "chargen_report.html";

/// One line of the report; every line ends in CR LF.
void line(std::string& out, const std::string& text)
{
    out += text;
    out += "\r\n";
}

/// The fragment with its one text field filled: head, value, tail.
std::string cell(const char* head, const std::string& value, const char* tail)
{
    return head + value + tail;
}

std::string valueCell(std::int32_t value)
{
    // The text is copied into the returned std::string before the temporary String goes away, so
    // no pointer outlives its buffer.
    return String::format("<td class=\"txt-centered\">%d</td>", value).c_str();
}
} // namespace

// Returns false only when the write fails; an empty record list still produces a page with
// headings and no rows.
bool CWindowManager::ChargenGenerateHTMLReport()
{
    const CConverter* converter = CConverter::get();
    std::string out;
    for (const char* text :
         {"<!DOCTYPE html>", "<html>", "<head>", "<title>Vorlith Characters</title>",
          "<style> .txt-centered{ text-align: center; } table { border-collapse: collapse; } table, th, td{ "
          "border: 1px solid black; }</style>",
          "</head>", "<body>", "<div>", "<table width=\"100%\">", "<tr style=\"background-color:#ADD8E6;\">",
          "<td rowspan=\"2\">ID</td>", "<td rowspan=\"2\">Charname</td>"})
        line(out, text);
    line(out, String::format("<td colspan=\"%d\" class=\"txt-centered\">Stats</td>", CCharacter::StatCount)
                  .c_str());
    // The 13 is a literal, while the skill cells below are counted by CCharacter::SkillCount;
    // change them together so the heading keeps spanning its columns.
    line(out, "<td colspan=\"13\" class=\"txt-centered\">Skills</td>");
    line(out, "</tr>");
    line(out, "<tr>");
    line(out, "<!-- stats -->");
    for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
    {
        // Without a converter or a name the cell is still written, but empty, so later columns
        // don't shift left.
        const char* name = converter ? converter->statIDToStatName(i) : nullptr;
        line(out, cell("<td style=\"background-color:#E0FFFF;\" class=\"txt-centered\">", name ? name : "",
                       "</td>"));
    }
    line(out, "<!-- skills -->");
    for (std::int32_t i = 0; i < CCharacter::SkillCount; ++i)
    {
        const char* name = converter ? converter->skillIDToSkillName(i) : nullptr;
        line(out, cell("<td style=\"background-color:#b3ffff;\" class=\"txt-centered\">", name ? name : "",
                       "</td>"));
    }
    line(out, "</tr>");
    bool grey = false;
    for (const ChargenCharacterPtr& record : chargenRecords)
    {
        line(out, cell("<tr style=\"background-color: ", grey ? "#d9d9d9" : "white", ";\">"));
        // Flipping after use makes the first row white, the second #d9d9d9, the third white again.
        grey = !grey;
        line(out, String::format("<td>%d</td>", record->getDbId()).c_str());
        // Names go in as stored: the report shows what the file holds.
        line(out, cell("<td>", record->getName(), "</td>"));
        line(out, "<!-- stats -->");
        // Reads base, whereas the character screens show the current value.
        for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
            line(out, valueCell(record->getStatEntry(i)->base));
        line(out, "<!-- skills -->");
        for (std::int32_t i = 0; i < CCharacter::SkillCount; ++i)
            line(out, valueCell(chargen::skillLevel(record->getSkillEntry(i)->raw)));
        line(out, "</tr>");
    }
    for (const char* text : {"</table>", "</div>", "</body>", "</html>"})
        line(out, text);
    if (!SafeFileWrite::writeFile(String(kReportFile), out.data(), std::uint32_t(out.size())))
    {
        CIO::warning("%s - can't create/open html report file.", "CWindowManager::ChargenGenerateHTMLReport");
        return false;
    }
    return true;
}
