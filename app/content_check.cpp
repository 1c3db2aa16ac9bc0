// The content checker: every scene, object, motion, picture and the music of the show, in the order
// and with the archive the show loads them, each in a child process so that a file whose loader
// ends the program is reported and the rest still run.
#include "app/content_check.h"

#include <sys/wait.h>
#include <unzip.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "image/image.h"
#include "render/fixed16.h"
#include "render/render_state.h"
#include "image/png_decode.h"
#include "scene/scene.h"
#include "scene/xml_scene.h"
#include "base/data_archive.h"
#include "base/fatal.h"
#include "base/pack_path.h"
#include "base/zip_open.h"
#include "platform/music.h"
#include "app/music_file.h"
#include "app/sync_file.h"

namespace {

struct SceneFile {
  const char* name;
  int minMeshes;  // the part binds textures to this many meshes
  bool morphs;    // the part morphs the first mesh every frame
};

constexpr SceneFile SCENES[] = {
    {"cumball.xml", 1, false}, {"morph.xml", 1, true}, {"twirl1.xml", 1, true},
    {"spline.xml", 3, false},  {"ball.xml", 1, true},  {"org.xml", 1, true},
};

// Drawn as textures and lightmaps: the rasterizers address TEXTURE_SIDE x TEXTURE_SIDE texels.
constexpr const char* TEXTURES[] = {"nebula2_3.png", "bk5.png",      "envmap02.png",
                                    "envmap04.png",  "texture2.png", "partikkel.png"};

// Laid over the whole frame.
constexpr const char* PICTURES[] = {"bk.png",     "bk2.png",   "bk4.png",        "bk6.png",
                                    "bk7.png",    "bk9.png",   "madeby.png",     "trobb.png",
                                    "grumlefant.png", "tobrim.png", "greets.png", "chopped.png"};

// The music is read under the first of its names that is found (MUSIC_FILE_NAMES).
constexpr const char* MUSIC = MUSIC_FILE_NAMES[0];

// Triangles of a scene in view at once must stay below one flush's store.
int SceneTriangles(const Scene& scene) {
  int total = 0;
  for (const SceneObject* object = scene.objects; object != nullptr; object = object->next) {
    if (object->mesh != nullptr) total += object->mesh->polygonCount;
  }
  return total;
}

bool CheckScene(const SceneFile& file) {
  MemChunk chunk = dataArchive.Read(file.name);
  if (chunk.size == 0) {
    std::fprintf(stderr, "%s: missing\n", file.name);
    return false;
  }
  Scene scene;
  LoadScene(scene, std::move(chunk), 0.0f);
  bool ok = true;
  if (scene.meshCount < file.minMeshes) {
    std::fprintf(stderr, "%s: %d mesh(es), the part needs %d\n", file.name, scene.meshCount,
                 file.minMeshes);
    ok = false;
  }
  if (scene.objects == nullptr) {
    std::fprintf(stderr, "%s: no object\n", file.name);
    ok = false;
  }
  int triangles = SceneTriangles(scene);
  if (triangles >= MAX_TRIANGLES) {
    std::fprintf(stderr, "%s: %d triangles in view, the limit is %d\n", file.name, triangles,
                 MAX_TRIANGLES - 1);
    ok = false;
  }
  if (file.morphs && scene.meshes != nullptr && scene.meshes->morphStage != 2) {
    std::fprintf(stderr, "%s: warning: the first mesh has no morph target, so it will not morph\n",
                 file.name);
  }
  std::printf("%-16s %d meshes, %d objects, %d triangles\n", file.name, scene.meshCount,
              scene.objectCount, triangles);
  return ok;
}

bool CheckPicture(const char* name, int width, int height) {
  MemChunk chunk = dataArchive.Read(name);
  if (chunk.size == 0) {
    std::fprintf(stderr, "%s: missing\n", name);
    return false;
  }
  Image image = DecodePng(std::move(chunk));
  bool decoded = image.pixels != nullptr;
  bool ok = decoded && image.width == width && image.height == height;
  if (!decoded) {
    std::fprintf(stderr, "%s: not a PNG the show can decode\n", name);
  } else if (!ok) {
    std::fprintf(stderr, "%s: %dx%d, must be %dx%d\n", name, image.width, image.height, width, height);
  } else {
    std::printf("%-16s %dx%d%s\n", name, width, height, image.hasAlpha ? " with alpha" : "");
  }
  ImageFree(image);
  return ok;
}

bool CheckMusic() {
  MemChunk chunk = ReadMusicFile();
  if (chunk.size == 0) {
    if (chunk.name == MUSIC_FILE_NAMES[0] && dataArchive.Has(MUSIC_FILE_NAMES[1]) == 0) {
      std::fprintf(stderr, "%s: missing, and so is %s (the show would run silent)\n", MUSIC_FILE_NAMES[0],
                   MUSIC_FILE_NAMES[1]);
    } else {
      std::fprintf(stderr, "%s: missing (the show would run silent)\n", chunk.name.c_str());
    }
    return false;
  }
  // The show's own steps decide, on a silent device: what they refuse, the show plays silent.
  const std::string reason = MusicProbe({chunk.data.get(), size_t(chunk.size)});
  if (!reason.empty()) {
    std::fprintf(stderr, "%s: the show cannot play it (%s) and would run silent\n", chunk.name.c_str(),
                 reason.c_str());
    return false;
  }
  std::printf("%-16s %d bytes, plays\n", chunk.name.c_str(), chunk.size);
  return true;
}

// The sync file is optional: without it the show plays its built-in sync.
bool CheckSync() {
  SyncTables tables;
  std::string error;
  bool found = false;
  if (!ReadShowSync(tables, error, &found)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  if (!found) {
    std::printf("%-16s none: the show plays its built-in sync\n", SYNC_FILE_NAME);
    return true;
  }
  for (const std::string& warning : SyncWarnings(tables)) {
    std::fprintf(stderr, "%s: warning: %s\n", SYNC_FILE_NAME, warning.c_str());
  }
  std::printf("%-16s 7 part starts, %zu/%zu/%zu/%zu cues on tracks 1 to 4\n", SYNC_FILE_NAME,
              tables.cueTimes[0].size(), tables.cueTimes[1].size(), tables.cueTimes[2].size(),
              tables.cueTimes[3].size());
  return true;
}

enum class FileKind { SYNC, SCENE, TEXTURE, PICTURE, MUSIC };

struct ShowRead {
  FileKind kind;
  const char* name;
};

// Every read of the show, in the order the show makes them (the sync file first, then the parts'
// set-up and the music): a scene can switch the archive (zfile), and every later read comes from
// the new one.
constexpr ShowRead SHOW_READS[] = {
    {FileKind::SYNC, SYNC_FILE_NAME},
    {FileKind::SCENE, "cumball.xml"},  {FileKind::TEXTURE, "nebula2_3.png"}, {FileKind::PICTURE, "bk2.png"},
    {FileKind::PICTURE, "madeby.png"}, {FileKind::PICTURE, "trobb.png"},
    {FileKind::PICTURE, "bk.png"},     {FileKind::SCENE, "morph.xml"},       {FileKind::TEXTURE, "nebula2_3.png"},
    {FileKind::PICTURE, "grumlefant.png"},
    {FileKind::PICTURE, "bk4.png"},    {FileKind::SCENE, "twirl1.xml"},      {FileKind::TEXTURE, "bk5.png"},
    {FileKind::PICTURE, "bk9.png"},    {FileKind::SCENE, "spline.xml"},      {FileKind::TEXTURE, "bk5.png"},
    {FileKind::TEXTURE, "nebula2_3.png"}, {FileKind::TEXTURE, "envmap02.png"}, {FileKind::PICTURE, "tobrim.png"},
    {FileKind::PICTURE, "bk6.png"},    {FileKind::SCENE, "ball.xml"},        {FileKind::TEXTURE, "texture2.png"},
    {FileKind::PICTURE, "greets.png"},
    {FileKind::PICTURE, "bk7.png"},    {FileKind::SCENE, "org.xml"},         {FileKind::TEXTURE, "envmap04.png"},
    {FileKind::TEXTURE, "partikkel.png"},
    {FileKind::PICTURE, "chopped.png"},
    {FileKind::MUSIC, MUSIC},
};

bool CheckRead(const ShowRead& read) {
  switch (read.kind) {
    case FileKind::SYNC: return CheckSync();
    case FileKind::SCENE:
      for (const SceneFile& file : SCENES) {
        if (std::strcmp(file.name, read.name) == 0) return CheckScene(file);
      }
      return false;
    case FileKind::TEXTURE: return CheckPicture(read.name, TEXTURE_SIDE, TEXTURE_SIDE);
    case FileKind::PICTURE: return CheckPicture(read.name, WIDTH, HEIGHT);
    case FileKind::MUSIC: return CheckMusic();
  }
  return false;
}

// Runs one check in a child process with the archive the show has open at that point: loaders that
// end the program on a fatal error end only the child. The check fails when it says so or when a
// loader reported a problem the show would live with (a refused motion file, a syntax error).
// archive becomes the archive the child ended with (a scene's zfile switches it).
bool InChild(std::string& archive, const ShowRead& read) {
  std::fflush(stdout);
  std::fflush(stderr);
  int channel[2];
  if (pipe(channel) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(channel[0]);
    close(channel[1]);
    std::fprintf(stderr, "%s: not checked (no process for it)\n", read.name);
    return false;
  }
  if (pid == 0) {
    close(channel[0]);
    dataArchive.Open(archive.c_str());
    const int problemsBefore = DataProblemCount();
    bool ok = CheckRead(read);
    if (DataProblemCount() != problemsBefore) {
      if (ok) std::fprintf(stderr, "%s: the show would load it only in part (see above)\n", read.name);
      ok = false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string now = dataArchive.name;
    ssize_t written = ::write(channel[1], now.data(), now.size());
    (void)written;
    _exit(ok ? 0 : 1);
  }
  close(channel[1]);
  std::string now;
  char buffer[256];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    now.append(buffer, size_t(got));
  }
  close(channel[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child that ended through a fatal error never said; the archive it switched to, if any, is
  // not the show's concern any more, since the show would have ended there too.
  if (!now.empty() && now != archive) archive = now;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the archive's name holds: a zip archive, nothing, something that is not a file (a FIFO, a
// device, a folder), or a file that is not a zip archive.
enum class ArchiveState { ZIP, ABSENT, NOT_REGULAR, NOT_ZIP };

ArchiveState ArchiveStateOf(const char* archive) {
  if (access(archive, F_OK) != 0) return ArchiveState::ABSENT;
  ZipOpenFault fault = ZipOpenFault::NONE;
  unzFile zip = OpenZip(archive, &fault);
  if (fault == ZipOpenFault::NOT_REGULAR) return ArchiveState::NOT_REGULAR;
  if (zip == nullptr) return ArchiveState::NOT_ZIP;
  unzClose(zip);
  return ArchiveState::ZIP;
}

}  // namespace

std::vector<std::string> ShowFileNames() {
  std::vector<std::string> names;
  for (const SceneFile& file : SCENES) names.emplace_back(file.name);
  for (const char* name : TEXTURES) names.emplace_back(name);
  for (const char* name : PICTURES) names.emplace_back(name);
  for (const char* name : MUSIC_FILE_NAMES) names.emplace_back(name);
  return names;
}

int CheckContent(const char* archiveName) {
  SetMessageBoxHook(nullptr);
  // The archive the show would open under this name (base/pack_path.h), said first.
  const std::string found = PackPath(archiveName);
  const char* archive = found.c_str();
  std::printf("archive: %s\n", archive);
  int problems = 0;
  const ArchiveState state = ArchiveStateOf(archive);
  switch (state) {
    case ArchiveState::ABSENT:
      std::fprintf(stderr, "%s: no archive; only files on disk count\n", archive);
      break;
    case ArchiveState::NOT_ZIP:
      std::fprintf(stderr, "%s: not a zip archive (the show would find only the files on disk)\n", archive);
      ++problems;
      break;
    case ArchiveState::NOT_REGULAR:
      std::fprintf(stderr, "%s: not a regular file (the show would find only the files on disk)\n", archive);
      ++problems;
      break;
    case ArchiveState::ZIP:
      break;
  }
  // The show passes over an archive that is not a regular file as if there were none; the checks
  // do so without opening it again (and saying so) for every file.
  std::string current = state == ArchiveState::NOT_REGULAR ? "" : archive;
  // A file read again from the same archive is checked once.
  std::vector<std::pair<std::string, std::string>> checked;
  for (const ShowRead& read : SHOW_READS) {
    std::pair<std::string, std::string> key{current, read.name};
    if (std::find(checked.begin(), checked.end(), key) != checked.end()) continue;
    checked.push_back(key);
    problems += !InChild(current, read);
  }
  if (problems != 0) {
    std::fprintf(stderr, "%d problem(s) found in %s\n", problems, archive);
    return EXIT_FATAL_DATA;
  }
  std::printf("every file of the show loads from %s\n", archive);
  return EXIT_NORMAL;
}
