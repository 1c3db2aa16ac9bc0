// The music through libvorbis' encoder into Ogg pages: three header packets flushed on pages of
// their own, then the audio in blocks, the last page marked as the end of the stream.
#include "content/ogg_vorbis.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {

// Samples handed to the encoder at a time.
constexpr int CHUNK_FRAMES = 4096;

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& interleaved, int rate) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, rate, OGG_QUALITY) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "TITLE", "qv2");
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, OGG_STREAM_SERIAL);

  ogg_packet identification, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
  ogg_stream_packetin(&stream, &identification);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  // The audio begins on a fresh page, as decoders expect.
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  const size_t frames = interleaved.size() / 2;
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    const int count = int(std::min<size_t>(CHUNK_FRAMES, frames - done));
    if (count == 0) {
      // No more samples: the encoder finishes the last block and marks the end of the stream.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int i = 0; i < count; ++i) {
        buffer[0][i] = float(interleaved[2 * (done + size_t(i))]) / 32768.0f;
        buffer[1][i] = float(interleaved[2 * (done + size_t(i)) + 1]) / 32768.0f;
      }
      vorbis_analysis_wrote(&dsp, count);
      done += size_t(count);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page) != 0) ended = true;
        }
      }
    }
    // The end-of-stream page may still wait in the stream when the encoder had nothing left.
    if (count == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
      ended = true;
    }
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}
