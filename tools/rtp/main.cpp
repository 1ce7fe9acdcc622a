// The return-to-player table of the machines in a data folder: each machine played by the
// game's own rules until the 95 % interval of its return is narrow enough, one line each.
//   kk_rtp [--datas DIR] [--machine NAME]... [--seed N] [--step MS] [--width POINTS]
//          [--min-games N] [--max-games N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/u_Encrypt.h"
#include "platform/files.h"
#include "platform/text.h"
#include "rtp/return_player.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

// Settings of one run with their defaults. An empty machines list means every machine in the
// folder; width is in percentage points of return, and minGames and maxGames steer the rounds of
// PlayMachine.
struct Options {
  std::string datas = ".";
  std::vector<std::string> machines;
  uint32_t seed = 20270103;
  uint32_t stepMs = 20;
  double width = 6.0;
  int64_t minGames = 100000;
  int64_t maxGames = 20000000;
};

// Exits with status 2, so a bad command line differs from status 1, which main returns when a
// machine fails. Because it never returns, callers go on without an error path.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "kk_rtp: %s\nusage: kk_rtp [--datas DIR] [--machine NAME]... [--seed N] [--step MS] "
               "[--width POINTS] [--min-games N] [--max-games N]\n",
               why);
  std::exit(2);
}

// Arguments are consumed in pairs, since every option takes a value. The missing value is checked
// before the name, so a lone trailing word is reported as having no value even if it is unknown. A
// repeated option overwrites the earlier value, except --machine, which collects names.
Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) Usage(("no value after " + a).c_str());
    const char* v = argv[++i];
    char* end = nullptr;
    auto number = [&](double min) {
      const double x = std::strtod(v, &end);
      // The whole text has to be a number, so "20x" is refused, and the negated comparison also
      // turns away NaN, which would pass a plain x < min test.
      if (end == v || *end != '\0' || !(x >= min)) Usage(("bad value of " + a).c_str());
      return x;
    };
    if (a == "--datas") o.datas = v;
    else if (a == "--machine") o.machines.emplace_back(v);
    else if (a == "--seed") o.seed = static_cast<uint32_t>(number(0));
    else if (a == "--step") o.stepMs = static_cast<uint32_t>(number(1));
    else if (a == "--width") o.width = number(0.01);
    else if (a == "--min-games") o.minGames = static_cast<int64_t>(number(rtp::kBatches));
    else if (a == "--max-games") o.maxGames = static_cast<int64_t>(number(rtp::kBatches));
    else Usage(("unknown option " + a).c_str());
  }
  return o;
}

// The rules work on global records, so leftovers of the previous machine would leak into the next.
// It has to run before the machine is read, because it also wipes IsReelMachine, on which
// PlayMachine depends.
void ClearMachine() {
  Machine = TMachineState{};
  Extra = TExtra{};
  for (auto& b : ReelBounce) b = TReelBounce{};
  Nudge = TNudgeState{};
  MachineSounds = TMachineSounds{};
}

struct Row {
  std::string name;
  rtp::Interval interval;
  rtp::Counts counts;
  bool reel = false;
  double secondsPerGame = 0;
};

// Plays the selected machine until the interval is at most the width wide (or the games
// reach the maximum); false when a game does not end.
bool PlayMachine(const Options& o, const std::string& name, Row& row) {
  const std::string meshes = "MESHES\\" + name + "\\";
  // What the asset loader finds among the meshes: the digit display and the jackpot lamp.
  const bool reel = Machine.IsReelMachine != 0;
  // The player takes IsReelMachine in its constructor, so the machine must be read by now. One
  // player serves all rounds: credit, counts and the random sequence carry on when more games are
  // added.
  rtp::Player player(reel && plat::FileExists(meshes + "ElDM.ZQM"), reel && plat::FileExists(meshes + "JACKPOT.ZQM"),
                     o.seed, o.stepMs);
  std::vector<rtp::GameBooks> games;
  int64_t target = o.minGames;
  for (;;) {
    games.reserve(static_cast<size_t>(target));
    while (static_cast<int64_t>(games.size()) < target) {
      rtp::GameBooks g;
      if (!player.PlayGame(g)) {
        std::fprintf(stderr, "kk_rtp: %s: game %zu does not end (state %d)\n", name.c_str(), games.size() + 1,
                     Machine.GameState);
        return false;
      }
      games.push_back(g);
    }
    // All games so far are cut afresh, so batches grow instead of multiplying: 100000 games give
    // 20 batches of 5000. Fewer than 20 games would give an empty interval of width 0 and end the
    // loop, hence the lower bound on both game options.
    row.interval = rtp::BatchMeans(games);
    const double w = row.interval.high - row.interval.low;
    if (w <= o.width || target >= o.maxGames) break;
    // The width falls with the square root of the games; aim a little below the bound.
    const double grow = std::clamp((w / (0.9 * o.width)) * (w / (0.9 * o.width)), 1.25, 4.0);
    // With a 6 point bound, a width of 9 gives (9 / 5.4)^2 = 2.78, so 100000 games become about
    // 277777; a width of 12 would ask for 4.94 and is held to 4.
    target = std::min(o.maxGames, static_cast<int64_t>(static_cast<double>(target) * grow));
  }
  row.counts = player.counts();
  row.reel = reel;
  // Simulated time, not run time: 150 frames a game at 20 ms make 3 seconds.
  row.secondsPerGame = static_cast<double>(player.frames()) * o.stepMs / 1000.0 /
                       static_cast<double>(std::max<int64_t>(row.counts.games, 1));
  return true;
}

