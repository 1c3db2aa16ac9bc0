// The XML scene loader: meshes, spheres, objects, the camera and inline motion keys from a scene file.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "scene/scene.h"
#include "base/mem_chunk.h"

// Longest line of a scene file, CR LF included.
constexpr int XML_LINE_SIZE = 1024;
// Buffer sizes of the loader: text of numbers and presence tests, names and file names, motion
// file names. Longer values are cut to fit.
constexpr size_t XML_NUMBER_SIZE = 20;
constexpr size_t XML_NAME_SIZE = 52;
constexpr size_t XML_MOTION_NAME_SIZE = 80;

// The loader context shared by the element handlers; it outlives a load.
struct XmlLoaderState {
  Scene* currentScene = nullptr;      // null after the end tag of scene
  SceneObject* currentObject = nullptr;  // what <key> and <image> act on
  float timeOffset = 0;               // seconds added to every key time
  // Scenes made by <newscene>: the loader owns them; they are filled but not handed to the caller.
  std::vector<std::unique_ptr<Scene>> createdScenes;
};
extern XmlLoaderState xmlLoader;

void XmlLoaderReset();

// Feeds the file line by line to expat and builds into scene. Returns 1 when the whole file was
// fed (syntax errors are reported and do not change this), 0 when no parser could be made.
// Frees the chunk's bytes.
int LoadScene(Scene& scene, MemChunk chunk, float timeOffset);

// Attribute lookups over expat's name/value list. An attribute answers a request when the
// requested name begins with the attribute's whole name, ignoring case; the last match wins.
// Text: empty when none matches, cut to destSize - 1 characters.
void GetAttrString(const char* name, const char** attributes, char* dest, size_t destSize);
// Numbers are read from at most 19 characters; no match gives -1.
float GetAttrFloat(const char* name, const char** attributes);
int GetAttrInt(const char* name, const char** attributes);

// "Error in XML: <first> <second>" in a message box, then the program ends with EXIT_XML_ERROR.
[[noreturn]] void XmlError(const char* first, const char* second);

// The expat handlers; they work on xmlLoader.
void XmlStartElement(void* userData, const char* name, const char** attributes);
void XmlEndElement(void* userData, const char* name);
