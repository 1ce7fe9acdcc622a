// The machine source format: the schema table, the parser, validation and access.
#include "datagen/machines/machine_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace dg::machine {

namespace {

// The bound for decimal values, in both directions, wherever a field sets no range of its own.
constexpr double kFloatLimit = 1e6;

struct Range {
  double min, max;
};

// Both ends are inclusive. U32 stops at the largest signed 32-bit value, and Interval at 1980
// because 99 steps of 20 ms are the most that two digits hold. The default range is a dummy for
// Bool, Flag, Levels and Text, whose checks in CheckToken ignore it.
Range TypeRange(Type t) {
  switch (t) {
    case Type::U8: return {0, 255};
    case Type::S8: return {-128, 127};
    case Type::U16: return {0, 65535};
    case Type::S16: return {-32768, 32767};
    case Type::U32: return {0, 2147483647.0};
    case Type::S32:
    case Type::Int:
    case Type::IntFloat: return {-2147483648.0, 2147483647.0};
    case Type::Float: return {-kFloatLimit, kFloatLimit};
    case Type::Digit: return {0, 9};
    case Type::Interval: return {0, 1980};
    default: return {0, 1};
  }
}

// Schema builders: a scalar, an array of single values, an array of tuples.
Field Scalar(const char* section, const char* key, int line, Type t, const char* def = "0",
             Family fam = Family::Any) {
  // An empty default makes a field required, as Validate and Token both test for it. The final 0
  // is the character position and means that the field has whole lines to itself.
  Range r = TypeRange(t);
  return Field{section, key, Anchor::Fixed, line, 1, {t}, r.min, r.max, fam, def, 0};
}
Field Ranged(const char* section, const char* key, int line, Type t, double min, double max,
             const char* def = "0", Family fam = Family::Any) {
  return Field{section, key, Anchor::Fixed, line, 1, {t}, min, max, fam, def, 0};
}
Field Array(const char* section, const char* key, int line, int count, std::vector<Type> parts,
            const char* def = "0") {
  // The range comes from the first part and is read before parts is moved away. Parts of another
  // type get their own range in Validate. The field covers count * parts.size() lines from its
  // first line.
  Range r = TypeRange(parts[0]);
  return Field{section, key, Anchor::Fixed, line, count, std::move(parts), r.min, r.max, Family::Any, def, 0};
}
Field Chars(const char* section, const char* key, int line, int charPos, Type t, const char* def = "0",
            Family fam = Family::Any) {
  // charPos counts from 1. Fields with the same line number are merged by the emitter into one
  // text line, so their positions must neither overlap nor leave a gap.
  Range r = TypeRange(t);
  return Field{section, key, Anchor::Fixed, line, 1, {t}, r.min, r.max, fam, def, charPos};
}
Field At(Anchor a, const char* section, const char* key, int offset, Type t, int count = 1,
         const char* def = "0") {
  // Here the line member holds an offset, to which the emitter adds the anchor N or P once that is
  // known.
  Range r = TypeRange(t);
  return Field{section, key, a, offset, count, {t}, r.min, r.max, Family::Any, def, 0};
}
Field Var(const char* section, const char* key, int maxCount, std::vector<Type> parts, double min, double max,
          const char* def = "0") {
  // The line stays 0 because the emitter works out the place itself. The count is a maximum:
  // Source::Count reports how many items were given, and Token has no default for missing ones.
  return Field{section, key, Anchor::Variable, 0, maxCount, std::move(parts), min, max, Family::Any, def, 0};
}

// Fixed fields, the emitter's headings and its own extra lines must together cover each line of
// the file once. A changed line number or count therefore needs a matching change there, or Emit
// throws. The order of entries does not affect the layout, but it decides which missing required
// key is reported first.
std::vector<Field> BuildSchema() {
  using T = Type;
  const T F = T::Float;
  std::vector<Field> s;
  // Identity and features.
  s.push_back(Scalar("machine", "title", 3, T::Text, ""));
  s.push_back(Chars("machine", "has_risk_ladder", 4, 1, T::Flag));
  s.push_back(Chars("machine", "panel_variant", 4, 2, T::Digit));
  s.push_back(Chars("machine", "cabinet", 5, 1, T::Digit, ""));
  s.push_back(Chars("machine", "disc_stop_order", 5, 2, T::Flag));
  s.push_back(Chars("machine", "counter_display", 6, 1, T::Flag));
  s.push_back(Chars("machine", "machine_type", 6, 2, T::Digit, ""));
  s.push_back(Chars("machine", "special_counter", 7, 1, T::Digit));  // 0 none, 2 drum, other rollers
  s.push_back(Chars("machine", "special_rule", 7, 2, T::Digit));     // 1 or 2
  s.push_back(Scalar("machine", "risk_special_game_limit", 8, T::U16));
  s.push_back(Scalar("machine", "joker_enters_risk", 9, T::Bool));
  s.push_back(Chars("machine", "button_count", 10, 1, T::Digit));
  // Takes two characters, positions 2 and 3, which is why first_disc starts at 4.
  s.push_back(Chars("machine", "reel_start_interval", 10, 2, T::Interval));
  s.push_back(Chars("machine", "first_disc", 10, 4, T::Digit));
  s.push_back(Chars("machine", "risk_buttons_inverted", 10, 5, T::Flag));
  s.push_back(Ranged("machine", "symbols", 11, T::U8, 1, 24, ""));
  s.push_back(Ranged("machine", "symbols_reel1", 12, T::U8, 1, 24, ""));
  s.push_back(Scalar("machine", "spin_speed", 13, T::S8));
  s.push_back(Scalar("machine", "preview_height", 15, T::S8));
  s.push_back(Ranged("machine", "auto_toggles", 16, T::Int, 0, 3));  // 1 stop, 2 risk, 3 both
  s.push_back(Scalar("machine", "extra_button_mode", 17, T::U8));
  s.push_back(Scalar("machine", "special_value_min", 18, T::U8));
  s.push_back(Scalar("machine", "special_value_max", 19, T::U8));
  s.push_back(Scalar("machine", "extra_kind", 20, T::U8));
  s.push_back(Scalar("machine", "unused_signed", 21, T::S8));
  s.push_back(Scalar("machine", "special_option", 22, T::U8));
  // Line 23 is read and then overwritten by risk_ladder_option further down.
  s.push_back(Scalar("machine", "early_risk_ladder_option", 23, T::Bool));
  // Timing.
  s.push_back(Array("timing", "end_waits", 25, 3, {T::U16}));
  s.push_back(Scalar("timing", "risk_blink_interval", 52, T::U16));
  s.push_back(Scalar("timing", "risk_blinks_to_collect", 53, T::U16));
  s.push_back(Scalar("timing", "chase_step_time", 54, T::U16));
  s.push_back(Scalar("timing", "chase_steps", 55, T::U16));
  s.push_back(Scalar("timing", "risk_step_wait", 56, T::U16));
  // Money.
  s.push_back(Scalar("money", "credit_limit", 29, T::S16));
  s.push_back(Scalar("money", "credit_cap", 30, T::S16));
  s.push_back(Scalar("money", "cash_out_amount", 31, T::S16));
  s.push_back(Scalar("money", "jackpot_base", 32, T::U16));
  s.push_back(Scalar("money", "jackpot_range", 33, T::U16));
  s.push_back(Scalar("money", "jackpot_max", 34, T::S32));
  s.push_back(Scalar("money", "jackpot_start", 35, T::S32));
  // The section groups keys in the source and the line places them in the output, and the two are
  // independent: this money key lands among the cabinet lines.
  s.push_back(Ranged("money", "cost_per_game", 407, T::U8, 0, 255));
  // Coin tray (file units; the game keeps minimum x 10 and range x 10).
  s.push_back(Scalar("tray", "tray_x_min", 37, T::S16));
  s.push_back(Scalar("tray", "tray_x_max", 38, T::S16));
  s.push_back(Scalar("tray", "tray_z_min", 39, T::S16));
  s.push_back(Scalar("tray", "tray_z_max", 40, T::S16));
  s.push_back(Scalar("tray", "tray_height_limit", 41, T::S16));
  s.push_back(Scalar("tray", "tray_base_height", 42, T::S16));
  // Atlas values shared with the painters.
  s.push_back(Array("atlas", "risk_lamp_atlas", 44, 7, {F}));
  s.push_back(Scalar("atlas", "risk_row_split", 58, T::U8));
  s.push_back(Array("atlas", "risk_row_atlas", 59, 7, {F}));
  s.push_back(Array("atlas", "mip_levels", 67, 2, {T::U8}, "1"));
  // Reel bounce records 0..2, twelve lines each.
  static const char* kBounceKeys[3][8] = {
      {"bounce0_swings", "bounce0_fixed_direction", "bounce0_amplitude", "bounce0_speed", "bounce0_damping",
       "bounce0_end_amplitude", "bounce0_sign", "bounce0_keep_sign"},
      {"bounce1_swings", "bounce1_fixed_direction", "bounce1_amplitude", "bounce1_speed", "bounce1_damping",
       "bounce1_end_amplitude", "bounce1_sign", "bounce1_keep_sign"},
      {"bounce2_swings", "bounce2_fixed_direction", "bounce2_amplitude", "bounce2_speed", "bounce2_damping",
       "bounce2_end_amplitude", "bounce2_sign", "bounce2_keep_sign"}};
  static const char* kBounceSections[3] = {"bounce0", "bounce1", "bounce2"};
  for (int r = 0; r < 3; ++r) {
    const int b = 70 + 12 * r;
    const char* sec = kBounceSections[r];
    // One item of two parts, so the source separates the two values with a blank. A comma between
    // them would make two items, which Validate refuses.
    s.push_back(Array(sec, kBounceKeys[r][0], b + 0, 1, {T::S8, T::S8}));     // fewest, most swings
    s.push_back(Scalar(sec, kBounceKeys[r][1], b + 2, T::S8));                // 0 = random
    s.push_back(Array(sec, kBounceKeys[r][2], b + 3, 1, {T::S32, T::S32}));   // smallest, largest
    s.push_back(Array(sec, kBounceKeys[r][3], b + 5, 1, {T::S32, T::S32}));
    s.push_back(Array(sec, kBounceKeys[r][4], b + 7, 1, {T::S32, T::S32}));   // hundredths
    s.push_back(Scalar(sec, kBounceKeys[r][5], b + 9, F));
    s.push_back(Scalar(sec, kBounceKeys[r][6], b + 10, T::S8));
    s.push_back(Scalar(sec, kBounceKeys[r][7], b + 11, T::Bool));
  }
  // Lines 107 and 108 mean different things on the two families.
  s.push_back(Scalar("play", "bet_levels", 107, T::Levels, "00000000", Family::Reel));
  s.push_back(Scalar("play", "stop_delay_min", 107, T::U16, "0", Family::Money));
  s.push_back(Chars("play", "hold_all_clear", 108, 1, T::Flag, "0", Family::Reel));
  s.push_back(Chars("play", "hold_off_on_win", 108, 2, T::Flag, "0", Family::Reel));
  s.push_back(Chars("play", "hold_offer_rule", 108, 3, T::Flag, "0", Family::Reel));
  s.push_back(Chars("play", "hold_keep_on_bet_change", 108, 4, T::Flag, "0", Family::Reel));
  s.push_back(Chars("play", "neutral_picture", 108, 5, T::Flag, "0", Family::Reel));
  s.push_back(Scalar("play", "stop_delay_max", 108, T::U16, "0", Family::Money));
  s.push_back(Scalar("play", "reel_angle_offset", 110, F));  // degrees
  // Gold lamps and lamp groups.
  s.push_back(Scalar("gold_lamps", "gold_lamp_z", 112, F));
  s.push_back(Array("gold_lamps", "gold_lamps", 113, 12, {F, F}));
  s.push_back(Ranged("gold_lamps", "lamp_count", 408, T::U8, 0, 12));
  s.push_back(Array("gold_lamps", "lamp_symbols", 435, 12, {T::S8}));
  // The default 99 marks a group as unused, so a source lists just the groups it needs.
  s.push_back(Array("gold_lamps", "lamp_group_ends", 138, 4, {T::U8}, "99"));
  s.push_back(Array("gold_lamps", "lamp_group_special_games", 142, 4, {T::U32}));
  s.push_back(Scalar("gold_lamps", "special_games_max", 146, T::U16));
  // Risk ladder lamps: line 148 is "0" (16 lamp triples follow) or the common Z of 24 lamp pairs.
  s.push_back(Field{"ladder", "ladder_z", Anchor::Variable, 148, 1, {F}, -kFloatLimit, kFloatLimit, Family::Any,
                    "0", 0});
  // Declared with the larger limits of both layouts, 24 items and three parts. Validate skips the
  // usual part check for this key and tests the real limits once it knows ladder_z.
  s.push_back(Var("ladder", "ladder_lamps", 24, {F, F, F}, -kFloatLimit, kFloatLimit));
  s.push_back(Array("ladder", "risk_ladder", 728, 24, {T::S32}));
  // Lamp field.
  s.push_back(Ranged("lamp_field", "lamp_field_count", 198, T::U16, 0, 40));
  s.push_back(Scalar("lamp_field", "lamp_field_z", 199, F));
  // 40 items of three lines fill 200 to 319, right up to the heading on 320. Lamps left out are
  // written as zeros, so the layout does not depend on lamp_field_count.
  s.push_back(Array("lamp_field", "lamp_field", 200, 40, {F, F, T::U8}));  // X, Y, mesh 0..2
  // Buttons and displays.
  s.push_back(Scalar("buttons", "button_z", 321, F));
  s.push_back(Array("buttons", "buttons", 322, 9, {F, F}));  // 0-4 play, 5-6 risk, 7 start/extra, 8 bet
  s.push_back(Scalar("digits", "third_counter_digit", 369, T::Bool));
  s.push_back(Array("digits", "digit_row_z", 370, 3, {F}));
  s.push_back(Array("digits", "digits", 373, 7, {F, F}));
  s.push_back(Array("reels", "cylinders", 388, 5, {F, F, F}));
  // Cabinet parts.
  s.push_back(Scalar("cabinet", "risk_info_z0", 404, F));
  s.push_back(Scalar("cabinet", "glass_z", 405, F));
  s.push_back(Scalar("cabinet", "risk_info_z1", 406, F));
  s.push_back(Array("cabinet", "coin_lamps", 410, 2, {F, F, F}));
  s.push_back(Array("cabinet", "coin_slots", 416, 2, {F, F, F}));
  s.push_back(Array("cabinet", "money_tray", 422, 1, {F, F, F}));
  s.push_back(Scalar("cabinet", "camera_target_height", 425, F));
  s.push_back(Array("cabinet", "cash_out_trays", 427, 2, {F, F, F}));
  s.push_back(Scalar("cabinet", "cash_out_yaw_min", 433, T::U8));
  // Validated as a whole number, so a value with a decimal point is refused.
  s.push_back(Scalar("cabinet", "back_wall_z", 727, T::IntFloat));
  // Strips, win plan, chase light, special and bonus entries.
  s.push_back(Array("strips", "strip0", 448, 24, {T::U32}));
  s.push_back(Array("strips", "strip1", 472, 24, {T::U32}));
  s.push_back(Array("strips", "strip2", 496, 24, {T::U32}));
  s.push_back(Array("win_plan", "win_plan", 521, 30, {T::S32}));
  s.push_back(Scalar("risk_row", "risk_row_z", 552, F));
  s.push_back(Array("risk_row", "chase_fields", 553, 14, {F, F, T::U8, T::U8}));  // X, Y, prize, weight
  s.push_back(Array("special_entries", "special_entries", 610, 40, {T::U8, T::S32}));  // count, entry
  s.push_back(Array("payout", "payout_code_values", 691, 9, {T::U8}));  // codes 91..99
  s.push_back(Array("payout", "symbol_bonus", 701, 8, {T::U8}));        // symbols 92..99
  s.push_back(Array("payout", "bonus_entries", 710, 15, {T::S32}));
  s.push_back(Scalar("payout", "special_game_win", 725, T::U8));
  // Nudges: the fixed buttons, then the count-dependent block.
  s.push_back(Array("nudges", "nudge_up", 753, 5, {F, F, F}));
  s.push_back(Array("nudges", "nudge_down", 768, 5, {F, F, F}));
  // The limit of 15 matches the 16 items allowed for buttons and weights, which need one more than
  // the number of nudges.
  s.push_back(Ranged("nudges", "max_nudges", 784, T::U8, 0, 15));
  s.push_back(Var("nudges", "nudge_buttons", 16, {F, F, F}, -kFloatLimit, kFloatLimit));
  // A variable place but a single value: with a count of 1, Token supplies the default when the
  // key is absent. The same holds for nudge_step_time.
  s.push_back(Field{"nudges", "nudge_auto_end", Anchor::Variable, 0, 1, {T::Bool}, 0, 1, Family::Any, "0", 0});
  s.push_back(Var("nudges", "nudge_weights", 16, {T::S32}, -2147483648.0, 2147483647.0));
  s.push_back(Field{"nudges", "nudge_step_time", Anchor::Variable, 0, 1, {T::S8}, -128, 127, Family::Any, "0", 0});
  // From the anchor N.
  {
    // At builds fields with one part, so the three components are set afterwards. They take the
    // lines N to N + 2, which is why diffuse follows at offset 3.
    Field f = At(Anchor::N, "scene", "light_direction", 0, F);
    f.parts = {F, F, F};
    f.def = "0";
    s.push_back(f);
  }
  s.push_back(At(Anchor::N, "scene", "diffuse", 3, F));
  s.push_back(At(Anchor::N, "scene", "ambient", 4, F));
  s.push_back(At(Anchor::N, "scene", "reflections", 5, T::Bool));
  s.push_back(At(Anchor::N, "scene", "min_distance", 6, F, 1, "150"));
  s.push_back(At(Anchor::N, "scene", "max_distance", 7, F, 1, "300"));
  s.push_back(At(Anchor::N, "options", "stop_hotspot_alt", 9, T::Bool));
  s.push_back(At(Anchor::N, "options", "special_option2", 10, T::Bool));
  s.push_back(At(Anchor::N, "options", "all_risk_row_lamps_lit", 11, T::Bool));
  s.push_back(At(Anchor::N, "options", "risk_ladder_option", 12, T::Bool));
  s.push_back(At(Anchor::N, "options", "respin_variant", 13, T::Bool));
  s.push_back(At(Anchor::N, "options", "counter_delay_down", 14, T::U8));
  s.push_back(At(Anchor::N, "options", "counter_delay_up", 15, T::U8));
  s.push_back(At(Anchor::N, "options", "special_phase_threshold", 16, T::U8));
  s.push_back(At(Anchor::N, "options", "limit_check_next_step", 17, T::Bool));
  s.push_back(At(Anchor::N, "options", "wait_option", 18, T::U8));
  // The three sound lists (slot numbers) from N + 20 on.
  s.push_back(Var("sounds", "event_sounds", 36, {T::U8}, 0, 255));
  s.push_back(Var("sounds", "sound_list2", 25, {T::U8}, 0, 255));
  s.push_back(Var("sounds", "sound_list3", 25, {T::U8}, 0, 255));
  // From the anchor P.
  s.push_back(At(Anchor::P, "sounds", "win_sound_waits", 0, T::U16, 4));
  s.push_back(At(Anchor::P, "risk_tones", "risk_tones", 5, T::S32, 26));
  s.push_back(At(Anchor::P, "extra", "extra_enabled", 31, T::Bool));
  {
    // At takes the range from the type, so the lower maximum has to be set on the finished field.
    Field f = At(Anchor::P, "extra", "extra_mesh_count", 32, T::U8);
    f.max = 5;
    s.push_back(f);
  }
  s.push_back(At(Anchor::P, "extra", "extra_texture_count", 33, T::U8));
  s.push_back(At(Anchor::P, "extra", "extra_counter_count", 34, T::U8));
  s.push_back(Var("extra", "extra_values", 255, {F}, -kFloatLimit, kFloatLimit));
  return s;
}

std::string Trim(const std::string& s) {
  // Text made of blanks alone gives an empty string, since both ends meet. The cast to unsigned
  // char is needed because isspace is undefined for negative values, which UTF-8 bytes can be
  // where char is signed.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Splits a value text into items (commas) of tokens (blanks); a trailing comma is allowed.
std::vector<std::vector<std::string>> SplitItems(const std::string& text) {
  // Empty text gives no items. "1 2, 3 4," gives two items of two tokens, as one empty part at the
  // end is dropped. An empty part in the middle stays as an item without tokens, so "1,,2" has
  // three items and fails the part count in Validate instead of closing up unnoticed.
  std::vector<std::vector<std::string>> items;
  std::string t = Trim(text);
  if (t.empty()) return items;
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t c = t.find(',', start);
    parts.push_back(t.substr(start, c == std::string::npos ? std::string::npos : c - start));
    if (c == std::string::npos) break;
    start = c + 1;
  }
  if (!parts.empty() && Trim(parts.back()).empty()) parts.pop_back();
  for (const auto& p : parts) {
    std::istringstream in(p);
    std::vector<std::string> toks;
    std::string tok;
    while (in >> tok) toks.push_back(tok);
    items.push_back(toks);
  }
  return items;
}

// Accepts an optional minus and digits, with leading zeros allowed but no plus sign. The output
// pointer may be null and is written only on success.
bool IsInteger(const std::string& t, int64_t* out) {
  if (t.empty()) return false;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) return false;
  // Twelve characters are enough for any 32-bit value and keep the number far inside 64 bits.
  if (t.size() > 12) return false;
  int64_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  if (out) *out = v;
  return true;
}

