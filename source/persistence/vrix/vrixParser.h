// The visitor parse of Vrix files: a parser shows every property of every
// object in a file to a visitor, which may change values; a changed file is
// saved back. No object is created.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings/stringTable.h"

class VrixParser;

/// What a visitor sees of one property.
class VrixPropertyState
{
public:
    InternedString getObjectName() const { return mObjectName; }
    InternedString getPropertyName() const { return mPropertyName; }
    const char* getPropertyValue() const { return mPropertyValue.c_str(); }
    bool isRootProperty() const { return mRootProperty; }
    bool getPropertyChanged() const { return mPropertyChanged; }

    /// Replaces the value (whole, whatever its length) and marks it changed.
    void updatePropertyValue(const char* value);

    // Filled by the parser before each visit.
    void reset(InternedString objectName, InternedString propertyName, const char* value, bool root);

private:
    InternedString mObjectName;
    InternedString mPropertyName;
    std::string mPropertyValue;
    bool mPropertyChanged = false;
    bool mRootProperty = false;
};

class VrixVisitor
{
public:
    virtual ~VrixVisitor() = default;
    /// Whether the visitor will change values.
    virtual bool needsPropertyChanges() = 0;
    /// Whether only the properties of the file's root object are wanted.
    virtual bool visitsRootOnly() = 0;
    /// Called for each property; false ends the parse.
    virtual bool visitProperty(VrixParser& parser, VrixPropertyState& state) = 0;
};

class VrixParser
{
public:
    virtual ~VrixParser() = default;
    virtual bool supportsPropertyChanges() = 0;
    /// False when the file cannot be loaded or a changed file not saved.
    virtual bool parseFile(const char* fileName, VrixVisitor& visitor) = 0;

    /// The file being parsed; the empty text outside a parse.
    InternedString getParseFilename() const { return mParseFilename; }

protected:
    InternedString mParseFilename = StringTable::get().getEmptyName();
    bool mDocumentChanged = false;
};
