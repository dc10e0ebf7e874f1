// The language's string collections and per-language item texts, with
// their script functions.
#include <strings.h>

#include <cstdint>
#include <memory>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/fileStream.h"
#include "krn_common/gameIO.h"
#include "krn_common/modulePath.h"
#include "krn_common/streamExtensions.h"
#include "qv/gameLanguage.h"

// ---- String collections ----------------------------------------------------------

void GameLanguage::loadStringCollection(const String& name, const char* prefix)
{
    static const char* const Origin = "GameLanguage::loadStringCollection";
    if (name.isEmpty() || !prefix)
    {
        CIO::warning("%s - invalid parameters.", Origin);
        return;
    }
    // Read by name: a prefix from script is never run as script.
    StringCollection collected;
    // The walk ends at the first empty variable, so the script must number its entries without
    // gaps. With $hint0, $hint1 and $hint3 set, only two entries are collected and $hint3 is not
    // looked at.
    for (std::uint32_t index = 0;; ++index)
    {
        const String variable = String::format("$%s%u", prefix, index);
        const char* text = Con::getVariableText(variable.c_str());
        if (String::isEmpty(text))
            break;
        collected.entries.emplace_back(text);
    }
    // Returning before the assignment below keeps a collection loaded earlier under the same name,
    // so a failed reload loses nothing.
    if (collected.entries.empty())
    {
        CIO::warning("%s - string collection %s is empty.", Origin, name.c_str());
        return;
    }
    // Replaces the earlier collection of this name as a whole instead of appending to it, so a
    // shorter reload leaves no old entries behind.
    mStringCollections[name] = std::move(collected);
}

// Returns a reference, never null. For an unknown name it refers to one shared empty collection,
// which is static because it must outlive the call.
const GameLanguage::StringCollection& GameLanguage::getStringCollection(const String& name) const
{
    static const StringCollection empty;
    const auto found = mStringCollections.find(name);
    if (found != mStringCollections.end())
        return found->second;
    CIO::warning("%s - string collection %s not found.", "GameLanguage::getStringCollection", name.c_str());
    return empty;
}

// Looks the name up without the warning getStringCollection gives, so callers can use it to probe.
// As loadStringCollection stores no empty collection, 0 for what it loads means the name is
// absent.
std::size_t GameLanguage::stringCollectionSize(const String& name) const
{
    const auto found = mStringCollections.find(name);
    return found != mStringCollections.end() ? found->second.entries.size() : 0;
}

// An index outside the entries gives an empty string: with three entries, 0 to 2 answer while -1
// and 3 do not. A missing collection answers the same way, after getStringCollection's warning.
String GameLanguage::getCollectionString(const String& collection, std::int32_t index) const
{
    const StringCollection& found = getStringCollection(collection);
    return index >= 0 && std::size_t(index) < found.entries.size() ? found.entries[std::size_t(index)]
                                                                   : String();
}

// ---- Item texts ----------------------------------------------------------------------

bool GameLanguage::loadItemsText(const String& path, bool clear)
{
    FileStream stream;
    // A file that doesn't open returns before any text is touched and without a warning;
    // LoadLocalizableText reports the failure.
    if (!stream.open(path, Quenor::FS::AccessMode::Read))
        return false;
    const bool loaded = loadItemsText(stream, clear, path);
    (void)stream.close();
    return loaded;
}

