// The scene: its mesh and object lists, camera, clock and texture table, and the per-frame update.
#include "scene/scene.h"

#include <strings.h>

#include <algorithm>

Scene::Scene() {
  camera = new SceneObject{};
  camera->position[2] = 20.0f;
}

Scene::~Scene() {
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
