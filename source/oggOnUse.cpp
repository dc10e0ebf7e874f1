// The program's side of the Ogg container and Vorbis codec libraries: the
// program does not link them, so that a start that plays and reads no Ogg
// file (a plain script) does not load the three of them. Each is loaded the
// first time the engine calls one of its functions (an Ogg Vorbis sound, an
// Ogg video, a video capture), and each function below hands its call to the
// library's own. The tests and benchmarks link them through the engine
// library.
#include <ogg/ogg.h>
#include <vorbis/codec.h>
// The header's own file callbacks are static data the program never uses.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "libraryOnUse.h"

namespace
{
// Defines functions with the names and C signatures of the Ogg and Vorbis libraries, so that
// engine calls to them link here instead of against the libraries. Each body names one of the
// three libraries below and the function wanted, and passes its arguments and result through
// unchanged. No stream state is kept here: it stays in the structures the caller hands in, and the
// libraries' own rules on order and ownership still hold. A library function the engine starts to
// use needs a definition here too, with the constant of the library that really contains it.
constexpr const char* kOgg = "libogg.so.0";
// The number after .so is the library's binary interface version. It has to fit the headers
// included above, since the structures are laid out by those headers and then filled in by the
// library.
constexpr const char* kVorbis = "libvorbis.so.0";
// This library is itself built on libvorbis and libogg, so using an ov_ function brings those two
// in as well.
constexpr const char* kVorbisFile = "libvorbisfile.so.3";
} // namespace

// ---- libogg

extern "C" int ogg_page_bos(const ogg_page* og)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_page_bos)(og);
}

extern "C" ogg_int64_t ogg_page_granulepos(const ogg_page* og)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_page_granulepos)(og);
}

extern "C" int ogg_page_serialno(const ogg_page* og)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_page_serialno)(og);
}

// Frees what the stream state holds inside, not the structure itself, which stays the caller's. It
// pairs with ogg_stream_init.
extern "C" int ogg_stream_clear(ogg_stream_state* os)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_stream_clear)(os);
}

// Forces out a page even when little data is waiting, whereas ogg_stream_pageout waits until a
// page is worth filling. An encoder needs this after the headers and at the end of a stream.
extern "C" int ogg_stream_flush(ogg_stream_state* os, ogg_page* og)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_stream_flush)(os, og);
}

extern "C" int ogg_stream_init(ogg_stream_state* os, int serialno)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_stream_init)(os, serialno);
}

extern "C" int ogg_stream_packetin(ogg_stream_state* os, ogg_packet* op)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_stream_packetin)(os, op);
}

// The packet handed out points into the stream state's memory, so it has to be used before the
// next page goes in.
extern "C" int ogg_stream_packetout(ogg_stream_state* os, ogg_packet* op)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_stream_packetout)(os, op);
}

extern "C" int ogg_stream_pagein(ogg_stream_state* os, ogg_page* og)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_stream_pagein)(os, og);
}

extern "C" int ogg_stream_pageout(ogg_stream_state* os, ogg_page* og)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_stream_pageout)(os, og);
}

extern "C" int ogg_stream_reset_serialno(ogg_stream_state* os, int serialno)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_stream_reset_serialno)(os, serialno);
}

// The pointer returned belongs to the sync state. The caller fills it and then reports through
// ogg_sync_wrote how many bytes really arrived, which may be fewer than size; another call may
// move the buffer.
extern "C" char* ogg_sync_buffer(ogg_sync_state* oy, long size)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_sync_buffer)(oy, size);
}

extern "C" int ogg_sync_clear(ogg_sync_state* oy)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_sync_clear)(oy);
}

extern "C" int ogg_sync_init(ogg_sync_state* oy)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_sync_init)(oy);
}

// The result has three outcomes: 1 for a page, 0 when more data is needed and negative when bytes
// were skipped to find a page again. Treating it as a plain bool would mix up the first and the
// last.
extern "C" int ogg_sync_pageout(ogg_sync_state* oy, ogg_page* og)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_sync_pageout)(oy, og);
}

extern "C" int ogg_sync_wrote(ogg_sync_state* oy, long bytes)
{
    return QUENOR_ON_USE_BIND(kOgg, ogg_sync_wrote)(oy, bytes);
}

// ---- libvorbis

extern "C" int vorbis_block_clear(vorbis_block* vb)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_block_clear)(vb);
}