bool IsDecimal(const std::string& t, double* out) {
  // -?digits(.digits)?: exactly what the game's reader accepts as a float everywhere.
  size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  // Digits are required before the point and, if there is a point, after it: "-0.5" and "12" pass,
  // while ".5", "5.", "+1" and "1e3" fail. The scan settles the syntax, so from_chars merely
  // converts.
  size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (digits == 0) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    size_t frac = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++frac;
    if (frac == 0) return false;
  }
  if (i != t.size()) return false;
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc()) return false;
  if (out) *out = v;
  return true;
}

bool IsBoolWord(const std::string& t, bool* out) {
  // The words match in any letter case, and an integer other than 0 counts as true, so "2" is
  // accepted as well as "1".
  std::string l = Lower(t);
  if (l == "true") {
    if (out) *out = true;
    return true;
  }
  if (l == "false") {
    if (out) *out = false;
    return true;
  }
  int64_t v;
  if (IsInteger(t, &v)) {
    if (out) *out = v != 0;
    return true;
  }
  return false;
}

// Builds "path:line: key: message". A line of 0 or an empty key is left out, which suits errors
// such as a missing key that belong to no source line.
[[noreturn]] void Fail(const Source& src, int line, const std::string& key, const std::string& msg) {
  std::ostringstream m;
  m << src.path;
  if (line > 0) m << ':' << line;
  if (!key.empty()) m << ": " << key;
  m << ": " << msg;
  throw std::runtime_error(m.str());
}

}  // namespace

