// Resource<TSShape>: loads a shape the first time a path is asked for. The
// shape's accompanying script ("cs", or its compiled form) runs first, so
// that what it declares is in place when the shape arrives.
#include <strings.h>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "gfx/gfxDevice.h"
#include "platform/platformPaths.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/tsShape.h"

template <>
ResourceBase::Signature Resource<TSShape>::signature()
{
    return makeSignature('t', 's', 's', 'h');
}

namespace
{
bool isMountedFile(const Quenor::Path& path)
{
    Quenor::FS::FileNodeRef node = Quenor::FS::getMountSystem().getFileNode(path);
    Quenor::FS::FileNodeInfo info;
    return node && node->getAttributes(&info) && (info.flags & Quenor::FS::NodeAttributes::File);
}

/// Runs the shape's script, unless it is the script running now (a script
/// that loads its own shape must not run itself again).
void runShapeScript(const Quenor::Path& shapePath)
{
    Quenor::Path scriptPath = shapePath;
    scriptPath.setExtension("cs");
    const String scriptFile = scriptPath.getFullPath();
    const InternedString running = Platform::relativeToBasePath(CodeBlock::getCurrentFullPath().c_str());
    const InternedString script = Platform::relativeToBasePath(scriptFile.c_str());
    if (running != nullptr && script != nullptr && strcasecmp(running.c_str(), script.c_str()) == 0)
        return;
    Quenor::Path compiledPath = shapePath;
    compiledPath.setExtension("cs.dso");
    if (!isMountedFile(compiledPath) && !isMountedFile(scriptPath))
        return;

    const String savedGroup(Con::getVariableText("InstantGroup"));
    Con::setVariableInt("InstantGroup", -1);
    // The path goes to exec as an argument, never pasted into script text.
    const char* argv[] = {"exec", scriptFile.c_str()};
    (void)Con::executeFunctionTexts(2, argv);
    Con::setVariableText("InstantGroup", savedGroup.c_str());
}

/// A loaded shape makes its imposters at once on a device that draws, so
/// that their cached pictures are checked (and made when stale) on load.
TSShape* withImposters(TSShape* shape, const String& fullPath)
{
    GFXDevice* device = GFXDevice::get();
    if (shape && device && device->adapterType() != NullDevice)
        shape->setupBillboardDetails(fullPath);
    return shape;
}
} // namespace

template <>
void* Resource<TSShape>::create(const Quenor::Path& path)
{
    runShapeScript(path);
    const String& extension = path.getExtension();
    const String fullPath = path.getFullPath();
    if (extension.equal("dts", String::NoCase))
    {
        FileStream stream;
        if (!stream.open(fullPath, Quenor::FS::AccessMode::Read))
        {
            Con::errorLine("Resource<TSShape>::create - Could not open '%s'", fullPath.c_str());
            return nullptr;
        }
        auto* shape = new TSShape;
        const bool read = shape->read(stream);
        stream.close();
        if (!read)
        {
            Con::errorLine("Resource<TSShape>::create - Error reading '%s'", fullPath.c_str());
            delete shape;
            return nullptr;
        }
        return withImposters(shape, fullPath);
    }
    if (extension.equal("dae", String::NoCase) || extension.equal("kmz", String::NoCase))
    {
        TSShape* shape = importColladaShape(path);
        if (!shape)
            Con::errorLine("Resource<TSShape>::create - Error reading '%s'", fullPath.c_str());
        return withImposters(shape, fullPath);
    }
    Con::errorLine("Resource<TSShape>::create - '%s' has an unknown file format", fullPath.c_str());
    return nullptr;
}
