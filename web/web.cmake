# The WebAssembly programs, included by the top-level CMakeLists.txt in an emscripten build. Both
# keep the desktop's float rules: no contraction, no fast-math (set for every file above).
set(QV_WEB_LINK_COMMON -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=8MB)

# qvdemo.js: the program under Node.js (--bench, --record, --check, --help as on the desktop),
# reading and writing the host's files (NODERAWFS) from the working directory.
target_link_options(qvdemo PRIVATE ${QV_WEB_LINK_COMMON} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)

# qvdemo_web.js: the show in a browser page (web/site/index.html). The page fetches do0z.avi into
# the in-memory file system and calls qv_start on the viewer's click; the show then runs on the
# page's animation frames (app/web_main.cpp).
add_executable(qvdemo_web app/web_main.cpp)
target_link_libraries(qvdemo_web PRIVATE qv_app)
target_link_options(qvdemo_web PRIVATE ${QV_WEB_LINK_COMMON} -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']")
