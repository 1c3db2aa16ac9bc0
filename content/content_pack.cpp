// Gathers the scenes, pictures and music into the content pack's archive.
#include "content/content_pack.h"

#include <cstdio>

#include "content/music.h"
#include "content/pictures.h"
#include "content/scenes.h"

std::vector<ContentFile> BuildContentFiles() {
  std::vector<ContentFile> files;
  AddScenes(files);
  AddPictures(files);
  // Stored as it is: the Ogg Vorbis stream does not shrink any further.
  files.push_back({"qv2.ogg", ComposeMusic(), false});
  return files;
}

bool GenerateContentPack(const std::string& path) {
  // Find out that the archive cannot be written before spending seconds on its contents.
  FILE* probe = std::fopen(path.c_str(), "wb");
  if (!probe) {
    std::fprintf(stderr, "qvcontent: cannot create %s\n", path.c_str());
    return false;
  }
  std::fclose(probe);
  return WriteZipArchive(path, BuildContentFiles());
}
