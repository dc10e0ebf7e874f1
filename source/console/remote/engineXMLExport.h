// The engine interface described as an XML document, for hosts that generate
// their bindings from it: every scope, function, argument, type, enumeration
// value, struct field and class property with names, qualified type names,
// sizes, flags, default values and documentation.
//
// Contract: each call builds a new document, registered and placed in the
// root group; the caller owns it from then on (saving and deleting it).
// The export tree is only read. Main thread only.
#pragma once

class SimXMLDocument;

namespace EngineXMLExport
{
/// Never null: the document holds at least the root scope.
SimXMLDocument* exportEngineAPIToXML();
} // namespace EngineXMLExport
