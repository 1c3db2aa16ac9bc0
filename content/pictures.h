// Every picture of the show: textures and environment maps, backgrounds, overlays, the end picture.
#pragma once

#include <vector>

#include "content/zip_writer.h"

// Appends every PNG file of the show.
void AddPictures(std::vector<ContentFile>& files);
