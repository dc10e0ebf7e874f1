// Assertions met by a fuzz target's input. Bad outside bytes must never
// reach an assertion: the target fails on one, as a debug build's Abort
// would end the program. A reader whose failure is itself such a report
// (the tokenizer's quote errors) lets those messages through, and those
// alone, counted.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platformAssert.h"

namespace fuzz
{
/// The starts of the messages the input may raise.
inline std::vector<std::string>& allowedAssertions()
{
    static std::vector<std::string> allowed;
    return allowed;
}

/// Allowed reports seen in this process.
inline std::size_t& allowedAssertionCount()
{
    static std::size_t count = 0;
    return count;
}

inline PlatformAssert::Answer answerAssertion(PlatformAssert::Buttons, const char* title, const char* message)
{
    const char* text = message ? message : "";
    for (const std::string& allowed : allowedAssertions())
        if (std::strncmp(text, allowed.c_str(), allowed.size()) == 0)
        {
            ++allowedAssertionCount();
            return PlatformAssert::Answer::Ignore;
        }
    std::fprintf(stderr, "The input reached an assertion: %s %s\n", title ? title : "", text);
    std::abort();
}

/// Installs the answer; allowed lists the messages the reader may raise.
inline void failOnAssertions(std::vector<std::string> allowed = {})
{
    allowedAssertions() = std::move(allowed);
    PlatformAssert::create();
    PlatformAssert::setResponder(&answerAssertion);
}
} // namespace fuzz
