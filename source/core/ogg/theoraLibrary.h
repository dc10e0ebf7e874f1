// The Theora decoder's functions (and the stream-description ones the
// encoder shares), from the codec's library loaded the first time a video is
// read or recorded: a start then loads neither it nor the drawing library it
// brings along.
#pragma once

#include <theora/theoradec.h>

struct TheoraDecodeApi
{
    decltype(&th_info_init) infoInit = nullptr;
    decltype(&th_info_clear) infoClear = nullptr;
    decltype(&th_comment_init) commentInit = nullptr;
    decltype(&th_comment_clear) commentClear = nullptr;
    decltype(&th_granule_time) granuleTime = nullptr;
    decltype(&th_decode_headerin) decodeHeaderin = nullptr;
    decltype(&th_decode_alloc) decodeAlloc = nullptr;
    decltype(&th_decode_free) decodeFree = nullptr;
    decltype(&th_setup_free) setupFree = nullptr;
    decltype(&th_decode_packetin) decodePacketin = nullptr;
    decltype(&th_decode_ycbcr_out) decodeYcbcrOut = nullptr;
};

/// The functions, loaded on the first call (any thread); null, with an
/// error line the first time, when the library or one of them is missing.
const TheoraDecodeApi* theoraDecodeApi();
