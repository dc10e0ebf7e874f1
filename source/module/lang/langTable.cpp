// LangFile and LangTable: loading language files, switching languages,
// looking texts up, the core table and the script and engine interface.
#include "module/lang/langTable.h"

#include <cctype>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"

namespace
{
// Ties three layers together: a language that reads length-prefixed texts into a vector, a table
// that owns languages and falls back from the current to the default one, and script helpers that
// turn null answers into an empty text or 0. A text's position in its language is its id, so
// languages of one table must list their texts in the same order. Adding a language may load it at
// once, and switching loads the new language before the old one is released. One global pointer,
// registered as a weak reference, names the core table.
constexpr const char* kLangTableDoc =
    "@brief Provides the code necessary to handle the low level management of the string tables for "
    "localization\n\n"
    "One LangTable is created for each mod, as well as one for the C++ code. LangTable is responsible for "
    "obtaining the correct strings from each and relaying it to the appropriate controls.";
constexpr std::uint32_t kLangPathSize = 1024;
// The limit includes the six characters of "I18N::", which leaves 249 for the converted name.
constexpr std::size_t kMaxI18NNameLength = 255;

std::int32_t gTypeLangTableRefId = -1;
SimObjectRefConsoleBaseType<LangTable> gTypeLangTableRef(&gTypeLangTableRefId, "TypeLangTableRef");

/// The core table, cleared by the object model when that table is removed.
SimObject* gCoreLangTable = nullptr;

// Lets texts that may be null go to %s or into a String.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}
} // namespace

// ---------------------------------------------------------------------------
// LangFile

LangFile::LangFile(const char* langName)
{
    // A null name leaves the language unnamed, so getLangName answers null; an empty text would
    // count as a name.
    if (langName)
        setLangName(langName);
}

LangFile::~LangFile() = default;

// The stream is opened before the old texts are freed, which is why a failed open keeps them. A
// file without texts still gives true, although isLoaded stays false afterwards.
bool LangFile::load(const char* fileName)
{
    FileStream stream;
    if (!fileName || !stream.open(String(fileName), Quenor::FS::AccessMode::Read))
        return false;
    (void)load(stream);
    (void)stream.close();
    return true;
}

// file -> (length:u8 bytes[length])*
bool LangFile::load(Stream& stream)
{
    // Ids start again from 0, and pointers obtained earlier from getString must no longer be used.
    freeTable();
    // Holds the longest text a one-byte length can announce, 255 bytes, plus the terminator.
    char buffer[256];
    std::uint8_t length = 0;
    // A text cut short by the end of the stream is dropped with the rest.
    while (stream.read(&length))
    {
        // Length 0 skips the read but still stores an empty text, so later ids do not shift. The
        // bytes 2 'H' 'i' 0 3 'B' 'y' 'e' give id 0 "Hi", id 1 "" and id 2 "Bye".
        if (length > 0 && !stream.read(length, buffer))
            break;
        buffer[length] = '\0';
        mStrings.emplace_back(buffer);
    }
    return true;
}

const char* LangFile::getString(std::uint32_t id) const
{
    if (id == InvalidId || id >= mStrings.size())
        return nullptr;
    return mStrings[id].c_str();
}

// Equal texts are not merged; each call makes a new id. One added text already makes the language
// count as loaded, so activateLanguage will then not read its file.
std::uint32_t LangFile::addString(const char* text)
{
    mStrings.emplace_back(orEmpty(text));
    return static_cast<std::uint32_t>(mStrings.size() - 1);
}

void LangFile::setLangName(const char* name)
{
    // The flag keeps null apart from an empty name, which mLangName alone could not do.
    mHasLangName = name != nullptr;
    mLangName = orEmpty(name);
}

// Only records the path; reading waits for activateLanguage, and texts already held are not
// dropped.
void LangFile::setLangFile(const char* path)
{
    mHasLangFile = path != nullptr;
    mLangFile = orEmpty(path);
}