const std::vector<Field>& Schema() {
  // Built once, on first use, and not changed afterwards, so pointers to its fields stay valid.
  // Keys must be unique because FindField returns the first match and would hide a second entry. A
  // duplicate is a logic_error, as it lies in the table and not in a source file.
  static const std::vector<Field> s = [] {
    std::vector<Field> v = BuildSchema();
    for (size_t i = 0; i < v.size(); ++i)
      for (size_t j = i + 1; j < v.size(); ++j)
        if (std::string(v[i].key) == v[j].key) throw std::logic_error(std::string("machine schema: key twice: ") + v[i].key);
    return v;
  }();
  return s;
}

// Returns null for an unknown key, which callers must test. The pointer refers to the shared
// schema and must not be deleted.
const Field* FindField(const std::string& key) {
  for (const auto& f : Schema())
    if (key == f.key) return &f;
  return nullptr;
}

// Stores a value without checking key or section and replaces an earlier one, whereas Parse
// refuses a repeated key. Unknown keys come to light in Validate.
void Source::Set(const std::string& key, const std::string& valueText) {
  Value v;
  v.raw = Trim(valueText);
  v.items = SplitItems(valueText);
  values[key] = v;
}

size_t Source::Count(const std::string& key) const {
  const Field* f = FindField(key);
  if (!f) throw std::runtime_error("unknown machine key: " + key);
  // Just the variable lists report the number of items given, 0 if the key is absent. Other fields
  // report the declared count even when the source gives fewer: gold_lamps with three pairs still
  // counts 12, and Token fills the rest.
  if (f->anchor == Anchor::Variable && f->count > 1) {
    auto it = values.find(key);
    return it == values.end() ? 0 : it->second.items.size();
  }
  return static_cast<size_t>(f->count);
}

