// collada-dom's reader of document text, with the text read by the import
// itself: the library's own reader takes every number of an array through
// sscanf, most of the time a large document costs. The elements are made
// and filled through the library's reading interface, so the document is
// the library's as its own reader builds it; writing stays the library's.
//
// Contract: the text has passed checkDocumentText (it is well-formed, with
// no DTD and no entities but XML's own). Numbers of an array element that
// are plain decimals are read here; an element holding any other token
// ("1.#QNAN", "-1" in an unsigned list) goes to the library's conversion
// whole. A "name" keeps its whole text, blanks included (the library's own
// conversion stops at the first). Files are never opened by URI: a document's text comes from the
// mounts. Main thread only, like the documents.
#pragma once

#include <memory>

#include <dae.h>
#include <modules/daeLIBXMLPlugin.h>

namespace ColladaUtils
{
class ColladaTextReader final : public daeLIBXMLPlugin
{
public:
    explicit ColladaTextReader(DAE& dae) : daeLIBXMLPlugin(dae) {}

private:
    daeElementRef readFromMemory(daeString buffer, const daeURI& baseUri) override;
    daeElementRef readFromFile(const daeURI& uri) override;
};

/// A collada-dom database whose documents are read by ColladaTextReader.
/// Every document of the import, the tests and the benchmarks is opened
/// through one (openFromMemory with its dae()).
class DocumentDatabase
{
public:
    DocumentDatabase();
    ~DocumentDatabase();
    DocumentDatabase(const DocumentDatabase&) = delete;
    DocumentDatabase& operator=(const DocumentDatabase&) = delete;

    DAE& dae() { return *mDae; }

private:
    // The library deletes the reader it makes itself when another is set,
    // and never one it is given: the database goes first, then the reader.
    std::unique_ptr<DAE> mDae;
    std::unique_ptr<ColladaTextReader> mReader;
};
} // namespace ColladaUtils
