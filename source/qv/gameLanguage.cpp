// The current language, localised script and GUI files, the language switch
// and the font reload around it, with their script functions.
#include "qv/gameLanguage.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/fileSystemFunctions.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/gameIO.h"
#include "qv/gameScriptContract.h"

namespace
{
/// The most names read from the scripts' list of supported languages.
constexpr std::int32_t MaxSupportedLanguages = 255;

bool isEnglish(const String& language)
{
    return language.equal(String("english"), String::NoCase);
}

/// The pattern with every '*' replaced by the language.
String withLanguage(const String& pattern, const String& language)
{
    String result = pattern;
    return result.replace(String("*"), language);
}

/// The script-relative forms ("~/", "./", "^") expanded into a buffer sized
/// for any expansion of this name, so a long name is never cut; empty when
/// the expansion fails.
String expandScriptFileName(const String& fileName)
{
    const Con::RunningScript script = Con::getRunningScript();
    const std::size_t size = std::size_t(fileName.length()) + (script.name ? std::strlen(script.name) : 0) +
                             Con::PathBufferSize + 1;
    std::vector<char> buffer(size, '\0');
    if (!Con::expandOldStyleScriptFilename(buffer.data(), std::uint32_t(size), fileName.c_str(), script))
        return String();
    return String(buffer.data());
}

bool existsOrCompiled(const String& name)
{
    return Quenor::FS::isFileOrCompiled(Quenor::Path(name));
}

/// Font types recorded before a switch, by profile id; the weak reference
/// tells a profile deleted since the record.
struct RememberedFontType
{
    SimObjectPtr<GuiControlProfile> profile;
    String fontType;
};
std::map<SimObjectId, RememberedFontType>& rememberedFontTypes()
{
    static std::map<SimObjectId, RememberedFontType> remembered;
    return remembered;
}

String fontTypeOf(const GuiControlProfile& profile)
{
    return String(profile.mFontType.c_str() ? profile.mFontType.c_str() : "");
}
} // namespace

// ---- Localised files --------------------------------------------------------------

void GameLanguage::safeExecFile(const String& fileName, const String& guiName)
{
    String name = fileName;
    if (!Quenor::FS::isFile(Quenor::Path(name)))
        name = fileName + ".dso";
    if (!Quenor::FS::isFile(Quenor::Path(name)))
    {
        CIO::warning("%s - file not found: %s", "GameLanguage::safeExecFile", fileName.c_str());
        return;
    }
    // The file defines the GUI object again; the old one would keep the name.
    if ((name.endsWith(".gui") || name.endsWith(".gui.dso")) && !guiName.isEmpty())
        if (SimObject* old = Sim::lookupObject(guiName.c_str()))
            old->deleteObject();
    // As an argument: a name holding quotes stays one name.
    const char* argv[] = {"exec", name.c_str()};
    (void)Con::executeFunctionTexts(2, argv);
}

bool GameLanguage::execLocalizedFile(const String& fileName, bool remember, const String& guiName,
                                     bool reportMissing)
{
    const String pattern = expandScriptFileName(fileName);
    if (pattern.find('*') != String::NPos && !mLanguage.isEmpty())
    {
        bool executed = false;
        if (const String own = withLanguage(pattern, mLanguage); existsOrCompiled(own))
        {
            safeExecFile(own, guiName);
            executed = true;
        }
        else if (!isEnglish(mLanguage))
        {
            if (const String english = withLanguage(pattern, "english"); existsOrCompiled(english))
            {
                safeExecFile(english, guiName);
                executed = true;
            }
        }
        if (executed)
        {
            // The first GUI name given for a pattern stays.
            if (remember)
                mLocalizedFiles.emplace(pattern, guiName);
            return true;
        }
    }
    String plain = pattern;
    plain.replace(String(".*"), String());
    if (existsOrCompiled(plain))
    {
        safeExecFile(plain, guiName);
        return true;
    }
    if (reportMissing)
        CIO::warning("%s - file \"%s\" not found.", "GameLanguage::execLocalizedFile", pattern.c_str());
    return false;
}

String GameLanguage::stripLanguageFromFileName(const String& fileName, const String& language)
{
    String result = fileName;
    if (!language.isEmpty())
        return result.replace("." + language, String());
    Vector<String> pieces;
    fileName.split(".", pieces);
    if (pieces.size() < 3)
        return result;
    return result.replace("." + pieces[pieces.size() - 2], String());
}

// ---- The switch ----------------------------------------------------------------------

