// Tests of the music's lookup: a maker's own "qv2.wav" wherever it is found before the pack's
// "qv2.ogg", each name on disk before the archive, and nothing found as a silent show.
#include "app/music_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/data_archive.h"
#include "platform/music.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

struct Place {
  const char* path;  // "do0z.avi:NAME" for a member of the archive
  const char* bytes;
};

TEST(MusicFile, AWavAnywhereComesBeforeTheOggAndEachNameOnDiskBeforeTheArchive) {
  struct Case {
    const char* what;
    std::vector<Place> files;
    const char* name;   // the name the music is found by
    const char* bytes;  // "" for none
  } cases[] = {
      {"the pack alone: its Ogg", {{"do0z.avi:qv2.ogg", "pack-ogg"}}, "qv2.ogg", "pack-ogg"},
      {"a maker's WAV beside the program over the pack's Ogg",
       {{"do0z.avi:qv2.ogg", "pack-ogg"}, {"qv2.wav", "disk-wav"}}, "qv2.wav", "disk-wav"},
      {"a maker's WAV under data/ over the pack's Ogg",
       {{"do0z.avi:qv2.ogg", "pack-ogg"}, {"data/qv2.wav", "data-wav"}}, "qv2.wav", "data-wav"},
      {"an Ogg on disk over the pack's Ogg", {{"do0z.avi:qv2.ogg", "pack-ogg"}, {"qv2.ogg", "disk-ogg"}},
       "qv2.ogg", "disk-ogg"},
      {"an older pack's WAV over an Ogg on disk", {{"do0z.avi:qv2.wav", "pack-wav"}, {"qv2.ogg", "disk-ogg"}},
       "qv2.wav", "pack-wav"},
      {"neither name anywhere: no music", {{"do0z.avi:bk.png", "picture"}}, "qv2.wav", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder folder;
    folder.Enter();
    fs::create_directory("data");
    std::vector<testsupport::ZipMember> members;
    for (const Place& place : c.files) {
      const std::string path = place.path;
      if (path.rfind("do0z.avi:", 0) == 0) {
        members.push_back({path.substr(9), place.bytes});
      } else {
        folder.Write(path, place.bytes);
      }
    }
    testsupport::WriteZip("do0z.avi", members);
    ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
    testing::internal::CaptureStdout();
    MemChunk music = ReadMusicFile();
    const std::string name = music.name;
    const std::string bytes(reinterpret_cast<const char*>(music.data.get()), size_t(music.size));
    // Without music the show starts none and runs silent (no device is opened here either way).
    MusicSetAudioEnabled(false);
    const int started = MusicStart(std::move(music));
    MusicReset();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(started, bytes.empty() ? 0 : 1);
    // Only a music found nowhere is reported missing, under the first name.
    EXPECT_EQ(out.find("not found") != std::string::npos, bytes.empty()) << out;
    DataArchiveReset();
  }
}

TEST(MusicFile, KnowsBothNamesAndNoOther) {
  for (const char* name : {"qv2.wav", "qv2.ogg"}) EXPECT_TRUE(IsMusicFileName(name)) << name;
  for (const char* name : {"qv2.mp3", "QV2.WAV", "data/qv2.wav", "qv2", ""}) EXPECT_FALSE(IsMusicFileName(name)) << name;
}

}  // namespace
