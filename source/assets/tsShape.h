// TSShape: a loaded 3D shape as the asset system sees it, an opaque object
// that a shape reader makes from a file. Resource<TSShape> loads a shape
// through the reader registered for the file's extension, so every holder of
// one path shares one shape.
//
// Contract: readers are matched by extension without case; a file without a
// reader, or one its reader refuses, gives no shape. Main thread only.
#pragma once

#include "core/resource.h"
#include "core/util/path.h"
#include "core/util/str.h"

class TSShape
{
public:
    /// A new shape read from the file, or null.
    using Reader = TSShape* (*)(const Quenor::Path& path);

    TSShape() = default;
    explicit TSShape(const Quenor::Path& path) : mPath(path) {}
    virtual ~TSShape() = default;
    TSShape(const TSShape&) = delete;
    TSShape& operator=(const TSShape&) = delete;

    const Quenor::Path& getPath() const { return mPath; }

    /// Registers (or replaces) the reader of an extension, given without its dot.
    static void registerReader(const char* extension, Reader reader);
    static void unregisterReader(const char* extension);
    /// The reader of the extension, or null.
    static Reader findReader(const char* extension);

private:
    Quenor::Path mPath;
};

template <>
ResourceBase::Signature Resource<TSShape>::signature();
template <>
void* Resource<TSShape>::create(const Quenor::Path& path);
