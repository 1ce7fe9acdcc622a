// Sound slots of the sound engine: the slot rules, stop and play by number, the volume
// rule, the MIDI name rule, failed initialisation, and real playback on the null device.
#include <gtest/gtest.h>

#include <SDL.h>

#include "framework/u_Encrypt.h"
#include "framework/u_music.h"
#include "support/audio_fixtures.h"
#include "support/temp_tree.h"

using namespace plat;
using kktest::Bytes;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own engine and no
// slots filled.
class SoundTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here also keeps the test body from running, so the bodies can
  // rely on an initialised engine.
  void SetUp() override {
    if (!kktest::AudioAvailable()) GTEST_SKIP() << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
    ASSERT_EQ(engine.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO), S_OK);
  }
  // Loads plain wave bytes, without a file or the cipher. Index 0 appends, an index in use
  // replaces that slot, count + 1 appends too, and anything else is refused.
  Result Load(const Bytes& wav, int index) {
    return engine.LoadSoundFromStream(wav, static_cast<int>(wav.size()), false, index);
  }
  int32_t VolumeOf(int slot) {
    // Starting value that no buffer reports: if GetVolume wrote nothing, 12345 would come back and
    // the comparison would fail.
    int32_t v = 12345;
    // Slots are numbered from 1 and the vector from 0, so slot 1 is Sounds[0]. The slot must
    // exist; nothing checks it here.
    engine.Sounds[static_cast<size_t>(slot - 1)]->Buffer->GetVolume(&v);
    return v;
  }
  TKXMusicEngine engine;
  const Bytes shortWave = kktest::SineWave(0.1);
  // Long enough to be still playing when a test looks at it; the 0.1 s wave serves where a sound
  // has to end.
  const Bytes longWave = kktest::SineWave(3.0);
};

TEST(SoundVolumeRule, HundredthsOfADecibelOnWholeDecibels) {
  const struct {
    int volume;
    // The values between the limits fit 50 * log10(volume / 100) decibels, rounded to the nearest
    // whole decibel and stored times 100. Volume 2 gives -84.95, so -85 and -8500; 50 gives
    // -15.05, so -1500; 103 gives 0.64, so 1 and 100. Zero and below have no logarithm and get the
    // floor, -10000.
    int32_t buffer;
  } cases[] = {{-5, -10000}, {0, -10000}, {1, -10000}, {2, -8500}, {10, -5000},
               {50, -1500},  {100, 0},    {101, 0},    {103, 100}};
  for (const auto& c : cases) EXPECT_EQ(TKXMusicEngine::VolumeToBuffer(c.volume), c.buffer) << c.volume;
}

TEST_F(SoundTest, AppendReplaceAndOutOfRange) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Load(shortWave, 0), S_OK);
  ASSERT_EQ(engine.SoundCount, 3);
  EXPECT_EQ(Load(shortWave, 0), S_OK);  // index 0 appends slot 4
  EXPECT_EQ(Load(shortWave, 5), S_OK);  // count + 1 appends slot 5
  EXPECT_EQ(engine.SoundCount, 5);
  // With five slots filled, index 7 would leave slot 6 as a gap.
  EXPECT_EQ(Load(shortWave, 7), E_FAIL);
  EXPECT_EQ(Load(shortWave, -1), E_FAIL);
  EXPECT_EQ(engine.SoundCount, 5);

  // Replacing a playing slot stops the old sound first.
  ASSERT_EQ(Load(longWave, 2), S_OK);
  ASSERT_EQ(engine.PlaySound(DMUS_SEGF_DEFAULT | DMUS_SEGF_SECONDARY, 2), S_OK);
  ASSERT_TRUE(engine.IsSoundPlaying(2));
  // Kept for its address alone. The next Load replaces the slot, after which the object may be
  // gone, so it must not be dereferenced.
  const TSoundSegment* old = engine.Sounds[1].get();
  EXPECT_EQ(Load(shortWave, 2), S_OK);
  EXPECT_NE(engine.Sounds[1].get(), old);
  EXPECT_FALSE(engine.IsSoundPlaying(2));
  EXPECT_EQ(engine.SoundCount, 5);

  // A failed append counts nothing; the next append takes the same element.
  const Bytes notAWave = {'R', 'I', 'F', 'F', 1, 2, 3};
  // The bytes start like a wave and then break off. Any negative Result counts as failure; the
  // exact code is left open.
  EXPECT_LT(Load(notAWave, 0), 0);
  EXPECT_EQ(engine.SoundCount, 5);
  EXPECT_EQ(Load(shortWave, 0), S_OK);
  EXPECT_EQ(engine.SoundCount, 6);
  // Six elements and not seven: the failed append left no stray element in front of the new sound.
  EXPECT_EQ(engine.Sounds.size(), 6u);
}

