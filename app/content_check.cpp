// The content checker: every scene, object, motion, picture and the music of the show, each loaded
// in a child process so that a file whose loader ends the program is reported and the rest still run.
#include "app/content_check.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "render/fixed16.h"
#include "render/render_state.h"
#include "image/png_decode.h"
#include "scene/scene.h"
#include "scene/xml_scene.h"
#include "base/data_archive.h"
#include "base/fatal.h"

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

constexpr const char* MUSIC = "qv2.wav";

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
  MemChunk chunk = dataArchive.Read(MUSIC);
  if (chunk.size == 0) {
    std::fprintf(stderr, "%s: missing (the show would run silent)\n", MUSIC);
    return false;
  }
  if (chunk.size >= 4 && std::memcmp(chunk.data.get(), "RIFF", 4) == 0) {
    SDL_AudioSpec audioFormat;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(chunk.data.get(), chunk.size);
    if (SDL_LoadWAV_RW(rw, 1, &audioFormat, &samples, &length) == nullptr) {
      std::fprintf(stderr, "%s: not a readable WAV file: %s\n", MUSIC, SDL_GetError());
      return false;
    }
    double seconds = double(length) / (audioFormat.freq * audioFormat.channels * (SDL_AUDIO_BITSIZE(audioFormat.format) / 8));
    SDL_FreeWAV(samples);
    std::printf("%-16s WAV, %d Hz, %d channel(s), %.1f s\n", MUSIC, audioFormat.freq, audioFormat.channels, seconds);
  } else {
    std::printf("%-16s %d bytes (not WAV: left to the music library)\n", MUSIC, chunk.size);
  }
  return true;
}

// Runs one check in a child process with its own archive handle: loaders that end the program on a
// fatal error end only the child.
template <typename Check>
bool InChild(const char* archive, Check check) {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) return check();
  if (pid == 0) {
    dataArchive.Open(archive);
    bool ok = check();
    std::fflush(stdout);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int CheckContent(const char* archive) {
  SetMessageBoxHook(nullptr);
  if (access(archive, R_OK) != 0) std::fprintf(stderr, "%s: no archive; only files on disk count\n", archive);
  int problems = 0;
  for (const SceneFile& file : SCENES) {
    problems += !InChild(archive, [&] { return CheckScene(file); });
  }
  for (const char* name : TEXTURES) {
    problems += !InChild(archive, [&] { return CheckPicture(name, TEXTURE_SIDE, TEXTURE_SIDE); });
  }
  for (const char* name : PICTURES) {
    problems += !InChild(archive, [&] { return CheckPicture(name, WIDTH, HEIGHT); });
  }
  problems += !InChild(archive, [] { return CheckMusic(); });
  if (problems != 0) {
    std::fprintf(stderr, "%d problem(s) found in %s\n", problems, archive);
    return EXIT_FATAL_DATA;
  }
  std::printf("every file of the show loads from %s\n", archive);
  return EXIT_NORMAL;
}
