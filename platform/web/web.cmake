# The web host's build (ZORPA_HOST=web, make web): the game as a page.
# Emscripten compiles the game, the platform core and the web host to wasm;
# the page is our own (index.html, page.js), and the pictures, sounds, maps
# and help that the native build's data tool makes are packed beside it and
# preloaded into the page's file system. Included by the top-level
# CMakeLists.txt.
set(ZORPA_WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the page is put together")

# What the page preloads: the data as a fresh run folder holds it (made in
# this build's run folder by the native data tool, tools/), with the starting
# score table and without the desktop icon.
set(web_data_dir ${CMAKE_BINARY_DIR}/web-data)
set(web_gfx)
foreach(name blank zorpa letters numbers bricks ball ball2 paddle curs powerup bg1 bg2 bg3)
  list(APPEND web_gfx ${ZORPA_RUN_DIR}/gfx/${name}.bmp)
endforeach()
set(web_sounds)
foreach(name 1 2 3 4 5 6 7 8 pwr hit lvl)
  list(APPEND web_sounds ${ZORPA_RUN_DIR}/sounds/${name}.wav)
endforeach()
set(web_maps ${ZORPA_RUN_DIR}/maps/help.file)
foreach(level RANGE 1 30)
  list(APPEND web_maps ${ZORPA_RUN_DIR}/maps/${level}.map)
endforeach()
set(web_starting_table ${CMAKE_BINARY_DIR}/tools/scores.file)
add_custom_command(
  OUTPUT ${web_data_dir}/stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${web_data_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_data_dir}/gfx ${web_data_dir}/sounds ${web_data_dir}/maps
  COMMAND ${CMAKE_COMMAND} -E copy ${web_gfx} ${web_data_dir}/gfx/
  COMMAND ${CMAKE_COMMAND} -E copy ${web_sounds} ${web_data_dir}/sounds/
  COMMAND ${CMAKE_COMMAND} -E copy ${web_maps} ${web_data_dir}/maps/
  COMMAND ${CMAKE_COMMAND} -E copy ${web_starting_table} ${web_data_dir}/maps/scores.file
  COMMAND ${CMAKE_COMMAND} -E touch ${web_data_dir}/stamp
  DEPENDS ${web_gfx} ${web_sounds} ${web_maps} ${web_starting_table}
  COMMENT "Gathering the game's data for the page"
  VERBATIM)
add_custom_target(web_data DEPENDS ${web_data_dir}/stamp)
# The data is made by the tools' targets, further down the build.
add_dependencies(web_data gamedata)

# The frame's widening uses wasm's vectors, which the page checks for before
# it loads the game; the wasm tests check it for every pixel value.
add_library(zorpa_widen_frame STATIC ${CMAKE_SOURCE_DIR}/platform/web/widen_frame.cpp)
target_compile_options(zorpa_widen_frame PRIVATE -msimd128)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/web_*.cpp)
add_executable(zorpa ${WEB_SOURCES} $<TARGET_OBJECTS:zorpa_platform_core>)
target_link_libraries(zorpa PRIVATE zorpa_game zorpa_widen_frame)
set(web_library ${CMAKE_SOURCE_DIR}/platform/web/web_library.js)
target_link_options(zorpa PRIVATE
  --js-library ${web_library}
  --preload-file ${web_data_dir}@/
  # The page's script reaches the game through these.
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','addRunDependency','removeRunDependency']"
  -sFORCE_FILESYSTEM=1
  -sALLOW_MEMORY_GROWTH=1)
set_target_properties(zorpa PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${ZORPA_WEB_DIR}
                      LINK_DEPENDS "${web_library};${web_data_dir}/stamp")
add_dependencies(zorpa web_data)

# The page itself, as written.
set(web_page_files)
foreach(name index.html page.js manifest.webmanifest)
  add_custom_command(
    OUTPUT ${ZORPA_WEB_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/${name} ${ZORPA_WEB_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/${name}
    VERBATIM)
  list(APPEND web_page_files ${ZORPA_WEB_DIR}/${name})
endforeach()
# Whatever is published from the page's folder carries the licence.
add_custom_command(
  OUTPUT ${ZORPA_WEB_DIR}/LICENSE
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${ZORPA_WEB_DIR}/LICENSE
  DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE
  VERBATIM)
list(APPEND web_page_files ${ZORPA_WEB_DIR}/LICENSE)
# The icons an installed page and a phone's home screen show, drawn by the
# data tool from the same picture as the desktop's.
set(web_icons ${ZORPA_WEB_DIR}/icon-192.png ${ZORPA_WEB_DIR}/icon-512.png)
add_custom_command(
  OUTPUT ${web_icons}
  COMMAND zorpa_datagen --web-icons ${CMAKE_SOURCE_DIR}/data ${ZORPA_WEB_DIR}
  DEPENDS $<TARGET_FILE:zorpa_datagen> ${CMAKE_SOURCE_DIR}/data/icon.txt
  COMMENT "Making the page's icons"
  VERBATIM)
list(APPEND web_page_files ${web_icons})
add_custom_target(web_page ALL DEPENDS ${web_page_files})
add_dependencies(zorpa web_page)

# The service worker that keeps the page for play without a network: it names
# every file of the page and a version made from their contents, so a build
# that changes any of them is a new worker, which replaces the old.
set(web_cached_files index.html page.js zorpa.js zorpa.wasm zorpa.data manifest.webmanifest icon-192.png
    icon-512.png LICENSE)
add_custom_command(
  OUTPUT ${ZORPA_WEB_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/platform/web/service-worker.js
          -DFOLDER=${ZORPA_WEB_DIR} "-DFILES=${web_cached_files}" -P ${CMAKE_SOURCE_DIR}/platform/web/stamp_worker.cmake
  DEPENDS zorpa ${web_page_files} ${CMAKE_SOURCE_DIR}/platform/web/service-worker.js
          ${CMAKE_SOURCE_DIR}/platform/web/stamp_worker.cmake
  COMMENT "Stamping the page's service worker with its files' version"
  VERBATIM)
add_custom_target(web_worker ALL DEPENDS ${ZORPA_WEB_DIR}/service-worker.js)
