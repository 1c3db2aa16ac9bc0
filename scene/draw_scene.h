// Drawing a scene's objects through the renderer: modelviews, corner submission and one flush.
#pragma once

#include "mesh/mesh.h"
#include "scene/scene.h"

// Empties the triangle list, submits every object that is visible at the scene's time as seen
// from its camera, and flushes the frame.
void DrawScene(Scene& scene);
// Draws the object's mesh through the current modelview unless the object is hidden.
void DrawObject(SceneObject& object);
// Binds the mesh's first-surface texture, its lightmap and its flags, and submits its triangles.
void DrawMesh(Mesh& mesh);
