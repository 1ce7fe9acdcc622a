// Music slots as a listener hears them: streams whose tone changes with every chunk are
// played through the window timer and recorded by OpenAL Soft's wave writer, so the
// recording shows which chunks played, in which order, for how long, and what followed
// the end of the stream.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/u_music.h"
#include "support/audio_fixtures.h"
#include "support/temp_tree.h"

using namespace plat;
using kktest::Bytes;

namespace {

constexpr int Rate = 44100;
constexpr double ChunkSeconds = 0.5;
const std::vector<double> kTones = {500, 700, 900, 1100, 1300, 1500};

// A steady tone in the recording: which of kTones, from when, for how long (seconds).
struct Run {
  int tone;
  double start, seconds;
};

// What the recording holds: the tone runs in order, and when sound was first and last heard.
struct Heard {
  std::vector<Run> runs;
  double first = -1, last = -1, end = 0;
  bool gap = false;  // silence between two sounding stretches
};

double Goertzel(const int16_t* left, size_t frames, double hz) {
  const double w = 2 * M_PI * hz / Rate, k = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double s0 = left[2 * i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Cuts the left channel into 25 ms windows and names each by the tone that dominates it;
// windows no tone dominates (a tone change) are left out of the runs.
Heard Listen(const kktest::Recording& r) {
  constexpr size_t W = Rate / 40;
  constexpr int Silent = -2, Unclear = -1;
  std::vector<int> labels;
  for (size_t w = 0; (w + 1) * W * 2 <= r.samples.size(); ++w) {
    const int16_t* p = r.samples.data() + w * W * 2;
    double energy = 0;
    for (size_t i = 0; i < W; ++i) energy += static_cast<double>(p[2 * i]) * p[2 * i];
    if (std::sqrt(energy / W) < 1000) {
      labels.push_back(Silent);
      continue;
    }
    int best = 0;
    double bestPower = 0, second = 0;
    for (size_t t = 0; t < kTones.size(); ++t) {
      const double power = Goertzel(p, W, kTones[t]);
      if (power > bestPower) {
        second = bestPower, bestPower = power, best = static_cast<int>(t);
      } else if (power > second) {
        second = power;
      }
    }
    labels.push_back(bestPower > 4 * second ? best : Unclear);
  }
  Heard h;
  const double ws = static_cast<double>(W) / Rate;
  h.end = labels.size() * ws;
  for (size_t w = 0; w < labels.size(); ++w) {
    if (labels[w] == Silent) continue;
    if (h.last >= 0 && w * ws - h.last > 1.5 * ws) h.gap = true;
    if (h.first < 0) h.first = w * ws;
    h.last = (w + 1) * ws;
    if (labels[w] == Unclear) continue;
    if (!h.runs.empty() && h.runs.back().tone == labels[w] &&
        std::fabs(h.runs.back().start + h.runs.back().seconds - w * ws) < 3 * ws) {
      h.runs.back().seconds = (w + 1) * ws - h.runs.back().start;
    } else {
      h.runs.push_back({labels[w], w * ws, ws});
    }
  }
  return h;
}

std::string Describe(const Heard& h) {
  std::string s = "heard " + std::to_string(h.first) + " .. " + std::to_string(h.last) + " s:";
  for (const Run& r : h.runs)
    s += " " + std::to_string(static_cast<int>(kTones[r.tone])) + " Hz/" +
         std::to_string(static_cast<int>(r.seconds * 1000)) + " ms";
  return s;
}

// The tones of chunks 0 .. n-1 in order.
std::vector<int> TonesOf(const Heard& h) {
  std::vector<int> t;
  for (const Run& r : h.runs) t.push_back(r.tone);
  return t;
}
std::vector<int> FirstTones(int n) {
  std::vector<int> t;
  for (int i = 0; i < n; ++i) t.push_back(i);
  return t;
}

// Ogg pages: where each starts, where its body starts, and the frame its last packet ends on.
struct Page {
  size_t start, body;
  int64_t granule;
};
std::vector<Page> Pages(const Bytes& ogg) {
  std::vector<Page> pages;
  for (size_t i = 0; i + 27 <= ogg.size();) {
    if (std::memcmp(&ogg[i], "OggS", 4) != 0) {
      ++i;
      continue;
    }
    int64_t g = 0;
    for (int b = 7; b >= 0; --b) g = (g << 8) | ogg[i + 6 + static_cast<size_t>(b)];
    const size_t segs = ogg[i + 26];
    size_t len = 0;
    for (size_t s = 0; s < segs; ++s) len += ogg[i + 27 + s];
    pages.push_back({i, i + 27 + segs, g});
    i += 27 + segs + len;
  }
  return pages;
}
// The first audio page that ends after the given second.
size_t PageAfter(const std::vector<Page>& pages, double seconds) {
  for (size_t k = 0; k < pages.size(); ++k)
    if (pages[k].granule > seconds * Rate) return k;
  return pages.size();
}

class RecordedMusic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static kktest::TempDir dir;
    out_ = dir.Path() / "music.wav";
    kktest::UseWaveWriter(out_);
  }

  // Loads the stream into a new engine, plays it to its end through the window timer and
  // returns what was recorded.
  Heard PlayToTheEnd(const Bytes& ogg) {
    {
      TKXMusicEngine engine;
      if (engine.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO) != S_OK) {
        skipped_ = true;
        return {};
      }
      EXPECT_EQ(engine.LoadOggFromStream(ogg, static_cast<int>(ogg.size()), 0), S_OK);
      EXPECT_EQ(engine.PlayOgg(1), S_OK);
      EXPECT_TRUE(kktest::PumpUntil([&] { return !engine.IsOggPlaying(1); }, 10000));
      uint32_t status = 1;
      EXPECT_TRUE(kktest::PumpUntil(
          [&] {
            engine.OggSegments[0]->Buffer->GetStatus(&status);
            return status == 0;
          },
          5000));
      SDL_Delay(200);
    }
    const kktest::Recording r = kktest::ReadWaveOutput(out_);
    EXPECT_EQ(r.channels, 2);
    EXPECT_EQ(r.rate, Rate);
    return Listen(r);
  }