// A given item wins. Otherwise a field with a fixed count falls back to its default, item by item:
// "mip_levels = 3" yields "3" for item 0 and the default "1" for item 1. An index past the count
// throws.
std::string Source::Token(const std::string& key, size_t item, size_t part) const {
  const Field* f = FindField(key);
  if (!f) throw std::runtime_error("unknown machine key: " + key);
  if (part >= f->parts.size()) throw std::runtime_error("machine key " + key + ": no part " + std::to_string(part));
  auto it = values.find(key);
  if (it != values.end() && item < it->second.items.size()) {
    const auto& toks = it->second.items[item];
    if (part < toks.size()) return toks[part];
    // A short item is an error and is not topped up with defaults, since a forgotten number would
    // otherwise shift the meaning of those after it.
    throw std::runtime_error(path + ": " + key + ": item " + std::to_string(item) + " has too few parts");
  }
  // Variable lists have no defaults, so callers must stay below Count, as the emitter does when it
  // pads the ladder lamps itself.
  if (f->anchor == Anchor::Variable && f->count > 1)
    throw std::runtime_error(path + ": " + key + ": no item " + std::to_string(item));
  if (item >= static_cast<size_t>(f->count))
    throw std::runtime_error(path + ": " + key + ": no item " + std::to_string(item));
  if (!*f->def) throw std::runtime_error(path + ": required key missing: " + key);
  return f->def;
}

