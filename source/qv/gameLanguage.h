// GameLanguage: the language the game is played in. It runs the variant of a
// script or GUI file written for that language ("gui/options.*.gui"), falling
// back to English and then to the file without a language, remembers such
// files so that a switch runs them again, holds the named string collections
// scripts build and the per-language item names and descriptions.
//
// Contract: one instance, owned by the game singleton and reached through
// GameLanguage::get(). Failures are console lines ("Warning: ..." through
// CIO) and false or empty results; nothing throws. File and language names
// from scripts are handed to the script engine as call arguments, never
// pasted into script text. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/util/str.h"
#include "qv/publishedManager.h"

class Stream;

class GameLanguage : public PublishedManager<GameLanguage>
{
public:
    struct StringCollection
    {
        std::vector<String> entries;
    };
    struct ItemText
    {
        String name;
        String desc;
    };
    /// Remembered files are matched and ordered ignoring case.
    struct NoCaseLess
    {
        bool operator()(const String& a, const String& b) const
        {
            return a.compare(b, 0, String::NoCase) < 0;
        }
    };

    // ---- Language and localised files ------------------------------------------

    /// Makes the language current when the scripts' "$localizationLanguages"
    /// list holds it (trimmed, ignoring case); then runs the scripts'
    /// manifest and fonts, the remembered files and the item texts again.
    /// False, with nothing changed, for the empty or the current language or
    /// one not in the list.
    bool switchLanguage(const String& language);
    /// Runs the current language's variant of fileName (its '*' replaced),
    /// else the English one, else the file with ".*" removed; a variant
    /// found in a language is remembered (with its GUI name) when remember
    /// is set. False, warned when reportMissing, when none exists.
    bool execLocalizedFile(const String& fileName, bool remember, const String& guiName, bool reportMissing);
    /// Runs one script or GUI file, or its ".dso"; a GUI file first deletes
    /// the object named guiName. Warns when neither exists.
    void safeExecFile(const String& fileName, const String& guiName);
    /// fileName without its language tag: every "." + language removed, or
    /// with the empty language the second-to-last dotted piece of a name of
    /// three or more pieces ("levels/harbour.german.mis" -> "levels/harbour.mis").
    static String stripLanguageFromFileName(const String& fileName, const String& language);

    /// Records the "fontType" of every profile in GuiDataGroup.
    static void rememberFontTypes();
    /// Reloads the font of every recorded profile still alive whose
    /// "fontType" changed since the record, then forgets the record.
    static void reloadChangedFontTypes();

    // ---- String collections ------------------------------------------------------

    /// Collects "$<prefix>0", "$<prefix>1", ... up to the first empty one
    /// under name, replacing what was there; an empty result keeps the old
    /// collection and warns.
    void loadStringCollection(const String& name, const char* prefix);
    /// The named collection, or a shared empty one with a warning. Valid
    /// until that collection is loaded again.
    const StringCollection& getStringCollection(const String& name) const;
    /// The number of entries of the named collection; 0, without a warning,
    /// when none of that name was loaded.
    std::size_t stringCollectionSize(const String& name) const;
    /// The entry, or the empty text outside the collection.
    String getCollectionString(const String& collection, std::int32_t index) const;

    // ---- Item texts ----------------------------------------------------------------

    /// Reads an item-text file (root "Language", one child per item with an
    /// "ID" attribute and "Name"/"Desc" children) into the item texts,
    /// emptied first when clear is set. False, the texts untouched, for a
    /// missing file, bad XML or another root.
    bool loadItemsText(const String& path, bool clear);
    /// The same from the rest of an open stream; bad XML is logged with the
    /// parser's reason under the given name.
    bool loadItemsText(Stream& stream, bool clear, const String& name = String());
    /// Rebuilds the item texts from every registered pattern in the current
    /// language, falling back to English file by file.
    void LoadLocalizableText();
    /// Registers an item-text file name ('*' for the language) once.
    void addItemsTextFile(const String& pattern);
    String getItemName(std::int32_t id) const;
    String getItemDescription(std::int32_t id) const;

    String mLanguage;
    std::map<std::int32_t, ItemText> mItemTexts;
    /// Ordered by String's natural order: white space is skipped, so
    /// "Skill Names" and "SkillNames" are one collection.
    std::map<String, StringCollection> mStringCollections;
    /// Pattern (still holding its '*') to the GUI object name it was first
    /// run with.
    std::map<String, String, NoCaseLess> mLocalizedFiles;
    std::vector<String> mItemsTextFiles;
};
