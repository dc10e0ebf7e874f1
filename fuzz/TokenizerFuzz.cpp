// Tokenizes arbitrary text forwards to the end and backwards to the start.
// Broken quotes and over-long tokens are reported as ISV assertions: those
// four reports alone may come, each ending its scan, and the scan's own
// recovery is what gets exercised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/tokenizer.h"
#include "fuzzAsserts.h"
#include "fuzzReach.h"

namespace
{
bool setUp()
{
    fuzz::failOnAssertions({"End of file before quote closed.", "End of line reached before end of quote.",
                            "Beginning of file reached before finding begin quote.", "Token too long."});
    Quenor::FS::getMountSystem().mount(
        String("fuzz"), Quenor::FS::FileSystemRef(new Quenor::Mem::MemFileSystem(String("fuzz:/"))));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    {
        FileStream out;
        if (!out.open(String("fuzz:/input.cs"), Quenor::FS::AccessMode::Write))
            return 0;
        if (size > 0)
            (void)out.write(std::uint32_t(size), data);
    }
    const std::size_t reportsBefore = fuzz::allowedAssertionCount();
    Tokenizer tokenizer;
    tokenizer.setSingleTokens("(){};=:");
    if (!tokenizer.openFile("fuzz:/input.cs"))
        return 0;
    std::size_t steps = 0;
    while (tokenizer.nextToken() && steps++ < size + 1)
        (void)tokenizer.getTokenColumn();
    steps = 0;
    while (tokenizer.previousToken() && steps++ < size + 1)
        (void)tokenizer.getCurrentLine();
    // A report ends the scan it comes from: one for each direction at most.
    if (fuzz::allowedAssertionCount() - reportsBefore > 2)
        std::abort();
    fuzz::reachedReader();
    return 0;
}