bool LangFile::activateLanguage()
{
    if (isLoaded())
        return true;
    // Without texts and without a file there is nothing to activate, so the answer is false.
    return mHasLangFile && load(mLangFile.c_str());
}

void LangFile::deactivateLanguage()
{
    // A language filled only through addString has no file to return from, so its texts stay.
    if (mHasLangFile && isLoaded())
        freeTable();
}

// ---------------------------------------------------------------------------
// LangTable

ConcreteClassRep<LangTable> LangTable::sClassRep("LangTable", "TypeLangTable", &SimObject::sClassRep,
                                                 "Localization", kLangTableDoc);

// The type description is built on the first call and shared afterwards; building it asks for the
// parent's description first.
const EngineTypeInfo* LangTable::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<LangTable, _Private::_ConcreteClassBase<LangTable>>> sType(
        "LangTable", &EngineExportScope::root(), kLangTableDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* LangTable::getType() const
{
    return staticGetType();
}

LangTable::LangTable() = default;

LangTable::~LangTable()
{
    if (gCoreLangTable == this)
        gCoreLangTable = nullptr;
}

// The pointer must be non-null and come from new, because a unique_ptr will delete it. The id is
// returned even when the language could not be loaded.
std::int32_t LangTable::addLanguage(LangFile* langFile)
{
    mLanguages.emplace_back(langFile);
    const auto id = static_cast<std::int32_t>(mLanguages.size() - 1);
    // A language that fails to load leaves the default at -1, so the next one added gets its
    // chance. If id 0 fails and id 1 loads, both default and current become 1.
    if (mDefaultLanguage == -1 && langFile->activateLanguage())
        mDefaultLanguage = id;
    if (mCurrentLanguage == -1)
        setCurrentLanguage(id);
    return id;
}

std::int32_t LangTable::addLanguage(const char* fileName, const char* langName)
{
    // Held by a unique_ptr so that the early return below frees it.
    auto langFile = std::make_unique<LangFile>(langName);
    Quenor::FS::FileNodeInfo info;
    // The null and empty tests come before a Path is built, and the File flag turns away
    // directories.
    const bool isFile = fileName && *fileName &&
                        Quenor::FS::getMountSystem().getFileAttributes(Quenor::Path(fileName), &info) &&
                        (info.flags & Quenor::FS::NodeAttributes::File) != 0;
    if (!isFile)
        return -1;
    // The path must be set before the hand-over, since adding the language may load it
    // immediately.
    langFile->setLangFile(fileName);
    return addLanguage(langFile.release());
}

const char* LangTable::lookupText(std::uint32_t id) const
{
    if (id == LangFile::InvalidId)
        return nullptr;
    // A null text falls through to the default language, but an empty text counts as found. With
    // 10 texts in the current language and 12 in the default, id 11 comes from the default.
    if (isValidLanguage(mCurrentLanguage))
        if (const char* text = mLanguages[static_cast<std::size_t>(mCurrentLanguage)]->getString(id))
            return text;
    if (isValidLanguage(mDefaultLanguage) && mDefaultLanguage != mCurrentLanguage)
        return mLanguages[static_cast<std::size_t>(mDefaultLanguage)]->getString(id);
    return nullptr;
}

void LangTable::setDefaultLanguage(std::int32_t langId)
{
    // Loading comes first, so a language that cannot be loaded leaves the old default and its
    // texts in place.
    if (!isValidLanguage(langId) || !mLanguages[static_cast<std::size_t>(langId)]->activateLanguage())
        return;
    if (isValidLanguage(mDefaultLanguage) && mDefaultLanguage != langId)
        mLanguages[static_cast<std::size_t>(mDefaultLanguage)]->deactivateLanguage();
    mDefaultLanguage = langId;
}

void LangTable::setCurrentLanguage(std::int32_t langId)
{
    if (!isValidLanguage(langId))
        return;
    LangFile* language = mLanguages[static_cast<std::size_t>(langId)].get();
    // The previous language is still untouched here, so a failed load changes nothing.
    if (!language->activateLanguage())
        return;
    Con::printLine("Language %s [%s] activated.", orEmpty(language->getLangName()),
                   orEmpty(language->getLangFile()));
    // The default stays loaded as the fallback, and choosing the current language again must not
    // unload it. With default 0 and current 1, switching to 2 frees 1 and keeps 0.
    if (isValidLanguage(mCurrentLanguage) && mCurrentLanguage != mDefaultLanguage &&
        mCurrentLanguage != langId)
    {
        LangFile* previous = mLanguages[static_cast<std::size_t>(mCurrentLanguage)].get();
        previous->deactivateLanguage();
        Con::printLine("Language %s [%s] deactivated.", orEmpty(previous->getLangName()),
                       orEmpty(previous->getLangFile()));
    }
    // Assigned last because the block above needs the previous id.
    mCurrentLanguage = langId;
}

const char* LangTable::getLangName(std::int32_t langId) const
{
    return isValidLanguage(langId) ? mLanguages[static_cast<std::size_t>(langId)]->getLangName() : nullptr;
}

LangFile* LangTable::getLanguage(std::int32_t langId) const
{
    return isValidLanguage(langId) ? mLanguages[static_cast<std::size_t>(langId)].get() : nullptr;
}

LangTable* LangTable::getCoreTable()
{
    return static_cast<LangTable*>(gCoreLangTable);
}

void LangTable::setCoreTable(LangTable* table)
{
    // Setting the same table twice must not register the reference twice.
    if (gCoreLangTable == table)
        return;
    // The old table has to forget this pointer before it is overwritten; otherwise its later
    // removal could clear the pointer to the new table.
    if (gCoreLangTable)
        gCoreLangTable->unregisterReference(&gCoreLangTable);
    gCoreLangTable = table;
    if (table)
        table->registerReference(&gCoreLangTable);
}

// ---------------------------------------------------------------------------
// Module table lookup

String makeI18NVariableName(const char* name)
{
    if (!name)
        return String();
    std::string result = "I18N::";
    for (const char* c = name; *c && result.size() < kMaxI18NNameLength; ++c)
    {
        // The cast is needed because isalnum is undefined for negative char values. An underscore
        // in the name is not alphanumeric either and joins its run: "my mod_-2" becomes
        // "I18N::my_mod_2".
        if (std::isalnum(static_cast<unsigned char>(*c)))
            result += *c;
        else if (result.back() != '_')
            result += '_';
    }
    return String(result.c_str());
}

// Expects the complete variable name without '$'; it does not apply makeI18NVariableName itself.
LangTable* findModuleLangTable(const char* name)
{
    if (!name)
        return nullptr;
    const String variable = String("$") + name;
    // Text that does not start with a number reads as id 0.
    const auto id =
        static_cast<SimObjectId>(std::strtoul(Con::getVariableText(variable.c_str()), nullptr, 10));
    // The cast gives null for an object of another class as well as for a missing one.
    return dynamic_cast<LangTable*>(Sim::lookupObjectById(id));
}

// ---------------------------------------------------------------------------
// Script and engine interface

namespace
{
std::int32_t langAddLanguage(LangTable* table, const char* fileName, const char* langName)
{
    char expanded[kLangPathSize];
    // A path that cannot be expanded answers -1, just as a missing file does.
    if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), orEmpty(fileName)))
        return -1;
    // An empty name from script is passed on as null, so the language stays unnamed.
    return table->addLanguage(expanded, *orEmpty(langName) ? langName : nullptr);
}
String langGetString(LangTable* table, std::uint32_t id)
{
    return String(orEmpty(table->lookupText(id)));
}
void langSetDefaultLanguage(LangTable* table, std::int32_t langId)
{
    table->setDefaultLanguage(langId);
}
void langSetCurrentLanguage(LangTable* table, std::int32_t langId)
{
    table->setCurrentLanguage(langId);
}
std::int32_t langGetCurrentLanguage(LangTable* table)
{
    return table->getCurrentLanguage();
}
String langGetLangName(LangTable* table, std::int32_t langId)
{
    return String(orEmpty(table->getLangName(langId)));
}
std::int32_t langGetNumLang(LangTable* table)
{
    return table->getNumLang();
}
std::int32_t langGetCoreLangTable()
{
    LangTable* table = LangTable::getCoreTable();
    return table ? static_cast<std::int32_t>(table->getId()) : 0;
}
void langSetCoreLangTable(const char* name)
{
    // A missing object and one of another class end in the same error, and the core table set
    // before remains.
    auto* table = dynamic_cast<LangTable*>(Sim::lookupObject(orEmpty(name)));
    if (!table)
    {
        Con::errorLine("setCoreLangTable - Unable to find LanTable '%s'", orEmpty(name));
        return;
    }
    LangTable::setCoreTable(table);
}
} // namespace