double Source::Num(const std::string& key, size_t item, size_t part) const {
  const std::string t = Token(key, item, part);
  bool b;
  double d;
  // Decimals are tried first, so "2" stays 2. Only the words true and false reach the Boolean
  // branch, where "2" would have become 1.
  if (IsDecimal(t, &d)) return d;
  if (IsBoolWord(t, &b)) return b ? 1 : 0;
  throw std::runtime_error(path + ": " + key + ": not a number: " + t);
}

int64_t Source::Int(const std::string& key, size_t item, size_t part) const {
  const std::string t = Token(key, item, part);
  int64_t v;
  bool b;
  if (IsInteger(t, &v)) return v;
  // Lets a numeric field read True or False as 1 or 0. A decimal such as "1.5" matches neither
  // test and throws.
  if (IsBoolWord(t, &b)) return b ? 1 : 0;
  throw std::runtime_error(path + ": " + key + ": not an integer: " + t);
}

bool Source::Flag(const std::string& key, size_t item, size_t part) const {
  bool b;
  const std::string t = Token(key, item, part);
  if (!IsBoolWord(t, &b)) throw std::runtime_error(path + ": " + key + ": not a Boolean: " + t);
  return b;
}

std::string Source::Text(const std::string& key) const {
  auto it = values.find(key);
  // Returns the whole value text with its blanks and commas. Token would give just the first word
  // of a title.
  if (it != values.end()) return it->second.raw;
  const Field* f = FindField(key);
  if (!f) throw std::runtime_error("unknown machine key: " + key);
  if (!*f->def) throw std::runtime_error(path + ": required key missing: " + key);
  return f->def;
}