TEST_F(SoundTest, PlayStopAndQueriesBySlotNumber) {
  ASSERT_EQ(Load(longWave, 0), S_OK);
  ASSERT_EQ(Load(longWave, 0), S_OK);
  // With two slots the numbers 0 and 3 lie just outside the range. Zero means "append" when
  // loading and "all" when stopping, but for playing it is an error.
  EXPECT_EQ(engine.PlaySound(0x4080, 0), E_FAIL);
  EXPECT_EQ(engine.PlaySound(0x4080, 3), E_FAIL);
  EXPECT_FALSE(engine.IsSoundPlaying(0));
  EXPECT_FALSE(engine.IsSoundPlaying(3));

  ASSERT_EQ(engine.PlaySound(0x4080, 1), S_OK);
  ASSERT_EQ(engine.PlaySound(0x4080, 2), S_OK);
  // Stopping a slot that does not exist also returns 0, so the result does not tell whether
  // anything was stopped.
  EXPECT_EQ(engine.StopSound(99), 0);
  EXPECT_TRUE(engine.IsSoundPlaying(1));
  EXPECT_TRUE(engine.IsSoundPlaying(2));
  EXPECT_EQ(engine.StopSound(2), 0);
  EXPECT_TRUE(engine.IsSoundPlaying(1));
  EXPECT_FALSE(engine.IsSoundPlaying(2));
  ASSERT_EQ(engine.PlaySound(0x4080, 2), S_OK);
  // Zero stops all slots; both have to be playing before this line for the check to mean
  // something.
  EXPECT_EQ(engine.StopSound(0), 0);
  EXPECT_FALSE(engine.IsSoundPlaying(1));
  EXPECT_FALSE(engine.IsSoundPlaying(2));

  // A replay of a playing slot overlaps it.
  ASSERT_EQ(engine.PlaySound(0x4080, 1), S_OK);
  ASSERT_EQ(engine.PlaySound(0x4080, 1), S_OK);
  // The second play adds a voice next to the first and does not restart it.
  EXPECT_EQ(engine.Sounds[0]->Buffer->PlayingVoices(), 2);

  // Out of range: no slot changes.
  uint32_t hz[2] = {0, 0};
  // The setters below are checked through their effect, so frequency, volume and repeats of both
  // slots are noted first.
  for (int i = 0; i < 2; ++i) engine.Sounds[size_t(i)]->Buffer->GetFrequency(&hz[i]);
  const int32_t volume[2] = {VolumeOf(1), VolumeOf(2)};
  const uint32_t repeats[2] = {engine.Sounds[0]->Repeats, engine.Sounds[1]->Repeats};
  engine.SetSoundVolume(50, 7);
  engine.SetSoundRepeats(5, 7);
  // Zero addresses no slot here, although for StopSound it stands for all of them.
  engine.SetSoundFrequency(11025, 0);
  engine.SetSoundVolume(50, -1);
  for (int i = 0; i < 2; ++i) {
    uint32_t now = 0;
    engine.Sounds[size_t(i)]->Buffer->GetFrequency(&now);
    EXPECT_EQ(now, hz[i]) << "slot " << i + 1;
    EXPECT_EQ(VolumeOf(i + 1), volume[i]) << "slot " << i + 1;
    EXPECT_EQ(engine.Sounds[size_t(i)]->Repeats, repeats[i]) << "slot " << i + 1;
  }
}

