// Reads the objects of a Vrix XML document.
#pragma once

#include "persistence/vrix/vrixReader.h"

class TiXmlElement;
class VrixCustomNode;

class VrixXmlReader : public VrixReader
{
public:
    using VrixReader::VrixReader;
    /// The root object, or null; an unknown child class is skipped and its
    /// siblings still read.
    SimObject* read(const TiXmlElement* root);

private:
    SimObject* readElement(const TiXmlElement& element);
    void readCustomElement(const TiXmlElement& element, VrixCustomNode& parent);
};
