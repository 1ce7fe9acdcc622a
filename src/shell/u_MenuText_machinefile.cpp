// TMenuText: the machine definition file (value text id 102). Reads the selected
// machine's file line by line into Machine and its companion records, computing each
// derived value where its lines have been read.
//
// Every value is converted strictly and must fit its field. A missing line, a value
// that does not convert or does not fit is an error of the file: the read stops there
// (the values stored before that line stay), a message box names the file, the line
// and its text, and the program carries on with what it has.
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/u_Encrypt.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kTiltB = 4.712389f;  // 3 pi / 2, the tilt of cylinders turning about the vertical

// An error of the file at one line.
struct FileFault {
  int Line;
  std::string Text;  // the line as read
  std::string Reason;
  bool Missing = false;
};

// The lines of one machine file, read by 1-based line number.
class LineReader {
 public:
  explicit LineReader(const plat::StringList& list) : list_(list) {}

  const std::string& Line(int n) const {
    if (n < 1 || n > list_.Count())
      throw FileFault{n, "", "the line is missing (the file has " + std::to_string(list_.Count()) + " lines)", true};
    return list_[n - 1];
  }

  template <typename T>
  T Int(int n, const char* what) const {
    const std::string& s = Line(n);
    T v{};
    if (!plat::TryStrToIntT<T>(s, v)) throw FileFault{n, s, std::string("is not ") + what};
    return v;
  }
  uint8_t Byte(int n) const { return Int<uint8_t>(n, "an integer in 0..255"); }
  int8_t ShortInt(int n) const { return Int<int8_t>(n, "an integer in -128..127"); }
  uint16_t Word(int n) const { return Int<uint16_t>(n, "an integer in 0..65535"); }
  int16_t SmallInt(int n) const { return Int<int16_t>(n, "an integer in -32768..32767"); }
  int32_t Integer(int n) const { return Int<int32_t>(n, "a 32-bit integer"); }
  // The unsigned 32-bit fields of the file hold 0 .. 2147483647.
  uint32_t Cardinal(int n) const {
    const int32_t v = Int<int32_t>(n, "an integer in 0..2147483647");
    if (v < 0) throw FileFault{n, Line(n), "is not an integer in 0..2147483647"};
    return static_cast<uint32_t>(v);
  }
  // An 8-bit value that must also lie in lo..hi (a count bounded by its array).
  uint8_t ByteIn(int n, int lo, int hi) const {
    const uint8_t v = Byte(n);
    if (v < lo || v > hi) throw FileFault{n, Line(n), "is outside " + std::to_string(lo) + ".." + std::to_string(hi)};
    return v;
  }

  // A float line at full precision, for values that are scaled before they are stored.
  double Real(int n) const {
    const std::string& s = Line(n);
    double d = 0;
    if (!plat::TryStrToFloat(s, d)) throw FileFault{n, s, "is not a decimal number with a point"};
    if (!(std::fabs(d) <= FLT_MAX)) throw FileFault{n, s, "is too large for a float"};
    return d;
  }
  float Float(int n) const { return static_cast<float>(Real(n)); }

  uint8_t Bool(int n) const {
    const std::string& s = Line(n);
    bool b = false;
    if (!plat::TryStrToBool(s, b)) throw FileFault{n, s, "is neither a number nor True or False"};
    return b ? 1 : 0;
  }

  // A character line: the line, which must have at least `chars` characters.
  const std::string& Chars(int n, size_t chars) const {
    const std::string& s = Line(n);
    if (s.size() < chars) throw FileFault{n, s, "needs at least " + std::to_string(chars) + " characters"};
    return s;
  }
  // The digits at character pos (1-based), len characters, as an integer of type T.
  template <typename T>
  T CharsInt(int n, size_t pos, size_t len, const char* what) const {
    const std::string& s = Line(n);
    T v{};
    if (!plat::TryStrToIntT<T>(s.substr(pos - 1, len), v))
      throw FileFault{n, s, "has no " + std::string(what) + " at character " + std::to_string(pos)};
    return v;
  }

