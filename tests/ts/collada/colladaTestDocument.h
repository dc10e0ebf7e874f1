// Small COLLADA documents parsed from text for the reader tests, with the
// import's message handler installed for their length.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dae.h>
#include <dae/daeDatabase.h>
#include <dae/daeErrorHandler.h>
#include <dom/domCOLLADA.h>

#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaTextReader.h"
#include "ts/collada/colladaUtils.h"

namespace test
{
class ColladaTestDocument
{
public:
    ColladaTestDocument() : mPrevious(daeErrorHandler::get())
    {
        daeErrorHandler::setErrorHandler(&myErrorHandler);
    }
    ~ColladaTestDocument() { daeErrorHandler::setErrorHandler(mPrevious); }
    ColladaTestDocument(const ColladaTestDocument&) = delete;
    ColladaTestDocument& operator=(const ColladaTestDocument&) = delete;

    /// The body wrapped in a COLLADA 1.4.1 root, parsed under name.
    domCOLLADA* open(const std::string& body, const std::string& name = "fixture.dae")
    {
        return openText(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n" +
                body + "\n</COLLADA>\n",
            name);
    }
    /// A whole document's text.
    domCOLLADA* openText(const std::string& text, const std::string& name = "fixture.dae")
    {
        mName = name;
        mRoot = ColladaUtils::openFromMemory(mDae, name.c_str(), text.c_str());
        return mRoot;
    }

    /// The element of that id, as a T (null when absent or of another type).
    template <class T>
    T* find(const char* id)
    {
        daeElement* element = mRoot ? mDae.getDatabase()->idLookup(id, mRoot->getDocument()) : nullptr;
        return element && element->typeID() == T::ID() ? static_cast<T*>(element) : nullptr;
    }

    /// The document as collada-dom writes it.
    std::string text()
    {
        std::vector<char> out;
        if (!mDae.writeToMemory(mName, out))
            return std::string();
        return std::string(out.begin(), out.end());
    }

    DAE& dae() { return mDocuments.dae(); }
    domCOLLADA* root() { return mRoot; }

private:
    daeErrorHandler* mPrevious;
    ColladaUtils::DocumentDatabase mDocuments;
    DAE& mDae = mDocuments.dae();
    domCOLLADA* mRoot = nullptr;
    std::string mName;
};
} // namespace test
