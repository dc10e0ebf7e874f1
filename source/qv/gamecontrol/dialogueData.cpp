// Dialogue files: where they are looked up and how their XML becomes the
// dialogue's parts and answers.
#include <strings.h>

#include <cstring>

#include "core/stream/fileStream.h"
#include "krn_common/gameIO.h"
#include "krn_common/streamExtensions.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/dialogueManager.h"

namespace
{
// Ignores case, so <Header> and <header> are the same element to all readers below. An element
// without a value matches no name.
bool named(const TiXmlElement& element, const char* name)
{
    return element.Value() && strcasecmp(element.Value(), name) == 0;
}

/// Each child element's text, in order; children without text add nothing.
void readTexts(const TiXmlElement& list, std::vector<String>& out, const char* onlyNamed = nullptr)
{
    // Without onlyNamed the children may have any tag, and only their text counts.
    for (const TiXmlElement* each = list.FirstChildElement(); each; each = each->NextSiblingElement())
    {
        String text;
        if ((!onlyNamed || named(*each, onlyNamed)) && StreamEx::readElementText(*each, text))
            out.push_back(text);
    }
}

// Like readTexts, but converts each text. Children without text are skipped and leave no gap: 4,
// an empty element and 7 give the list 4, 7.
void readNumbers(const TiXmlElement& list, std::vector<std::int32_t>& out)
{
    for (const TiXmlElement* each = list.FirstChildElement(); each; each = each->NextSiblingElement())
    {
        String text;
        if (StreamEx::readElementText(*each, text))
            out.push_back(StreamEx::readInt32(text.c_str()));
    }
}

// Leaves out as it was when the element has no text, so the caller's default survives an empty
// tag.
void readNumber(const TiXmlElement& element, std::int32_t& out)
{
    String text;
    if (StreamEx::readElementText(element, text))
        out = StreamEx::readInt32(text.c_str());
}

// Elements may come in any order, and unknown ones are ignored. A repeated list element adds to
// the list already read.
void readHeader(const TiXmlElement& header, DlgData& data)
{
    for (const TiXmlElement* each = header.FirstChildElement(); each; each = each->NextSiblingElement())
    {
        if (named(*each, "conditions"))
            readTexts(*each, data.conditions);
        else if (named(*each, "links"))
            readNumbers(*each, data.links);
        else if (named(*each, "dlg_name"))
            (void)StreamEx::readElementText(*each, data.dlgName);
        else if (named(*each, "def_link"))
            readNumber(*each, data.defLink);
        else if (named(*each, "def_speaker_name"))
            (void)StreamEx::readElementText(*each, data.defSpeakerName);
        else if (named(*each, "def_portrait"))
            (void)StreamEx::readElementText(*each, data.defPortrait);
    }
}

// Starts from a default answer, so tags missing from the XML keep the defaults of DlgAnswer.
DlgAnswer readAnswer(const TiXmlElement& element)
{
    DlgAnswer answer;
    for (const TiXmlElement* each = element.FirstChildElement(); each; each = each->NextSiblingElement())
    {
        if (named(*each, "text"))
            (void)StreamEx::readElementText(*each, answer.text);
        else if (named(*each, "def_link"))
            readNumber(*each, answer.defLink);
        else if (named(*each, "checkOnAppear"))
            (void)StreamEx::readElementText(*each, answer.checkOnAppear);
        else if (named(*each, "checksOnClick"))
            readTexts(*each, answer.checksOnClick);
        else if (named(*each, "scriptsOnClick"))
            readTexts(*each, answer.scriptsOnClick);
        else if (named(*each, "linksOnClick"))
            readNumbers(*each, answer.linksOnClick);
    }
    return answer;
}

// Builds one part with its answers nested inside it. An answer's position in part.answers is its
// order in the XML.
DlgPart readPart(const TiXmlElement& element)
{
    DlgPart part;
    for (const TiXmlElement* each = element.FirstChildElement(); each; each = each->NextSiblingElement())
    {
        if (named(*each, "UID"))
            readNumber(*each, part.uid);
        else if (named(*each, "portrait"))
            (void)StreamEx::readElementText(*each, part.portrait);
        else if (named(*each, "speaker_name"))
            (void)StreamEx::readElementText(*each, part.speakerName);
        else if (named(*each, "npc_text"))
            (void)StreamEx::readElementText(*each, part.npcText);
        else if (named(*each, "onLoadScripts"))
            readTexts(*each, part.onLoadScripts, "string");
        else if (named(*each, "answers"))
            for (const TiXmlElement* answer = each->FirstChildElement(); answer;
                 answer = answer->NextSiblingElement())
                part.answers.push_back(readAnswer(*answer));
    }
    return part;
}

/// The name becomes a path component: one that could climb out of or
/// into another folder is no dialogue's.
bool isPlainName(const String& name)
{
    // Both kinds of slash are refused, and so are two dots in a row anywhere: "intro" passes,
    // while "a/b" and "a..b" do not.
    const char* text = name.c_str();
    return !name.isEmpty() && !std::strchr(text, '/') && !std::strchr(text, '\\') && !std::strstr(text, "..");
}

// The order of the folders is their priority: the first one holding the file wins. On success path
// names the opened file; after a failure it holds the last one tried.
bool openIn(const std::vector<String>& folders, const String& language, const String& name,
            FileStream& stream, String& path)
{
    for (const String& folder : folders)
    {
        // The language is a folder of its own, so "intro" in english is looked up as
        // folder\english\intro.xml.
        path = String::format("%s\\%s\\%s.xml", folder.c_str(), language.c_str(), name.c_str());
        if (stream.open(path, Quenor::FS::AccessMode::Read))
            return true;
    }
    return false;
}
} // namespace

