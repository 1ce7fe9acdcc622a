// Music slots: the slot rules, the refill rule with a scripted play cursor, the end of a
// stream, Play on a playing slot, the volume, bad data, and real streaming through the
// window timer on the null device. What the listener hears is recorded in
// test_music_recorded.cpp.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <ogg/ogg.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/u_Encrypt.h"
#include "framework/u_music.h"
#include "support/audio_fixtures.h"
#include "support/temp_tree.h"

using namespace plat;
using kktest::Bytes;

// Live Vorbis stream states, counted where libvorbisfile makes and clears them (these
// definitions stand in front of libvorbis' own, which they call).
long g_liveVorbisInfos = 0;

extern "C" void vorbis_info_init(vorbis_info* vi) {
  static auto real = reinterpret_cast<void (*)(vorbis_info*)>(dlsym(RTLD_NEXT, "vorbis_info_init"));
  real(vi);
  ++g_liveVorbisInfos;
}

extern "C" void vorbis_info_clear(vorbis_info* vi) {
  static auto real = reinterpret_cast<void (*)(vorbis_info*)>(dlsym(RTLD_NEXT, "vorbis_info_clear"));
  if (vi && vi->codec_setup) --g_liveVorbisInfos;
  real(vi);
}

namespace {

constexpr int Chunk = TOggSegment::ChunkBytes;

// The stream's pages with another serial number (a link of its own in a chain); with damage,
// the bodies of its header pages are scrambled (their checksums still right).
Bytes AsLink(const Bytes& ogg, int serial, bool damage = false) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
  std::memcpy(buffer, ogg.data(), ogg.size());
  ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
  Bytes out;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    for (int i = 0; i < 4; ++i) page.header[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
    if (damage && ogg_page_granulepos(&page) == 0)
      for (long i = 8; i < page.body_len; i += 3) page.body[i] ^= 0x5A;
    ogg_page_checksum_set(&page);
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
  ogg_sync_clear(&sync);
  return out;
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kktest::AudioAvailable()) GTEST_SKIP() << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
    ASSERT_EQ(engine.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO), S_OK);
  }
  Result Load(const Bytes& ogg, int index) {
    return engine.LoadOggFromStream(ogg, static_cast<int>(ogg.size()), index);
  }
  TOggSegment& Slot(int n) { return *engine.OggSegments[static_cast<size_t>(n - 1)]; }
  // The ring's bytes [start, start + n).
  Bytes RingBytes(TOggSegment& s, int start, int n) {
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(s.Buffer->Lock(static_cast<uint32_t>(start), static_cast<uint32_t>(n), &p1, &n1, &p2, &n2, 0), S_OK);
    Bytes b(p1, p1 + n1);
    if (p2) b.insert(b.end(), p2, p2 + n2);
    s.Buffer->Unlock(nullptr, 0, nullptr, 0);
    return b;
  }
  void Refill() { OggRefillTimerProc(nullptr, 0, engine.TimerId, 0); }

  TKXMusicEngine engine;
};

TEST_F(MusicTest, AppendReplaceAndOutOfRange) {
  const Bytes a = kktest::SineOgg(1.5), b = kktest::SineOgg(1.5, 500);
  const Bytes wav = kktest::SineWave(0.1);
  ASSERT_EQ(engine.LoadSoundFromStream(wav, static_cast<int>(wav.size()), false, 0), S_OK);
  EXPECT_EQ(Load(a, 0), S_OK) << "music slots count apart from sound slots";
  EXPECT_EQ(Load(a, 2), S_OK);
  EXPECT_EQ(engine.OggCount, 2);
  EXPECT_EQ(Load(a, 4), E_FAIL);
  EXPECT_EQ(engine.OggCount, 2);

  ASSERT_EQ(engine.PlayOgg(1), S_OK);
  ASSERT_TRUE(engine.IsOggPlaying(1));
  EXPECT_EQ(Load(b, 1), S_OK);
  EXPECT_FALSE(engine.IsOggPlaying(1)) << "the old stream stopped";
  EXPECT_EQ(engine.OggCount, 2);
  ASSERT_EQ(engine.PlayOgg(1), S_OK);
  const Bytes pcmB = kktest::DecodeOggPcm(b);
  EXPECT_EQ(RingBytes(Slot(1), 0, Chunk), Bytes(pcmB.begin(), pcmB.begin() + Chunk));

  EXPECT_EQ(engine.PlayOgg(0), E_FAIL);
  EXPECT_EQ(engine.PlayOgg(3), E_FAIL);
  EXPECT_FALSE(engine.IsOggPlaying(0));
  ASSERT_EQ(engine.PlayOgg(2), S_OK);
  EXPECT_EQ(engine.StopOgg(0), 0);
  EXPECT_FALSE(engine.IsOggPlaying(1));
  EXPECT_FALSE(engine.IsOggPlaying(2));
}

