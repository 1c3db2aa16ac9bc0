// The content checker: loads every file the show needs through the show's own loaders, without a
// display, and reports each problem.
#pragma once

#include <string>
#include <vector>

// Checks the archive (files on disk beside it take precedence, as in the show). Prints one line per
// file on standard output and the problems on standard error; returns EXIT_NORMAL when every file
// of the show loads and fits, EXIT_FATAL_DATA otherwise.
int CheckContent(const char* archive);

// The names of the files the parts and the music read by name (scenes, textures, pictures, music).
std::vector<std::string> ShowFileNames();
