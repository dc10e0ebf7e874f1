// SDL's whole interface, as the shim's window, input, audio and GL code and
// their tests use it, without the compiler's vector intrinsics that SDL's
// CPU-feature header otherwise pulls into every includer (tens of thousands
// of lines per file; nothing here calls them). Include SDL through this
// header so that no file in the same unity batch brings them back first.
#pragma once

#define SDL_DISABLE_IMMINTRIN_H
#define SDL_DISABLE_MMINTRIN_H
#define SDL_DISABLE_XMMINTRIN_H
#define SDL_DISABLE_EMMINTRIN_H
#define SDL_DISABLE_PMMINTRIN_H
#include <SDL.h>
