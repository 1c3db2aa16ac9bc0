// The content pack of the show: every file its parts read, generated and packed into one archive.
#pragma once

#include <string>
#include <vector>

#include "content/zip_writer.h"

// Every file of the pack, in archive order: scenes with their objects and motions, pictures, music.
std::vector<ContentFile> BuildContentFiles();

// Builds the pack and writes it as a zip archive at path; false when it cannot be written.
bool GenerateContentPack(const std::string& path);
