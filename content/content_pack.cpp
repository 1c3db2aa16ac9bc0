// Gathers the scenes, pictures and music into the content pack's archive.
#include "content/content_pack.h"

#include "content/music.h"
#include "content/pictures.h"
#include "content/scenes.h"

std::vector<ContentFile> BuildContentFiles() {
  std::vector<ContentFile> files;
  AddScenes(files);
  AddPictures(files);
  files.push_back({"qv2.wav", ComposeMusic()});
  return files;
}

bool GenerateContentPack(const std::string& path) { return WriteZipArchive(path, BuildContentFiles()); }
