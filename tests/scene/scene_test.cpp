// Tests of the scene lists, the per-frame update with activity windows and texture binding by name.
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An object whose position x follows its own clock (x = localTime on 0..1000).
SceneObject* AddClockObject(Scene& scene, float start, float end) {
  // The object has no mesh; its two position keys at frames 0 and 1000 have x equal to the frame,
  // so after an update position[0] equals localTime.
  SceneObject* object = scene.AddObject(nullptr);
  object->start = start;
  object->end = end;
  object->motion = std::make_unique<Motion>();
  for (int time : {0, 1000}) {
    MotionKey* key = object->motion->AddPositionKey();
    key->time = time;
    key->value[0] = static_cast<float>(time);
  }
  return object;
}

TEST(SceneTest, ConstructionAndListsKeepOrder) {
  Scene scene;
  // A fresh scene runs at 30 fps from time 0 and owns a camera at z 20 with no motion and an end
  // of 0; slot 255 exists, so the texture array has at least 256 entries.
  EXPECT_EQ(scene.fps, 30.0f);
  EXPECT_EQ(scene.time, 0.0f);
  ASSERT_NE(scene.camera, nullptr);
  EXPECT_EQ(scene.camera->position[2], 20.0f);
  EXPECT_EQ(scene.camera->motion, nullptr);
  EXPECT_EQ(scene.camera->end, 0.0f);
  EXPECT_EQ(scene.textures[255].id, 0);

  // Meshes are appended at the tail of a doubly linked list headed by scene.meshes, and each
  // starts with no vertices, surfaces or morph stage.
  Mesh* m1 = scene.AddMesh();
  Mesh* m2 = scene.AddMesh();
  Mesh* m3 = scene.AddMesh();
  EXPECT_EQ(scene.meshCount, 3);
  EXPECT_EQ(scene.meshes, m1);
  EXPECT_EQ(m1->next, m2);
  EXPECT_EQ(m2->prev, m1);
  EXPECT_EQ(m2->next, m3);
  EXPECT_EQ(m3->prev, m2);
  EXPECT_EQ(m3->next, nullptr);
  EXPECT_EQ(m2->vertexCount + m2->surfaceCount + m2->morphStage, 0);

  // Objects keep the order they were added in, whichever mesh they use, and start with zero scale
  // and alpha and no motion.
  SceneObject* o1 = scene.AddObject(m2);
  SceneObject* o2 = scene.AddObject(m1);
  EXPECT_EQ(scene.objectCount, 2);
  EXPECT_EQ(scene.objects, o1);
  EXPECT_EQ(o1->next, o2);
  EXPECT_EQ(o2->prev, o1);
  EXPECT_EQ(o1->mesh, m2);
  EXPECT_EQ(o2->mesh, m1);
  EXPECT_EQ(o2->scale[0], 0.0f);
  EXPECT_EQ(o2->alpha, 0.0f);
  EXPECT_EQ(o2->motion, nullptr);
}

TEST(SceneUpdateTest, ClockAdvancesByFramesAndCameraIsAlwaysAnimated) {
  Scene scene;
  scene.camera->motion = std::make_unique<Motion>();
  scene.fps = 30.0f;
  scene.frameDelta = 0.5f;
  scene.Update();
  // Each update advances time by fps * frameDelta frames: 30 * 0.5 = 15, and the camera's own
  // clock moves with it.
  EXPECT_EQ(scene.time, 15.0f);
  EXPECT_EQ(scene.camera->localTime, 15.0f);
  EXPECT_EQ(scene.camera->scale[0], 1.0f);  // its empty motion was evaluated
  EXPECT_EQ(scene.camera->position[2], 20.0f);
}

