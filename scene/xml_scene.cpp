// The XML scene loader: expat fed line by line, element handlers that fill a Scene.
#include "scene/xml_scene.h"

#include <expat.h>
#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "mesh/lwo2_loader.h"
#include "mesh/morph.h"
#include "mesh/sphere.h"
#include "base/mem_reader.h"
#include "base/data_archive.h"
#include "base/fatal.h"

XmlLoaderState xmlLoader;

void XmlLoaderReset() { xmlLoader = XmlLoaderState{}; }

namespace {

// A name matches a keyword when the keyword begins with the whole name, ignoring case.
bool IsPrefixOf(const char* name, const char* keyword) {
  const size_t length = std::strlen(name);
  return length <= std::strlen(keyword) && strncasecmp(name, keyword, length) == 0;
}

void CopyCut(char* dest, size_t destSize, const char* text) {
  const size_t length = std::min(std::strlen(text), destSize - 1);
  std::memcpy(dest, text, length);
  dest[length] = '\0';
}

// Frame numbers from float arithmetic, truncated toward zero; values outside int32 are clamped.
int32_t TruncateToFrame(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float FloatOr(float value, float absent) { return value == -1.0f ? absent : value; }

bool IsPresent(const char* name, const char** attributes) {
  return GetAttrInt(name, attributes) != -1;
}

// Only plain file names may name another archive: no directories, no drive, no way up.
bool IsPlainFileName(const char* name) {
  return std::strpbrk(name, "/\\:") == nullptr && std::strstr(name, "..") == nullptr;
}

Scene* NeedScene(const char* message) {
  if (xmlLoader.currentScene == nullptr) XmlError("", message);
  return xmlLoader.currentScene;
}

// Gives the object the motion named by the attribute "motion", or a new empty one when the
// attribute is absent. A rejected file leaves the object's motion as it was.
void GiveMotion(SceneObject* object, const char** attributes) {
  if (IsPresent("motion", attributes)) {
    char motionName[XML_MOTION_NAME_SIZE];
    GetAttrString("motion", attributes, motionName, sizeof motionName);
    object->LoadMotion(dataArchive.Read(motionName));
  } else {
    object->motion = std::make_unique<Motion>();
  }
}

void NewSceneElement(const char** attributes) {
  auto scene = std::make_unique<Scene>();
  scene->fps = FloatOr(GetAttrFloat("fps", attributes), 30.0f);
  xmlLoader.currentScene = scene.get();
  xmlLoader.createdScenes.push_back(std::move(scene));
}

void ZfileElement(const char** attributes) {
  char fileName[XML_NAME_SIZE];
  GetAttrString("filename", attributes, fileName, sizeof fileName);
  if (fileName[0] == '\0') {
    ShowMessageBox("zfile: No Filename specified!", "");
    ExitProgram(EXIT_FATAL_DATA);
  }
  if (!IsPlainFileName(fileName) || dataArchive.Open(fileName) == 0) {
    std::printf("ERROR:                    XML: Zfile  (%s)  -  could not be opened!\n", fileName);
    ExitProgram(EXIT_FATAL_DATA);
  }
}

void LoadLwoElement(const char** attributes) {
  char name[XML_NAME_SIZE];
  char fileName[XML_NAME_SIZE];
  char morphName[XML_NAME_SIZE];
  GetAttrString("name", attributes, name, sizeof name);
  GetAttrString("filename", attributes, fileName, sizeof fileName);
  GetAttrString("morphfile", attributes, morphName, sizeof morphName);
  if (name[0] == '\0') CopyCut(name, sizeof name, fileName);
  if (fileName[0] == '\0') ShowMessageBox("No Filename specified!", "");
  Scene* scene = NeedScene("<loadlwo> without a scene ????");

  Mesh* mesh = scene->AddMesh();
  if (LoadLwo(*mesh, dataArchive.Read(fileName)) == 0) XmlError(fileName, "Could not open");
  if (morphName[0] != '\0' && LoadMorphTarget(*mesh, dataArchive.Read(morphName)) == 0) {
    XmlError(fileName, "Could not open morph filename");
  }
  scene->BindSurfaceTextures(mesh);
  CopyCut(mesh->name, sizeof mesh->name, name);
  // Only the presence of the attribute counts: the mesh's lightmap is texture id 0.
  if (IsPresent("lightmap", attributes)) {
    scene->lightmapTextures.push_back(std::make_unique<SceneTexture>());
    mesh->lightmap = &scene->lightmapTextures.back()->id;
  }
}

void CreateSphereElement(const char** attributes) {
  char name[XML_NAME_SIZE];
  GetAttrString("name", attributes, name, sizeof name);
  const float radius = GetAttrFloat("radius", attributes);
  const int slices = GetAttrInt("slices", attributes);
  Scene* scene = NeedScene("<loadlwo> without a scene ????");
  if (!(radius > 0.0f)) XmlError(name, "has incorrect radius");
  if (slices < 3) XmlError(name, "has incorrect number of slices");
  Mesh* mesh = scene->AddMesh();
  std::printf("XML: '%s' : CreateSphere(%f, %i)\n", name, static_cast<double>(radius), slices);
  CreateSphere(*mesh, static_cast<double>(radius), slices);
  CopyCut(mesh->name, sizeof mesh->name, name);
}

[[noreturn]] void NoMeshError(const char* meshName, const char* objectName) {
  char text[XML_MOTION_NAME_SIZE];
  std::snprintf(text, sizeof text, "No mesh with the name %s found! (object %s)", meshName, objectName);
  XmlError("", text);
}

void ObjectElement(const char** attributes) {
  Scene* scene = NeedScene("<object> without a scene ????");
  char name[XML_NAME_SIZE];
  char meshName[XML_NAME_SIZE];
  GetAttrString("name", attributes, name, sizeof name);
  GetAttrString("mesh", attributes, meshName, sizeof meshName);
  if (scene->meshes == nullptr) {
    ShowMessageBox("No meshes defined!", "");
    NoMeshError(meshName, name);
  }
  const size_t wanted = std::strlen(meshName);
  Mesh* mesh = scene->meshes;
  while (mesh != nullptr && strncasecmp(mesh->name, meshName, wanted) != 0) mesh = mesh->next;
  if (mesh == nullptr) NoMeshError(meshName, name);

  SceneObject* object = scene->AddObject(mesh);
  xmlLoader.currentObject = object;
  CopyCut(object->name, sizeof object->name, name);
  GiveMotion(object, attributes);
  // start and end are read but every object of a scene file stays active from the first frame.
  GetAttrFloat("start", attributes);
  GetAttrFloat("end", attributes);
}

void CameraElement(const char** attributes) {
  Scene* scene = NeedScene("<camera> without a scene ????");
  xmlLoader.currentObject = scene->camera;
  GiveMotion(scene->camera, attributes);
}

struct ChannelAttributes {
  const char* names[3];  // component attributes; null where the channel has only one
  const char* curve;
  float absent;          // value of a component that reads -1
};

MotionKey* AddChannelKey(Motion& motion, int channel) {
  switch (channel) {
    case 0: return motion.AddPositionKey();
    case 1: return motion.AddRotationKey();
    case 2: return motion.AddScaleKey();
    case 3: return motion.AddAlphaKey();
    default: return motion.AddFovKey();
  }
}

void KeyElement(const char** attributes) {
  Scene* scene = NeedScene("<key> without a scene ????");
  SceneObject* object = xmlLoader.currentObject;
  const float time = GetAttrFloat("time", attributes);
  if (time == -1.0f) XmlError(object != nullptr ? object->name : "", "has key with no time param");
  if (object == nullptr || object->motion == nullptr) {
    std::printf("XML: <key> outside an animated object or camera, ignored\n");
    return;
  }
  const int32_t frame = TruncateToFrame((time + xmlLoader.timeOffset) * scene->fps);
  int curve = GetAttrInt("curve", attributes);
  if (curve == -1) curve = 0;
  const float tension = FloatOr(GetAttrFloat("tension", attributes), 0.0f);
  const float continuity = FloatOr(GetAttrFloat("continuity", attributes), 0.0f);
  const float bias = FloatOr(GetAttrFloat("bias", attributes), 0.0f);

  const ChannelAttributes channels[5] = {
      {{"pos_x", "pos_y", "pos_z"}, "pcurve", 0.0f},
      {{"rot_x", "rot_y", "rot_z"}, "rcurve", 0.0f},
      {{"scale_x", "scale_y", "scale_z"}, "scurve", 0.0f},
      {{"alpha", nullptr, nullptr}, "acurve", 1.0f},
      {{"fov", nullptr, nullptr}, "fcurve", 34.7f},
  };
  Motion& motion = *object->motion;
  for (int c = 0; c < 5; ++c) {
    const ChannelAttributes& channel = channels[c];
    bool present = false;
    for (const char* component : channel.names) {
      if (component != nullptr && IsPresent(component, attributes)) present = true;
    }
    if (!present) continue;
    MotionKey* key = AddChannelKey(motion, c);
    const int channelCurve = GetAttrInt(channel.curve, attributes);
    key->curve = channelCurve == -1 ? curve : channelCurve;
    key->time = frame;
    key->tension = tension;
    key->continuity = continuity;
    key->bias = bias;
    for (int k = 0; k < 3; ++k) {
      if (channel.names[k] != nullptr) {
        key->value[k] = FloatOr(GetAttrFloat(channel.names[k], attributes), channel.absent);
      }
    }
  }
}

void LoadTextureElement(const char** attributes) {
  char fileName[XML_NAME_SIZE];
  GetAttrString("filename", attributes, fileName, sizeof fileName);
}

void ImageElement(const char** attributes) {
  NeedScene("<image> without a scene ????");
  char name[XML_NAME_SIZE];
  char fileName[XML_NAME_SIZE];
  GetAttrString("name", attributes, name, sizeof name);
  GetAttrString("filename", attributes, fileName, sizeof fileName);
  SceneObject* object = xmlLoader.currentObject;
  if (object == nullptr) {
    std::printf("XML: <image> outside an object or camera, ignored\n");
    return;
  }
  CopyCut(object->name, sizeof object->name, name);
  GiveMotion(object, attributes);
  object->start = FloatOr(GetAttrFloat("start", attributes), 0.0f);
  object->end = FloatOr(GetAttrFloat("end", attributes), 0.0f);
}

struct ElementAction {
  const char* keyword;
  void (*action)(const char** attributes);
};

// Tested in this order; every keyword that the element's name matches runs.
constexpr ElementAction START_ACTIONS[] = {
    {"newscene", NewSceneElement}, {"zfile", ZfileElement},   {"loadlwo", LoadLwoElement},
    {"CreateSphere", CreateSphereElement}, {"object", ObjectElement}, {"camera", CameraElement},
    {"key", KeyElement},           {"loadtexture", LoadTextureElement}, {"image", ImageElement},
};

}  // namespace

void GetAttrString(const char* name, const char** attributes, char* dest, size_t destSize) {
  dest[0] = '\0';
  for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2) {
    if (IsPrefixOf(attributes[i], name)) CopyCut(dest, destSize, attributes[i + 1]);
  }
}

