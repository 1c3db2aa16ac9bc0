// Drawing a scene's objects through the renderer: modelviews, corner submission and one flush.
#include "scene/draw_scene.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "render/flush.h"
#include "render/matrix.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/triangle_list.h"

void DrawScene(Scene& scene) {
  BeginFrame();
  const SceneObject& camera = *scene.camera;
  SceneObject* object = scene.objects;
  for (int32_t i = 0; i < scene.objectCount && object != nullptr; ++i, object = object->next) {
    // Drawn only once the clock has passed start, unlike the update's test for end 0.
    if (!(scene.time > object->start && (object->end == 0.0f || scene.time < object->end))) continue;
    LoadIdentity();
    Rotate(object->rotation[0], object->rotation[1], object->rotation[2]);
    Translate(object->position[0], object->position[1], object->position[2]);
    Translate(-camera.position[0], -camera.position[1], -camera.position[2]);
    Rotate(-camera.rotation[0], -camera.rotation[1], -camera.rotation[2]);
    DrawObject(*object);
  }
  FlushFrame();
}

void DrawObject(SceneObject& object) {
  if (object.hidden == 0 && object.mesh != nullptr) DrawMesh(*object.mesh);
}

void DrawMesh(Mesh& mesh) {
  const int* texture = mesh.surfaceCount > 0 ? mesh.surfaceTexture[0] : nullptr;
  BindTexture(texture != nullptr ? *texture : -1);
  BindLightmap(mesh.lightmap != nullptr ? *mesh.lightmap : -1);
  if (mesh.envMap != 0) {
    EnableCap(CAP_ENV_MAP);
  } else {
    DisableCap(CAP_ENV_MAP);
  }
  if (mesh.wireframe != 0) {
    EnableCap(CAP_WIREFRAME);
  } else {
    DisableCap(CAP_WIREFRAME);
  }
  // The arrays, not the counts, bound what is read: a mesh whose counts disagree with its arrays
  // submits only what exists, and polygons naming missing vertices are skipped.
  const int32_t polygonCount = int32_t(std::clamp<int64_t>(
      mesh.polygonCount, 0, static_cast<int64_t>(mesh.polygons.size())));
  const int32_t vertexCount = int32_t(std::clamp<int64_t>(
      mesh.vertexCount, 0, static_cast<int64_t>(mesh.vertices.size())));
  SubmitMesh(std::span<const MeshVertex>(mesh.vertices.data(), size_t(vertexCount)),
             std::span<const MeshPolygon>(mesh.polygons.data(), size_t(polygonCount)));
}
