// The content pack: generated the same twice, holding every file the parts and scenes name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/content/content_archive.h"

namespace ct = content_test;

namespace {

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ContentPack, GeneratingTwiceGivesTheSameBytes) {
  ASSERT_TRUE(std::filesystem::exists(ct::GeneratorPath())) << "qvcontent is built by the default target";
  const auto dir = std::filesystem::temp_directory_path() / ("qvcontent_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string a = (dir / "a.avi").string(), b = (dir / "b.avi").string();
  ASSERT_EQ(std::system((ct::GeneratorPath() + " " + a + " >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system((ct::GeneratorPath() + " " + b + " >/dev/null").c_str()), 0);
  const std::vector<char> first = FileBytes(a), second = FileBytes(b);
  EXPECT_GT(first.size(), 1000000u);
  EXPECT_TRUE(first == second) << "two runs of the generator wrote different archives";
  // The archive of the build came from the same program.
  EXPECT_TRUE(first == FileBytes(ct::BuiltArchivePath()));
  std::filesystem::remove_all(dir);
}

TEST(ContentPack, GeneratorRefusesAMissingOrUnwritablePath) {
  ASSERT_TRUE(std::filesystem::exists(ct::GeneratorPath()));
  EXPECT_NE(std::system((ct::GeneratorPath() + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((ct::GeneratorPath() + " /nonexistent-dir/x.avi >/dev/null 2>&1").c_str()), 0);
}

TEST(ContentPack, HoldsEveryFileThePartsName) {
  const auto& pack = ct::Pack();
  ASSERT_FALSE(pack.empty()) << "no archive at " << ct::BuiltArchivePath();
  for (const std::string& name : ct::FilesNamedByParts()) {
    const auto it = pack.find(name);
    ASSERT_NE(it, pack.end()) << name;
    EXPECT_FALSE(it->second.empty()) << name;
  }
}

TEST(ContentPack, HoldsEveryFileTheScenesName) {
  const auto& pack = ct::Pack();
  ASSERT_FALSE(pack.empty());
  int referenced = 0;
  for (const auto& [name, bytes] : pack) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".xml") continue;
    std::string error;
    for (const ct::XmlElement& e : ct::ParseScene(bytes, error)) {
      for (const char* key : {"filename", "morphfile", "motion"}) {
        const std::string* file = e.Find(key);
        // The image element's file name is read and not used by the loader.
        if (!file || e.name == "image") continue;
        ++referenced;
        EXPECT_TRUE(pack.count(*file)) << name << " names " << *file;
      }
    }
  }
  EXPECT_GT(referenced, 20);
}

TEST(ContentPack, MembersFitTheLoadersNameField) {
  // Chunk and texture names keep at most 19 characters.
  for (const auto& [name, bytes] : ct::Pack()) EXPECT_LE(name.size(), 19u) << name;
}

}  // namespace