float GetAttrFloat(const char* name, const char** attributes) {
  char text[XML_NUMBER_SIZE];
  GetAttrString(name, attributes, text, sizeof text);
  if (text[0] == '\0') return -1.0f;
  const double value = std::strtod(text, nullptr);
  // Beyond the float range the reading is an infinity, never an undefined conversion.
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

int GetAttrInt(const char* name, const char** attributes) {
  char text[XML_NUMBER_SIZE];
  GetAttrString(name, attributes, text, sizeof text);
  if (text[0] == '\0') return -1;
  // Out-of-range numbers saturate instead of being undefined.
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

void XmlError(const char* first, const char* second) {
  char text[100];
  std::snprintf(text, sizeof text, "Error in XML: %s %s", first, second);
  ShowMessageBox(text, "Error in XML");
  ExitProgram(EXIT_XML_ERROR);
}

void XmlStartElement(void*, const char* name, const char** attributes) {
  for (const ElementAction& element : START_ACTIONS) {
    if (IsPrefixOf(name, element.keyword)) element.action(attributes);
  }
}

void XmlEndElement(void*, const char* name) {
  if (IsPrefixOf(name, "object")) xmlLoader.currentObject = nullptr;
  if (IsPrefixOf(name, "image")) xmlLoader.currentObject = nullptr;
  if (IsPrefixOf(name, "camera")) xmlLoader.currentObject = nullptr;
  if (IsPrefixOf(name, "scene")) xmlLoader.currentScene = nullptr;
}

namespace {

// One load's parser and a fatal error caught inside its handlers. A fatal error that leaves a
// handler through an exit hook that unwinds must not unwind through expat's own frames (the
// library would be left mid-parse and keep what it allocated): the handler stops the parser, and
// the error goes on from LoadScene once the parser has returned.
struct ParseRun {
  XML_Parser parser = nullptr;
  std::exception_ptr pending;
};

template <typename Handler>
void Guarded(void* userData, Handler handler) {
  auto* run = static_cast<ParseRun*>(userData);
  if (run->pending) return;
  try {
    handler();
  } catch (...) {
    run->pending = std::current_exception();
    XML_StopParser(run->parser, XML_FALSE);
  }
}

void GuardedStart(void* userData, const char* name, const char** attributes) {
  Guarded(userData, [&] { XmlStartElement(nullptr, name, attributes); });
}

void GuardedEnd(void* userData, const char* name) {
  Guarded(userData, [&] { XmlEndElement(nullptr, name); });
}

}  // namespace

int LoadScene(Scene& scene, MemChunk chunk, float timeOffset) {
  // Owned so that it is freed however the load ends, also when a fatal error leaves it through
  // an exit hook that unwinds.
  const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> owner(XML_ParserCreate(nullptr),
                                                                      XML_ParserFree);
  ParseRun run;
  run.parser = owner.get();
  if (run.parser == nullptr) return 0;
#if defined(QV_EXPAT_HAS_REPARSE_DEFERRAL)
  // Newer expat holds back an unfinished token until more input arrives; the loader reports per
  // line fed, whatever the library's release, so every piece is parsed when it is fed.
  XML_SetReparseDeferralEnabled(run.parser, XML_FALSE);
#endif
  XML_SetUserData(run.parser, &run);
  XML_SetElementHandler(run.parser, GuardedStart, GuardedEnd);
  xmlLoader.currentScene = &scene;
  xmlLoader.timeOffset = timeOffset;

  char line[XML_LINE_SIZE];
  bool final = false;
  bool named = false;
  // The parser never sees a line break, so its line number is always 1; the loader counts lines.
  int lineNumber = 0;
  while (!final) {
    int32_t length = 0;
    ReadMemLine(chunk, line, XML_LINE_SIZE, &length);
    ++lineNumber;
    // The last line is the final piece: expat then checks that the document is complete, so a
    // file cut short (an element left open) is a syntax error on its last line.
    final = chunk.pos >= chunk.size;
    // The line feed and the byte before it are not handed on.
    const int textLength = length > 0 ? length - 1 : 0;
    // An empty piece that is not the final one changes nothing, and expat releases differ in
    // whether they look at it at all (after a syntax error, some report the error again): it is
    // not handed on.
    if (textLength == 0 && !final) continue;
    const XML_Status status = XML_Parse(run.parser, line, textLength, final ? 1 : 0);
    if (run.pending) std::rethrow_exception(run.pending);
    if (status == XML_STATUS_ERROR) {
      std::printf("Parse error at line %d:\n%s\n", static_cast<int>(XML_GetCurrentLineNumber(run.parser)),
                  XML_ErrorString(XML_GetErrorCode(run.parser)));
      // The file is named once, with the line; what follows the error is not loaded.
      if (!named) {
        std::printf("XML: %s, line %d: syntax error; the rest of the file is not loaded\n", chunk.name.c_str(),
                    lineNumber);
        CountDataProblem();
        named = true;
      }
    }
  }
  chunk.data.reset();
  return 1;
}
