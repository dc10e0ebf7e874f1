// The one report of a failed Direct3D 9 call.
#pragma once

#include "core/util/str.h"
#include "shim/d3d9/d3d9.h"

/// Three lines: the error's name, its description and the message (an
/// empty line for a null message).
String d3d9FailureText(HRESULT hr, const char* message);

/// Raises a fatal assertion with the failure text when hr is negative, in
/// every build; returns whether the call succeeded.
bool D3D9Assert(HRESULT hr, const char* message);
