// Records shared by the project file, the project model and the engine, with the
// byte layouts the project file stores them in, and the program-wide constants.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumora {

// One wave area's record; 32 bytes exactly as in the project file. The flag bytes
// hold 0 or 1; any non-zero value reads as set.
struct TWaveParam {
  int32_t Amplitude = 0;
  int32_t Frequency = 0;
  int32_t WaveSpeed = 0;
  int32_t Style = 0;
  uint8_t HorizontalShift = 0;
  uint8_t Ripple = 0;
  uint8_t Perspective = 0;
  uint8_t Reserved19 = 0;
  int32_t Period = 0;
  int32_t RandomRange = 0;
  uint8_t Reserved28 = 0;
  uint8_t Reflection = 0;
  uint8_t Reserved30[2] = {0, 0};

  // The values a record has when the file does not supply it.
  static TWaveParam Defaults();
};
static_assert(sizeof(TWaveParam) == 32);
static_assert(offsetof(TWaveParam, HorizontalShift) == 16);
static_assert(offsetof(TWaveParam, Period) == 20);
static_assert(offsetof(TWaveParam, RandomRange) == 24);
static_assert(offsetof(TWaveParam, Reflection) == 29);

inline TWaveParam TWaveParam::Defaults() {
  TWaveParam w;
  w.Amplitude = 6;
  w.Frequency = 17;
  w.WaveSpeed = 15;
  w.Style = 1;
  w.HorizontalShift = 0;
  w.Ripple = 1;
  w.Perspective = 1;
  w.Period = 360;
  w.RandomRange = 0;
  w.Reflection = 0;
  return w;
}

enum WeatherKind : int32_t { kWeatherNone = 0, kWeatherSnow = 1, kWeatherRain = 2 };

// The weather record; 24 bytes as in the project file.
struct TWeatherParam {
  int32_t Kind = 0;
  int32_t Count = 0;
  int32_t SpeedStep = 0;
  int32_t Angle = 0;
  int32_t Length = 0;
  int32_t Opacity = 0;
};
static_assert(sizeof(TWeatherParam) == 24);

// One sound slot; 268 bytes as in the project file: a length byte, 255 name
// characters of which the first `length` count, then three integers.
struct TSoundSlot {
  uint8_t NameLength = 0;
  char NameChars[255] = {};
  int32_t Mode = 0;
  int32_t Seconds1 = 0;
  int32_t Seconds2 = 0;

  std::string FileName() const { return std::string(NameChars, NameLength); }
  // Stores name cut to 255 characters.
  void SetFileName(const std::string& name) {
    NameLength = static_cast<uint8_t>(name.size() > 255 ? 255 : name.size());
    for (size_t i = 0; i < NameLength; ++i) NameChars[i] = name[i];
  }
};
static_assert(sizeof(TSoundSlot) == 268);
static_assert(offsetof(TSoundSlot, Mode) == 256);

// Speed in percent of each position of the speed setting; position 10 is 100.
inline constexpr std::array<int32_t, 21> SpeedSteps = {10,  20,  30,  45,  50,  60,  70,  75,  80,  90, 100,
                                                       120, 140, 160, 180, 200, 220, 240, 360, 480, 500};

// Pixel value of each colour index of the area map; index n (1..6) marks area n - 1.
inline constexpr std::array<uint32_t, 7> AreaColours = {0x00000000, 0x000000FF, 0x00FF00FF, 0x00FF0000,
                                                        0x00FFFF00, 0x0000FF00, 0x0000FFFF};

// Colour index 0..6 -> pixel value; anything else gives 0 (no area).
inline uint32_t AreaToColour(int32_t index) {
  return (index >= 0 && index <= 6) ? AreaColours[static_cast<size_t>(index)] : 0u;
}

// Pixel value -> colour index 1..6, or 0 when the exact value is not an area colour.
inline int32_t ColourToArea(uint32_t pixel) {
  for (int32_t i = 1; i <= 6; ++i)
    if (AreaColours[static_cast<size_t>(i)] == pixel) return i;
  return 0;
}

}  // namespace lumora
