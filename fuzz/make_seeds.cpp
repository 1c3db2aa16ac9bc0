// Writes the fuzzers' starting corpora: small files built in code, and the members of the content
// pack when one is given. Usage: make_seeds OUT_DIR [CONTENT_PACK]
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sync_file.h"
#include "fuzz/sample_files.h"

namespace fs = std::filesystem;

namespace {

// Larger pack members are left out (the music keeps its first bytes): big seeds slow every run.
constexpr size_t MAX_SEED_SIZE = size_t{1} << 20;
// The first 64 KiB that are kept of a member larger than MAX_SEED_SIZE (1 MiB).
constexpr size_t MUSIC_SEED_PREFIX = size_t{64} << 10;

// Set by main before any Put; every seed goes under it.
fs::path outDir;
// Counts Put calls for the final report; failed writes are not detected.
int written = 0;

// Each fuzz target gets its own subdirectory, created on demand, and a seed of the same name is
// overwritten.
void Put(const char* target, const std::string& name, const std::string& bytes) {
  const fs::path dir = outDir / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  ++written;
}

// Layout: the base's length as a little-endian 32-bit number, the base, then the target, which
// takes whatever follows. A 100-byte base gives 4 + 100 bytes before the target.
std::string MorphPair(const std::string& base, const std::string& target) {
  std::string out;
  testsupport::PutLe32(out, uint32_t(base.size()));
  return out + base + target;
}

// The line reader's input: a byte that picks the buffer size, then the text.
std::string Lines(uint8_t sizeByte, const std::string& text) {
  return std::string(1, char(sizeByte)) + text;
}

// Flattens archive paths, "objects/ship.lwo" becoming "pack_objects_ship.lwo"; the prefix keeps
// pack seeds apart from the built ones.
std::string SafeName(std::string name) {
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return "pack_" + name;
}

void PutBuiltSeeds() {
  const std::vector<fuzz::NamedFile> objects = fuzz::SceneObjectFiles();
  for (const auto& [name, bytes] : objects) {
    if (name.ends_with(".lwo")) Put("lwo_fuzz", name, bytes);
  }
  const std::string cube = fuzz::CubeLwo(1.0f);
  Put("morph_fuzz", "cube_pair", MorphPair(cube, fuzz::CubeLwo(2.0f)));
  Put("morph_fuzz", "tiny_pair",
      MorphPair(testsupport::TinyLwo("a.png"), testsupport::TinyLwo("a.png", 0.5f)));
  // Pairs two different meshes, so the target does not match the base.
  Put("morph_fuzz", "mismatch", MorphPair(cube, testsupport::TinyLwo("a.png")));

  Put("motion_fuzz", "walk.mot", fuzz::WalkMotion());
  Put("motion_fuzz", "empty.mot", testsupport::MotionFile({}));
  Put("motion_fuzz", "linear.mot", testsupport::MotionFile({{}, {}}, 2, 0x7FFFFFFF));

  struct PngSeed {
    const char* name;
    int colourType;
  } pngs[] = {{"rgb", PNG_COLOR_TYPE_RGB},   {"rgba", PNG_COLOR_TYPE_RGB_ALPHA},
              {"grey", PNG_COLOR_TYPE_GRAY}, {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA},
              {"palette", PNG_COLOR_TYPE_PALETTE}};
  // Each of the five colour types is written plain and interlaced: ten PNG seeds.
  for (const PngSeed& seed : pngs) {
    Put("png_fuzz", std::string(seed.name) + ".png", fuzz::TexturePng(seed.colourType, false));
    Put("png_fuzz", std::string(seed.name) + "_interlaced.png",
        fuzz::TexturePng(seed.colourType, true));
  }

  for (const auto& [name, text] : fuzz::SceneXmlSeeds()) {
    Put("scene_fuzz", name, text);
    // The same scene text with the largest size byte, 255.
    Put("mem_line_fuzz", name, Lines(255, text));
  }
  // A size byte of 2 against lines ending in CR LF, in a bare LF and in nothing at all.
  Put("mem_line_fuzz", "short_lines", Lines(2, "a\r\n\nbc\r\nlast"));
  Put("sync_fuzz", "built_in", WriteSyncText(BuiltInSync()));
  // Mixes CR LF and LF endings, a comment, a tab separator, an exponent number and track lines
  // with fewer fields.
  Put("sync_fuzz", "small", "# a comment\r\nparts 0 1 2.5 3 4 5 6\ntrack 2 0.5 0.25\ntrack 1\n7e1\t9\ntrack 3\ntrack 4");

  Put("music_fuzz", "tone.wav", fuzz::TinyWav());

  // Archives are built as files and read back.
  const fs::path scratch = outDir / "scratch.zip";
  struct ZipSeed {
    const char* name;
    std::vector<fuzz::NamedFile> files;
    bool deflate;
  } zips[] = {{"objects.zip", objects, true},
              {"stored.zip", {{"a.txt", "stored member"}, {"B.TXT", ""}}, false},
              {"empty.zip", {}, true},
              {"scenes.zip", fuzz::SceneXmlSeeds(), true}};
  // A zip that cannot be built is skipped without a message; every archive reuses the one scratch
  // path, which is removed once after the loop.
  for (const ZipSeed& zip : zips) {
    if (!fuzz::WriteZipFile(scratch.string(), zip.files, zip.deflate)) continue;
    std::ifstream in(scratch, std::ios::binary);
    Put("archive_fuzz", zip.name,
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  fs::remove(scratch);
}

// Sorts the pack's members to the fuzzers by what they hold, not by their names.
void PutPackSeeds(const char* packPath) {
  unzFile zip = unzOpen(packPath);
  if (zip == nullptr) {
    std::fprintf(stderr, "make_seeds: %s is not a zip archive; built seeds only\n", packPath);
    return;
  }
  std::vector<std::string> objects;
  // Stops at the first member whose information cannot be read.
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char name[256] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      break;
    }
    const bool big = info.uncompressed_size > MAX_SEED_SIZE;
    // An empty member gets no buffer and no read call below.
    std::string bytes(big ? MUSIC_SEED_PREFIX : size_t(info.uncompressed_size), '\0');
    if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
    const int got = bytes.empty() ? 0 : unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
    unzCloseCurrentFile(zip);
    // A negative result is a read error and skips the member; otherwise got is the number of bytes
    // read.
    if (got < 0) continue;
    bytes.resize(size_t(got));
    const std::string seed = SafeName(name);
    // An LWO2 object is recognised by its IFF header: "FORM" at offset 0 and "LWO2" at offset 8.
    const bool lwo = bytes.size() >= 12 && bytes.compare(0, 4, "FORM") == 0 &&
                     bytes.compare(8, 4, "LWO2") == 0;
    // Large objects, motions and PNG pictures are dropped; any other large member goes to the
    // music fuzzer as its first 64 KiB.
    if (big) {
      if (!lwo && bytes.compare(0, 4, "QMOT") != 0 && bytes.compare(0, 4, "\x89PNG") != 0) {
        Put("music_fuzz", seed, bytes);
      }
    } else if (lwo) {
      Put("lwo_fuzz", seed, bytes);
      // At most eight objects are kept for the morph pairs below.
      if (objects.size() < 8) objects.push_back(bytes);
    } else if (bytes.compare(0, 4, "QMOT") == 0) {
      Put("motion_fuzz", seed, bytes);
    } else if (bytes.compare(0, 4, "\x89PNG") == 0) {
      Put("png_fuzz", seed, bytes);
    } else if (bytes.find('<') != std::string::npos && bytes.find('>') != std::string::npos) {
      Put("scene_fuzz", seed, bytes);
      Put("mem_line_fuzz", seed, Lines(255, bytes));
    } else {
      Put("music_fuzz", seed, bytes);
    }
  }
  unzClose(zip);
  // Each pack object paired with itself is a sound morph.
  for (size_t i = 0; i < objects.size(); ++i) {
    Put("morph_fuzz", "pack_pair" + std::to_string(i), MorphPair(objects[i], objects[i]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with status 2; the content pack is optional.
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR [CONTENT_PACK]\n", argv[0]);
    return 2;
  }
  outDir = argv[1];
  PutBuiltSeeds();
  // Built seeds come first; the "pack_" prefix keeps pack seeds from overwriting them.
  if (argc == 3) PutPackSeeds(argv[2]);
  std::printf("make_seeds: %d seed files in %s\n", written, argv[1]);
  return 0;
}