ENGINE_EXPORT_CREATE(LangTable);
ENGINE_EXPORT_STATIC_GET_TYPE(LangTable);

ENGINE_SCRIPT_METHOD(LangTable, addLanguage, langAddLanguage,
                     "virtual S32 addLanguage(String filename, String languageName)",
                     "(string filename, [string languageName])@brief Adds a language to the table\n\n"
                     "@param filename Name and path to the language file\n"
                     "@param languageName Optional name to assign to the new language entry\n\n"
                     "@return True If file was successfully found and language created\n",
                     "", "");
ENGINE_SCRIPT_METHOD(
    LangTable, getString, langGetString, "virtual String getString(U32 id)",
    "(string filename)@brief Grabs a string from the specified table\n\n"
    "If an invalid is passed, the function will attempt to to grab from the default table\n\n"
    "@param filename Name of the language table to access\n\n"
    "@return Text from the specified language table, \"\" if ID was invalid and default table "
    "is not set");
ENGINE_SCRIPT_METHOD(LangTable, setDefaultLanguage, langSetDefaultLanguage,
                     "virtual void setDefaultLanguage(S32 langId)",
                     "(int language)@brief Sets the default language table\n\n"
                     "@param language ID of the table\n");
ENGINE_SCRIPT_METHOD(LangTable, setCurrentLanguage, langSetCurrentLanguage,
                     "virtual void setCurrentLanguage(S32 langId)",
                     "(int language)@brief Sets the current language table for grabbing text\n\n"
                     "@param language ID of the table\n");
