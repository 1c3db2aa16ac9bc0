// Fuzz target: LoadScene on the input as the scene file, with a small archive of sound objects,
// a motion file and a texture beside it; the loaded scene is then played for a few frames.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/sample_files.h"
#include "scene/xml_scene.h"
#include "base/data_archive.h"

namespace {

std::string archivePath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("TMPDIR");
  archivePath = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/qv_scene_fuzz_" +
                std::to_string(getpid()) + ".zip";
  if (!fuzz::WriteZipFile(archivePath, fuzz::SceneObjectFiles())) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DataArchiveReset();
  XmlLoaderReset();
  if (dataArchive.Open(archivePath.c_str()) == 0) std::abort();
  fuzz::RunGuarded([&] {
    Scene scene;
    if (LoadScene(scene, fuzz::ChunkOf(data, size, "fuzz.xml"), 0.5f) != 1) __builtin_trap();
    scene.frameDelta = 0.04f;
    for (int frame = 0; frame < 4; ++frame) scene.Update();
    for (auto& created : xmlLoader.createdScenes) {
      created->frameDelta = 1.5f;
      created->Update();
    }
  });
  XmlLoaderReset();
  DataArchiveReset();
  return 0;
}
