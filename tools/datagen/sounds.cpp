// Sound effects synthesised from the recipes in data/sounds.txt. A recipe is
// a list of voices; each voice is one tone or noise burst with a pitch glide,
// an attack, an exponential decay and a release.
#include <cmath>
#include <map>
#include <sstream>

#include "datagen.h"

namespace {

constexpr int kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// A short fade on the whole effect so it never starts or stops with a click.
constexpr double kEdgeFadeMs = 3.0;

struct Voice {
  std::string wave = "sine";
  double startMs = 0, lengthMs = 100;
  double fromHz = 440, toHz = 440;
  double attackMs = 2, decayMs = 0, releaseMs = 20;
  double volume = 0.5;
  double vibratoHz = 0, vibratoDepth = 0;  // depth as a fraction of the pitch
  double brightness = 1.0;                 // noise: 1 is white, smaller is duller
};

Voice ParseVoice(const std::string& line, const std::string& where) {
  Voice v;
  std::istringstream in(line);
  std::string word;
  in >> word;  // "voice"
  while (in >> word) {
    size_t eq = word.find('=');
    if (eq == std::string::npos) Fail(where + ": expected key=value, got " + word);
    std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "wave") {
      v.wave = value;
      continue;
    }
    double number = ParseDouble(value, where);
    if (key == "start") v.startMs = number;
    else if (key == "length") v.lengthMs = number;
    else if (key == "from") v.fromHz = number;
    else if (key == "to") v.toHz = number;
    else if (key == "attack") v.attackMs = number;
    else if (key == "decay") v.decayMs = number;
    else if (key == "release") v.releaseMs = number;
    else if (key == "volume") v.volume = number;
    else if (key == "vibrato") v.vibratoHz = number;
    else if (key == "depth") v.vibratoDepth = number;
    else if (key == "bright") v.brightness = number;
    else Fail(where + ": unknown voice setting " + key);
  }
  if (v.wave != "sine" && v.wave != "triangle" && v.wave != "square" && v.wave != "noise")
    Fail(where + ": unknown wave " + v.wave);
  return v;
}

// Soft square: the first odd harmonics only, so it buzzes without aliasing.
double SoftSquare(double phase) {
  double s = 0;
  for (int k = 1; k <= 9; k += 2) s += std::sin(phase * k) / k;
  return s * (4.0 / kPi) * 0.8;
}

double Triangle(double phase) {
  double t = std::fmod(phase / (2 * kPi), 1.0);
  return t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
}

void AddVoice(std::vector<double>& mix, const Voice& v, Dice& dice) {
  const int first = static_cast<int>(v.startMs * kSampleRate / 1000.0);
  const int count = static_cast<int>(v.lengthMs * kSampleRate / 1000.0);
  if (static_cast<int>(mix.size()) < first + count) mix.resize(first + count, 0.0);
  double phase = 0, noiseLevel = 0;
  for (int i = 0; i < count; ++i) {
    double t = i / static_cast<double>(kSampleRate);
    double ms = t * 1000.0;
    double along = count > 1 ? i / static_cast<double>(count - 1) : 0.0;
    double hz = v.fromHz * std::pow(v.toHz / v.fromHz, along);  // glide evenly in pitch
    if (v.vibratoHz > 0) hz *= 1.0 + v.vibratoDepth * std::sin(2 * kPi * v.vibratoHz * t);
    phase += 2 * kPi * hz / kSampleRate;
    double s;
    if (v.wave == "sine") s = std::sin(phase);
    else if (v.wave == "triangle") s = Triangle(phase);
    else if (v.wave == "square") s = SoftSquare(phase);
    else {
      double white = RollUnit(dice) * 2 - 1;
      noiseLevel += (white - noiseLevel) * v.brightness;  // one-pole low pass
      s = noiseLevel;
    }
    double envelope = 1.0;
    if (v.attackMs > 0 && ms < v.attackMs) envelope *= ms / v.attackMs;
    if (v.decayMs > 0) envelope *= std::exp(-ms / v.decayMs);
    double left = v.lengthMs - ms;
    if (v.releaseMs > 0 && left < v.releaseMs) envelope *= left / v.releaseMs;
    mix[first + i] += s * envelope * v.volume;
  }
}

std::vector<int16_t> Render(const std::vector<Voice>& voices, uint32_t seed) {
  std::vector<double> mix;
  Dice dice{seed};
  for (const Voice& v : voices) AddVoice(mix, v, dice);
  const int fade = static_cast<int>(kEdgeFadeMs * kSampleRate / 1000.0);
  std::vector<int16_t> samples(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    double s = mix[i];
    double edge = std::min<double>(i, mix.size() - 1 - i);
    if (edge < fade) s *= edge / fade;
    s = std::tanh(s * 1.1);  // rounds off overlapping peaks instead of clipping them
    samples[i] = static_cast<int16_t>(std::lround(s * 30000.0));
  }
  return samples;
}

}  // namespace

void MakeSounds(const std::string& dataDir, const std::string& outDir) {
  std::vector<Block> blocks = ReadBlocks(dataDir + "/sounds.txt");
  uint32_t seed = 1;
  for (const Block& block : blocks) {
    if (block.kind != "sound" || block.words.size() != 1) Fail(block.where + ": expected sound NAME");
    std::vector<Voice> voices;
    for (const std::string& line : block.lines) {
      if (line.rfind("voice", 0) != 0) Fail(block.where + ": expected voice lines");
      voices.push_back(ParseVoice(line, block.where));
    }
    if (voices.empty()) Fail(block.where + ": a sound needs a voice");
    WriteWav(outDir + "/" + block.words[0] + ".wav", Render(voices, seed++), kSampleRate);
  }
}
