// Ogg Vorbis writer for the music loops.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

#include "music.h"

namespace sound {

namespace {

// libogg hands out a page's header and body as separate buffers; both must go out whole, in this
// order, for the write to count.
bool WritePage(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), f) ==
               static_cast<std::size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), f) == static_cast<std::size_t>(page.body_len);
}

}  // namespace

bool WriteOgg(const std::string& path, const Song& song, std::uint32_t serial) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;

    vorbis_info vi;
    vorbis_info_init(&vi);
    // The encoder's own low-pass for a quality this low would take the top
    // off the cymbals; a score may set it higher.
    bool setUp = vorbis_encode_setup_vbr(&vi, 2, song.rate, static_cast<float>(song.quality)) == 0;
    // The low-pass has to be set between the VBR setup and vorbis_encode_setup_init, which fixes
    // the encoder's settings.
    if (setUp && song.lowpassKhz > 0.0) {
        double khz = song.lowpassKhz;
        setUp = vorbis_encode_ctl(&vi, OV_ECTL_LOWPASS_SET, &khz) == 0;
    }
    if (!setUp || vorbis_encode_setup_init(&vi) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", song.file.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Vorbis wants the three header packets first, in this order, and audio starting on a fresh
    // page, hence the flush. WritePage stands before ok so that a failed write does not stop later
    // pages from being tried.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) ok = WritePage(f, page) && ok;

    const std::size_t frames = song.left.size();
    const std::size_t chunk = 1024;
    std::size_t done = 0;
    bool eos = false;
    // Feeds up to 1024 frames a turn: 2500 frames go in as 1024, 1024 and 452, then a count of 0
    // marks the end. The loop waits for the page flagged as last, not for the end of the input,
    // because the encoder holds samples back. The right channel is read by the left one's length.
    while (!eos) {
        if (done < frames) {
            const std::size_t n = std::min(chunk, frames - done);
            float** in = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                in[0][i] = song.left[done + i];
                in[1][i] = song.right[done + i];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is asked for here, since the bitrate manager takes the block and hands out
            // its packets below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    ok = WritePage(f, page) && ok;
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // The last page carries the exact end granule; make sure it is out.
    while (ogg_stream_flush(&os, &page) != 0) ok = WritePage(f, page) && ok;

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose comes first so the file is closed even when ok is false; it can also report a failure
    // to write buffered data.
    return std::fclose(f) == 0 && ok;
}

}  // namespace sound