TEST_F(SoundTest, VolumeAndFrequencyReachTheSlotsBuffer) {
  ASSERT_EQ(Load(shortWave, 0), S_OK);
  const struct {
    int volume;
    int32_t buffer;
  } cases[] = {{0, -10000}, {100, 0}, {50, -1500}, {10, -5000}, {2, -8500}, {1, -10000}, {101, 0}};
  for (const auto& c : cases) {
    // Same rule as VolumeToBuffer, but read back from the slot's buffer. Neighbouring rows expect
    // different values, so a call without effect would show.
    engine.SetSoundVolume(c.volume, 1);
    EXPECT_EQ(VolumeOf(1), c.buffer) << c.volume;
  }
  // Sets a known -1500 first. Volume 101 was accepted above because it rounds to 0; 103 comes out
  // at 100, above the buffer's maximum, and the old value remains.
  engine.SetSoundVolume(50, 1);
  engine.SetSoundVolume(103, 1);  // a positive value: refused, the volume stays
  EXPECT_EQ(VolumeOf(1), -1500);

  uint32_t hz = 0;
  engine.Sounds[0]->Buffer->GetFrequency(&hz);
  EXPECT_EQ(hz, 22050u) << "the wave's own rate";
  engine.SetSoundFrequency(44100, 1);
  engine.Sounds[0]->Buffer->GetFrequency(&hz);
  EXPECT_EQ(hz, 44100u);
  // A rate out of range is dropped, not moved to the nearest allowed one: 44100 stays.
  engine.SetSoundFrequency(5, 1);  // below the device's range: refused
  engine.Sounds[0]->Buffer->GetFrequency(&hz);
  EXPECT_EQ(hz, 44100u);
}

TEST_F(SoundTest, FilesAreDecipheredAndOnlyALowerCaseMidNameIsMidi) {
  kktest::TempDir dir;
  // The sound names are relative and so depend on the current directory. The guard is declared
  // after dir and therefore destroyed before it.
  kktest::CurrentDirGuard cd(dir.Path());
  // All four files hold the same enciphered wave, so differing results can come from the name
  // alone. "D.mid.ZQV" contains ".mid" but does not end in it and loads as a sound.
  for (const char* name : {"SOUNDS\\A.ZQV", "SOUNDS\\B.MID", "SOUNDS\\C.mid", "SOUNDS\\D.mid.ZQV"})
    kktest::WriteEnciphered(dir.Path(), name, shortWave);
  // Properly enciphered, but the deciphered content is no wave.
  kktest::WriteEnciphered(dir.Path(), "SOUNDS\\BAD.ZQV", Bytes(100, 0x41));

  EXPECT_EQ(engine.LoadSoundFromFile("SOUNDS\\A.ZQV", 0, 1, FixedBaseSeed, false, true), S_OK);
  EXPECT_EQ(engine.LoadSoundFromFile("SOUNDS\\B.MID", 0, 1, FixedBaseSeed, false, true), S_OK);
  EXPECT_EQ(engine.LoadSoundFromFile("SOUNDS\\D.mid.ZQV", 0, 1, FixedBaseSeed, false, true), S_OK);
  EXPECT_EQ(engine.SoundCount, 3);
  EXPECT_LT(engine.LoadSoundFromFile("SOUNDS\\C.mid", 0, 1, FixedBaseSeed, false, true), 0);
  EXPECT_LT(engine.LoadSoundFromFile("SOUNDS\\BAD.ZQV", 0, 1, FixedBaseSeed, false, true), 0);
  EXPECT_EQ(engine.LoadSoundFromFile("SOUNDS\\MISSING.ZQV", 0, 1, FixedBaseSeed, false, true), E_FAIL);
  // The wrong seed deciphers into noise, which is no wave.
  EXPECT_LT(engine.LoadSoundFromFile("SOUNDS\\A.ZQV", 0, 1, FixedBaseSeed + 1, false, true), 0);
  // Slots 1 to 3 hold A, B and D; the failed loads in between took no number, so playing slot 3
  // plays D.
  EXPECT_EQ(engine.SoundCount, 3);
  EXPECT_EQ(engine.PlaySound(0x4080, 3), S_OK);
}

TEST_F(SoundTest, PlaysOnceRepeatsAndLoopsUntilStopped) {
  ASSERT_EQ(Load(shortWave, 0), S_OK);  // 0.1 s
  ASSERT_EQ(engine.PlaySound(0x4080, 1), S_OK);
  EXPECT_TRUE(engine.IsSoundPlaying(1));
  EXPECT_TRUE(kktest::PumpUntil([&] { return !engine.IsSoundPlaying(1); }, 3000)) << "plays once and ends";

  // Not endless, but at 0.1 s a play it would run for about three years.
  engine.SetSoundRepeats(999999999, 1);
  ASSERT_EQ(engine.PlaySound(0x4080, 1), S_OK);
  SDL_Delay(400);
  EXPECT_TRUE(engine.IsSoundPlaying(1)) << "loops past its length";
  engine.StopSound(1);
  EXPECT_FALSE(engine.IsSoundPlaying(1));

  // Four repeats: five plays of 0.1 s back to back.
  engine.SetSoundRepeats(4, 1);
  const Uint32 start = SDL_GetTicks();
  ASSERT_EQ(engine.PlaySound(0x4080, 1), S_OK);
  ASSERT_TRUE(kktest::PumpUntil([&] { return !engine.IsSoundPlaying(1); }, 5000));
  // Five plays take 500 ms, four take 400; the limit of 450 tells them apart and leaves room for
  // timer error. There is no upper limit, since a busy machine may take longer.
  EXPECT_GE(SDL_GetTicks() - start, 450u);
}