 private:
  const plat::StringList& list_;
};

uint8_t Flag(bool b) { return b ? 1 : 0; }

bool OffPlace(float x, float y, float limit) { return std::fabs(x) > limit || std::fabs(y) > limit; }

// Reads the whole file into the records; throws FileFault at the first error.
void ReadDefinition(const LineReader& r, std::string& S) {
  TMachineState& m = Machine;
  S = plat::UpperCase(r.Line(3));

  // Features and character lines.
  {
    const std::string& l = r.Chars(4, 2);
    m.HasRiskLadder = Flag(l[0] == '1');
    m.PanelVariant = r.CharsInt<uint8_t>(4, 2, 1, "panel variant digit");
  }
  {
    const std::string& l = r.Chars(5, 2);
    switch (l[0]) {
      case '0': m.CylinderReels = 0, m.DiscCount = 3, m.ReelTilt = 0; break;
      case '1': m.CylinderReels = 1, m.DiscCount = 3, m.ReelTilt = 0; break;
      case '2': m.CylinderReels = 1, m.DiscCount = 5, m.ReelTilt = kTiltB; break;
      case '3': m.CylinderReels = 1, m.DiscCount = 1, m.ReelTilt = kTiltB; break;
      case '4': m.CylinderReels = 0, m.DiscCount = 1, m.ReelTilt = 0; break;
      case '5': m.CylinderReels = 1, m.DiscCount = 5, m.ReelTilt = kTiltB; break;
      default: break;  // any other cabinet code keeps the previous machine's values
    }
    m.DiscStopOrder = Flag(l[1] != '0');
  }
  {
    const std::string& l = r.Chars(6, 2);
    m.CounterDisplay = Flag(l[0] == '1');
    m.MachineType = r.CharsInt<uint8_t>(6, 2, 1, "machine type digit");
    m.IsReelMachine = Flag(m.MachineType >= 3);
  }
  {
    const std::string& l = r.Chars(7, 2);
    m.HasSpecialGames = Flag(l[0] != '0');
    m.SpecialCounterIsDrum = Flag(l[0] == '2');
    m.SpecialGameRule1 = 0;
    m.SpecialGameRule2 = 0;
    if (l[1] == '1')
      m.SpecialGameRule1 = 1;
    else if (l[1] == '2')
      m.SpecialGameRule2 = 1;
  }
  m.RiskSpecialGameLimit = r.Word(8);
  m.JokerEntersRisk = r.Bool(9);
  {
    const std::string& l = r.Chars(10, 5);
    m.ButtonCount = r.CharsInt<uint8_t>(10, 1, 1, "button count digit");
    m.ReelStartInterval = static_cast<uint16_t>(r.CharsInt<uint8_t>(10, 2, 2, "two-digit start interval") * 20);
    m.FirstDiscToStart = r.CharsInt<uint8_t>(10, 4, 1, "first disc digit");
    m.RiskButtonsInverted = Flag(l[4] == '1');
  }
  {
    // The step angle divides by the symbol count; a strip has 24 positions.
    const uint8_t n = r.ByteIn(11, 1, 24);
    for (int i : {0, 2, 3, 4}) m.ReelSymbolCount[i] = n, m.ReelStepAngle[i] = 360.0f / n;
    const uint8_t n1 = r.ByteIn(12, 1, 24);
    m.ReelSymbolCount[1] = n1;
    m.ReelStepAngle[1] = 360.0f / n1;
  }
  m.SpinSpeed = r.ShortInt(13);
  m.PreviewHeight = r.ShortInt(15);
  {
    const int32_t t = r.Integer(16);
    m.OffersAutoStop = Flag(t == 1 || t == 3);
    m.OffersAutoRisk = Flag(t == 2 || t == 3);
    m.AutoStopOn = 0;
    m.AutoRiskOn = 0;
  }
  m.ExtraButtonMode = r.Byte(17);
  if (m.ExtraButtonMode == 1) m.ExtraButtonOption = 7;
  m.SpecialValueMin = r.Byte(18);
  m.SpecialValueMax = r.Byte(19);
  Extra.Kind = r.Byte(20);
  r.ShortInt(21);  // not used, but it must convert and fit
  m.SpecialOption = r.Byte(22);
  m.RiskLadderOption = r.Bool(23);
  for (int i = 0; i < 3; ++i) m.EndWaits[i] = r.Word(25 + i);

  // Money, tray, atlas values, timing.
  m.CreditLimit = r.SmallInt(29);
  m.CreditCap = r.SmallInt(30);
  m.CashOutAmount = r.SmallInt(31);
  m.JackpotBase = r.Word(32);
  m.JackpotRange = r.Word(33);
  m.JackpotMax = r.Integer(34);
  m.JackpotDigits = m.JackpotMax == 0 ? 0 : static_cast<uint8_t>(std::to_string(m.JackpotMax).size());
  m.JackpotStart = r.Integer(35);
  for (int i = 0; i < 6; ++i) m.TrayArea[i] = r.SmallInt(37 + i);
  {
    // Minimum x 10 and range x 10, each of which must still fit 16 bits.
    auto scaled = [&](int32_t v, int line) {
      if (v < -32768 || v > 32767) throw FileFault{line, r.Line(line), "gives a tray area beyond 16 bits"};
      return static_cast<int16_t>(v);
    };
    m.TrayArea[0] = scaled(m.TrayArea[0] * 10, 37);
    m.TrayArea[1] = scaled(m.TrayArea[1] * 10 - m.TrayArea[0], 38);
    m.TrayArea[2] = scaled(m.TrayArea[2] * 10, 39);
    m.TrayArea[3] = scaled(m.TrayArea[3] * 10 - m.TrayArea[2], 40);
  }
  for (int i = 0; i < 7; ++i) m.RiskLampAtlas[i] = r.Float(44 + i);
  m.RiskBlinkInterval = r.Word(52);
  m.RiskBlinksToCollect = r.Word(53);
  m.ChaseStepTime = r.Word(54);
  m.ChaseSteps = r.Word(55);
  m.RiskStepWait = r.Word(56);
  m.RiskRowSplit = r.Byte(58);
  for (int i = 0; i < 7; ++i) m.RiskRowAtlas[i] = r.Float(59 + i);
  TextureMipLevels[0] = r.Byte(67);
  TextureMipLevels[1] = r.Byte(68);

  // Reel bounce records 0..2; 3 and 4 repeat 0 and 1.
  for (int k = 0; k < 3; ++k) {
    TReelBounce& b = ReelBounce[k];
    const int l = 70 + 12 * k;
    b.SwingsMin = r.ShortInt(l + 0);
    b.SwingsMax = r.ShortInt(l + 1);
    b.FixedDirection = r.ShortInt(l + 2);
    b.Direction = b.FixedDirection;
    b.SwingsLeft = 0;
    b.AmplitudeMin = r.Integer(l + 3);
    b.AmplitudeMax = r.Integer(l + 4);
    b.SpeedMin = r.Integer(l + 5);
    b.SpeedMax = r.Integer(l + 6);
    b.DampingMin = r.Integer(l + 7);
    b.DampingMax = r.Integer(l + 8);
    b.EndAmplitude = r.Float(l + 9);
    b.Sign = r.ShortInt(l + 10);
    b.KeepSign = r.Bool(l + 11);
  }
  ReelBounce[3] = ReelBounce[0];
  ReelBounce[4] = ReelBounce[1];

  // Bet levels and hold rules (reel machines) or the stop delays (disc machines).
  if (m.IsReelMachine) {
    const std::string& l = r.Line(107);
    if (l.size() > 8) throw FileFault{107, l, "has more than 8 bet levels"};
    for (size_t k = 0; k < l.size(); ++k) m.BetLevels[static_cast<int>(k) + 1] = Flag(l[k] == '1');
    m.StakeDigitsLow = Flag(m.BetLevels[1] || m.BetLevels[2] || m.BetLevels[3]);
    m.StakeDigitsHigh = 0;
    for (int k = 4; k <= 8; ++k) m.StakeDigitsHigh |= m.BetLevels[k] ? 1 : 0;
    // A stored bet level that is not offered (0, or beyond the eight levels) falls back.
    const bool offered = m.BetLevel >= 1 && m.BetLevel <= 8 && m.BetLevels[m.BetLevel];
    if (!offered) {
      for (int k = 1; k <= 8; ++k)
        if (m.BetLevels[k]) {
          m.BetLevel = static_cast<uint8_t>(k);
          break;
        }
      m.PrevBetLevel = m.BetLevel;
    }
    const std::string& h = r.Chars(108, 5);
    m.HoldsAllClearRule = Flag(h[0] == '1');
    m.HoldOffOnWin = Flag(h[1] == '1');
    m.HoldOfferRule = Flag(h[2] == '1');
    m.HoldKeepOnBetChange = Flag(h[3] == '1');
    m.NeutralPicture = Flag(h[4] == '1');
    m.StopDelayMin = 0;
    m.StopDelayMax = 0;
  } else {
    m.StopDelayMin = r.Word(107);
    m.StopDelayMax = r.Word(108);
    m.NeutralPicture = 0;
  }
  // Degrees to radians before the one rounding to float.
  m.ReelAngleOffset = static_cast<float>(r.Real(110) * kPi / 180.0);

  // Gold lamps and lamp groups.
  m.GoldLampZ = r.Float(112);
  for (int i = 0; i < 12; ++i) {
    m.GoldLampX[i] = r.Float(113 + 2 * i);
    m.GoldLampY[i] = r.Float(114 + 2 * i);
  }
  for (int k = 0; k < 4; ++k) {
    // The last lamp of a group indexes the twelve lamps; 99 marks a group not in use.
    const uint8_t end = r.Byte(138 + k);
    if (end > 11 && end != 99) throw FileFault{138 + k, r.Line(138 + k), "is no lamp 0..11 and not 99"};
    m.LampGroupEnd[k] = end;
  }
  for (int k = 0; k < 4; ++k) m.LampGroupSpecialGames[k] = r.Cardinal(142 + k);
  m.SpecialGamesMax = r.Word(146);

  // Risk ladder lamps: "0" and sixteen triples, or a common Z and 24 pairs.
  m.LadderLampCount = 0;
  if (r.Line(148) == "0") {
    for (int i = 0; i < 16; ++i) {
      m.LadderLampX[i] = r.Float(149 + 3 * i);
      m.LadderLampY[i] = r.Float(150 + 3 * i);
      m.LadderLampZ[i] = r.Float(151 + 3 * i);
      if (m.LadderLampX[i] != 0 || m.LadderLampY[i] != 0 || m.LadderLampZ[i] != 0) ++m.LadderLampCount;
    }
  } else {
    const float z = r.Float(148);
    for (int i = 0; i < 24; ++i) {
      m.LadderLampX[i] = r.Float(149 + 2 * i);
      m.LadderLampY[i] = r.Float(150 + 2 * i);
      m.LadderLampZ[i] = z;
      if (m.LadderLampX[i] != 0 || m.LadderLampY[i] != 0) ++m.LadderLampCount;
    }
  }

  // Lamp field, buttons, digits, reels.
  {
    const uint16_t count = r.Word(198);
    if (count > 40) throw FileFault{198, r.Line(198), "is more than the 40 lamps of the lamp field"};
    m.LampFieldCount = count;
  }
  m.LampFieldZ = r.Float(199);
  for (int i = 0; i < 40; ++i) {
    m.LampFieldX[i] = r.Float(200 + 3 * i);
    m.LampFieldY[i] = r.Float(201 + 3 * i);
    m.LampFieldMesh[i] = r.ByteIn(202 + 3 * i, 0, 2);  // one of the three small-part meshes
  }
  m.ButtonZ = r.Float(321);
  for (int i = 0; i < 9; ++i) {
    m.ButtonX[i] = r.Float(322 + 2 * i);
    m.ButtonY[i] = r.Float(323 + 2 * i);
  }
  m.TwoRiskButtons = Flag(OffPlace(m.ButtonX[6], m.ButtonY[6], 0.1f));
  if (m.IsReelMachine)
    m.HasStartButton = Flag(OffPlace(m.ButtonX[7], m.ButtonY[7], 0.1f));
  else
    m.HasExtraButton = Flag(OffPlace(m.ButtonX[7], m.ButtonY[7], 0.1f));
  m.ThirdCounterDigit = r.Bool(369);
  for (int i = 0; i < 3; ++i) m.DigitRowZ[i] = r.Float(370 + i);
  for (int i = 0; i < 7; ++i) {
    m.DigitX[i] = r.Float(373 + 2 * i);
    m.DigitY[i] = r.Float(374 + 2 * i);
  }
  m.ExtraDigitX = 2 * m.DigitX[3] - m.DigitX[2];
  for (int i = 0; i < 5; ++i) {
    m.CylinderX[i] = r.Float(388 + 3 * i);
    m.CylinderY[i] = r.Float(389 + 3 * i);
    m.CylinderZ[i] = r.Float(390 + 3 * i);
  }
  m.ReelCount = 0;
  if (m.IsReelMachine)
    for (int i = 0; i < 5; ++i)
      if (std::fabs(m.CylinderX[i]) > 0.1f || std::fabs(m.CylinderY[i]) > 0.1f || std::fabs(m.CylinderZ[i]) > 0.1f)
        ++m.ReelCount;

  // Cabinet parts.
  m.RiskInfoZ[0] = r.Float(404);
  m.GlassZ = r.Float(405);
  m.RiskInfoZ[1] = r.Float(406);
  m.CostPerGame = r.Byte(407);
  m.LampCount = r.ByteIn(408, 0, 12);  // lamps of the twelve-lamp ladder
  TPositionPair* pairs[2] = {&m.CoinLampPos, &m.CoinSlotPos};
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 2; ++i) {
      const int l = 410 + 6 * p + 3 * i;
      pairs[p]->X[i] = r.Float(l);
      pairs[p]->Y[i] = r.Float(l + 1);
      pairs[p]->Z[i] = r.Float(l + 2);
    }
  for (int i = 0; i < 3; ++i) m.MoneyTrayPos[i] = r.Float(422 + i);
  m.CameraTargetHeight = r.Float(425);
  for (int i = 0; i < 2; ++i) {
    m.CashOutPos.X[i] = r.Float(427 + 3 * i);
    m.CashOutPos.Y[i] = r.Float(428 + 3 * i);
    m.CashOutPos.Z[i] = r.Float(429 + 3 * i);
  }
  m.CashOutYawMin = r.Byte(433);

  // Symbols, strips, win plan, chase fields, special and bonus entries, ladder values.
  for (int i = 0; i < 12; ++i) m.LampSymbol[i] = r.ShortInt(435 + i);
  for (int s = 0; s < 3; ++s)
    for (int p = 0; p < 24; ++p) m.ReelStrip[s][p] = r.Cardinal(448 + 24 * s + p);
  for (int i = 0; i < 30; ++i) m.WinPlan[i] = r.Integer(521 + i);
  m.RiskRowZ = r.Float(552);
  m.ChaseFieldCount = 0;
  for (int g = 0; g < 14; ++g) {
    m.ChaseFieldX[g] = r.Float(553 + 4 * g);
    m.ChaseFieldY[g] = r.Float(554 + 4 * g);
    m.ChasePrize[g] = r.Byte(555 + 4 * g);
    m.ChaseWeight[g] = r.Byte(556 + 4 * g);
    if (m.ChasePrize[g] > 0) ++m.ChaseFieldCount;
  }
  for (int i = 0; i < 40; ++i) {
    m.SpecialEntryCounts[i] = r.Byte(610 + 2 * i);
    m.SpecialEntries[i] = r.Integer(611 + 2 * i);
  }
  for (int code = 91; code <= 99; ++code) m.PayoutCodeValue[code] = r.Byte(600 + code);
  for (int code = 92; code <= 99; ++code) m.SymbolBonus[code] = r.Byte(609 + code);
  for (int i = 0; i < 15; ++i) m.BonusEntries[i] = r.Integer(710 + i);
  m.SpecialGameWin = r.Byte(725);
  m.BackWallZ = static_cast<float>(r.Integer(727));
  for (int i = 0; i < 24; ++i) m.RiskLadder[i] = r.Integer(728 + i);

  // Nudge buttons and the nudge block.
  for (int j = 0; j < 5; ++j) {
    Nudge.NudgeUpPosX[j] = r.Float(753 + 3 * j);
    Nudge.NudgeUpPosY[j] = r.Float(754 + 3 * j);
    Nudge.NudgeUpPosZ[j] = r.Float(755 + 3 * j);
  }
  for (int j = 0; j < 5; ++j) {
    Nudge.NudgeDownPosX[j] = r.Float(768 + 3 * j);
    Nudge.NudgeDownPosY[j] = r.Float(769 + 3 * j);
    Nudge.NudgeDownPosZ[j] = r.Float(770 + 3 * j);
  }
  const int n = r.ByteIn(784, 0, 15);
  Nudge.MaxNudges = static_cast<uint8_t>(n);
  int N = 790;
  if (n >= 1) {
    for (int i = 0; i <= n; ++i) {
      Nudge.ButtonPosX[i] = r.Float(785 + 3 * i);
      Nudge.ButtonPosY[i] = r.Float(786 + 3 * i);
      Nudge.ButtonPosZ[i] = r.Float(787 + 3 * i);
    }
    Nudge.AutoEndOnWin = r.Bool(789 + 3 * n);
    int64_t sum = 0;
    for (int i = 0; i <= n; ++i) {
      sum += r.Integer(790 + 3 * n + i);
      if (sum < INT32_MIN || sum > INT32_MAX)
        throw FileFault{790 + 3 * n + i, r.Line(790 + 3 * n + i), "makes the sum of the nudge weights exceed 32 bits"};
      Nudge.Weights[i] = static_cast<int32_t>(sum);
    }
    Nudge.StepTime = r.ShortInt(791 + 4 * n);
    N = 793 + 4 * n;
  }

  // From the anchor N: light, camera distances, options, the three sound lists.
  SceneLight.Direction.x = r.Float(N);
  SceneLight.Direction.y = r.Float(N + 1);
  SceneLight.Direction.z = r.Float(N + 2);
  {
    const float diffuse = r.Float(N + 3);
    SceneLight.Diffuse.r = SceneLight.Diffuse.g = SceneLight.Diffuse.b = diffuse;
    const float ambient = r.Float(N + 4);
    SceneLight.Ambient.r = SceneLight.Ambient.g = SceneLight.Ambient.b = ambient;
  }
  m.ReflectionsOn = r.Bool(N + 5);
  CameraSettings.MinDistance = r.Float(N + 6);
  CameraSettings.MaxDistance = r.Float(N + 7);
  if (CameraSettings.Distance > CameraSettings.MaxDistance) CameraSettings.Distance = CameraSettings.MaxDistance;
  if (CameraSettings.Distance < CameraSettings.MinDistance) CameraSettings.Distance = CameraSettings.MinDistance;
  m.StopHotspotAlt = r.Bool(N + 9);
  m.SpecialOption2 = r.Bool(N + 10);
  m.AllRiskRowLampsLit = r.Bool(N + 11);
  m.RiskLadderOption = r.Bool(N + 12);
  m.RespinVariant = r.Bool(N + 13);
  m.CounterDelayDown = r.Byte(N + 14);
  m.CounterDelayUp = r.Byte(N + 15);
  m.SpecialPhaseThreshold = r.Byte(N + 16);
  m.LimitCheckNextStep = r.Bool(N + 17);
  m.WaitOption = r.Byte(N + 18);
  const int k1 = r.ByteIn(N + 20, 0, 36);
  for (int i = 0; i < k1; ++i) MachineSounds.EventSounds[i] = r.Byte(N + 21 + i);
  const int k2 = r.ByteIn(N + 22 + k1, 0, 25);
  for (int i = 0; i < k2; ++i) MachineSounds.List2[i] = r.Byte(N + 23 + k1 + i);
  const int k3 = r.ByteIn(N + 24 + k1 + k2, 0, 25);
  for (int i = 0; i < k3; ++i) MachineSounds.List3[i] = r.Byte(N + 25 + k1 + k2 + i);

  // From the anchor P: win sound waits, risk tones, the extra parts.
  const int P = N + 26 + k1 + k2 + k3;
  for (int i = 0; i < 4; ++i) MachineSounds.Waits[i] = r.Word(P + i);
  for (int i = 0; i < 26; ++i) m.RiskToneFrequency[i] = r.Integer(P + 5 + i);
  if (m.IsReelMachine) {
    m.ButtonCount = 0;
    for (int i = 0; i < 5; ++i)
      if (OffPlace(m.ButtonX[i], m.ButtonY[i], 0.01f)) m.ButtonCount = static_cast<uint8_t>(i + 1);
  }
  Extra.Enabled = r.Bool(P + 31);
  Extra.MeshCount = r.ByteIn(P + 32, 0, 5);
  Extra.TextureCount = r.Byte(P + 33);
  // Each array is sized as soon as its count is known, so counts and arrays agree
  // whatever line an error stops at.
  Extra.CounterCount = r.Byte(P + 34);
  Extra.Counters.resize(Extra.CounterCount, 0);
  Extra.ValueCount = r.Byte(P + 35);
  Extra.Values.resize(Extra.ValueCount, 0.0f);
  for (int i = 0; i < Extra.ValueCount; ++i) Extra.Values[static_cast<size_t>(i)] = r.Float(P + 36 + i);
}