TEST_F(MusicTest, RefillFollowsThePlayCursor) {
  const Bytes ogg = kktest::SineOgg(4.0);
  const Bytes pcm = kktest::DecodeOggPcm(ogg);
  ASSERT_EQ(Load(ogg, 0), S_OK);
  ASSERT_EQ(engine.PlayOgg(1), S_OK);
  TOggSegment& s = Slot(1);
  EXPECT_EQ(s.ChunkSize, Chunk);
  EXPECT_EQ(s.WriteCursor, 2 * Chunk) << "two chunks written ahead";
  EXPECT_EQ(RingBytes(s, 0, 2 * Chunk), Bytes(pcm.begin(), pcm.begin() + 2 * Chunk));

  // Play cursor 100,000 and WriteCursor 176,400: 76,400 queued, one chunk is added there.
  s.Buffer->ScriptPlayCursor(100000);
  Refill();
  EXPECT_EQ(s.WriteCursor, 264600);
  EXPECT_EQ(RingBytes(s, 176400, Chunk), Bytes(pcm.begin() + 2 * Chunk, pcm.begin() + 3 * Chunk));
  Refill();
  EXPECT_EQ(s.WriteCursor, 264600) << "164,600 queued: nothing more";

  s.Buffer->ScriptPlayCursor(200000);
  Refill();
  EXPECT_EQ(s.WriteCursor, 0) << "the ring wraps";
  s.Buffer->ScriptPlayCursor(300000);
  Refill();
  EXPECT_EQ(s.WriteCursor, 88200);
  EXPECT_EQ(RingBytes(s, 0, Chunk), Bytes(pcm.begin() + 4 * Chunk, pcm.begin() + 5 * Chunk));
  // Play cursor 300,000 and WriteCursor 88,200: 141,000 queued, no refill.
  Refill();
  EXPECT_EQ(s.WriteCursor, 88200);
  EXPECT_TRUE(engine.IsOggPlaying(1));

  // Play on a playing slot changes nothing.
  const ogg_int64_t decoded = ov_pcm_tell(&s.Decoder);
  EXPECT_EQ(engine.PlayOgg(1), S_OK);
  EXPECT_EQ(s.WriteCursor, 88200);
  EXPECT_EQ(ov_pcm_tell(&s.Decoder), decoded);

  // Stopped: the timer leaves it alone; Play starts again from the beginning.
  engine.StopOgg(1);
  Refill();
  EXPECT_EQ(s.WriteCursor, 88200);
  ASSERT_EQ(engine.PlayOgg(1), S_OK);
  EXPECT_EQ(s.WriteCursor, 2 * Chunk);
  EXPECT_EQ(RingBytes(s, 0, Chunk), Bytes(pcm.begin(), pcm.begin() + Chunk));
}

