// Binding the Theora decoder's library on first use.
#include "core/ogg/theoraLibrary.h"

#include "core/log/log.h"
#include "platform/platformLibrary.h"

#include <type_traits>

const TheoraDecodeApi* theoraDecodeApi()
{
    // The lambda runs once, while other threads calling in wait for it. A null result is kept as
    // well, so a failed load is not tried again.
    static const TheoraDecodeApi* const api = []() -> const TheoraDecodeApi*
    {
        // Static, because the returned pointer refers to it for the rest of the program.
        static TheoraDecodeApi bound;
        // Its symbols shared: the encoder's library uses them without naming it.
        DLibrary* library = Platform::systemLibrary("libtheoradec.so.1", true);
        // The type to bind comes from the table's field; the reference has to be stripped to get
        // the plain function pointer type. The compiler can't check that a name belongs to its
        // field.
        const auto bind = [library](auto& function, const char* name)
        { function = Platform::bindFunction<std::remove_reference_t<decltype(function)>>(library, name); };
        bind(bound.infoInit, "th_info_init");
        bind(bound.infoClear, "th_info_clear");
        bind(bound.commentInit, "th_comment_init");
        bind(bound.commentClear, "th_comment_clear");
        bind(bound.granuleTime, "th_granule_time");
        bind(bound.decodeHeaderin, "th_decode_headerin");
        bind(bound.decodeAlloc, "th_decode_alloc");
        bind(bound.decodeFree, "th_decode_free");
        bind(bound.setupFree, "th_setup_free");
        bind(bound.decodePacketin, "th_decode_packetin");
        bind(bound.decodeYcbcrOut, "th_decode_ycbcr_out");
        // All or nothing: a caller that gets the table may call every function in it without
        // testing for null.
        const bool complete = bound.infoInit && bound.infoClear && bound.commentInit && bound.commentClear &&
                              bound.granuleTime && bound.decodeHeaderin && bound.decodeAlloc &&
                              bound.decodeFree && bound.setupFree && bound.decodePacketin &&
                              bound.decodeYcbcrOut;
        if (!complete)
            Log::errorLine("Theora - the video codec's library (libtheoradec.so.1) is not available");
        return complete ? &bound : nullptr;
    }();
    return api;
}
