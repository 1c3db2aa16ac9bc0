// The LWO2 writer the loader tests build their objects with, read by an independent reader.
#include "tests/support/lwo2_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::Bytes;
using testsupport::Lwo2Writer;
using testsupport::RunCommand;
using testsupport::TempFolder;

TEST(Lwo2Writer, AnIndependentReaderSeesTheSameObject) {
  // The fixtures are only as good as the writer: assimp, when installed, must read its output
  // as the same two surfaces, triangles and image.
  if (std::system("assimp version >/dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
  Lwo2Writer writer = testsupport::Square();
  writer.Surface("Other");
  const Bytes bytes = writer.Build();
  TempFolder folder;
  const std::string path = folder / "lwo2_writer_check.lwo";
  folder.Write("lwo2_writer_check.lwo", bytes);
  const std::string report = RunCommand("assimp info '" + path + "' -v 2>&1").output;
  EXPECT_NE(report.find("Importing file ...                   OK"), std::string::npos) << report;
  EXPECT_NE(report.find("Faces:              2\n"), std::string::npos) << report;
  EXPECT_NE(report.find("'Default'"), std::string::npos) << report;
  EXPECT_NE(report.find("$tex.file"), std::string::npos) << report;
}

}  // namespace
