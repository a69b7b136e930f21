// zorpa_datagen DATA_DIR OUT_DIR [SCORES_FILE]
// Writes OUT_DIR/gfx, OUT_DIR/sounds and OUT_DIR/maps from the sources in
// DATA_DIR. The starting score table goes to SCORES_FILE when given (the
// build copies it into the run folder only when the player has none yet),
// else to OUT_DIR/maps/scores.file.
//
// zorpa_datagen --icons DATA_DIR THEME_DIR
// Writes the desktop's icons, THEME_DIR/NxN/apps/zorpa.png.
//
// zorpa_datagen --ico DATA_DIR ICO_FILE
// Writes the Windows icon.
//
// zorpa_datagen --web-icons DATA_DIR OUT_DIR
// Writes the page's icons, OUT_DIR/icon-192.png and OUT_DIR/icon-512.png.
#include <cstdio>
#include <cstring>

#include "datagen.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--icons") == 0) {
    MakeFolder(argv[3]);
    MakeThemeIcons(argv[2], argv[3]);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--web-icons") == 0) {
    MakeFolder(argv[3]);
    MakeWebIcons(argv[2], argv[3]);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--ico") == 0) {
    MakeWindowsIcon(argv[2], argv[3]);
    return 0;
  }
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: zorpa_datagen DATA_DIR OUT_DIR [SCORES_FILE]\n"
                 "       zorpa_datagen --icons DATA_DIR THEME_DIR\n"
                 "       zorpa_datagen --ico DATA_DIR ICO_FILE\n"
                 "       zorpa_datagen --web-icons DATA_DIR OUT_DIR\n");
    return 2;
  }
  const std::string dataDir = argv[1];
  const std::string outDir = argv[2];
  MakeFolder(outDir);
  MakeFolder(outDir + "/gfx");
  MakeFolder(outDir + "/sounds");
  MakeFolder(outDir + "/maps");
  MakePictures(dataDir, outDir + "/gfx");
  MakeWindowIcon(dataDir, outDir + "/gfx");
  MakeSounds(dataDir, outDir + "/sounds");
  MakeMaps(dataDir, outDir + "/maps");
  MakeScores(dataDir, argc == 4 ? std::string(argv[3]) : outDir + "/maps/scores.file");
  return 0;
}
