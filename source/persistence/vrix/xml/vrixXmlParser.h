// The visitor parse of Vrix XML files.
#pragma once

#include "persistence/vrix/vrixParser.h"

class TiXmlElement;

class VrixXmlParser : public VrixParser
{
public:
    bool supportsPropertyChanges() override { return true; }
    /// Loads the file, shows every attribute to the visitor and saves the
    /// file once when a value changed. True also when the visitor stopped.
    bool parseFile(const char* fileName, VrixVisitor& visitor) override;

private:
    /// False when the visit ends.
    bool visitElement(TiXmlElement& element, VrixVisitor& visitor, VrixPropertyState& state, bool root);
};
