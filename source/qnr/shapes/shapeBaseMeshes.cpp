// ShapeBase's hidden meshes: single mesh objects of the shape hidden by
// index, name or name prefix, listed on the console, and the text dump of
// the shape instance.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/path.h"
#include "qnr/shapes/shapeBase.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kDumpFile = "Model.dump";
} // namespace

// ---- Hidden meshes -------------------------------------------------------------

void ShapeBase::setMeshHiddenByIndex(std::int32_t index, bool hidden)
{
    // An index outside the flags, such as the -1 of a failed name search, returns before any flag
    // or dirty bit changes.
    if (index < 0 || static_cast<std::uint32_t>(index) >= mMeshHidden.getSize())
        return;
    mMeshHidden.set(static_cast<std::uint32_t>(index), hidden);
    // The flag is kept even without a shape instance; updateHiddenMeshes can hand it to an
    // instance later.
    if (mShapeInstance)
        mShapeInstance->setMeshForceHidden(index, hidden);
    markDirtyBits(MeshHiddenBit);
}

void ShapeBase::setAllMeshesHidden(bool hidden)
{
    const std::uint32_t count = mMeshHidden.getSize();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        mMeshHidden.set(i, hidden);
        if (mShapeInstance)
            mShapeInstance->setMeshForceHidden(static_cast<std::int32_t>(i), hidden);
    }
    // Marked once after the loop, whether or not a flag really changed.
    markDirtyBits(MeshHiddenBit);
}

bool ShapeBase::isMeshHidden(std::int32_t index) const
{
    // The range is tested first, so test() never sees a bad index. An index without a flag counts
    // as shown.
    return index >= 0 && static_cast<std::uint32_t>(index) < mMeshHidden.getSize() &&
           mMeshHidden.test(static_cast<std::uint32_t>(index));
}

void ShapeBase::updateHiddenMeshes()
{
    if (!mShapeInstance)
        return;
    const std::uint32_t count = mMeshHidden.getSize();
    // Clear flags are written as well as set ones, so a mesh the instance still hides is shown
    // again when its flag says so.
    for (std::uint32_t i = 0; i < count; ++i)
        mShapeInstance->setMeshForceHidden(static_cast<std::int32_t>(i), mMeshHidden.test(i));
    markDirtyBits(MeshHiddenBit);
}

// Works in two steps: the name gives an index into the shape's names, and the first object
// carrying that index is the result. With names "body", "wheel" and objects whose name indices are
// 1, 0, "body" has name index 0 but the result is object 1. Hidden flags are numbered by object,
// so the two must not be mixed up.
std::int32_t ShapeBase::findMeshObject(const char* name) const
{
    if (!name || !mShapeData || mShapeData->shapeResource.isNull())
        return -1;
    const TSShape& shape = *mShapeData->shapeResource;
    const std::int32_t nameIndex = shape.findNameIndex(String(name));
    if (nameIndex < 0)
        return -1;
    for (std::size_t i = 0; i < shape.objects.size(); ++i)
        if (shape.objects[i].nameIndex == nameIndex)
            return static_cast<std::int32_t>(i);
    return -1;
}

void ShapeBase::setMeshHidden(const char* name, bool hidden)
{
    const std::int32_t index = findMeshObject(name);
    if (index >= 0)
        setMeshHiddenByIndex(index, hidden);
}

bool ShapeBase::isMeshHidden(const char* name) const
{
    // An unknown name becomes index -1, which is reported as not hidden.
    return isMeshHidden(findMeshObject(name));
}

void ShapeBase::setMeshesWithPrefixHidden(const char* prefix, bool hidden)
{
    // An empty prefix would match every named mesh, so it is refused.
    if (!prefix || !*prefix || !mShapeInstance)
        return;
    const std::size_t length = std::strlen(prefix);
    const TSShape& shape = *mShapeInstance->getShape();
    // The loop index reads both the flags and the objects, so it stops at the shorter: 5 flags and
    // 3 objects give 3 rounds.
    const std::uint32_t count =
        std::min<std::uint32_t>(mMeshHidden.getSize(), static_cast<std::uint32_t>(shape.objects.size()));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int32_t nameIndex = shape.objects[i].nameIndex;
        // Objects without a valid name can't match, and those already in the wanted state are
        // passed over, so the dirty bit is set only for a real change.
        if (nameIndex < 0 || static_cast<std::size_t>(nameIndex) >= shape.names.size() ||
            mMeshHidden.test(i) == hidden)
            continue;
        const String& meshName = shape.names[static_cast<std::size_t>(nameIndex)];
        // The comparison is case-sensitive: "door" matches "door" and "door_left", but not "Door"
        // or "doo".
        if (meshName.length() < length || std::strncmp(meshName.c_str(), prefix, length) != 0)
            continue;
        mMeshHidden.set(i, hidden);
        mShapeInstance->setMeshForceHidden(static_cast<std::int32_t>(i), hidden);
        markDirtyBits(MeshHiddenBit);
    }
}

void ShapeBase::listMeshes(bool hidden) const
{
    if (!mShapeInstance)
        return;
    const TSShape& shape = *mShapeInstance->getShape();
    // Objects beyond the last flag count as shown. With 5 objects and 3 flags, listing the shown
    // meshes includes objects 3 and 4, while listing the hidden ones stops after object 2.
    const std::uint32_t count =
        hidden ? mMeshHidden.getSize() : static_cast<std::uint32_t>(shape.objects.size());
    for (std::uint32_t i = 0; i < count && i < shape.objects.size(); ++i)
    {
        if (isMeshHidden(static_cast<std::int32_t>(i)) != hidden)
            continue;
        const std::int32_t nameIndex = shape.objects[i].nameIndex;
        const char* name = nameIndex >= 0 && static_cast<std::size_t>(nameIndex) < shape.names.size()
                               ? shape.names[static_cast<std::size_t>(nameIndex)].c_str()
                               : "";
        // The number printed is the name index, not the object index that setMeshHiddenByIndex
        // takes. A mesh without a valid name is listed with an empty one.
        Con::warnLine("%s (%d)", name, static_cast<int>(nameIndex));
    }
}

void ShapeBase::dumpModel()
{
    if (!mShapeInstance)
    {
        // The file is left as it was, made empty when it was missing.
        (void)Quenor::FS::createPath(Quenor::Path{String(kDumpFile)});
        // The result of createPath is ignored, because a path that can't be used shows up here as
        // a null stream. The stream belongs to this function, which deletes it below.
        FileStream* stream = FileStream::createAndOpen(String(kDumpFile), Quenor::FS::AccessMode::ReadWrite);
        if (!stream)
        {
            Con::errorLine("Error opening dump file");
            return;
        }
        Con::errorLine("No shapeinstance");
        delete stream;
        return;
    }
    // Written whole beside the old dump, then put in its place: an older,
    // longer dump leaves no tail, and a failed write leaves it as it was.
    SafeFileWrite file{String(kDumpFile)};
    if (!file.open())
    {
        Con::errorLine("Error opening dump file");
        return;
    }
    mShapeInstance->dumpHierarchy(file.stream());
    // The new dump takes the old one's place only here, so commit has to follow the complete
    // write.
    if (!file.commit())
        Con::errorLine("Error opening dump file");
}