TEST_F(MusicTest, AStreamEndingMidChunkEndsWithSilenceAndPlaysOut) {
  const Bytes ogg = kktest::SineOgg(1.25);  // 220,500 bytes: two and a half chunks
  const Bytes pcm = kktest::DecodeOggPcm(ogg);
  ASSERT_EQ(pcm.size(), 220500u);
  ASSERT_EQ(Load(ogg, 0), S_OK);
  ASSERT_EQ(engine.PlayOgg(1), S_OK);
  TOggSegment& s = Slot(1);
  s.Buffer->ScriptPlayCursor(100000);
  Refill();
  EXPECT_FALSE(engine.IsOggPlaying(1)) << "not playing from the moment the end is decoded";
  EXPECT_EQ(s.WriteCursor, 0);
  const Bytes tail = RingBytes(s, 2 * Chunk, 2 * Chunk);
  EXPECT_TRUE(std::equal(pcm.begin() + 2 * Chunk, pcm.end(), tail.begin())) << "the last music";
  EXPECT_TRUE(std::all_of(tail.begin() + (220500 - 2 * Chunk), tail.end(), [](uint8_t b) { return b == 0; }))
      << "silence after it, to the end of the ring";

  // The timer no longer serves it, and the buffer plays what it has, then stops.
  s.Buffer->ScriptPlayCursor(-1);
  Refill();
  EXPECT_EQ(s.WriteCursor, 0);
  uint32_t status = 0;
  s.Buffer->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_PLAYING);
  EXPECT_FALSE(status & DSBSTATUS_LOOPING);
  ASSERT_TRUE(kktest::PumpUntil(
      [&] {
        s.Buffer->GetStatus(&status);
        return !(status & DSBSTATUS_PLAYING);
      },
      8000));
}

TEST_F(MusicTest, AStreamShorterThanTwoChunksPlaysOnce) {
  ASSERT_EQ(Load(kktest::SineOgg(0.3), 0), S_OK);
  EXPECT_EQ(engine.PlayOgg(1), S_OK);
  EXPECT_FALSE(engine.IsOggPlaying(1));
  uint32_t status = 0;
  Slot(1).Buffer->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);
  EXPECT_TRUE(kktest::PumpUntil(
      [&] {
        Slot(1).Buffer->GetStatus(&status);
        return status == 0;
      },
      8000));
}

TEST_F(MusicTest, Volume) {
  ASSERT_EQ(Load(kktest::SineOgg(1.5), 0), S_OK);
  int32_t v = 1;
  engine.SetOggVolume(2, 1);
  Slot(1).Buffer->GetVolume(&v);
  EXPECT_EQ(v, -8500);
  engine.SetOggVolume(100, 1);
  Slot(1).Buffer->GetVolume(&v);
  EXPECT_EQ(v, 0);
  engine.SetOggVolume(50, 2);  // out of range: no slot changes
  engine.SetOggVolume(50, 0);
  Slot(1).Buffer->GetVolume(&v);
  EXPECT_EQ(v, 0);
}

TEST_F(MusicTest, DataThatIsNotOggVorbisFailsTheLoad) {
  const Bytes good = kktest::SineOgg(1.5);
  const Bytes wav = kktest::SineWave(0.5);
  EXPECT_EQ(Load(wav, 0), E_FAIL);
  EXPECT_EQ(Load(Bytes(), 0), E_FAIL);
  EXPECT_EQ(Load(Bytes(good.begin(), good.begin() + 60), 0), E_FAIL) << "cut inside the headers";
  EXPECT_EQ(engine.OggCount, 0);

  ASSERT_EQ(Load(good, 0), S_OK);

  // A failed replacement keeps its slot number, without a buffer: calls leave it alone.
  EXPECT_EQ(Load(wav, 1), E_FAIL);
  EXPECT_EQ(engine.OggCount, 1);
  EXPECT_EQ(engine.PlayOgg(1), E_FAIL);
  EXPECT_FALSE(engine.IsOggPlaying(1));
  engine.SetOggVolume(50, 1);
  Refill();
  EXPECT_EQ(engine.StopOgg(1), 0);
}

