// The scene: its mesh and object lists, camera, clock and texture table, and the per-frame update.
#include "scene/scene.h"

#include <strings.h>

#include <algorithm>

// The scene owns this camera and deletes it in the destructor; it starts 20 units along z, with
// every other field as SceneObject{} leaves it.
Scene::Scene() {
  camera = new SceneObject{};
  camera->position[2] = 20.0f;
}

Scene::~Scene() {
  // Each node's next is read before the node is deleted, because it cannot be read afterwards;
  // meshes go first, then objects, then the camera.
  for (Mesh* mesh = meshes; mesh != nullptr;) {
    Mesh* next = mesh->next;
    delete mesh;
    mesh = next;
  }
  for (SceneObject* object = objects; object != nullptr;) {
    SceneObject* next = object->next;
    delete object;
    object = next;
  }
  delete camera;
}

// The tail is found by walking from the head on every call, so n appends take about n*n/2 steps;
// the new mesh always goes last and meshCount counts every append.
Mesh* Scene::AddMesh() {
  Mesh* mesh = new Mesh{};
  Mesh* tail = meshes;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  if (tail == nullptr) {
    meshes = mesh;
  } else {
    tail->next = mesh;
    mesh->prev = tail;
  }
  ++meshCount;
  return mesh;
}

// Appended last, like AddMesh. The object only points at mesh; the destructor frees meshes through
// the mesh list, not through their objects.
SceneObject* Scene::AddObject(Mesh* mesh) {
  SceneObject* object = new SceneObject{};
  SceneObject* tail = objects;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  if (tail == nullptr) {
    objects = object;
  } else {
    tail->next = object;
    object->prev = tail;
  }
  ++objectCount;
  object->mesh = mesh;
  return object;
}

// Each surface takes the first entry whose name matches, ignoring case; a surface with no match
// keeps whatever pointer it had. The pointer is to the entry's id, so DrawMesh reads the id as it
// stands when drawing.
void Scene::BindSurfaceTextures(Mesh* mesh) {
  const int surfaces = std::clamp(mesh->surfaceCount, 0, MAX_SURFACES);
  const int entries = std::clamp(textureCount, 0, MAX_SCENE_TEXTURES);
  for (int i = 0; i < surfaces; ++i) {
    for (int e = 0; e < entries; ++e) {
      // Both names are 20-byte fields: the compare never reads past them.
      if (strncasecmp(textures[e].name, mesh->surfaceImage[i], sizeof textures[e].name) == 0) {
        mesh->surfaceTexture[i] = &textures[e].id;
        break;
      }
    }
  }
}

// The step is in frames, for example 0.02 * 25 = 0.5. An object with end 0 always animates; any
// other object animates only strictly between start and end. The camera always animates.
void Scene::Update() {
  const float step = frameDelta * fps;
  time += step;
  SceneObject* object = objects;
  for (int32_t i = 0; i < objectCount && object != nullptr; ++i, object = object->next) {
    if (object->end == 0.0f || (time > object->start && time < object->end)) {
      object->Animate(step);
    }
  }
  camera->Animate(step);
}

namespace {

ObjectPose PoseOf(const SceneObject& object) {
  ObjectPose pose;
  for (int k = 0; k < 3; ++k) {
    pose.position[k] = object.position[k];
    pose.rotation[k] = object.rotation[k];
    pose.scale[k] = object.scale[k];
  }
  pose.alpha = object.alpha;
  pose.fov = object.fov;
  pose.localTime = object.localTime;
  return pose;
}

void SetPose(SceneObject& object, const ObjectPose& pose) {
  for (int k = 0; k < 3; ++k) {
    object.position[k] = pose.position[k];
    object.rotation[k] = pose.rotation[k];
    object.scale[k] = pose.scale[k];
  }
  object.alpha = pose.alpha;
  object.fov = pose.fov;
  object.localTime = pose.localTime;
}

// Only MorphBlend moves vertices, and only those of a mesh with its morph target in place.
bool Morphs(const Mesh& mesh) { return mesh.morphStage == 2 && mesh.morph != nullptr; }

// Three floats per vertex of every morphing mesh; for example, meshes of 100 and 50 vertices give
// 450.
size_t MorphFloats(const Scene& scene) {
  size_t floats = 0;
  for (const Mesh* mesh = scene.meshes; mesh != nullptr; mesh = mesh->next) {
    if (Morphs(*mesh)) floats += mesh->vertices.size() * 3;
  }
  return floats;
}

}  // namespace

// Poses go in object-list order and morph positions mesh by mesh in mesh-list order;
// RestoreScenePlay reads them back in the same order. The vector is sized before writing, so out
// stays inside it.
void SaveScenePlay(const Scene& scene, ScenePlay& play) {
  play.time = scene.time;
  play.frameDelta = scene.frameDelta;
  play.camera = PoseOf(*scene.camera);
  play.objects.clear();
  for (const SceneObject* object = scene.objects; object != nullptr; object = object->next) {
    play.objects.push_back(PoseOf(*object));
  }
  play.morphPositions.resize(MorphFloats(scene));
  float* out = play.morphPositions.data();
  for (const Mesh* mesh = scene.meshes; mesh != nullptr; mesh = mesh->next) {
    if (!Morphs(*mesh)) continue;
    for (const MeshVertex& v : mesh->vertices) {
      *out++ = v.x;
      *out++ = v.y;
      *out++ = v.z;
    }
  }
}

bool ScenePlayFits(const Scene& scene, const ScenePlay& play) {
  size_t objects = 0;
  for (const SceneObject* object = scene.objects; object != nullptr; object = object->next) ++objects;
  return objects == play.objects.size() && MorphFloats(scene) == play.morphPositions.size();
}

// The fit is checked before anything is written, so a snapshot of another scene shape leaves the
// scene untouched and the pointer walks below stay in range.
bool RestoreScenePlay(Scene& scene, const ScenePlay& play) {
  if (!ScenePlayFits(scene, play)) return false;
  scene.time = play.time;
  scene.frameDelta = play.frameDelta;
  SetPose(*scene.camera, play.camera);
  const ObjectPose* pose = play.objects.data();
  for (SceneObject* object = scene.objects; object != nullptr; object = object->next) SetPose(*object, *pose++);
  const float* in = play.morphPositions.data();
  for (Mesh* mesh = scene.meshes; mesh != nullptr; mesh = mesh->next) {
    if (!Morphs(*mesh)) continue;
    for (MeshVertex& v : mesh->vertices) {
      v.x = *in++;
      v.y = *in++;
      v.z = *in++;
    }
  }
  return true;
}

// Capacity rather than size, so the count covers the memory the vectors hold.
size_t ScenePlayBytes(const ScenePlay& play) {
  return play.objects.capacity() * sizeof(ObjectPose) + play.morphPositions.capacity() * sizeof(float);
}

// localTime advances even without a motion; the motion is evaluated at the accumulated local time
// and written straight into the object's own fields.
void SceneObject::Animate(float deltaFrames) {
  localTime += deltaFrames;
  if (!motion) return;
  MotionPose pose{position, rotation, scale, &alpha, &fov};
  EvaluateMotion(*motion, localTime, pose);
}
