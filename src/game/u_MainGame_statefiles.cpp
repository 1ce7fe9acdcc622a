// Machine state and hiscore files: each machine keeps its last game (credit, special games,
// lamps, camera, bet level, jackpot pot, feature counters) in MACHINES\<m>.CFG and its best
// result in MACHINES\<m>.SHI (reel machines) or .HI (disc machines), enciphered line lists
// replaced atomically, so an interrupted write leaves the previous file. A file that is
// there but cannot be read is reported and left as it is.
#include "game/u_MainGame_statefiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>

#include "framework/u_Encrypt.h"
#include "game/u_MainGame.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "shell/u_Variables.h"

namespace {

constexpr int kLampLine = 3;          // lines 3..14: LampState
constexpr int kSpecialLampLine = 15;  // lines 15..54: SpecialLamps
constexpr int kCameraLine = 55;       // lines 55..58: distance, yaw, pitch, roll x 1000
constexpr int kCounterLine = 62;      // lines 62..: Extra.Counters
constexpr int32_t kMinStoredDistance = 150000;
const char* const kNoDate = "--.--.--";

// Line n (from 1) of a list, or null when the list is missing or shorter.
const std::string* LineAt(const plat::StringList* list, int n) {
  if (!list || n < 1 || n > list->Count()) return nullptr;
  return &(*list)[n - 1];
}

// The line as an integer clamped into lo..hi; def when it is missing or no number.
int64_t Number(const plat::StringList* list, int n, int64_t def, int64_t lo, int64_t hi) {
  const std::string* s = LineAt(list, n);
  int64_t v = 0;
  if (!s || !plat::TryStrToInt64(*s, v)) return def;
  return std::clamp(v, lo, hi);
}

int32_t Int32(const plat::StringList* list, int n, int32_t def) {
  return static_cast<int32_t>(Number(list, n, def, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

uint8_t Lamp(const plat::StringList* list, int n) {
  const std::string* s = LineAt(list, n);
  return s && *s == "T" ? 1 : 0;
}

int32_t Times1000(float v) {
  const int64_t r = plat::Round(static_cast<double>(v) * 1000);
  return static_cast<int32_t>(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Reel machines take the highest offered bet level while a jackpot is played for,
// otherwise the lowest; with no level offered the level stays.
void ApplyReelBetLevel() {
  int lowest = 0, highest = 0;
  for (int k = 1; k <= 8; ++k)
    if (Machine.BetLevels[k]) {
      if (!lowest) lowest = k;
      highest = k;
    }
  if (!lowest) return;
  Machine.BetLevel = static_cast<uint8_t>(Machine.JackpotStart > 0 ? highest : lowest);
}

TEncrypt& Cipher() {
  static TEncrypt local;
  return Encrypt ? *Encrypt : local;
}

// Saved files that are there but could not be read at their last read, by disk path. The
// records then hold defaults, not what the file holds, so such a file is never written
// over; a later read that succeeds, or finds the file gone, releases it.
std::set<std::string>& UnreadableFiles() {
  static std::set<std::string> files;
  return files;
}

std::string DiskKey(const std::string& path) {
  const std::string disk = plat::ResolvePath(path);
  return !disk.empty() && disk[0] == '/' ? disk : plat::GetCurrentDir() + "/" + disk;
}

// The file's lines, or false when it is missing or cannot be read. A file that is there
// (a folder in its place included) but cannot be read is reported once and kept.
bool Load(const std::string& path, plat::StringList& list, const char* what) {
  list.Clear();
  if (path.empty()) return false;
  const std::string key = DiskKey(path);
  if (!plat::FileExists(path) && !plat::DirectoryExists(path)) {
    UnreadableFiles().erase(key);
    return false;
  }
  try {
    TEncrypt().LoadList(path, 1, list, BaseSeed, false, true);
    UnreadableFiles().erase(key);
    return true;
  } catch (const plat::FileError& e) {
    list.Clear();
    if (UnreadableFiles().insert(key).second)
      plat::MessageDlg(std::string("The ") + what + " " + path +
                           " cannot be read. It is kept as it is and not written in this session.\n" + e.what(),
                       plat::DialogKind::Warning);
    return false;
  }
}

void Save(const std::string& path, const plat::StringList& list, const char* what) {
  if (path.empty() || UnreadableFiles().count(DiskKey(path))) return;
  try {
    Cipher().SaveList(path, 0, list, BaseSeed, false, true);
  } catch (const plat::FileError& e) {
    plat::MessageDlg(std::string("The ") + what + " could not be saved (the previous file is kept).\n" + e.what(),
                     plat::DialogKind::Warning);
  }
}

}  // namespace

std::string MachineStateFileName() {
  std::string m;
  return SelectedMachine(m) ? "MACHINES\\" + m + ".CFG" : std::string();
}

std::string HiscoreFileName() {
  std::string m;
  if (!SelectedMachine(m)) return {};
  return "MACHINES\\" + m + (Machine.IsReelMachine ? ".SHI" : ".HI");
}

void ReadMachineStateLines(const plat::StringList* L) {
  TMachineState& m = Machine;
  m.Credit = m.CreditTarget = Int32(L, 1, 0);
  m.SpecialGames = m.SpecialGamesTarget = static_cast<uint16_t>(Number(L, 2, 0, 0, 65535));
  for (int i = 0; i < 12; ++i) m.LampState[i] = Lamp(L, kLampLine + i);
  for (int j = 0; j < 40; ++j) m.SpecialLamps[j] = Lamp(L, kSpecialLampLine + j);

  TCameraSettings& c = CameraSettings;
  const int32_t maxD = Times1000(c.MaxDistance), minD = Times1000(c.MinDistance);
  int32_t d = Int32(L, kCameraLine, maxD);
  if (d > maxD) d = maxD;
  if (d < minD) d = minD;
  c.StoredDistance = d;
  c.StoredYaw = Int32(L, kCameraLine + 1, 0);
  // A missing line gives the reel machines' tilt; a line that is no number gives level.
  const int32_t pitchDefault = m.IsReelMachine ? 17000 : 0;
  c.StoredPitch = LineAt(L, kCameraLine + 2) ? Int32(L, kCameraLine + 2, 0) : pitchDefault;
  c.StoredRoll = Int32(L, kCameraLine + 3, 0);

  m.BetLevel = static_cast<uint8_t>(Number(L, 59, 1, 0, 255));
  m.JackpotPot = LineAt(L, 60) ? Int32(L, 60, 0) : m.JackpotStart;
  // A machine with a pot holds it within 0..JackpotMax (a file saved before the maximum
  // was lowered would otherwise pay more than the machine allows).
  if (m.JackpotMax > 0) m.JackpotPot = std::clamp(m.JackpotPot, 0, m.JackpotMax);
  bool phase = false;
  const std::string* p = LineAt(L, 61);
  m.SpecialPhase = p && plat::TryStrToBool(*p, phase) && phase ? 1 : 0;
  Extra.Counters.resize(Extra.CounterCount, 0);
  for (int i = 0; i < Extra.CounterCount; ++i)
    Extra.Counters[static_cast<size_t>(i)] = static_cast<uint8_t>(Number(L, kCounterLine + i, 0, 0, 255));

  if (m.IsReelMachine) ApplyReelBetLevel();
  m.PrevBetLevel = m.BetLevel;
}

plat::StringList MachineStateLines() {
  const TMachineState& m = Machine;
  const TCameraSettings& c = CameraSettings;
  plat::StringList l;
  l.Add(plat::IntToStr(m.Credit));
  l.Add(plat::IntToStr(m.SpecialGames));
  for (uint8_t lamp : m.LampState) l.Add(lamp ? "T" : "F");
  for (uint8_t lamp : m.SpecialLamps) l.Add(lamp ? "T" : "F");
  for (int32_t v : {c.StoredDistance, c.StoredYaw, c.StoredPitch, c.StoredRoll}) l.Add(plat::IntToStr(v));
  l.Add(plat::IntToStr(m.BetLevel));
  l.Add(plat::IntToStr(m.JackpotPot));
  l.Add(m.SpecialPhase ? "-1" : "0");
  for (int i = 0; i < Extra.CounterCount && i < static_cast<int>(Extra.Counters.size()); ++i)
    l.Add(plat::IntToStr(Extra.Counters[static_cast<size_t>(i)]));
  return l;
}

void ReadHiscoreLines(const plat::StringList* L, std::string& Text) {
  Text = kNoDate;
  const int dateLine = Machine.IsReelMachine ? 2 : 4;
  if (Machine.IsReelMachine) {
    MoneyHiscore = Int32(L, 1, 0);
  } else {
    HiscoreGames = static_cast<uint16_t>(Number(L, 1, 0, 0, 65535));
    HiscoreCredit = Int32(L, 2, 0);
    HiscorePoints = static_cast<uint16_t>(Number(L, 3, 0, 0, 65535));
  }
  if (const std::string* date = LineAt(L, dateLine)) Text = *date;
}

std::string HiscoreResultText(const std::string& Date) {
  if (!Machine.IsReelMachine) return plat::IntToStr(HiscorePoints) + " / " + Date;
  const int64_t cents = std::llabs(static_cast<int64_t>(MoneyHiscore));
  const int64_t rest = cents % 100;
  return "$" + plat::IntToStr(cents / 100) + "." + (rest < 10 ? "0" : "") + plat::IntToStr(rest) + " / " + Date;
}

void TMainGame::MachineStateFile(bool Read) {
  const std::string path = MachineStateFileName();
  if (Read) {
    plat::StringList list;
    ReadMachineStateLines(Load(path, list, "machine state file") ? &list : nullptr);
    return;
  }
  // Play on a preset list must not change the stored state.
  if (Machine.ForcedActive) return;
  TCameraSettings& c = CameraSettings;
  c.StoredDistance = std::max(Times1000(c.Distance), kMinStoredDistance);
  c.StoredYaw = Times1000(c.Yaw);
  c.StoredPitch = Times1000(c.Pitch);
  c.StoredRoll = Times1000(c.Roll);
  Save(path, MachineStateLines(), "machine state");
}

void TMainGame::HiscoreFile(bool Read, std::string& Text) {
  const std::string path = HiscoreFileName();
  Text = kNoDate;
  if (Read) {
    plat::StringList list;
    ReadHiscoreLines(Load(path, list, "hiscore file") ? &list : nullptr, Text);
  } else if (Machine.IsReelMachine) {
    if (NewMoneyHiscore) Save(path, {plat::IntToStr(MoneyHiscore), plat::ShortDateToday()}, "hiscore");
  } else if (NewCompetitionHiscore) {
    const int32_t limit = static_cast<int32_t>(Machine.CreditLimit) * 100;
    if (CompetitionCredit > limit) CompetitionCredit = limit;
    Save(path,
         {plat::IntToStr(CompetitionGame), plat::IntToStr(CompetitionCredit), plat::IntToStr(CompetitionPoints),
          plat::ShortDateToday()},
         "hiscore");
  }
  Text = HiscoreResultText(Text);
}
