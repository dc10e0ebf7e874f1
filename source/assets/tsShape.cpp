/*
 * Keeps a table of shape readers by file extension and plugs it into the resource system, whose
 * create step picks the reader and runs it.
 */
#include "assets/tsShape.h"

#include <map>
#include <string>
#include <strings.h>

namespace
{
// Keys are equal when neither sorts before the other, so "DTS" and "dts" share one entry.
struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, TSShape::Reader, NoCaseLess>& shapeReaders()
{
    // Built on first use, so a reader may be registered during static initialisation of another
    // source file.
    static std::map<std::string, TSShape::Reader, NoCaseLess> sReaders;
    return sReaders;
}
} // namespace

void TSShape::registerReader(const char* extension, Reader reader)
{
    if (extension && reader)
        shapeReaders()[extension] = reader;
}

void TSShape::unregisterReader(const char* extension)
{
    if (extension)
        shapeReaders().erase(extension);
}

TSShape::Reader TSShape::findReader(const char* extension)
{
    // A null extension is looked up as the empty one.
    const auto found = shapeReaders().find(extension ? extension : "");
    return found == shapeReaders().end() ? nullptr : found->second;
}

template <>
ResourceBase::Signature Resource<TSShape>::signature()
{
    return makeSignature('t', 's', 'h', 'p');
}

template <>
void* Resource<TSShape>::create(const Quenor::Path& path)
{
    const TSShape::Reader reader = TSShape::findReader(path.getExtension().c_str());
    return reader ? reader(path) : nullptr;
}
