// Feeds commands made from arbitrary bytes through a change set, writes it
// and replays the written statements on a recording object: the text must
// compile and hand every method exactly the arguments that were written.
//
// Input: records of one kind byte, one count byte and count arguments, each
// ended by a 0 byte (or the end of the input).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "ts/tsShapeConstruct.h"

namespace
{
// The recorded methods, plus one that has no kind.
constexpr const char* kMethods[] = {
    "addNode",
    "removeNode",
    "renameNode",
    "setNodeTransform",
    "setNodeParent",
    "addMesh",
    "addPrimitive",
    "removeMesh",
    "setMeshSize",
    "setMeshType",
    "setMeshMaterial",
    "removeObject",
    "renameObject",
    "setObjectNode",
    "setBounds",
    "renameDetailLevel",
    "removeDetailLevel",
    "setDetailLevelSize",
    "addImposter",
    "removeImposter",
    "addCollisionDetail",
    "addSequence",
    "removeSequence",
    "renameSequence",
    "setSequenceCyclic",
    "setSequenceBlend",
    "setSequencePriority",
    "setSequenceGroundSpeed",
    "addTrigger",
    "removeTrigger",
    "dumpShape",
};
constexpr const char* kFolder = "art/shapes/fuzz";

/// The recording methods: each call stores its ten arguments in order.
void defineRecorder()
{
    std::string script = "new ScriptObject(ChangeSetFuzzReplay);\n";
    for (const char* method : kMethods)
        script += std::string("function ChangeSetFuzzReplay::") + method +
                  "(%this, %a0, %a1, %a2, %a3, %a4, %a5, %a6, %a7, %a8, %a9)\n{\n"
                  "   %n = $changeSetFuzzCalls;\n"
                  "   for (%i = 0; %i < 10; %i++)\n"
                  "      $changeSetFuzzArg[%n, %i] = %a[%i];\n"
                  "   $changeSetFuzzCalls = %n + 1;\n}\n";
    Con::evaluateText(script.c_str());
    // The engine outlives every input; its code goes with it at exit.
    std::atexit(
        []
        {
            Sim::shutdown();
            Con::shutdownScriptEngine();
        });
}

String written(const String& arg)
{
    const std::size_t n = std::char_traits<char>::length(kFolder);
    const std::string text = arg.c_str();
    if (text.size() > n && strncasecmp(text.c_str(), kFolder, n) == 0 && (text[n] == '/' || text[n] == '\\'))
        return String(("./" + text.substr(n + 1)).c_str());
    return arg;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    if (size > (1u << 16))
        return 0;
    static const bool defined = (defineRecorder(), true);
    (void)defined;

    ChangeSet set;
    std::size_t at = 0;
    while (at + 2 <= size && set.size() < 64)
    {
        ChangeSet::Command cmd(kMethods[data[at] % std::size(kMethods)]);
        const std::int32_t count = data[at + 1] % (ChangeSet::Command::MaxArgs + 1);
        at += 2;
        for (std::int32_t a = 0; a < count; ++a)
        {
            std::string arg;
            while (at < size && data[at] != 0)
                arg += char(data[at++]);
            ++at;
            cmd.addArgs(String(arg.c_str()));
        }
        set.add(cmd);
    }

    MemStream stream(1024);
    set.write(nullptr, stream, String(kFolder));
    const std::uint32_t length = stream.getPosition();
    std::string body(length, '\0');
    (void)stream.setPosition(0);
    if (length && !stream.read(length, body.data()))
        std::abort();

    // The statements the writer makes are those of a fresh merge of the set.
    ChangeSet fresh;
    for (std::size_t i = 0; i < set.size(); ++i)
    {
        ChangeSet::Command copy = set[i];
        fresh.add(copy);
    }

    Con::setVariableInt("$changeSetFuzzCalls", 0);
    Con::setVariableInt("$changeSetFuzzDone", 0);
    std::string script = "function ChangeSetFuzzReplay::onLoad(%this)\n{\n" + body +
                         "}\n"
                         "ChangeSetFuzzReplay.onLoad();\n$changeSetFuzzDone = 1;\n";
    Con::evaluateText(script.c_str());
    if (Con::getVariableInt("$changeSetFuzzDone") != 1 ||
        Con::getVariableInt("$changeSetFuzzCalls") != std::int32_t(fresh.size()))
        std::abort();
    for (std::size_t i = 0; i < fresh.size(); ++i)
        for (std::int32_t a = 0; a < fresh[i].argc; ++a)
        {
            const std::string name = "$changeSetFuzzArg" + std::to_string(i) + "_" + std::to_string(a);
            if (written(fresh[i].argv[a]) != String(Con::getVariableText(name.c_str())))
                std::abort();
        }
    fuzz::reachedReader();
    return 0;
}