bool GameLanguage::loadItemsText(Stream& stream, bool clear, const String& name)
{
    StreamEx::TiXmlStreamDocument document;
    if (!document.loadStream(stream))
    {
        CIO::warning("%s - %s is refused: it is not XML (%s).", "GameLanguage::loadItemsText",
                     name.isEmpty() ? "an item-text stream" : name.c_str(), document.errorReason().c_str());
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement();
    // The root's name is matched without regard to case. Another root is refused without a
    // warning, so the caller has only the false result to go by.
    if (!root || !root->Value() || strcasecmp(root->Value(), "Language") != 0)
        return false;
    // Clearing waits until the document has parsed and its root has been accepted, so a refused
    // file leaves the loaded texts as they were.
    if (clear)
        mItemTexts.clear();
    for (const TiXmlElement* entry = root->FirstChildElement(); entry; entry = entry->NextSiblingElement())
    {
        // The entry's own element name is not checked: the ID attribute alone makes it an item
        // text, and elements without one are skipped.
        const char* id = entry->Attribute("ID");
        if (!id)
            continue;
        ItemText texts;
        for (const TiXmlElement* child = entry->FirstChildElement(); child;
             child = child->NextSiblingElement())
        {
            const char* childName = child->Value() ? child->Value() : "";
            if (strcasecmp(childName, "Name") == 0)
                (void)StreamEx::readElementText(*child, texts.name);
            else if (strcasecmp(childName, "Desc") == 0)
                (void)StreamEx::readElementText(*child, texts.desc);
        }
        // A later entry with the same ID replaces both texts, not just the ones it gives. If a
        // second file holds only a Name for item 12, the description from the first file is gone.
        mItemTexts[StreamEx::readInt32(id)] = std::move(texts);
    }
    return true;
}

void GameLanguage::LoadLocalizableText()
{
    static const char* const Origin = "GameLanguage::LoadLocalizableText";
    // Only the first pattern is loaded with the flag set; the files after it add to the texts,
    // overriding by ID.
    bool clear = true;
    // By index: a load runs no script, but the list must not move under it.
    for (std::size_t i = 0; i < mItemsTextFiles.size(); ++i)
    {
        const String pattern = mItemsTextFiles[i];
        // Replaces in a copy, since the pattern's '*' is needed again for the English fallback.
        // For German, "items_*.xml" is tried as "items_german.xml" and then as
        // "items_english.xml".
        String own = pattern;
        if (!loadItemsText(own.replace(String("*"), mLanguage), clear))
        {
            CIO::warning("%s - couldn't load items text for language %s.", Origin, mLanguage.c_str());
            String english = pattern;
            // When the language is English already, the same file would only fail again, so the
            // second try and its warning are both skipped.
            if (!mLanguage.equal(String("english"), String::NoCase) &&
                !loadItemsText(english.replace(String("*"), String("english")), clear))
                CIO::warning("%s - couldn't load items text even for English.", Origin);
        }
        clear = false;
    }
}

void GameLanguage::addItemsTextFile(const String& pattern)
{
    // A pattern registered twice is kept once, at its first place. The order matters, because
    // files loaded later win when two define the same item.
    for (const String& known : mItemsTextFiles)
        if (known == pattern)
            return;
    mItemsTextFiles.push_back(pattern);
}

// An unknown id gives an empty name without a warning, the same answer as an item whose entry has
// no name.
String GameLanguage::getItemName(std::int32_t id) const
{
    const auto found = mItemTexts.find(id);
    return found != mItemTexts.end() ? found->second.name : String();
}

String GameLanguage::getItemDescription(std::int32_t id) const
{
    const auto found = mItemTexts.find(id);
    return found != mItemTexts.end() ? found->second.desc : String();
}

// ---- Script functions ---------------------------------------------------------------

ConsoleFunction(loadStringCollection, void, 3, 3,
                "(name, prefix) Collects $<prefix>0, $<prefix>1, ... up to the first empty one as the named "
                "string collection.")
{
    if (GameLanguage* language = GameLanguage::get())
        language->loadStringCollection(String(argv[1].getText()), argv[2].getText() ? argv[2].getText() : "");
}

ConsoleFunction(getStringCollectionSize, std::int32_t, 2, 2,
                "(name) The number of entries of the named string collection; 0 when none is loaded.")
{
    const GameLanguage* language = GameLanguage::get();
    return language ? std::int32_t(language->stringCollectionSize(String(argv[1].getText()))) : 0;
}

// A bad index and a missing collection give the same empty text; a script can tell them apart with
// getStringCollectionSize.
ConsoleFunction(getStringCollectionEntry, const char*, 3, 3,
                "(name, index) The entry of the named string collection at the index; empty outside it or "
                "when none is loaded.")
{
    const GameLanguage* language = GameLanguage::get();
    const String name(argv[1].getText());
    const std::int32_t index = argv[2].getInt();
    // Asked of a collection that is not there, the answer is empty, not a warning.
    return EngineAPI::storeScriptResult(language && language->stringCollectionSize(name) > 0
                                            ? language->getCollectionString(name, index)
                                            : String());
}

ConsoleFunction(addLocalizableItemText, void, 2, 2,
                "(fileName) Registers an item-text file, '*' standing for the language, relative to the "
                "module being loaded.")
{
    // This only registers the file; its texts appear after the next LoadLocalizableText. The
    // resolved path is stored, so later reloads don't depend on which module is current then.
    if (GameLanguage* language = GameLanguage::get())
        language->addItemsTextFile(Game::currentModulePath(argv[1].getText()));
}

ConsoleFunction(LoadLocalizableText, void, 1, 1, "() Reloads the item texts in the current language.")
{
    if (GameLanguage* language = GameLanguage::get())
        language->LoadLocalizableText();
}