// Broken waves fail, or give what is really there; a length that claims more than the
// file holds is cut to the file (no allocation of what the header claims).
TEST(SoundWaveDecoding, BrokenWavesFailOrGiveWhatIsThere) {
  const Bytes good = kktest::SineWave(0.01);
  // 44 bytes is the header of a plain PCM wave; the rest is sample data.
  const size_t pcmBytes = good.size() - 44;
  // Returns a copy of the good wave with four bytes at the given offset overwritten, lowest byte
  // first as RIFF stores numbers. Offset 20 holds the format tag and offset 40 the length of the
  // data chunk.
  auto patched = [&](size_t at, uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // Reused for all calls, so a successful decode has to replace the earlier data and not add to
  // it.
  PcmWave w;
  EXPECT_EQ(DecodeWave(good.data(), good.size(), w), S_OK);
  EXPECT_EQ(w.data.size(), pcmBytes);
  for (const Bytes& bad : {Bytes(), Bytes(good.begin(), good.begin() + 30), Bytes(good.size(), 0),
                           patched(20, 0x0055)})  // not PCM nor any format SDL knows
    EXPECT_EQ(DecodeWave(bad.data(), bad.size(), w), E_FAIL);
  const Bytes huge = patched(40, 0xFFFFFF90u);  // the data chunk claims 4 GB
  // Either outcome is accepted, refusal or success, as long as a success holds no more than the
  // bytes present.
  if (DecodeWave(huge.data(), huge.size(), w) == S_OK) {
    EXPECT_LE(w.data.size(), pcmBytes);
  }
  // The header still claims the full length while 100 bytes of samples are missing; the decoder
  // returns the shorter data.
  const Bytes cut(good.begin(), good.end() - 100);
  ASSERT_EQ(DecodeWave(cut.data(), cut.size(), w), S_OK);
  EXPECT_EQ(w.data.size(), pcmBytes - 100);
}

TEST(SoundWithoutDevice, EveryCallAnswersAsNotInitialised) {
  // The name is set outside any engine and would carry over to later tests, so it goes back to the
  // default right after Initialize.
  SetMusicEngineDeviceName("no such output device");
  TKXMusicEngine engine;
  EXPECT_LT(engine.Initialize(nullptr, 128, 8), 0);
  SetMusicEngineDeviceName(nullptr);
  EXPECT_EQ(engine.TimerId, 0u) << "no refill timer";
  const Bytes wav = kktest::SineWave(0.1);
  EXPECT_EQ(engine.LoadSoundFromStream(wav, static_cast<int>(wav.size()), false, 0), CO_E_NOTINITIALIZED);
  // No such file was written, yet the answer is "not initialised": that check comes before the
  // file is looked for.
  EXPECT_EQ(engine.LoadSoundFromFile("SOUNDS\\X.ZQV", 0, 1, FixedBaseSeed, false, true), CO_E_NOTINITIALIZED);
  const Bytes ogg = kktest::SineOgg(0.5);
  EXPECT_EQ(engine.LoadOggFromStream(ogg, static_cast<int>(ogg.size()), 1), CO_E_NOTINITIALIZED);
  EXPECT_EQ(engine.SoundCount, 0);
  EXPECT_EQ(engine.OggCount, 0);
  EXPECT_EQ(engine.PlaySound(0x4080, 1), E_FAIL);
  EXPECT_EQ(engine.StopSound(0), 0);
  EXPECT_FALSE(engine.IsSoundPlaying(1));
  EXPECT_EQ(engine.PlayOgg(1), E_FAIL);
  EXPECT_EQ(engine.StopOgg(0), 0);
  EXPECT_FALSE(engine.IsOggPlaying(1));
  // These return nothing; the test is that they come back without a device and without a slot 1.
  engine.SetSoundVolume(100, 1);
  engine.SetOggVolume(100, 1);
}

}  // namespace
