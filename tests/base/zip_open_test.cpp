// Tests of opening a zip archive: regular files only, and never waiting for a FIFO or a device.
#include "base/zip_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/time_limit.h"
#include "tests/support/zip_writer.h"

namespace {

const char* FaultName(ZipOpenFault fault) {
  switch (fault) {
    case ZipOpenFault::NONE: return "none";
    case ZipOpenFault::MISSING: return "missing";
    case ZipOpenFault::NOT_REGULAR: return "not regular";
    case ZipOpenFault::NOT_ZIP: return "not zip";
  }
  return "?";
}

}  // namespace

// Whatever the name holds, OpenZip answers at once and says why there is no archive. The opens
// run in a child process, so that one that waits fails the test instead of hanging it.
TEST(ZipOpen, TakesOnlyRegularFilesAndNeverWaits) {
  testsupport::TempFolder folder;
  testsupport::WriteZip(folder / "pack.zip", {{"a.txt", "contents"}});
  folder.Write("text.zip", "no zip archive at all");
  ASSERT_EQ(mkfifo((folder / "fifo.zip").c_str(), 0600), 0);
  ASSERT_EQ(symlink((folder / "fifo.zip").c_str(), (folder / "link.zip").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (folder / "device.zip").c_str()), 0);
  std::filesystem::create_directory(folder / "folder.zip");
  struct Case {
    const char* name;
    ZipOpenFault fault;
  } cases[] = {
      {"pack.zip", ZipOpenFault::NONE},       {"text.zip", ZipOpenFault::NOT_ZIP},
      {"gone.zip", ZipOpenFault::MISSING},    {"fifo.zip", ZipOpenFault::NOT_REGULAR},
      {"link.zip", ZipOpenFault::NOT_REGULAR}, {"device.zip", ZipOpenFault::NOT_REGULAR},
      {"folder.zip", ZipOpenFault::NOT_REGULAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    const testsupport::ChildOutcome outcome = testsupport::RunWithin(5, [&] {
      ZipOpenFault fault = ZipOpenFault::MISSING;
      unzFile zip = OpenZip(path.c_str(), &fault);
      bool ok = fault == c.fault && (zip != nullptr) == (c.fault == ZipOpenFault::NONE);
      if (!ok) std::fprintf(stderr, "fault: %s\n", FaultName(fault));
      if (zip != nullptr) {
        // The archive opened this way reads like any other.
        ok = ok && unzLocateFile(zip, "a.txt", 2) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
        char text[16] = {};
        ok = ok && unzReadCurrentFile(zip, text, sizeof text) == 8 && std::string(text) == "contents";
        unzCloseCurrentFile(zip);
        unzClose(zip);
      }
      return ok;
    });
    EXPECT_EQ(outcome, testsupport::ChildOutcome::PASSED) << testsupport::OutcomeName(outcome);
  }
}
