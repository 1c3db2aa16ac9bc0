// Scene, SceneObject (also the camera) and SceneTexture: what one 3D part draws and animates.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/mesh.h"
#include "scene/motion.h"
#include "base/mem_chunk.h"

constexpr int MAX_SCENE_TEXTURES = 256;

struct SceneTexture {
  int32_t id = 0;       // renderer texture id
  char name[20] = {};   // PNG file name

  // Decodes a PNG, registers it with the renderer and records id and name. Returns 1.
  int LoadPngTexture(MemChunk chunk);
};

struct SceneObject {
  Mesh* mesh = nullptr;  // null for the camera
  float position[3] = {};
  float rotation[3] = {};  // degrees about x, y, z
  float scale[3] = {};
  float alpha = 0;
  float fov = 0;
  float start = 0;  // activity window in scene frames; end 0: always active
  float end = 0;
  std::unique_ptr<Motion> motion;
  float localTime = 0;  // the object's own clock, in frames
  char name[20] = {};
  SceneObject* next = nullptr;
  SceneObject* prev = nullptr;
  int32_t hidden = 0;

  void Animate(float deltaFrames);
  int LoadMotion(MemChunk chunk);
};

// Owns its meshes, objects and camera (freed with the scene).
struct Scene {
  Mesh* meshes = nullptr;
  int32_t meshCount = 0;
  SceneObject* objects = nullptr;
  int32_t objectCount = 0;
  SceneObject* camera = nullptr;
  float fps = 30.0f;
  float time = 0;
  float frameDelta = 0;
  SceneTexture textures[MAX_SCENE_TEXTURES];
  int32_t textureCount = 0;
  // Entries made by the scene loader for meshes with a lightmap; each mesh's lightmap refers to
  // one of these ids, so they live (and never move) as long as the scene.
  std::vector<std::unique_ptr<SceneTexture>> lightmapTextures;

  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Mesh* AddMesh();
  SceneObject* AddObject(Mesh* mesh);
  void BindSurfaceTextures(Mesh* mesh);
  void Update();
};

// The fields of an object (or the camera) that its motion and the parts change while playing.
struct ObjectPose {
  float position[3] = {};
  float rotation[3] = {};
  float scale[3] = {};
  float alpha = 0;
  float fov = 0;
  float localTime = 0;
};

// Everything playing changes in a scene: its clock, every object's pose and the camera's, and the
// vertex positions of the meshes that morph. What loading made (meshes, motions, textures) is not
// in it. Objects and meshes are kept in list order, so a record belongs to the scene it was saved
// from (or one loaded from the same files).
struct ScenePlay {
  float time = 0;
  float frameDelta = 0;
  ObjectPose camera;
  std::vector<ObjectPose> objects;
  std::vector<float> morphPositions;  // x, y, z of each vertex of every morphing mesh, in list order
};

// Saves into play, reusing its storage; restores what was saved. A record fits a scene whose lists
// have its lengths; RestoreScenePlay leaves a scene that it does not fit (another file was loaded
// since) as it is and returns false.
void SaveScenePlay(const Scene& scene, ScenePlay& play);
bool ScenePlayFits(const Scene& scene, const ScenePlay& play);
bool RestoreScenePlay(Scene& scene, const ScenePlay& play);
// The heap bytes the record holds.
size_t ScenePlayBytes(const ScenePlay& play);
