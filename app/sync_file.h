// The sync file, sync.txt: the part start times and the four cue tracks as editable text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/timeline.h"

constexpr const char* SYNC_FILE_NAME = "sync.txt";
constexpr int32_t SYNC_FILE_MAX_SIZE = 1 << 20;  // bytes
constexpr int SYNC_LINE_MAX_LENGTH = 4096;       // characters of one line, without its end

// Reads the text of a sync file called name. On success fills out and returns true; otherwise
// returns false, leaves out as it was and sets error to one line naming the file and, where there
// is one, the line: "sync.txt:12: ...".
bool LoadSyncFile(std::span<const uint8_t> bytes, const std::string& name, SyncTables& out,
                  std::string& error);

// What a loadable sync holds that the show will not play as a maker may expect: cues after the
// show's end, which never fire. One line each, without the file's name.
std::vector<std::string> SyncWarnings(const SyncTables& tables);

// The text of a sync file holding tables, with comments: each time in the shortest decimal that
// reads back as the same float, so LoadSyncFile gives back exactly these tables.
std::string WriteSyncText(const SyncTables& tables);

// Writes text to path through a temporary file in the same folder and a rename, so that the file
// at path is either the old one or the new one whole. With replace false an existing file is left
// alone and is an error. False with error set when anything fails.
bool WriteTextFile(const std::string& path, const std::string& text, bool replace, std::string& error);

// The sync the show plays: sync.txt found through the data archive (the working directory, data/,
// then the open archive) or, when there is none, the built-in tables. False with error set when the
// file is there but cannot be read or loaded; found says whether there was a file.
bool ReadShowSync(SyncTables& out, std::string& error, bool* found = nullptr);