// Every load into the busy slot frees the stream it replaces, and a chained stream whose
// later link is damaged (libvorbisfile keeps a link's state when such an open fails) plays
// its first link: however often it is loaded, one stream state stays alive.
TEST_F(MusicTest, LoadsIntoTheBusySlotLeaveOneStreamStateAlive) {
  const Bytes first = kktest::SineOgg(1.5), second = kktest::SineOgg(1.0, 500);
  Bytes chained = first;
  for (const Bytes& link : {AsLink(second, 2), AsLink(first, 3, true)}) chained.insert(chained.end(), link.begin(), link.end());
  std::ifstream f(std::string(KK_SOURCE_DIR) + "/fuzz/corpus/fuzz_ogg/damaged_second_header.ogg", std::ios::binary);
  const Bytes found((std::istreambuf_iterator<char>(f)), {});  // a chain fuzzing found
  ASSERT_FALSE(found.empty());
  const Bytes wav = kktest::SineWave(0.2);

  EXPECT_EQ(FirstLinkLength(chained.data(), chained.size()), first.size());
  EXPECT_EQ(FirstLinkLength(first.data(), first.size()), first.size());
  const long before = g_liveVorbisInfos;
  ASSERT_EQ(Load(first, 0), S_OK);
  const std::pair<const char*, const Bytes*> loads[] = {
      {"chained", &chained}, {"found", &found}, {"wave", &wav}, {"first", &first}};
  for (int round = 0; round < 10; ++round) {
    for (const auto& [name, bytes] : loads) {
      engine.PlayOgg(1);
      Refill();
      Load(*bytes, 1);
      EXPECT_LE(g_liveVorbisInfos - before, 1) << name << " in round " << round;
    }
  }
  // The chain plays its first link whole.
  ASSERT_EQ(Load(chained, 1), S_OK);
  EXPECT_EQ(ov_streams(&Slot(1).Decoder), 1);
  ASSERT_EQ(engine.PlayOgg(1), S_OK);
  const Bytes pcm = kktest::DecodeOggPcm(first);
  EXPECT_EQ(RingBytes(Slot(1), 0, Chunk), Bytes(pcm.begin(), pcm.begin() + Chunk));
  EXPECT_EQ(ov_pcm_total(&Slot(1).Decoder, -1) * 4, static_cast<ogg_int64_t>(pcm.size()));
}

TEST_F(MusicTest, ALostBufferIsRestoredOncePerWrite) {
  ASSERT_EQ(Load(kktest::SineOgg(3.0), 0), S_OK);
  ASSERT_EQ(engine.PlayOgg(1), S_OK);
  TOggSegment& s = Slot(1);
  s.Buffer->SimulateLoss();
  s.Buffer->ScriptPlayCursor(100000);
  Refill();
  EXPECT_EQ(s.WriteCursor, 264600) << "restored and written";
}

TEST_F(MusicTest, StreamsThroughTheWindowTimerToItsEnd) {
  kktest::TempDir dir;
  kktest::CurrentDirGuard cd(dir.Path());
  const Bytes ogg = kktest::SineOgg(2.6);
  kktest::WriteEnciphered(dir.Path(), "MUSIC\\0.OGG", ogg);
  ASSERT_EQ(engine.LoadOggFromFile("MUSIC\\0.OGG", 1, 1, FixedBaseSeed, false, true), S_OK);
  EXPECT_EQ(engine.LoadOggFromFile("MUSIC\\9.OGG", 1, 1, FixedBaseSeed, false, true), E_FAIL);
  EXPECT_EQ(engine.OggCount, 1);
  ASSERT_EQ(engine.PlayOgg(1), S_OK);
  TOggSegment& s = Slot(1);
  const Uint32 start = SDL_GetTicks();
  ASSERT_TRUE(kktest::PumpUntil([&] { return !engine.IsOggPlaying(1); }, 15000));
  const Uint32 ended = SDL_GetTicks() - start;
  EXPECT_GE(ended, 1000u) << "refilled in time, not decoded all at once";
  EXPECT_EQ(ov_pcm_tell(&s.Decoder), ov_pcm_total(&s.Decoder, -1)) << "decoded to its end";
  uint32_t status = 0;
  ASSERT_TRUE(kktest::PumpUntil(
      [&] {
        s.Buffer->GetStatus(&status);
        return status == 0;
      },
      8000));
}

}  // namespace