TEST(SceneUpdateTest, ActivityWindowIsStrictOnBothEnds) {
  Scene scene;
  scene.fps = 10.0f;
  scene.frameDelta = 0.5f;  // 5 frames per update: time runs 5, 10, 15, 20, 25
  SceneObject* windowed = AddClockObject(scene, 10.0f, 20.0f);
  SceneObject* always = AddClockObject(scene, 1000.0f, 0.0f);
  // At times 5 and 10 the windowed object is outside (10 is not past 10) and stays 0; at 15 it
  // advances by 5; at 20 and 25 it is outside again and holds 5.
  const float expectedWindowed[] = {0, 0, 5, 5, 5};
  for (int i = 0; i < 5; ++i) {
    scene.Update();
    EXPECT_EQ(windowed->localTime, expectedWindowed[i]) << "time " << scene.time;
    EXPECT_EQ(always->localTime, 5.0f * (i + 1)) << "end 0 animates whatever start holds";
  }
  // The windowed object's motion started at its own time 5, not at the scene's 15, and an
  // inactive object keeps the values of its last update.
  EXPECT_EQ(windowed->position[0], 5.0f);
}

TEST(SceneUpdateTest, ZeroFrameDeltaStillEvaluatesCurves) {
  Scene scene;
  // With frameDelta 0 neither the scene clock nor the object's clock moves, yet the update still
  // evaluates the motion at localTime 42.
  SceneObject* object = AddClockObject(scene, 0, 0);
  object->localTime = 42.0f;
  scene.frameDelta = 0.0f;
  scene.Update();
  EXPECT_EQ(scene.time, 0.0f);
  EXPECT_EQ(object->localTime, 42.0f);
  EXPECT_EQ(object->position[0], 42.0f);
}

TEST(BindSurfaceTexturesTest, MatchesByNameIgnoringCaseFirstEntryWins) {
  Scene scene;
  // The last two names differ only in case, so a lookup of "WALL.png" that ignores case meets slot
  // 1 before slot 2.
  const char* names[] = {"sky.png", "Wall.PNG", "wall.png"};
  for (int i = 0; i < 3; ++i) {
    std::strcpy(scene.textures[i].name, names[i]);
    scene.textures[i].id = 10 + i;
  }
  scene.textureCount = 3;
  std::strcpy(scene.textures[3].name, "late.png");  // present in the array but not counted
  Mesh* mesh = scene.AddMesh();
  mesh->surfaceCount = 4;
  std::strcpy(mesh->surfaceImage[0], "WALL.png");
  std::strcpy(mesh->surfaceImage[1], "late.png");
  std::strcpy(mesh->surfaceImage[2], "sky.pn");
  std::strcpy(mesh->surfaceImage[3], "Sky.png");
  // One surface is given a pointer to a local int beforehand, so the test can see that an
  // unmatched surface keeps what it had.
  int previous = 99;
  mesh->surfaceTexture[1] = &previous;
  scene.BindSurfaceTextures(mesh);
  // The surface holds a pointer to the slot's id field, not a copy of the id.
  EXPECT_EQ(mesh->surfaceTexture[0], &scene.textures[1].id);
  EXPECT_EQ(mesh->surfaceTexture[1], &previous);  // no match: left as it was
  EXPECT_EQ(mesh->surfaceTexture[2], nullptr);    // the whole name must match
  EXPECT_EQ(mesh->surfaceTexture[3], &scene.textures[0].id);
  // The mesh reads the id through the reference.
  scene.textures[1].id = 77;
  EXPECT_EQ(*mesh->surfaceTexture[0], 77);
}

}  // namespace

namespace {

// A mesh whose vertices a morph rewrites: morph target in place, vertex i at (i, 2i, 3i).
Mesh* AddMorphingMesh(Scene& scene, int vertices) {
  Mesh* mesh = scene.AddMesh();
  mesh->vertexCount = vertices;
  mesh->vertices.resize(size_t(vertices));
  // Vertex 4 is at (4, 8, 12); the restore test expects its y of 8 back after overwriting it.
  for (int i = 0; i < vertices; ++i) mesh->vertices[size_t(i)] = MeshVertex{float(i), float(2 * i), float(3 * i)};
  mesh->morph = std::make_unique<MorphData>();
  // Base and target are copies of the starting vertices; morphStage 2 is the value the loader
  // gives a mesh loaded with a morph file.
  mesh->morph->base = mesh->vertices;
  mesh->morph->target = mesh->vertices;
  mesh->morphStage = 2;
  return mesh;
}

}  // namespace

