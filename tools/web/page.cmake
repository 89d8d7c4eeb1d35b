# The browser build's part of the top-level CMakeLists.txt, included only
# under emcmake: the game itself as a web page. `zavok-page` makes site/ in
# the build folder: index.html and page.js from web/, zavok.js and
# zavok.wasm; nothing else is served.

find_package(SDL2 REQUIRED CONFIG)
# The mixer's static build finds libvorbisfile but not what that needs.
find_package(Vorbis REQUIRED CONFIG)
set(vorbisfile_LINK_LIBRARIES "Vorbis::vorbis;Ogg::ogg")
find_package(SDL2_mixer REQUIRED CONFIG)
# The mixer's static build names its target apart; the game links the usual name.
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
endif()
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

# The same window platform as the desktop's; only the program around it differs.
file(GLOB ZAVOK_SDL_BACKEND_SOURCES CONFIGURE_DEPENDS src/platform/sdl/*.cpp)
add_library(zavok_sdl_backend STATIC ${ZAVOK_SDL_BACKEND_SOURCES})
target_link_libraries(zavok_sdl_backend PUBLIC zavok_platform SDL2::SDL2 SDL2_mixer::SDL2_mixer)

# The page's program, with the window program's options.
file(GLOB ZAVOK_WEB_SOURCES CONFIGURE_DEPENDS src/app/web/*.cpp)
set(ZAVOK_SITE "${CMAKE_BINARY_DIR}/site")
add_executable(zavok-page src/app/main_web.cpp src/app/sdl/options.cpp ${ZAVOK_WEB_SOURCES})
target_link_libraries(zavok-page PRIVATE zavok_app zavok_sdl_backend)
set_target_properties(zavok-page PROPERTIES OUTPUT_NAME zavok SUFFIX .js RUNTIME_OUTPUT_DIRECTORY "${ZAVOK_SITE}")

# SDL's sound asks for two helpers of emscripten's that only its own port
# pulls in; their names start with a '$', which CMake's quoting mangles on a
# command line, so they go through a response file.
set(_rsp "${CMAKE_BINARY_DIR}/web-link.rsp")
# (Written only when it changes, or every configure would relink the page.)
file(CONFIGURE OUTPUT "${_rsp}" CONTENT "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]\n")
set(_store "${CMAKE_SOURCE_DIR}/src/app/web/store.js")
target_link_options(zavok-page PRIVATE "@${_rsp}"
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
  "--pre-js=${_store}"
  "-sEXPORTED_RUNTIME_METHODS=[UTF8ToString,FS,addRunDependency,removeRunDependency]")
set_property(TARGET zavok-page APPEND PROPERTY LINK_DEPENDS "${_store}" "${_rsp}")

# The page around the program.
set(_page "")
foreach(f index.html page.js)
  add_custom_command(OUTPUT "${ZAVOK_SITE}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/${f}" "${ZAVOK_SITE}/${f}"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/${f}" VERBATIM)
  list(APPEND _page "${ZAVOK_SITE}/${f}")
endforeach()
add_custom_target(zavok-site ALL DEPENDS zavok-page ${_page})

# The page in a real browser; it wants the machine to itself, or its timings
# (the intro's seconds, the keys held) would be the other tests' business.
add_test(NAME web_browser COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/browser-test.sh" "${ZAVOK_SITE}")
set_tests_properties(web_browser PROPERTIES LABELS web TIMEOUT 900 RUN_SERIAL TRUE)

# The best score when the browser's storage stalls, fails or holds a damaged
# entry, and two tabs without the Web Locks API.
add_test(NAME web_store COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/store-test.sh" "${ZAVOK_SITE}")
set_tests_properties(web_store PROPERTIES LABELS web TIMEOUT 900 RUN_SERIAL TRUE)