double PerCent(int64_t part, int64_t whole) {
  return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0;
}

// "1 in N games", or "never".
std::string OneIn(int64_t events, int64_t games) {
  if (events == 0) return "never";
  char s[32];
  std::snprintf(s, sizeof s, "1 in %.1f", static_cast<double>(games) / static_cast<double>(events));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  // Comes before any file access, as the Machines and MESHES paths are relative to the data
  // folder.
  if (!plat::SetCurrentDir(o.datas)) Usage(("no data folder " + o.datas).c_str());
  BaseSeed = FixedBaseSeed;
  Encrypt = new TEncrypt();
  MachineList = new plat::StringList();
  Encrypt->ListFiles("Machines\\*.txt", *MachineList);
  MachineList->Sort();
  TMenuText text;
  MenuText = &text;

  std::printf("# Return to player: total won / total staked, per cent, of each machine played by the game's own\n"
              "# rules on a fixed %u ms clock (seed %u) by a player who inserts coins, starts games and takes every\n"
              "# win as it comes (no risk, holds, nudges, auto toggles or extra button; a nudge phase ended by its\n"
              "# END control, or where it has none its nudges spent on reel 0 upward).\n"
              "# Interval: 95 %% by batch means, the games in order cut into %d batches of equal size, mean of the\n"
              "# batch returns +- t(0.975, %d) x their standard deviation / sqrt(%d); games are added until it is\n"
              "# at most %.1f points wide.\n"
              "# MACHINE games return%% low%% high%%\n",
              o.stepMs, o.seed, rtp::kBatches, rtp::kBatches - 1, rtp::kBatches, o.width);
  std::fflush(stdout);
  std::vector<Row> rows;
  int failures = 0;
  // MachineIndex is 8 bits wide, so entry 256 would wrap round to 0.
  for (int i = 0; i < MachineList->Count() && i < 256; ++i) {
    const std::string& entry = (*MachineList)[i];
    // Drops the four characters of ".txt"; the rest is matched exactly against --machine and names
    // the MESHES subfolder.
    const std::string name = entry.substr(0, entry.size() - 4);
    if (!o.machines.empty() && std::find(o.machines.begin(), o.machines.end(), name) == o.machines.end()) continue;
    ClearMachine();
    MachineIndex = static_cast<uint8_t>(i);
    std::string title;
    // The title goes unused; the call matters for reading the machine, which is why the file error
    // is checked right after it.
    text.GetValueText(102, title);
    if (!MachineFileError.empty()) {
      std::fprintf(stderr, "kk_rtp: %s: %s\n", name.c_str(), MachineFileError.c_str());
      ++failures;
      continue;
    }
    Row row;
    row.name = name;
    if (!PlayMachine(o, name, row)) {
      ++failures;
      continue;
    }
    const rtp::Interval& v = row.interval;
    std::printf("%s %lld %.1f %.1f %.1f\n", name.c_str(), static_cast<long long>(v.games), v.percent, v.low, v.high);
    std::fflush(stdout);
    rows.push_back(row);
  }
  std::printf("# What the player met, and the seconds a game takes with the displays shown at once:\n");
  // Every line but the result rows starts with #, so a reader of the table can skip these.
  for (const Row& r : rows) {
    const rtp::Counts& c = r.counts;
    std::printf("# %s %.1f s a game, hits %.1f %%, ladder %s", r.name.c_str(), r.secondsPerGame,
                PerCent(c.hits, c.games), OneIn(c.ladders, c.games).c_str());
    if (r.reel) {
      std::printf(", nudges %s, jackpot %s", OneIn(c.nudgePhases, c.games).c_str(), OneIn(c.jackpots, c.games).c_str());
    } else {
      std::printf(", chase light %s, special-game series %s, played as special games %.1f %%",
                  OneIn(c.chaseLights, c.games).c_str(), OneIn(c.specialSeries, c.games).c_str(),
                  PerCent(c.specialPlayed, c.games));
    }
    std::printf("\n");
  }
  return failures == 0 ? 0 : 1;
}