TEST(ScenePlayTest, RestoresClockPosesAndMorphedPositionsAndNothingLoaded) {
  Scene scene;
  SceneObject* first = AddClockObject(scene, 0.0f, 0.0f);
  SceneObject* second = AddClockObject(scene, 10.0f, 400.0f);
  Mesh* morphing = AddMorphingMesh(scene, 5);
  Mesh* still = scene.AddMesh();  // no morph target: its vertices are not play state
  still->vertices.resize(3);
  scene.frameDelta = 0.5f;
  // One update at 30 fps sets time to 15; the rotation, scale and camera-clock edits after it come
  // before the save, so they belong to the record.
  scene.Update();
  first->rotation[1] = 33.0f;
  second->scale[2] = 4.0f;
  scene.camera->localTime = 70.0f;

  ScenePlay play;
  SaveScenePlay(scene, play);
  // The record holds one pose per scene object, the camera not among them, and three floats per
  // vertex of each morphing mesh: 5 vertices give 15, and the unmorphed mesh adds none.
  EXPECT_EQ(play.objects.size(), 2u);
  EXPECT_EQ(play.morphPositions.size(), 15u);
  // The byte count is taken from the capacity of both vectors, not from their size.
  EXPECT_EQ(ScenePlayBytes(play), play.objects.capacity() * sizeof(ObjectPose) + play.morphPositions.capacity() * sizeof(float));

  const float time = scene.time;
  const float firstX = first->position[0];
  const float secondAlpha = second->alpha;
  // Thirty more updates and direct edits change every recorded value and some unrecorded ones, so
  // the restore can be checked against both.
  for (int i = 0; i < 30; ++i) scene.Update();
  first->rotation[1] = -1.0f;
  second->scale[2] = 9.0f;
  second->alpha = 0.25f;
  scene.frameDelta = 0.125f;
  scene.camera->position[0] = 5.0f;
  morphing->vertices[4].y = -100.0f;
  morphing->vertices[4].nx = 0.5f;  // normals are loaded, not played: they stay as they are
  still->vertices[1].x = 42.0f;

  ASSERT_TRUE(ScenePlayFits(scene, play));
  ASSERT_TRUE(RestoreScenePlay(scene, play));
  EXPECT_EQ(scene.time, time);
  // frameDelta is part of the record: the 0.125 set after the save is replaced by 0.5.
  EXPECT_EQ(scene.frameDelta, 0.5f);
  EXPECT_EQ(first->position[0], firstX);
  EXPECT_EQ(first->rotation[1], 33.0f);
  EXPECT_EQ(second->scale[2], 4.0f);
  EXPECT_EQ(second->alpha, secondAlpha);
  EXPECT_EQ(scene.camera->localTime, 70.0f);
  // The camera's x comes back as 0 although 5 was written after the save.
  EXPECT_EQ(scene.camera->position[0], 0.0f);
  EXPECT_EQ(morphing->vertices[4].y, 8.0f);
  EXPECT_EQ(morphing->vertices[4].nx, 0.5f);
  EXPECT_EQ(still->vertices[1].x, 42.0f);
}

TEST(ScenePlayTest, ARecordFromAnotherSceneIsRefusedAndChangesNothing) {
  Scene saved;
  AddClockObject(saved, 0.0f, 0.0f);
  AddMorphingMesh(saved, 4);
  ScenePlay play;
  saved.time = 12.0f;
  SaveScenePlay(saved, play);

  Scene moreObjects;
  AddClockObject(moreObjects, 0.0f, 0.0f);
  AddClockObject(moreObjects, 0.0f, 0.0f);
  AddMorphingMesh(moreObjects, 4);
  Scene otherMesh;
  AddClockObject(otherMesh, 0.0f, 0.0f);
  AddMorphingMesh(otherMesh, 6);
  // One scene has an extra object and the other a morphing mesh of 6 vertices instead of 4; each
  // is refused, and its time of 3 shows that nothing was restored.
  for (Scene* scene : {&moreObjects, &otherMesh}) {
    scene->time = 3.0f;
    EXPECT_FALSE(ScenePlayFits(*scene, play));
    EXPECT_FALSE(RestoreScenePlay(*scene, play));
    EXPECT_EQ(scene->time, 3.0f);
  }
}
