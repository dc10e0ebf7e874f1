// Localised text tables. A LangFile is one language: texts addressed by their
// position, read from a language file (length-prefixed texts, no header). A
// LangTable holds several languages, a default and a current one; a lookup
// takes the current language's text, else the default language's.
//
// Contract: ids outside a language, and the invalid id 0xFFFFFFFF, find
// nothing (null, or the empty text from script). A language file that ends
// inside a text loses that text only. The core table is held weakly: once
// that table is deleted getCoreLangTable answers 0. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/str.h"

class Stream;

class LangFile
{
public:
    static constexpr std::uint32_t InvalidId = 0xFFFFFFFFu;

    explicit LangFile(const char* langName = nullptr);
    virtual ~LangFile();
    LangFile(const LangFile&) = delete;
    LangFile& operator=(const LangFile&) = delete;

    /// False, keeping the old texts, when the file cannot be opened.
    bool load(const char* fileName);
    /// Replaces the texts with those of the stream; always true.
    bool load(Stream& stream);

    /// Null for the invalid id or an id past the end.
    const char* getString(std::uint32_t id) const;
    /// Appends a copy; its id.
    std::uint32_t addString(const char* text);
    std::uint32_t getNumStrings() const { return static_cast<std::uint32_t>(mStrings.size()); }

    void setLangName(const char* name);
    /// Null when unnamed.
    const char* getLangName() const { return mHasLangName ? mLangName.c_str() : nullptr; }
    void setLangFile(const char* path);
    /// Null when the language has no file.
    const char* getLangFile() const { return mHasLangFile ? mLangFile.c_str() : nullptr; }

    bool isLoaded() const { return !mStrings.empty(); }
    /// Loaded already, or loaded now from its file.
    bool activateLanguage();
    /// Frees the texts of a language that can load them again from its file.
    void deactivateLanguage();
    void freeTable() { mStrings.clear(); }

private:
    std::vector<String> mStrings;
    String mLangName;
    String mLangFile;
    bool mHasLangName = false;
    bool mHasLangFile = false;
};

class LangTable : public SimObject
{
public:
    static ConcreteClassRep<LangTable> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    LangTable();
    ~LangTable() override;

    /// Takes the language; its id.
    std::int32_t addLanguage(LangFile* langFile);
    /// -1 when the path names no file.
    std::int32_t addLanguage(const char* fileName, const char* langName);
    /// The current language's text, else the default language's; null.
    const char* lookupText(std::uint32_t id) const;
    void setDefaultLanguage(std::int32_t langId);
    void setCurrentLanguage(std::int32_t langId);
    std::int32_t getDefaultLanguage() const { return mDefaultLanguage; }
    std::int32_t getCurrentLanguage() const { return mCurrentLanguage; }
    std::int32_t getNumLang() const { return static_cast<std::int32_t>(mLanguages.size()); }
    /// Null when the id is out of range or the language is unnamed.
    const char* getLangName(std::int32_t langId) const;
    LangFile* getLanguage(std::int32_t langId) const;

    /// The core table, or null (also once it has been deleted).
    static LangTable* getCoreTable();
    static void setCoreTable(LangTable* table);

private:
    bool isValidLanguage(std::int32_t langId) const { return langId >= 0 && langId < getNumLang(); }

    std::vector<std::unique_ptr<LangFile>> mLanguages;
    std::int32_t mDefaultLanguage = -1;
    std::int32_t mCurrentLanguage = -1;
};

/// "I18N::" and the name with each run of other than letters and digits as
/// one '_', at most 255 characters; the empty text for null.
String makeI18NVariableName(const char* name);
/// The LangTable whose id the global variable of that name holds, or null.
LangTable* findModuleLangTable(const char* name);
