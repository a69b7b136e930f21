# Lays out the Windows game's folder as players get it, in TO: the game, the
# README and the licence (LICENSE) in Windows line endings, and the data the
# build machine's data tool made (RUN), with the starting table (SCORES)
# rather than anyone's own.
#   cmake -DEXE=... -DREADME=... -DLICENSE=... -DRUN=... -DSCORES=... -DTO=... -P stage.cmake
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO}/gfx ${TO}/sounds ${TO}/maps)
file(COPY ${EXE} DESTINATION ${TO})
foreach(pair "${README};README.txt" "${LICENSE};LICENSE.txt")
  list(GET pair 0 from)
  list(GET pair 1 name)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${TO}/${name} "${text}")
endforeach()
file(GLOB pictures ${RUN}/gfx/*.bmp)
file(GLOB sounds ${RUN}/sounds/*.wav)
file(GLOB maps ${RUN}/maps/*.map)
file(COPY ${pictures} DESTINATION ${TO}/gfx)
file(COPY ${sounds} DESTINATION ${TO}/sounds)
file(COPY ${maps} ${RUN}/maps/help.file ${SCORES} DESTINATION ${TO}/maps)