// Turns source text into values and checks structure: known key, right section, no repeats. Types,
// ranges and missing keys are left to Validate, so a parsed source is not yet fit to be emitted.
// The current section and the last key carry over from line to line.
Source Parse(const std::string& text, const std::string& name, const std::string& path) {
  Source src;
  src.name = name;
  src.path = path;
  std::istringstream in(text);
  std::string rawLine, section, lastKey;
  int lineNo = 0;
  while (std::getline(in, rawLine)) {
    ++lineNo;
    if (!rawLine.empty() && rawLine.back() == '\r') rawLine.pop_back();
    std::string line = rawLine;
    size_t hash = line.find('#');
    // A # starts a comment wherever it stands, and there is no escape, so no value can contain
    // one.
    if (hash != std::string::npos) line.erase(hash);
    if (Trim(line).empty()) continue;
    // A leading blank or tab makes a line a continuation, so section and key lines must start in
    // the first column. Blank lines and lines with just a comment were skipped above and may stand
    // between a key and its continuation.
    if (std::isspace(static_cast<unsigned char>(line[0]))) {
      if (lastKey.empty()) Fail(src, lineNo, "", "continuation line without a key above it");
      Value& v = src.values[lastKey];
      // Lines are joined with a blank, not a comma. "gold_lamps = 1 2," followed by an indented "3
      // 4" gives two pairs; without that comma it would be one item of four parts, which Validate
      // refuses.
      v.raw = Trim(v.raw + " " + Trim(line));
      v.items = SplitItems(v.raw);
      continue;
    }
    std::string t = Trim(line);
    if (t.front() == '[') {
      if (t.back() != ']') Fail(src, lineNo, "", "bad section line: " + t);
      section = Trim(t.substr(1, t.size() - 2));
      // Without this, an indented line after a section header would be added to the last key of
      // the section before.
      lastKey.clear();
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) Fail(src, lineNo, "", "expected key = value: " + t);
    std::string key = Trim(t.substr(0, eq));
    const Field* f = FindField(key);
    if (!f) Fail(src, lineNo, key, "unknown key");
    // Before the first header the section is empty and matches no field, so keys placed there fail
    // too. A misspelled section name also shows up here, at its first key.
    if (section != f->section) Fail(src, lineNo, key, "belongs in section [" + std::string(f->section) + "]");
    if (src.values.count(key)) Fail(src, lineNo, key, "given twice");
    Value v;
    v.raw = Trim(t.substr(eq + 1));
    v.items = SplitItems(v.raw);
    v.sourceLine = lineNo;
    src.values[key] = v;
    lastKey = key;
  }
  return src;
}