ENGINE_SCRIPT_METHOD0(LangTable, getCurrentLanguage, langGetCurrentLanguage,
                      "virtual S32 getCurrentLanguage()",
                      "()@brief Get the ID of the current language table\n\n"
                      "@return Numerical ID of the current language table");
ENGINE_SCRIPT_METHOD(
    LangTable, getLangName, langGetLangName, "virtual String getLangName(S32 langId)",
    "(int language)@brief Return the readable name of the language table\n\n"
    "@param language Numerical ID of the language table to access\n\n"
    "@return String containing the name of the table, NULL if ID was invalid or name was never "
    "specified");
// Valid language ids run from 0 to one less than this number.
ENGINE_SCRIPT_METHOD0(LangTable, getNumLang, langGetNumLang, "virtual S32 getNumLang()",
                      "()@brief Used to find out how many languages are in the table\n\n"
                      "@return Size of the vector containing the languages, numerical");

ENGINE_SCRIPT_FUNCTION0(getCoreLangTable, langGetCoreLangTable, "S32 getCoreLangTable()",
                        "()\n@brief Gets the primary LangTable used by the game\n\n"
                        "@return ID of the core LangTable\n@ingroup Localization");
ENGINE_SCRIPT_FUNCTION(setCoreLangTable, langSetCoreLangTable, "void setCoreLangTable(const char * lgTable)",
                       "(string LangTable)\n@brief Sets the primary LangTable used by the game\n\n"
                       "@param LangTable ID of the core LangTable\n@ingroup Localization");
