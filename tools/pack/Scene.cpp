// Reading scene descriptions for the packer.
#include "tools/pack/Scene.h"

#include <stdexcept>

#include "package/uCommonConst.h"
#include "platform/Files.h"
#include "platform/Ini.h"
#include "platform/Jpeg.h"
#include "platform/Text.h"
#include "tools/pack/Images.h"

namespace lumora::pack {

namespace {

// The name of the project entry, written as Res1 in the header.
constexpr char kProjectEntryName[] = "scene.qvp";
// The JPEG quality used when Quality is absent.
constexpr int kDefaultQuality = 92;

// The scene file with the checks that give every error its file, section and key.
class SceneFile {
 public:
  // The scene file is read whole, up to 16 MiB, and parsed once. Inline comments are enabled for
  // every later lookup.
  explicit SceneFile(const std::string& path) : path_(path), folder_(FolderPart(path)) {
    std::string text;
    if (!ReadFileBytes(path, text, size_t(16) << 20)) throw std::runtime_error(path + ": cannot read the file");
    ini_ = IniFile::FromText(text);
    ini_.SetInlineComments(true);
  }

  // Every check ends here. The message reads path [section] key: why, leaving out empty parts, for
  // example scene.ini [Weather] Kind: 3 is outside 0..2.
  [[noreturn]] void Fail(const std::string& section, const std::string& key, const std::string& why) const {
    std::string where = path_;
    if (!section.empty()) where += " [" + section + "]";
    if (!key.empty()) where += " " + key;
    throw std::runtime_error(where + ": " + why);
  }

  bool Has(const std::string& section, const std::string& key) const { return ini_.HasKey(section, key); }
  bool HasSection(const std::string& section) const { return ini_.HasSection(section); }

  // Known keys only, so a misspelt key is not silently ignored.
  void CheckKeys(const std::string& section, const std::vector<std::string>& known) const {
    // Key names are compared ignoring case, and the first unknown key throws.
    for (const std::string& key : ini_.Keys(section)) {
      bool ok = false;
      for (const auto& k : known) ok = ok || SameNameIgnoringCase(k, key);
      if (!ok) Fail(section, key, "unknown key");
    }
  }

  // Used for texts stored in the project: UTF-8 from the scene becomes Windows-1252. Any character
  // without a match fails rather than being changed, and a missing key gives an empty text.
  std::string Text(const std::string& section, const std::string& key) const {
    bool lossless = true;
    std::string text = Utf8ToCp1252(ini_.ReadString(section, key, ""), &lossless);
    if (!lossless) Fail(section, key, "holds a character that Windows-1252 cannot hold");
    return text;
  }

  std::string Raw(const std::string& section, const std::string& key) const {
    return ini_.ReadString(section, key, "");
  }

