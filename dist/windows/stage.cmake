# Lays out the Windows game's folder as players get it, in TO: the game, the
# README in Windows line endings, and the data the build machine's data tool
# made (RUN), with the starting table (SCORES) rather than anyone's own.
#   cmake -DEXE=... -DREADME=... -DRUN=... -DSCORES=... -DTO=... -P stage.cmake
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO}/gfx ${TO}/sounds ${TO}/maps)
file(COPY ${EXE} DESTINATION ${TO})
file(READ ${README} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO}/README.txt "${text}")
file(GLOB pictures ${RUN}/gfx/*.bmp)
file(GLOB sounds ${RUN}/sounds/*.wav)
file(GLOB maps ${RUN}/maps/*.map)
file(COPY ${pictures} DESTINATION ${TO}/gfx)
file(COPY ${sounds} DESTINATION ${TO}/sounds)
file(COPY ${maps} ${RUN}/maps/help.file ${SCORES} DESTINATION ${TO}/maps)
