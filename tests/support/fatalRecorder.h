// Answers every Fatal assertion with Ignore for the length of a test and keeps
// the messages, so that designer errors can be asserted and then continued past.
#pragma once

#include <string>
#include <vector>

#include "platform/platformAssert.h"

namespace test
{
class FatalRecorder
{
public:
    FatalRecorder()
    {
        messages().clear();
        PlatformAssert::create();
        PlatformAssert::setResponder(&record);
    }
    ~FatalRecorder()
    {
        PlatformAssert::setResponder(nullptr);
        PlatformAssert::destroy();
        messages().clear();
    }
    FatalRecorder(const FatalRecorder&) = delete;
    FatalRecorder& operator=(const FatalRecorder&) = delete;

    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> recorded;
        return recorded;
    }

private:
    static PlatformAssert::Answer record(PlatformAssert::Buttons, const char*, const char* message)
    {
        messages().emplace_back(message);
        return PlatformAssert::Answer::Ignore;
    }
};
} // namespace test