  static inline std::filesystem::path out_;
  bool skipped_ = false;
};

// Every chunk is heard once, in order, for its full length, wherever in the ring the last
// one lands; after the last music there is silence until the buffer stops, and nothing
// of what the ring held before is heard again.
TEST_F(RecordedMusic, EveryChunkInOrderToEachEndingPosition) {
  struct Case {
    double seconds;
    const char* where;
  };
  const Case cases[] = {
      {0.3, "segment 0, while the first chunks are written"},
      {0.8, "segment 1, while the first chunks are written"},
      {1.3, "segment 2"},
      {1.8, "segment 3: the ring ends with the stream"},
      {2.3, "segment 0 again, after the ring wrapped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const Heard h = PlayToTheEnd(kktest::ToneOgg(kTones, c.seconds));
    if (skipped_) GTEST_SKIP() << "no wave writer";
    const int chunks = static_cast<int>(std::ceil(c.seconds / ChunkSeconds));
    ASSERT_EQ(TonesOf(h), FirstTones(chunks)) << Describe(h);
    for (int i = 0; i < chunks; ++i) {
      const double want = i + 1 < chunks ? ChunkSeconds : c.seconds - ChunkSeconds * i;
      EXPECT_NEAR(h.runs[static_cast<size_t>(i)].seconds, want, 0.06) << "chunk " << i << "; " << Describe(h);
    }
    EXPECT_NEAR(h.last - h.first, c.seconds, 0.06) << Describe(h);
    EXPECT_FALSE(h.gap) << Describe(h);
  }
}

// A damaged page in the middle of the audio is skipped: what follows it still plays, up to
// the last chunk, and only the damaged page's sound is missing.
TEST_F(RecordedMusic, AHoleInAMiddlePageIsSkipped) {
  const double seconds = 2.3;
  Bytes ogg = kktest::ToneOgg(kTones, seconds);
  const std::vector<Page> pages = Pages(ogg);
  const size_t k = PageAfter(pages, 1.1);  // inside chunk 2, long after the header pages
  ASSERT_LT(k + 2, pages.size());
  ASSERT_GT(pages[k - 1].granule, 0) << "the damage is in an audio page";
  for (size_t i = pages[k].body + 10; i < pages[k].body + 40; ++i) ogg[i] ^= 0x5A;
  const double lost = static_cast<double>(pages[k].granule - pages[k - 1].granule) / Rate;
  ASSERT_LT(kktest::DecodeOggPcm(ogg).size(), kktest::DecodeOggPcm(kktest::ToneOgg(kTones, seconds)).size())
      << "the damaged page is dropped by the decoder";

  const Heard h = PlayToTheEnd(ogg);
  if (skipped_) GTEST_SKIP() << "no wave writer";
  ASSERT_EQ(TonesOf(h), FirstTones(5)) << Describe(h);
  EXPECT_NEAR(h.runs.back().seconds, seconds - 4 * ChunkSeconds, 0.06) << "the last chunk whole; " << Describe(h);
  EXPECT_NEAR(h.last - h.first, seconds - lost, 0.08) << "lost " << lost << " s; " << Describe(h);
}

// A stream cut inside an audio page plays every complete page before the cut, then ends.
TEST_F(RecordedMusic, AStreamCutInsideTheAudioPlaysToTheCut) {
  const Bytes whole = kktest::ToneOgg(kTones, 2.3);
  const std::vector<Page> pages = Pages(whole);
  const size_t k = PageAfter(pages, 1.6);  // a page that ends in chunk 3
  ASSERT_LT(k + 1, pages.size());
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(pages[k].body + 20));
  const double heard = static_cast<double>(pages[k - 1].granule) / Rate;
  ASSERT_GT(heard, 2 * ChunkSeconds) << "the cut lies beyond the chunks written when play starts";

  const Heard h = PlayToTheEnd(cut);
  if (skipped_) GTEST_SKIP() << "no wave writer";
  ASSERT_EQ(TonesOf(h), FirstTones(static_cast<int>(heard / ChunkSeconds) + 1)) << Describe(h);
  EXPECT_NEAR(h.last - h.first, heard, 0.08) << Describe(h);
  EXPECT_FALSE(h.gap) << Describe(h);
}

}  // namespace
