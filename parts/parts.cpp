// The reset of all seven parts, and saving and restoring their play state.
#include "parts/parts.h"

void PartsReset() {
  Part1Reset();
  Part2Reset();
  Part3Reset();
  Part4Reset();
  Part5Reset();
  Part6Reset();
  Part7Reset();
  // The generator is shared by all parts, so it is put back to its first value with them.
  PartRandomReset();
}

void PartReset(int part) {
  switch (part) {
    case 1: Part1Reset(); break;
    case 2: Part2Reset(); break;
    case 3: Part3Reset(); break;
    case 4: Part4Reset(); break;
    case 5: Part5Reset(); break;
    case 6: Part6Reset(); break;
    case 7: Part7Reset(); break;
    default: break;
  }
}

namespace {

// Part 7 has no scene, so 7, like any other number, gives null.
Scene* SceneOfPart(int part) {
  switch (part) {
    case 1: return &part1.scene;
    case 2: return &part2.scene;
    case 3: return &part3.scene;
    case 4: return &part4.scene;
    case 5: return &part5.scene;
    case 6: return &part6.scene;
    default: return nullptr;
  }
}

}  // namespace

void SavePartPlay(int part, PartsPlay& play) {
  switch (part) {
    case 1: play.part1 = part1; break;
    case 2: play.part2 = part2; break;
    case 3: play.part3 = part3; break;
    case 4: play.part4 = part4; break;
    case 5: play.part5 = part5; break;
    case 6: play.part6 = part6; break;
    // Part 7 and unknown numbers return here, before SceneOfPart could hand back null.
    default: return;
  }
  // The scenes array is indexed from 0: part 1 uses scenes[0].
  SaveScenePlay(*SceneOfPart(part), play.scenes[part - 1]);
}

bool RestorePartPlay(int part, const PartsPlay& play) {
  Scene* scene = SceneOfPart(part);
  // Part 7 has nothing to restore and counts as restored; any other number without a scene fails.
  if (scene == nullptr) return part == 7;
  // The scene goes first. If it cannot be restored, the part's own fields stay as they were.
  if (!RestoreScenePlay(*scene, play.scenes[part - 1])) return false;
  switch (part) {
    // Assigning through the Play base changes only the play fields. The scene and the images are
    // kept.
    case 1: static_cast<Part1Play&>(part1) = play.part1; break;
    case 2: static_cast<Part2Play&>(part2) = play.part2; break;
    case 3: static_cast<Part3Play&>(part3) = play.part3; break;
    case 4: static_cast<Part4Play&>(part4) = play.part4; break;
    case 5: static_cast<Part5Play&>(part5) = play.part5; break;
    case 6: static_cast<Part6Play&>(part6) = play.part6; break;
    default: break;
  }
  return true;
}

void CopyPartPlay(int part, const PartsPlay& from, PartsPlay& to) {
  switch (part) {
    case 1: to.part1 = from.part1; break;
    case 2: to.part2 = from.part2; break;
    case 3: to.part3 = from.part3; break;
    case 4: to.part4 = from.part4; break;
    case 5: to.part5 = from.part5; break;
    case 6: to.part6 = from.part6; break;
    default: return;
  }
  to.scenes[part - 1] = from.scenes[part - 1];
}

void SavePartsPlay(PartsPlay& play) {
  // Part 7 is included but ignored by SavePartPlay. The generator's state is saved with the parts.
  for (int part = 1; part <= 7; ++part) SavePartPlay(part, play);
  play.random = partRandom;
}

bool RestorePartsPlay(const PartsPlay& play) {
  for (int part = 1; part <= SCENE_PARTS; ++part) {
    // Every scene is checked before any part is changed, so a mismatch returns false with all
    // parts untouched.
    if (!ScenePlayFits(*SceneOfPart(part), play.scenes[part - 1])) return false;
  }
  for (int part = 1; part <= 7; ++part) RestorePartPlay(part, play);
  partRandom = play.random;
  return true;
}

size_t PartsPlayHeapBytes(const PartsPlay& play) {
  size_t bytes = 0;
  // Only the saved scene states count toward the heap bytes.
  for (const ScenePlay& scene : play.scenes) bytes += ScenePlayBytes(scene);
  return bytes;
}
