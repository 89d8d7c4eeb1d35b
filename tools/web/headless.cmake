# The browser build's part of the top-level CMakeLists.txt, included only
# under emcmake: the headless program as a node program, and the golden
# replays verified with it.

add_executable(zavok-headless src/app/main_headless.cpp)
target_link_libraries(zavok-headless PRIVATE zavok_headless)
# Under node, with the real files of the machine (replays, Scores.dat in the
# working folder), the exit status passed on, memory that grows as a long
# game's dump needs it.
target_link_options(zavok-headless PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1)

enable_testing()
# One test per golden replay: it must verify under node with the very
# summary line the desktop prints (tests/replays/expected.txt).
file(GLOB ZAVOK_REPLAYS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/replays/*.txt")
list(REMOVE_ITEM ZAVOK_REPLAYS "${CMAKE_SOURCE_DIR}/tests/replays/expected.txt")
foreach(replay IN LISTS ZAVOK_REPLAYS)
  get_filename_component(_n "${replay}" NAME_WE)
  add_test(NAME web_replay_${_n}
    COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/verify-replays.sh" "$<TARGET_FILE:zavok-headless>" "${replay}")
  set_tests_properties(web_replay_${_n} PROPERTIES LABELS web TIMEOUT 900)
endforeach()
