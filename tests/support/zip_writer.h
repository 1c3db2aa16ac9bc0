// Test helper: a zip archive of members given in memory, written with minizip's writer.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace testsupport {

struct ZipMember {
  std::string name;
  std::string bytes;
  bool deflate = true;  // else stored
};

// Fails the test when minizip refuses.
inline void WriteZip(const std::string& path, const std::vector<ZipMember>& members) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipMember& m : members) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  m.deflate ? Z_DEFLATED : 0, m.deflate ? 6 : 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, m.bytes.data(), static_cast<unsigned>(m.bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace testsupport