  // An absent key returns def without the range check. A present key must parse and lie in lo..hi,
  // so Quality=0 fails with 0 is outside 1..100.
  int32_t Int(const std::string& section, const std::string& key, int32_t def, int32_t lo = INT32_MIN,
              int32_t hi = INT32_MAX) const {
    if (!Has(section, key)) return def;
    const std::string value = Raw(section, key);
    int32_t v = 0;
    if (!ParseIniInteger(value, v)) Fail(section, key, "\"" + value + "\" is not an integer");
    if (v < lo || v > hi)
      Fail(section, key, std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }

  // Any nonzero integer becomes 1.
  uint8_t Flag(const std::string& section, const std::string& key, uint8_t def) const {
    return Int(section, key, def) != 0 ? 1 : 0;
  }

  // The path a key names, relative to the scene file; empty when the key is.
  std::string PathOf(const std::string& section, const std::string& key) const {
    const std::string value = Raw(section, key);
    // Paths starting with / are kept as they are; others are joined to the scene's folder.
    if (value.empty() || value.front() == '/') return value;
    return folder_ + value;
  }

  std::string FileBytes(const std::string& section, const std::string& key) const {
    const std::string path = PathOf(section, key);
    std::string bytes;
    // Entry files are capped at INT32_MAX / 2 bytes.
    if (!ReadFileBytes(path, bytes, size_t(INT32_MAX) / 2)) Fail(section, key, "cannot read " + path);
    return bytes;
  }

  const IniFile& Ini() const { return ini_; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string path_;
  std::string folder_;
  IniFile ini_;
};

std::vector<uint8_t> AsBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Splits at the first x or X, so 1280x800 gives 1280 and 800. Both values must be positive and
// pass BitmapSizeAllowed.
void ParseSize(const SceneFile& f, int32_t& w, int32_t& h) {
  const std::string v = f.Raw("Scene", "Size");
  const size_t x = v.find_first_of("xX");
  if (x == std::string::npos || !ParseIniInteger(v.substr(0, x), w) || !ParseIniInteger(v.substr(x + 1), h) ||
      w <= 0 || h <= 0 || !BitmapSizeAllowed(w, h))
    f.Fail("Scene", "Size", "\"" + v + "\" is not a size like 1280x800");
}

// A picture key: JPEG kept as it is unless it must be resized; PNG and BMP encoded.
std::vector<uint8_t> PictureEntry(const SceneFile& f, const std::string& key, int32_t wantW, int32_t wantH,
                                  int quality, int32_t& w, int32_t& h) {
  const std::string bytes = f.FileBytes("Scene", key);
  Bitmap32 picture;
  try {
    // Every picture is decoded to check it and learn its size, even a JPEG that is kept unchanged.
    picture = DecodeImage(bytes, f.PathOf("Scene", key));
  } catch (const std::exception& e) {
    f.Fail("Scene", key, e.what());
  }
  w = picture.Width();
  h = picture.Height();
  if (picture.Empty()) f.Fail("Scene", key, "the picture is empty");
  // wantW is 0 when Size is absent. With Size=1280x800 a 1920x1200 picture is resized, and w and h
  // report the final size.
  const bool resize = wantW > 0 && (wantW != w || wantH != h);
  // A JPEG that needs no resize keeps its bytes. PNG and BMP are always re-encoded as JPEG at the
  // given quality.
  if (KindOf(bytes) == ImageKind::Jpeg && !resize) return AsBytes(bytes);
  if (resize) {
    picture = Resample(picture, wantW, wantH);
    w = wantW;
    h = wantH;
  }
  return EncodeJpeg(picture, quality);
}

void ReadAreaMap(const SceneFile& f, int32_t w, int32_t h, ProjectData& p) {
  // An absent or empty AreaMap gives a mask that holds only the size.
  if (!f.Has("Scene", "AreaMap") || f.Raw("Scene", "AreaMap").empty()) {
    p.AreaMask = {w, h};  // no areas: the picture stays still
    return;
  }
  const std::string path = f.PathOf("Scene", "AreaMap");
  Bitmap32 map;
  try {
    map = DecodeImage(f.FileBytes("Scene", "AreaMap"), path);
  } catch (const std::exception& e) {
    f.Fail("Scene", "AreaMap", e.what());
  }
  // The map must match the picture's final size, after any resize from Size.
  if (map.Width() != w || map.Height() != h)
    f.Fail("Scene", "AreaMap",
           "the area map is " + std::to_string(map.Width()) + "x" + std::to_string(map.Height()) +
               " but the picture is " + std::to_string(w) + "x" + std::to_string(h));
  std::vector<uint8_t> indexes(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* row = map.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      // Alpha is ignored. Black and white map to index 0, and any other colour must give a nonzero
      // ColourToArea result.
      const uint32_t pixel = row[x] & 0x00FFFFFFu;
      int32_t index = 0;
      if (pixel != 0x000000u && pixel != 0xFFFFFFu) {
        index = ColourToArea(pixel);
        if (index == 0) {
          char colour[8];
          std::snprintf(colour, sizeof colour, "%06X", pixel);
          f.Fail("Scene", "AreaMap",
                 path + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has the colour #" + colour +
                     ", which is neither an area colour nor black or white");
        }
      }
      // Indexes are stored row-major, one per pixel, as EncodeAreaMask expects.
      indexes[size_t(y) * size_t(w) + size_t(x)] = uint8_t(index);
    }
  }
  p.AreaMask = EncodeAreaMask(indexes, w, h);
}

void ReadWaves(const SceneFile& f, ProjectData& p) {
  for (int i = 0; i < 8; ++i) {
    const std::string s = "Wave" + std::to_string(i);
    f.CheckKeys(s, {"Amplitude", "Frequency", "WaveSpeed", "Style", "HorizontalShift", "Ripple", "Perspective",
                    "Period", "RandomRange", "Reflection"});
    // Each wave starts from TWaveParam::Defaults(), set in the ProjectData constructor, so absent
    // keys keep those values. No range is checked.
    TWaveParam& w = p.Waves[size_t(i)];
    w.Amplitude = f.Int(s, "Amplitude", w.Amplitude);
    w.Frequency = f.Int(s, "Frequency", w.Frequency);
    w.WaveSpeed = f.Int(s, "WaveSpeed", w.WaveSpeed);
    w.Style = f.Int(s, "Style", w.Style);
    w.HorizontalShift = f.Flag(s, "HorizontalShift", w.HorizontalShift);
    w.Ripple = f.Flag(s, "Ripple", w.Ripple);
    w.Perspective = f.Flag(s, "Perspective", w.Perspective);
    w.Period = f.Int(s, "Period", w.Period);
    w.RandomRange = f.Int(s, "RandomRange", w.RandomRange);
    w.Reflection = f.Flag(s, "Reflection", w.Reflection);
  }
}

void ReadWeather(const SceneFile& f, ProjectData& p) {
  f.CheckKeys("Weather", {"Kind", "Count", "SpeedStep", "Angle", "Length", "Opacity"});
  TWeatherParam& w = p.Weather;
  // Kind must be 0..2, Count must be nonnegative and SpeedStep must be a valid index into
  // SpeedSteps; the other fields are not checked.
  w.Kind = f.Int("Weather", "Kind", 0, 0, 2);
  w.Count = f.Int("Weather", "Count", 0, 0);
  w.SpeedStep = f.Int("Weather", "SpeedStep", 0, 0, int32_t(SpeedSteps.size()) - 1);
  w.Angle = f.Int("Weather", "Angle", 0);
  w.Length = f.Int("Weather", "Length", 0);
  w.Opacity = f.Int("Weather", "Opacity", 0);
}

void ReadSounds(const SceneFile& f, Scene& scene) {
  int used = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string s = "Sound" + std::to_string(i);
    f.CheckKeys(s, {"File", "Mode", "Seconds1", "Seconds2"});
    if (!f.HasSection(s)) continue;
    if (f.Raw(s, "File").empty()) f.Fail(s, "File", "a sound needs its file");
    // The engine plays the slots up to the first empty one only.
    if (used != i) f.Fail(s, "", "sounds must fill the slots from Sound0 on without a gap");
    // used counts the sections seen so far, so Sound0 and Sound2 without Sound1 fail at i = 2,
    // where used is 1.
    ++used;
    TSoundSlot& slot = scene.project.SoundSlots[size_t(i)];
    // Only the file name part is stored in the slot. The file's bytes are packed as "sound" + i +
    // its extension.
    const std::string name = Utf8ToCp1252(FileNamePart(f.Raw(s, "File")));
    if (name.size() > 255) f.Fail(s, "File", "the file name is longer than 255 characters");
    slot.SetFileName(name);
    slot.Mode = f.Int(s, "Mode", 0, 0, 2);
    slot.Seconds1 = f.Int(s, "Seconds1", 0);
    slot.Seconds2 = f.Int(s, "Seconds2", 0);
    scene.media.push_back({"sound" + std::to_string(i) + FileExtension(name), f.FileBytes(s, "File")});
  }
}

void ReadAudio(const SceneFile& f, Scene& scene) {
  f.CheckKeys("Audio", {"Music", "MusicFile", "MusicVolume", "SoundVolume"});
  scene.music = f.Int("Audio", "Music", 0) != 0;
  // Volumes default to 100 and must lie in 0..100.
  scene.musicVolume = f.Int("Audio", "MusicVolume", 100, 0, 100);
  scene.soundVolume = f.Int("Audio", "SoundVolume", 100, 0, 100);
  if (f.Raw("Audio", "MusicFile").empty()) {
    if (scene.music) f.Fail("Audio", "MusicFile", "Music=1 needs a music file");
    return;
  }
  // ReadAudio runs after ReadSounds, so inserting at the front places the music before every
  // sound.
  scene.musicFile = Utf8ToCp1252(FileNamePart(f.Raw("Audio", "MusicFile")));
  // Music goes first among the media, as the header lists it.
  scene.media.insert(scene.media.begin(),
                     {"music" + FileExtension(scene.musicFile), f.FileBytes("Audio", "MusicFile")});
}

void ReadObjects(const SceneFile& f, Scene& scene) {
  f.CheckKeys("Objects", {"File"});
  if (f.Raw("Objects", "File").empty()) return;
  const std::string text = f.FileBytes("Objects", "File");
  bool lossless = true;
  scene.project.ObjectsText = Utf8ToCp1252(text, &lossless);
  if (!lossless) f.Fail("Objects", "File", "the objects text holds a character that Windows-1252 cannot hold");
  // The engine makes one object for each section Obj0, Obj1, ... (as many as the
  // text has sections) whose ObjType it knows, and object i then reads its keys
  // from section "Obj" + i. Only texts numbered without gaps mean what they say,
  // so any other is refused. Object i's picture is packed as "obj" + i + its
  // extension.
  const IniFile objects = IniFile::FromText(text);
  const std::string objectsPath = f.PathOf("Objects", "File");
  // Only Obj0 up to Obj(n - 1) are looked at, where n is the number of sections in the text.
  const size_t n = objects.Sections().size();
  bool gap = false;
  for (size_t k = 0; k < n; ++k) {
    const std::string section = "Obj" + std::to_string(k);
    const std::string type = objects.ReadString(section, "ObjType", "");
    // Obj0 GIF, a missing Obj1 and Obj2 IMG in a three-section text fail at Obj2. Invalid sections
    // after the last object are allowed.
    if (type != "GIF" && type != "IMG") {
      gap = true;
      continue;
    }
    if (gap)
      throw std::runtime_error(objectsPath + " [" + section +
                               "]: objects must be numbered Obj0, Obj1, ... without a gap, each with ObjType GIF "
                               "or IMG");
    const std::string file = objects.ReadString(section, "Filename", "");
    // An object without a Filename adds no media entry.
    if (file.empty()) continue;
    std::string path = file.front() == '/' ? file : f.Folder() + file;
    std::string bytes;
    // A name recorded on Windows ("C:\Pictures\bird.gif") is looked for by its
    // file name beside the scene.
    if (!ReadFileBytes(path, bytes, size_t(INT32_MAX) / 2)) path = f.Folder() + FileNamePart(file);
    // The second try uses the file name part beside the scene, and the error message names that
    // second path.
    if (!ReadFileBytes(path, bytes, size_t(INT32_MAX) / 2))
      throw std::runtime_error(objectsPath + " [" + section + "] Filename: cannot read " + path);
    // The extension comes from the Filename value as written, converted to Windows-1252.
    scene.media.push_back({"obj" + std::to_string(k) + FileExtension(Utf8ToCp1252(file)), bytes});
  }
}

void ReadBuildOptions(const SceneFile& f, ProjectData& p) {
  std::vector<std::string> lines;
  // BuildScr comes before BuildExe. Each present section adds its [name] line, then its key=value
  // lines, so [BuildExe] with Name=My App gives [BuildExe],"Name=My App".
  for (const char* section : {"BuildScr", "BuildExe"}) {
    if (!f.HasSection(section)) continue;
    lines.push_back(std::string("[") + section + "]");
    for (const std::string& key : f.Ini().Keys(section)) lines.push_back(key + "=" + f.Text(section, key));
  }
  p.ExtraInfoText = JoinCommaText(lines);
}

void CheckSections(const SceneFile& f) {
  // Section names are compared ignoring case; Wave0..7 and Sound0..7 are the numbered names
  // allowed.
  for (const std::string& s : f.Ini().Sections()) {
    bool known = false;
    for (const char* k : {"Scene", "Weather", "Audio", "Objects", "BuildScr", "BuildExe"})
      known = known || SameNameIgnoringCase(s, k);
    for (int i = 0; i < 8; ++i)
      known = known || SameNameIgnoringCase(s, "Wave" + std::to_string(i)) ||
              SameNameIgnoringCase(s, "Sound" + std::to_string(i));
    if (!known) f.Fail(s, "", "unknown section");
  }
}

}  // namespace

Scene ReadScene(const std::string& scenePath) {
  const SceneFile f(scenePath);
  // Sections and Scene keys are checked before any file is read.
  CheckSections(f);
  f.CheckKeys("Scene", {"Title", "Description", "Picture", "ExtraPicture", "AreaMap", "Size", "Quality",
                        "LegacySound"});
  Scene scene;
  ProjectData& p = scene.project;
  p.Title = f.Text("Scene", "Title");
  p.Description = f.Text("Scene", "Description");
  p.LegacySound = f.Text("Scene", "LegacySound");
  // Picture is required, and the main picture's final size then fixes the area map's size.
  if (f.Raw("Scene", "Picture").empty()) f.Fail("Scene", "Picture", "a scene needs its picture");
  int32_t wantW = 0, wantH = 0;
  if (f.Has("Scene", "Size")) ParseSize(f, wantW, wantH);
  const int quality = f.Int("Scene", "Quality", kDefaultQuality, 1, 100);
  int32_t w = 0, h = 0;
  p.Picture = PictureEntry(f, "Picture", wantW, wantH, quality, w, h);
  if (!f.Raw("Scene", "ExtraPicture").empty()) {
    int32_t ew = 0, eh = 0;
    // The extra picture passes a size of 0, so it is never resized.
    p.ExtraImage = PictureEntry(f, "ExtraPicture", 0, 0, quality, ew, eh);
  }
  ReadAreaMap(f, w, h, p);
  ReadWaves(f, p);
  ReadWeather(f, p);
  // The call order sets the media order: sounds first, then music inserted at the front, then
  // objects at the end.
  ReadSounds(f, scene);
  ReadAudio(f, scene);
  ReadObjects(f, scene);
  ReadBuildOptions(f, p);
  return scene;
}

std::string HeaderText(const Scene& scene, const std::string& projectName) {
  std::string t = "[Header]\n";
  // Res0 is the header itself and Res1 is the project, so media start at Res2: music plus one
  // sound gives ResCount=4.
  t += "ResCount=" + std::to_string(2 + scene.media.size()) + "\n";
  t += "Res0=QVHeader.dat\n";
  t += "Res1=" + projectName + "\n";
  for (size_t i = 0; i < scene.media.size(); ++i)
    t += "Res" + std::to_string(i + 2) + "=" + scene.media[i].name + "\n";
  t += std::string("Music=") + (scene.music ? "1" : "0") + "\n";
  t += "MusicFile=" + scene.musicFile + "\n";
  t += "MusicVolume=" + std::to_string(scene.musicVolume) + "\n";
  t += "SoundVolume=" + std::to_string(scene.soundVolume) + "\n";
  return t;
}

std::vector<std::string> PackageEntries(const Scene& scene) {
  std::vector<std::string> entries;
  // The entry order follows the Res list: header, project, then media in scene.media order.
  entries.push_back(HeaderText(scene, kProjectEntryName));
  entries.push_back(ProjectFileBytes(scene.project));
  for (const auto& m : scene.media) entries.push_back(m.bytes);
  return entries;
}

}  // namespace lumora::pack
