// Names and descriptions of the HRESULT codes the Direct3D 9 layer returns,
// for failure reports.
#pragma once

#include "shim/d3d9/d3d9.h"

/// The code's symbolic name ("D3DERR_INVALIDCALL"); an unknown code gives
/// its hexadecimal form in a buffer that the next call on the thread reuses.
const char* DXGetErrorStringA(HRESULT hr);
/// One sentence about the code; "Unknown error." for an unknown one.
const char* DXGetErrorDescriptionA(HRESULT hr);
