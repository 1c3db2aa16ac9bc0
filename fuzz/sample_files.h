// Small sound files of every kind the show loads, built in code: seeds for the fuzzers and the
// archive of objects that the scene fuzzer's XML refers to.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/lwo2_writer.h"
#include "tests/support/motion_file.h"
#include "tests/support/png_writer.h"

namespace fuzz {

using NamedFile = std::pair<std::string, std::string>;  // name, bytes

// Copies the writer's byte vector into a std::string, the byte form every NamedFile uses.
inline std::string AsString(const testsupport::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A cube of 8 points and 12 triangles in two surfaces, with a UV map, a lightmap map and an
// image clip; scale moves every point, so two scales make a base and its morph target.
inline std::string CubeLwo(float scale) {
  // Point i takes its x, y and z signs from bits 0, 1 and 2 of i, so i = 5 (binary 101) gives
  // (+scale, -scale, +scale) and the eight indices cover each corner once.
  std::vector<testsupport::Point> points;
  for (int i = 0; i < 8; ++i) {
    points.push_back({(i & 1 ? 1.0f : -1.0f) * scale, (i & 2 ? 1.0f : -1.0f) * scale,
                      (i & 4 ? 1.0f : -1.0f) * scale});
  }
  // Each pair of triangles closes one face over that corner numbering: 0..3 share z = -1, 4..7
  // share z = +1, and the later pairs cover y = -1, y = +1, x = -1 and x = +1 in turn.
  const std::vector<std::array<int, 3>> triangles = {
      {0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
      {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
  // The uv map puts corner i at (bit 0, bit 1) of i, so corner 3 sits at (1, 1); the lightmap
  // spreads corners along u as i / 8 at a fixed v of 0.5, so corner 4 sits at (0.5, 0.5).
  std::vector<testsupport::UvEntry> uv, light;
  for (int i = 0; i < 8; ++i) {
    uv.push_back({i, float(i & 1), float((i >> 1) & 1)});
    light.push_back({i, float(i) / 8.0f, 0.5f});
  }
  // Triangles 0..5 take tag 0 and 6..11 take tag 1, indices into the two names given to Tags, so
  // each surface covers three faces.
  std::vector<int> tags(12, 0);
  for (int t = 6; t < 12; ++t) tags[size_t(t)] = 1;
  // The 1 passed to Clip is the same number the Skin surface receives along with the "uv" map
  // name; Metal is given neither.
  testsupport::Lwo2Writer writer;
  writer.Tags({"Skin", "Metal"})
      .Layer(0)
      .Points(points)
      .UvMap("uv", uv)
      .UvMap("Lightmap", light)
      .Triangles(triangles)
      .PolygonTags(tags)
      .Clip(1, "Images/tex.png")
      .Surface("Skin", "uv", 1)
      .Surface("Metal");
  return AsString(writer.Build());
}

// Builds a 4 x 3 PNG of the given libpng colour type; channels is the bytes per pixel each row
// needs: 3 for RGB by default, 4 with alpha, 1 for grey, 2 for grey with alpha, 1 palette index.
inline std::string TexturePng(int colourType, bool interlaced) {
  testsupport::PngLayout layout;
  layout.width = 4;
  layout.height = 3;
  layout.colourType = colourType;
  layout.interlaced = interlaced;
  int channels = 3;
  if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  if (colourType == PNG_COLOR_TYPE_GRAY) channels = 1;
  if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    channels = 1;
    // Four palette entries but only three transparency values; under PNG rules the fourth entry
    // stays opaque.
    layout.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    layout.paletteAlpha = {255, 128, 0};
  }
  for (int y = 0; y < layout.height; ++y) {
    std::string row;
    // Palette rows hold (x + y) % 4, always an index into the four entries; other types keep the
    // low byte of x * 37 + y * 11, e.g. x = 11, y = 2 gives 429, stored as 173.
    for (int x = 0; x < layout.width * channels; ++x) {
      row.push_back(char(colourType == PNG_COLOR_TYPE_PALETTE ? (x + y) % 4 : x * 37 + y * 11));
    }
    layout.rows.push_back(row);
  }
  return testsupport::WritePng(layout);
}

// Three records at times 0, 15 and 30, with position[0] stepping 0, 1, 2 and rotation[1] stepping
// 0, 45, 90; every record has scale 1 on all components, tension[0] 0.5 and bias[1] -0.5.
inline std::string WalkMotion() {
  std::vector<testsupport::MotionRecord> records(3);
  for (int i = 0; i < 3; ++i) {
    records[size_t(i)].time = i * 15;
    records[size_t(i)].position[0] = float(i);
    records[size_t(i)].rotation[1] = 45.0f * float(i);
    for (float& s : records[size_t(i)].scale) s = 1.0f;
    records[size_t(i)].tension[0] = 0.5f;
    records[size_t(i)].bias[1] = -0.5f;
  }
  return testsupport::MotionFile(records);
}

// A one-second 8-bit mono WAV at 8 kHz: a square wave.
inline std::string TinyWav() {
  // The RIFF size 36 + samples counts "WAVE" (4), the fmt chunk with its header (24) and the data
  // header (8) before the samples; both 8000s after the format are sample rate and byte rate,
  // equal because a mono 8-bit sample is one byte.
  const uint32_t samples = 8000;
  std::string out = "RIFF";
  testsupport::PutLe32(out, 36 + samples);
  out += "WAVEfmt ";
  testsupport::PutLe32(out, 16);
  out += std::string("\x01\x00\x01\x00", 4);  // PCM, mono
  testsupport::PutLe32(out, 8000);
  testsupport::PutLe32(out, 8000);
  out += std::string("\x01\x00\x08\x00", 4);  // block align 1, 8 bits
  out += "data";
  testsupport::PutLe32(out, samples);
  // Runs of 20 samples alternate between 0x40 and 0xC0 on either side of the 8-bit midpoint 0x80,
  // so one period is 40 samples: 200 Hz at 8 kHz.
  for (uint32_t i = 0; i < samples; ++i) out.push_back(char((i / 20) % 2 ? 0xC0 : 0x40));
  return out;
}

// The files the scene seeds name; the scene fuzzer packs them into its archive.
inline std::vector<NamedFile> SceneObjectFiles() {
  // cube_morph.lwo is the same cube at twice the scale, so its eight points match cube.lwo's one
  // to one for use as a morph target.
  return {{"cube.lwo", CubeLwo(1.0f)},
          {"cube_morph.lwo", CubeLwo(2.0f)},
          {"tiny.lwo", testsupport::TinyLwo("tex.png")},
          {"walk.mot", WalkMotion()},
          {"tex.png", TexturePng(PNG_COLOR_TYPE_RGB_ALPHA, false)}};
}

// full.xml uses CRLF line ends; broken.xml names a mesh that no element creates and leaves scene
// open; zfile.xml names other.zip, which SceneObjectFiles does not include.
inline std::vector<NamedFile> SceneXmlSeeds() {
  return {
      {"full.xml",
       "<scene fps=\"25\">\r\n"
       "<loadlwo name=\"cube\" filename=\"cube.lwo\" morphfile=\"cube_morph.lwo\" lightmap=\"1\"/>\r\n"
       "<loadlwo filename=\"tiny.lwo\"/>\r\n"
       "<loadtexture filename=\"tex.png\"/>\r\n"
       "<CreateSphere name=\"ball\" radius=\"2.5\" slices=\"8\"/>\r\n"
       "<camera>\r\n"
       "<key time=\"0\" pos_x=\"0\" pos_y=\"1\" pos_z=\"-10\" fov=\"40\"/>\r\n"
       "<key time=\"2\" pos_z=\"-5\" fov=\"20\" fcurve=\"1\" curve=\"0\"/>\r\n"
       "</camera>\r\n"
       "<object name=\"walker\" mesh=\"cube\" motion=\"walk.mot\" start=\"0\" end=\"5\"/>\r\n"
       "<object name=\"o2\" mesh=\"ball\">\r\n"
       "<key time=\"0\" pos_x=\"1\" rot_y=\"30\" scale_x=\"1\" scale_y=\"1\" scale_z=\"1\" alpha=\"0.5\""
       " curve=\"1\" tension=\"0.5\" continuity=\"-0.5\" bias=\"0.25\"/>\r\n"
       "<key time=\"1.5\" pos_x=\"-1\" pcurve=\"0\" rcurve=\"1\" acurve=\"0\" alpha=\"1\"/>\r\n"
       "<image name=\"sprite\" filename=\"tex.png\" motion=\"walk.mot\" start=\"1\" end=\"9\"/>\r\n"
       "</object>\r\n"
       "<object name=\"t\" mesh=\"tiny\"/>\r\n"
       "</scene>\r\n"},
      {"two_scenes.xml",
       "<demo>\n<scene>\n<CreateSphere name=\"a\" radius=\"1\" slices=\"3\"/>\n"
       "<object name=\"x\" mesh=\"a\"><key time=\"0.5\" pos_z=\"3\"/></object>\n</scene>\n"
       "<newscene fps=\"60\">\n<CreateSphere name=\"b\" radius=\"1\" slices=\"5\"/>\n"
       "<object name=\"y\" mesh=\"b\"/>\n<camera motion=\"walk.mot\"/>\n</newscene>\n</demo>\n"},
      {"broken.xml", "<scene>\n<object name=\"o\" mesh=\"nothing\"/>\n"},
      {"zfile.xml", "<scene>\n<zfile filename=\"other.zip\"/>\n</scene>"},
  };
}

// A zip of the given files; returns false when the writer refused.
inline bool WriteZipFile(const std::string& path, const std::vector<NamedFile>& files,
                         bool deflate = true) {
  // APPEND_STATUS_CREATE starts a new archive at path; a null handle means it could not be opened.
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  // Once ok is false, the && chains skip every later call for the rest of the files, yet zipClose
  // still runs so the handle is released; the result is true only if closing and every step
  // succeeded.
  bool ok = true;
  for (const NamedFile& file : files) {
    zip_fileinfo info{};
    // The zero-filled zip_fileinfo leaves date and attributes at zero; method 0 with level 0
    // stores the bytes uncompressed.
    ok = ok && zipOpenNewFileInZip(zip, file.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   deflate ? Z_DEFLATED : 0, deflate ? 6 : 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, file.second.data(), unsigned(file.second.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace fuzz
