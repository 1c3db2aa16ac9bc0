// The six 3D scenes of the show: their XML files with every object, morph target and motion file.
#pragma once

#include <vector>

#include "content/zip_writer.h"

// Appends every scene file and every file a scene names (objects, morph targets, motions).
void AddScenes(std::vector<ContentFile>& files);
