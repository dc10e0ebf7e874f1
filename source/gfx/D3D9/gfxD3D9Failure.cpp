#include "gfx/D3D9/gfxD3D9Failure.h"

#include "platform/platformAssert.h"
#include "shim/d3d9/dxerr.h"

String d3d9FailureText(HRESULT hr, const char* message)
{
    return String::format("%s\n%s\n%s", DXGetErrorStringA(hr), DXGetErrorDescriptionA(hr),
                          message ? message : "");
}

bool D3D9Assert(HRESULT hr, const char* message)
{
    if (SUCCEEDED(hr))
        return true;
    // A kind that every build checks: a device call can fail for reasons
    // outside the program (a lost device, a driver's refusal, memory).
    const String text = d3d9FailureText(hr, message);
    QUENOR_ASSERT_ISV(false, text.c_str());
    return false;
}