Source Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read machine source " + file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text, std::filesystem::path(file).stem().string(), file);
}

std::vector<Source> LoadAll(const std::string& folder) {
  std::vector<std::string> files;
  // Looks in the folder itself, not in subfolders. A missing folder gives an empty result, which
  // the caller has to handle.
  if (std::filesystem::is_directory(folder))
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() == ".machine") files.push_back(e.path().string());
  // Directory order is unspecified, so sorting keeps the processing order the same from run to
  // run.
  std::sort(files.begin(), files.end());
  std::vector<Source> out;
  for (const auto& f : files) out.push_back(Load(f));
  return out;
}

namespace {

// Checks one token against its type and range.
void CheckToken(const Source& src, const Field& f, int line, const std::string& tok, Type t, double min,
                double max) {
  const std::string key = f.key;
  int64_t iv = 0;
  double dv = 0;
  bool bv = false;
  switch (t) {
    case Type::Float:
      // Whole numbers pass here as well, since the fraction is optional.
      if (!IsDecimal(tok, &dv)) Fail(src, line, key, "not a decimal number with a point: " + tok);
      if (dv < min || dv > max) Fail(src, line, key, "out of range: " + tok);
      return;
    case Type::Bool:
    case Type::Flag:
      if (!IsBoolWord(tok, &bv)) Fail(src, line, key, "not a Boolean (0, 1, True, False): " + tok);
      return;
    case Type::Levels:
      // Fewer than eight characters are accepted, and the token is emitted without padding.
      if (tok.size() > 8) Fail(src, line, key, "more than 8 bet levels: " + tok);
      for (char c : tok)
        if (c != '0' && c != '1') Fail(src, line, key, "bet levels are written as 0 and 1: " + tok);
      return;
    case Type::Text:
      return;
    default:
      if (!IsInteger(tok, &iv)) Fail(src, line, key, "not an integer: " + tok);
      // Comparing as double is exact here, because integers of at most twelve characters fit a
      // double without rounding.
      if (static_cast<double>(iv) < min || static_cast<double>(iv) > max)
        Fail(src, line, key, "out of range " + std::to_string(static_cast<int64_t>(min)) + ".." +
                                 std::to_string(static_cast<int64_t>(max)) + ": " + tok);
      // The file stores the interval divided by 20, so 350 would become 17 and come back as 340.
      // Refusing it keeps source and output equal.
      if (t == Type::Interval && iv % 20 != 0) Fail(src, line, key, "not a multiple of 20 ms: " + tok);
      return;
  }
}

}  // namespace