bool GameLanguage::switchLanguage(const String& language)
{
    static const char* const Origin = "GameLanguage::switchLanguage";
    CIO::info("%s - applying a new language: %s", Origin, language.c_str());
    if (language.isEmpty() || language.equal(mLanguage, String::NoCase))
        return false;

    // The list the scripts publish ends at its first empty entry.
    std::vector<String> supported;
    for (std::int32_t index = 0; index < MaxSupportedLanguages; ++index)
    {
        const String entryName =
            String::format("%s%d", GameScript::name(GameScript::LocalizationLanguages), index);
        const char* entry = Con::getVariableText(entryName.c_str());
        if (String::isEmpty(entry))
            break;
        supported.emplace_back(entry);
    }
    if (supported.empty())
    {
        CIO::warning("%s - no supported localization languages found.", Origin);
        return false;
    }
    bool listed = false;
    for (const String& entry : supported)
        if (entry.trim().equal(language, String::NoCase))
        {
            listed = true;
            break;
        }
    if (!listed)
    {
        CIO::warning("%s - language %s is not in the supported list.", Origin, language.c_str());
        return false;
    }

    mLanguage = language;
    Con::setVariableText("$pref::KRN::Language", mLanguage.c_str());
    CIO::info("%s - language applied successfully.", Origin);
    // The language goes as an argument: a name is never run as script.
    const char* manifest[] = {GameScript::name(GameScript::ExecLocalizationManifest), mLanguage.c_str()};
    (void)Con::executeFunctionTexts(2, manifest);
    CIO::info("%s - installing fonts.", Origin);
    const char* fonts[] = {GameScript::name(GameScript::InstallFonts)};
    (void)Con::executeFunctionTexts(1, fonts);

    CIO::info("%s - reloading localized scripts.", Origin);
    // Taken out first: each file found again is remembered anew, one found
    // in neither language is forgotten.
    std::map<String, String, NoCaseLess> files;
    files.swap(mLocalizedFiles);
    for (const auto& [pattern, guiName] : files)
        (void)execLocalizedFile(pattern, true, guiName, false);

    LoadLocalizableText();
    return true;
}

// ---- Fonts around a switch --------------------------------------------------------

void GameLanguage::rememberFontTypes()
{
    auto& remembered = rememberedFontTypes();
    remembered.clear();
    auto* group = dynamic_cast<SimSet*>(Sim::lookupObject("GuiDataGroup"));
    if (!group)
        return;
    for (SimObject* member : *group)
        if (auto* profile = dynamic_cast<GuiControlProfile*>(member))
            remembered[profile->getId()] = {SimObjectPtr<GuiControlProfile>(profile), fontTypeOf(*profile)};
}

void GameLanguage::reloadChangedFontTypes()
{
    // Taken out first: a font load that runs script cannot change the walk.
    std::vector<RememberedFontType> remembered;
    for (auto& [id, record] : rememberedFontTypes())
        remembered.push_back(std::move(record));
    rememberedFontTypes().clear();
    for (const RememberedFontType& record : remembered)
    {
        GuiControlProfile* profile = record.profile;
        if (!profile)
            continue;
        const String current = fontTypeOf(*profile);
        if (current == record.fontType)
            continue;
        // Loaded for the notification, so the font is made again.
        profile->incLoadCount();
        profile->onStaticModified("fontType", current.c_str());
        profile->decLoadCount();
    }
}

// ---- Script functions ---------------------------------------------------------------

ConsoleFunction(execLocalized, bool, 2, 5,
                "(fileName, remember = true, guiName = \"\", reportMissing = true) Runs the current "
                "language's variant of a file whose '*' stands for the language; true when a file ran.")
{
    GameLanguage* language = GameLanguage::get();
    if (!language)
        return false;
    return language->execLocalizedFile(String(argv[1].getText()),
                                       argc > 2 ? EngineAPI::textToBool(argv[2].getText()) : true,
                                       String(argc > 3 ? argv[3].getText() : ""),
                                       argc > 4 ? EngineAPI::textToBool(argv[4].getText()) : true);
}

ConsoleFunction(switchGameLanguage, bool, 2, 2, "(language) Makes a supported language current.")
{
    GameLanguage* language = GameLanguage::get();
    return language && language->switchLanguage(String(argv[1].getText()));
}

ConsoleFunction(RememberFontTypesPreLanguageSwitch, void, 1, 1,
                "() Records every profile's font type before a language switch.")
{
    GameLanguage::rememberFontTypes();
}

ConsoleFunction(ReloadFontTypesPostLanguageSwitch, void, 1, 1,
                "() Reloads the fonts whose type a language switch changed.")
{
    GameLanguage::reloadChangedFontTypes();
}
