// Dialogue files for tests: a folder mounted as the working folder holding
// dialogues where the game looks for them, and the XML of small dialogues.
#pragma once

#include <string>

#include "support/mountedFolder.h"

namespace test
{
/// The file of the dialogue in the language, relative to the working folder.
inline std::string dialoguePath(const std::string& name, const std::string& language = "english",
                                const std::string& folder = "scripts/data/text/dialogues")
{
    return folder + "/" + language + "/" + name + ".xml";
}

/// A dialogue document: the header's inner XML, then the parts' inner XML.
inline std::string dialogueXml(const std::string& header, const std::string& parts)
{
    return "<?xml version=\"1.0\"?>\n<dlgData>\n<header>" + header + "</header>\n<parts>" + parts +
           "</parts>\n</dlgData>\n";
}

/// A part with the id, text and answers' inner XML.
inline std::string dialoguePart(int uid, const std::string& text, const std::string& answers,
                                const std::string& extra = "")
{
    return "<part><UID>" + std::to_string(uid) + "</UID><npc_text>" + text + "</npc_text>" + extra +
           "<answers>" + answers + "</answers></part>\n";
}

inline std::string dialogueAnswer(const std::string& text, int link, const std::string& extra = "")
{
    return "<answer><text>" + text + "</text><def_link>" + std::to_string(link) + "</def_link>" + extra +
           "</answer>";
}

/// Two parts, 1 and 2, each with one answer ending the dialogue's way on.
inline std::string twoPartDialogue(const std::string& name)
{
    return dialogueXml("<dlg_name>" + name + "</dlg_name><def_link>1</def_link>",
                       dialoguePart(1, "Hello.", dialogueAnswer("On.", 2)) +
                           dialoguePart(2, "Bye.", dialogueAnswer("Bye.", 1)));
}
} // namespace test