// Throws at the first violation. The single values come first, then the required keys, then the
// rules that join several fields; the later steps read numbers and items whose form the earlier
// ones have checked.
void Validate(const Source& src) {
  // machine_type is a required key, and Int would throw if it were absent. The Has test lets the
  // loop run first and leaves that report to the check for required keys.
  const bool reel = src.Has("machine_type") && src.Int("machine_type") >= 3;
  for (const auto& [key, v] : src.values) {
    const Field* f = FindField(key);
    if (!f) Fail(src, v.sourceLine, key, "unknown key");
    if ((f->family == Family::Reel && !reel) || (f->family == Family::Money && reel))
      Fail(src, v.sourceLine, key, reel ? "is for money machines only" : "is for reel machines only");
    // Text may contain commas, which would be counted as separate items.
    if (f->parts.size() == 1 && f->parts[0] == Type::Text) continue;
    // Fewer items than the count are fine for fixed fields, as Token supplies the rest.
    if (v.items.size() > static_cast<size_t>(f->count))
      Fail(src, v.sourceLine, key, "at most " + std::to_string(f->count) + " items, " +
                                       std::to_string(v.items.size()) + " given");
    for (size_t i = 0; i < v.items.size(); ++i) {
      if (key == "ladder_lamps") continue;  // two or three parts by layout, checked below
      if (v.items[i].size() != f->parts.size())
        Fail(src, v.sourceLine, key, "item " + std::to_string(i) + " needs " + std::to_string(f->parts.size()) +
                                         " parts, has " + std::to_string(v.items[i].size()));
      for (size_t c = 0; c < f->parts.size(); ++c) {
        // The field's range holds for parts of its first type; other parts keep their type's range.
        Type t = f->parts[c];
        Range r = t == f->parts[0] ? Range{f->min, f->max} : TypeRange(t);
        // A field holds a single range, which here belongs to the coordinates, so the narrower
        // mesh range has to be set by hand.
        if (key == "lamp_field" && c == 2) r = {0, 2};
        CheckToken(src, *f, v.sourceLine, v.items[i][c], t, r.min, r.max);
      }
    }
  }
  // Required keys.
  for (const auto& f : Schema())
    if (!*f.def && !src.Has(f.key)) Fail(src, 0, f.key, "required key missing");
  // The title: upper case, ASCII letters and the three umlauts only.
  {
    // Runs after the check for required keys, so a missing title has been reported already and
    // just an empty one is left to catch.
    std::string title = src.Text("title");
    if (title.empty()) Fail(src, 0, "title", "empty title");
    for (size_t i = 0; i < title.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(title[i]);
      if (c >= 0x80) {
        if (c == 0xC3 && i + 1 < title.size()) {
          unsigned char d = static_cast<unsigned char>(title[i + 1]);
          // The second bytes of the capital umlauts, which ToCp1252 turns into C4, D6 and DC.
          // Other characters outside ASCII are refused, so a different lead byte never reaches
          // that conversion.
          if (d == 0x84 || d == 0x96 || d == 0x9C) {
            ++i;
            continue;
          }
        }
        Fail(src, 0, "title", "only ASCII and \xC3\x84\xC3\x96\xC3\x9C may be used");
      }
      // Control characters are refused along with lower-case letters; digits, blanks and
      // punctuation pass.
      if (c < 0x20 || (c >= 'a' && c <= 'z')) Fail(src, 0, "title", "write the title in upper case");
    }
  }
  // The coin tray is kept as minimum x 10 and range x 10 in signed 16 bits.
  {
    auto fits = [](int64_t v) { return v >= -32768 && v <= 32767; };
    // The range can overflow when both ends fit: from -100 to 3200 the minimum is -1000, but the
    // range is 32000 + 1000 = 33000, above 32767. The 64-bit arithmetic keeps the test itself from
    // overflowing.
    int64_t x0 = src.Int("tray_x_min") * 10, x1 = src.Int("tray_x_max") * 10 - x0;
    int64_t z0 = src.Int("tray_z_min") * 10, z1 = src.Int("tray_z_max") * 10 - z0;
    if (!fits(x0) || !fits(x1) || !fits(z0) || !fits(z1)) Fail(src, 0, "tray_x_min", "tray area x 10 does not fit 16 bits");
  }
  // The ladder layout: "0" takes up to 16 lamp triples, any other Z up to 24 lamp pairs.
  {
    const std::string z = src.Token("ladder_z");
    double dv;
    if (!IsDecimal(z, &dv)) Fail(src, 0, "ladder_z", "not a decimal number: " + z);
    // Compares the text, as the emitter does: "0.0" is a common Z and asks for pairs.
    const bool triples = z == "0";
    const size_t n = src.Count("ladder_lamps");
    auto it = src.values.find("ladder_lamps");
    const int line = it == src.values.end() ? 0 : it->second.sourceLine;
    if (triples && n > 16) Fail(src, line, "ladder_lamps", "the \"0\" layout takes at most 16 lamps");
    for (size_t i = 0; it != src.values.end() && i < n; ++i)
      if (it->second.items[i].size() != (triples ? 3u : 2u))
        Fail(src, line, "ladder_lamps", triples ? "the \"0\" layout takes X Y Z per lamp" : "a common Z takes X Y per lamp");
  }
  // The nudge block: with n nudges, n + 1 button positions and n + 1 weights.
  {
    const int64_t n = src.Int("max_nudges");
    // Without nudges both lists must be empty, because the emitter then writes fixed filler lines.
    // With 3 nudges each list needs exactly 4 items, and a shorter one would make Token throw
    // during emission.
    const size_t want = n == 0 ? 0 : static_cast<size_t>(n + 1);
    for (const char* k : {"nudge_buttons", "nudge_weights"})
      if (src.Count(k) != want)
        Fail(src, 0, k, "needs " + std::to_string(want) + " items for " + std::to_string(n) + " nudges");
    // With 0 nudges the emitter has no line for these two settings, so they are refused instead of
    // being dropped without notice.
    if (n == 0 && (src.Has("nudge_auto_end") || src.Has("nudge_step_time")))
      Fail(src, 0, "max_nudges", "a machine without nudges has no nudge block");
    int64_t sum = 0;
    for (size_t i = 0; i < want; ++i) {
      sum += src.Int("nudge_weights", i);
      // Tested after each weight, not just at the end: 2147483647, 1, -1 fails at the second
      // weight although the total fits.
      if (sum < INT32_MIN || sum > INT32_MAX) Fail(src, 0, "nudge_weights", "running sum does not fit 32 bits");
    }
  }
  // A lamp group ends on one of the twelve lamps or is marked unused with 99.
  for (size_t k = 0; k < 4; ++k) {
    const int64_t end = src.Int("lamp_group_ends", k);
    // Lamps are numbered from 0, so 11 is the twelfth. Negative values were already refused by the
    // U8 range, and an omitted group reads as the default 99.
    if (end > 11 && end != 99)
      Fail(src, 0, "lamp_group_ends", "a group ends on lamp 0..11 or is 99: " + std::to_string(end));
  }
  if (src.Count("extra_values") > 255) Fail(src, 0, "extra_values", "at most 255 values");
}

// Uses the same base name as the .cht list, so the two outputs of a machine belong together by
// name.
std::string DefinitionPath(const Source& src) { return "Machines\\" + src.name + ".txt"; }

}  // namespace dg::machine