void Report(const std::string& message) {
  MachineFileError = message;
  plat::MessageDlg(message, plat::DialogKind::Error);
}

}  // namespace

bool TMenuText::ReadMachineLines(const plat::StringList& List, const std::string& FileName, std::string& S) {
  S.clear();
  MachineFileError.clear();
  // The conversions take a point as the decimal separator whatever the locale, so the
  // separator needs no setting around the read.
  try {
    ReadDefinition(LineReader(List), S);
  } catch (const FileFault& f) {
    std::string msg = "Error in the machine file " + FileName + ", line " + std::to_string(f.Line) + ": ";
    msg += f.Missing ? f.Reason : "\"" + f.Text + "\" " + f.Reason;
    msg += ".";
    Report(msg);
    return false;
  }
  return true;
}

bool TMenuText::ReadMachineFile(std::string& S) {
  S.clear();
  if (MachineList == nullptr || MachineIndex >= MachineList->Count()) {
    Report("No machine file is selected (machine " + std::to_string(MachineIndex) + " of " +
           std::to_string(MachineList ? MachineList->Count() : 0) + ").");
    return false;
  }
  const std::string fileName = "Machines\\" + (*MachineList)[MachineIndex];
  plat::StringList lines;
  TEncrypt local;
  TEncrypt* cipher = Encrypt != nullptr ? Encrypt : &local;
  try {
    cipher->LoadList(fileName, 1, lines, BaseSeed, false, true);
  } catch (const plat::FileError&) {
    Report("The machine file " + fileName + " cannot be read.");
    return false;
  }
  return ReadMachineLines(lines, fileName, S);
}
