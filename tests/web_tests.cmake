# The tests of the WebAssembly build, run under Node.js with the host's files (NODERAWFS): the
# vector forms against the plain ones as WebAssembly SIMD compiles them, the loaders, the renderer,
# and the golden digests of the whole show, which must equal the desktop's. Left out: what needs a
# window or a sound device (SDL), a second process (fork, death tests), a thread, ffmpeg or inotify,
# and what captures standard output (GoogleTest's capture needs dup, which the host file system
# of a Node.js program does not offer): two files whose helpers capture, and the tests in
# QV_WEB_CAPTURING_TESTS.
# GoogleTest is built from Debian's googletest source package (libgtest-dev's /usr/src/googletest).
set(QV_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for WebAssembly")
if(NOT EXISTS ${QV_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${QV_GTEST_SOURCE} (Debian package googletest)")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_executable(qvtests
  app/benchmark_test.cpp
  app/options_test.cpp
  app/part_dispatch_test.cpp
  app/sync_file_test.cpp
  app/timeline_test.cpp
  base/fnv1a_test.cpp
  base/frame_timer_test.cpp
  base/truncate_test.cpp
  golden/golden_frames_test.cpp
  image/blit_test.cpp
  image/frame_buffer_test.cpp
  image/frame_effects_test.cpp
  image/linear_mix_test.cpp
  image/pixel_converter_test.cpp
  image/pixel_font_test.cpp
  image/png_decode_fuzz_regression_test.cpp
  image/png_decode_test.cpp
  image/png_writer_test.cpp
  image/red_limit_test.cpp
  image/window_luminance_test.cpp
  mesh/normals_test.cpp
  mesh/sphere_test.cpp
  platform/fit_picture_test.cpp
  render/clip_test.cpp
  render/combine_test.cpp
  render/fixed16_test.cpp
  render/flush_test.cpp
  render/line_test.cpp
  render/matrix_test.cpp
  render/projection_test.cpp
  render/rasterizer_test.cpp
  render/render_state_test.cpp
  render/triangle_dispatch_test.cpp
  render/triangle_fill_test.cpp
  render/triangle_list_test.cpp
  scene/draw_scene_test.cpp
  scene/motion_file_test.cpp
  scene/motion_test.cpp
  scene/png_texture_test.cpp
  scene/scene_test.cpp
  scene/sprites_test.cpp
)
target_include_directories(qvtests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(qvtests PRIVATE qv_app gtest gtest_main)
target_compile_definitions(qvtests PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_options(qvtests PRIVATE ${QV_WEB_LINK_COMMON} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
# Node.js runs the program, with the flags scripts/web_env.sh chose (QV_NODE_FLAGS); the
# toolchain's own emulator line asks for flags that newer Node.js releases refuse.
find_program(QV_NODE NAMES node nodejs REQUIRED)
separate_arguments(QV_NODE_FLAGS UNIX_COMMAND "$ENV{QV_NODE_FLAGS}")
set(QV_WEB_CAPTURING_TESTS
  Benchmark.TimesOnlyTheFramesFromTheStartMoment
  ShowSyncFile.IsFoundOnDiskOrInDataAndIsOptional
  DecodePngHostileTest.HugeDeclaredChunkLengthsAllocateNothingLikeThem
  DecodePngTest.PixelsMatchAndInterlacedTwinIsTheSame
  DecodePngFailureTest.DamagedFilesGiveAnEmptyImageAndTheName
  CreateSphere.RefusesSlicesItsIndicesCannotHold
  RenderStateTest.RegistryRefusesThe256thTexture
  RenderStateTest.AdoptTextureKeepsTheImageAsCreateTextureWouldCopyIt
  DrawSceneTest.SceneFrameEqualsHandSubmittedFrame
  LoadMotionTest.RejectionsKeepThePreviousMotionAndNameTheSizeAndTheFile
  LoadPngTextureTest.MissingFileIsRegisteredEmptyAndStillReturnsOne
  # Hard and symbolic links, which Node.js's raw file system does not make.
  SyncFile.WriteTextFileReplacesWholeOrRefuses)
# Parameterised suites and tests carry a prefix and a suffix.
list(TRANSFORM QV_WEB_CAPTURING_TESTS PREPEND "*")
list(TRANSFORM QV_WEB_CAPTURING_TESTS APPEND "*")
list(JOIN QV_WEB_CAPTURING_TESTS ":" capturing)
add_test(NAME web_unit COMMAND ${QV_NODE} ${QV_NODE_FLAGS} $<TARGET_FILE:qvtests> --gtest_filter=-${capturing} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(web_unit PROPERTIES LABELS web TIMEOUT 1200)

# The page in headless chromium, clicked like a viewer, against the desktop's recording of the same
# frames (web/test/show_test.mjs); skipped when chromium or the desktop program is missing.
set(QV_DESKTOP_QVDEMO ${CMAKE_SOURCE_DIR}/build/release/qvdemo CACHE FILEPATH
  "The desktop program whose frames the browser test compares with")
# Both given relative to the build folder it runs in, as a viewer would type them there.
file(RELATIVE_PATH qv_desktop_relative ${CMAKE_BINARY_DIR} ${QV_DESKTOP_QVDEMO})
add_test(NAME web_browser COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web_browser_test.sh . ${qv_desktop_relative}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(web_browser PROPERTIES LABELS web SKIP_RETURN_CODE 77 TIMEOUT 600)