// The block is tied to the decoder state v, so v must be initialised first and the block cleared
// before v is.
extern "C" int vorbis_block_init(vorbis_dsp_state* v, vorbis_block* vb)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_block_init)(v, vb);
}

extern "C" void vorbis_comment_clear(vorbis_comment* vc)
{
    // The void functions pass on no result, so the call stands without a return.
    QUENOR_ON_USE_BIND(kVorbis, vorbis_comment_clear)(vc);
}

extern "C" void vorbis_comment_init(vorbis_comment* vc)
{
    QUENOR_ON_USE_BIND(kVorbis, vorbis_comment_init)(vc);
}

extern "C" void vorbis_dsp_clear(vorbis_dsp_state* v)
{
    QUENOR_ON_USE_BIND(kVorbis, vorbis_dsp_clear)(v);
}

extern "C" void vorbis_info_clear(vorbis_info* vi)
{
    QUENOR_ON_USE_BIND(kVorbis, vorbis_info_clear)(vi);
}

extern "C" void vorbis_info_init(vorbis_info* vi)
{
    QUENOR_ON_USE_BIND(kVorbis, vorbis_info_init)(vi);
}

extern "C" long vorbis_packet_blocksize(vorbis_info* vi, ogg_packet* op)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_packet_blocksize)(vi, op);
}

// Decodes one packet into the block only; vorbis_synthesis_blockin then has to add the block to
// the decoder state before samples can be fetched.
extern "C" int vorbis_synthesis(vorbis_block* vb, ogg_packet* op)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_synthesis)(vb, op);
}

extern "C" int vorbis_synthesis_blockin(vorbis_dsp_state* v, vorbis_block* vb)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_synthesis_blockin)(v, vb);
}

// Called once for each of the three Vorbis header packets, in order, before vorbis_synthesis_init
// can use vi.
extern "C" int vorbis_synthesis_headerin(vorbis_info* vi, vorbis_comment* vc, ogg_packet* op)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_synthesis_headerin)(vi, vc, op);
}

extern "C" int vorbis_synthesis_init(vorbis_dsp_state* v, vorbis_info* vi)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_synthesis_init)(v, vi);
}

// Reports the samples that are ready without using them up. Until vorbis_synthesis_read says how
// many were taken, the same ones are offered again.
extern "C" int vorbis_synthesis_pcmout(vorbis_dsp_state* v, float*** pcm)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_synthesis_pcmout)(v, pcm);
}

extern "C" int vorbis_synthesis_read(vorbis_dsp_state* v, int samples)
{
    return QUENOR_ON_USE_BIND(kVorbis, vorbis_synthesis_read)(v, samples);
}

// ---- libvorbisfile

extern "C" int ov_clear(OggVorbis_File* vf)
{
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_clear)(vf);
}

extern "C" vorbis_info* ov_info(OggVorbis_File* vf, int link)
{
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_info)(vf, link);
}

extern "C" int ov_open_callbacks(void* datasource, OggVorbis_File* vf, const char* initial, long ibytes,
                                 ov_callbacks callbacks)
{
    // The callbacks structure goes by value, but datasource is only a pointer and has to stay
    // valid until ov_clear.
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_open_callbacks)(datasource, vf, initial, ibytes, callbacks);
}

extern "C" int ov_pcm_seek(OggVorbis_File* vf, ogg_int64_t pos)
{
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_pcm_seek)(vf, pos);
}

// Lands on a page boundary at or before pos, which is quicker than the sample-exact ov_pcm_seek.
extern "C" int ov_pcm_seek_page(OggVorbis_File* vf, ogg_int64_t pos)
{
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_pcm_seek_page)(vf, pos);
}

extern "C" ogg_int64_t ov_pcm_tell(OggVorbis_File* vf)
{
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_pcm_tell)(vf);
}

extern "C" ogg_int64_t ov_pcm_total(OggVorbis_File* vf, int i)
{
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_pcm_total)(vf, i);
}

extern "C" long ov_read(OggVorbis_File* vf, char* buffer, int length, int bigendianp, int word, int sgned,
                        int* bitstream)
{
    // May return fewer bytes than length even in mid-file, so the caller has to loop; 0 is the end
    // and a negative number an error.
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_read)(vf, buffer, length, bigendianp, word, sgned, bitstream);
}

extern "C" long ov_seekable(OggVorbis_File* vf)
{
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_seekable)(vf);
}

extern "C" long ov_streams(OggVorbis_File* vf)
{
    return QUENOR_ON_USE_BIND(kVorbisFile, ov_streams)(vf);
}
