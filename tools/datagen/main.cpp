// zorpa_datagen DATA_DIR OUT_DIR [SCORES_FILE]
// Writes OUT_DIR/gfx, OUT_DIR/sounds and OUT_DIR/maps from the sources in
// DATA_DIR. The starting score table goes to SCORES_FILE when given (the
// build copies it into the run folder only when the player has none yet),
// else to OUT_DIR/maps/scores.file.
#include <cstdio>

#include "datagen.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: zorpa_datagen DATA_DIR OUT_DIR [SCORES_FILE]\n");
    return 2;
  }
  const std::string dataDir = argv[1];
  const std::string outDir = argv[2];
  MakeFolder(outDir);
  MakeFolder(outDir + "/gfx");
  MakeFolder(outDir + "/sounds");
  MakeFolder(outDir + "/maps");
  MakePictures(dataDir, outDir + "/gfx");
  MakeSounds(dataDir, outDir + "/sounds");
  MakeMaps(dataDir, outDir + "/maps");
  MakeScores(dataDir, argc == 4 ? std::string(argv[3]) : outDir + "/maps/scores.file");
  return 0;
}
