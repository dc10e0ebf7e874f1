// Named preference values for editors, kept as dynamic fields of the object
// whose names are full slash-separated paths, with defaults beside them
// (suffix "_default"), relative naming through a stack of open groups, and
// an XML file to save them to and load them from.
//
// Contract: settings never touch the object's registered fields, even when
// a name equals one (file, name). write saves values only and read replaces
// values but keeps defaults; both need a named object (the root element is
// named after it) and fail without changing anything on a missing,
// malformed or foreign file. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/str.h"

class SimXMLDocument;

class Settings : public SimObject
{
public:
    /// Groups nested deeper in a file than this are not read.
    static constexpr std::int32_t MaxGroupDepth = 256;

    static ConcreteClassRep<Settings> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// file, then SimObject's fields.
    static void registerFields();

    Settings() = default;
    ~Settings() override = default;

    /// An empty value removes the setting.
    void setValue(const char* settingName, const char* value);
    /// Also clears the setting's type companion.
    void setDefaultValue(const char* settingName, const char* value);
    /// The value, else the stored default, else defaultValue.
    const char* value(const char* settingName, const char* defaultValue);
    /// An empty name under no group removes every dynamic field.
    void remove(const char* settingName, bool includeDefaults);

    using SimObject::write;
    [[nodiscard]] bool write();
    [[nodiscard]] bool read();

    void beginGroup(const char* groupName, bool fromStart);
    void endGroup();
    void clearGroups();
    /// The open groups joined by "/" (interned), empty when none.
    const char* getCurrentGroups() const;

    /// The first field whose path (without its last segment) is pattern, or
    /// contains it with deepSearch; empty text (error line) when none.
    const char* findFirstValue(const char* pattern, bool deepSearch, bool includeDefaults);
    /// The next result of the last search, or the empty text.
    const char* findNextValue();

    const String& getFile() const { return mFile; }
    void setFile(const char* file) { mFile = file ? file : ""; }

private:
    /// settingName under the open groups.
    String fullName(const char* settingName) const;
    /// Reads and writes with the static fields out of reach.
    const char* readField(const String& name);
    void writeField(const String& name, const char* value);
    /// Reads the current element's children into fields named under prefix.
    void readLayer(SimXMLDocument& document, const std::string& prefix, std::int32_t depth,
                   bool& reportedDepth);

    String mFile;
    std::vector<String> mGroupStack;
    std::int32_t mSearchPos = 0;
    std::vector<String> mSearchResults;
};