// Adds to mData without clearing it, so the caller has to empty the lists first. The path serves
// only the warnings; with a null path a refusal is silent. Both refusals come before mData is
// touched.
bool CDialogueManager::readDialogueData(Stream& stream, const char* path)
{
    constexpr const char* origin = "CDialogueManager::loadDialogueData";
    StreamEx::TiXmlStreamDocument document;
    if (!document.loadStream(stream))
    {
        if (path)
            CIO::warning("%s - %s is refused: it is not XML (%s).", origin, path,
                         document.errorReason().c_str());
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root || !named(*root, "dlgData"))
    {
        if (path)
            CIO::warning("%s - %s is refused: %s.", origin, path,
                         StreamEx::rootRefusal(root, "dlgData").c_str());
        return false;
    }
    // Neither section is required: a dlgData root without them still counts as read, and leaves
    // the dialogue without parts.
    for (const TiXmlElement* each = root->FirstChildElement(); each; each = each->NextSiblingElement())
    {
        if (named(*each, "header"))
            readHeader(*each, mData);
        else if (named(*each, "parts"))
            for (const TiXmlElement* part = each->FirstChildElement(); part;
                 part = part->NextSiblingElement())
                mData.parts.push_back(readPart(*part));
    }
    return true;
}

bool CDialogueManager::loadDialogueData(const String& name)
{
    // The readers append, so the lists of the previous dialogue must go first. This happens before
    // the name is checked, which means that even a failed load drops the old parts.
    mData.conditions.clear();
    mData.links.clear();
    mData.defLink = -1;
    mData.parts.clear();
    if (!isPlainName(name))
        return false;

    const GameLanguage* languages = GameLanguage::get();
    const String language = languages ? languages->mLanguage : String();
    FileStream stream;
    String path;
    bool found = openIn(mDialogueFolders, language, name, stream, path);
    // English is the fallback, tried only after every folder has failed for the current language.
    // A translation in the last folder therefore beats an English file in the first. The
    // comparison avoids searching the same paths twice.
    if (!found && language.compare("english", 0, String::NoCase) != 0)
        found = openIn(mDialogueFolders, String("english"), name, stream, path);
    // A file that is not found gives false without a warning, so reporting it is left to the
    // caller.
    if (!found)
        return false;
    // The result is kept in a variable so that the stream can be closed on success and failure
    // alike.
    const bool read = readDialogueData(stream, path.c_str());
    (void)stream.close();
    return read;
}
