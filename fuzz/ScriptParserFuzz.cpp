// Parses arbitrary bytes as a script: any input must end in a tree or a
// reported error, never a crash, hang or runaway allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/compiler/ast.h"
#include "console/compiler/scriptLexer.h"
#include "console/compiler/scriptParser.h"
#include "fuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The scanner reads a terminated text; the copy supplies the terminator
    // while the length still covers any NUL bytes of the input.
    const std::string text(reinterpret_cast<const char*>(data), size);
    freeCompilerArena();
    clearParseResults();
    setScanBuffer(text.c_str(), text.size(), "fuzz.cs");
    restartScanner();
    (void)parseScript();
    clearParseResults();
    freeCompilerArena();
    fuzz::reachedReader();
    return 0;
}
