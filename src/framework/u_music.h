// The sound and music engine: numbered sound slots (one decoded wave each, played so that a
// replay overlaps) and music slots (an Ogg Vorbis file in memory, decoded chunk by chunk
// into a ring of four chunks that a 200 ms window timer tops up).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/result_codes.h"
#include "platform/vorbis_memory.h"
#include "platform/window.h"

// Play flags the callers pass (sounds always play as secondary segments here).
constexpr uint32_t DMUS_SEGF_SECONDARY = 0x80;
constexpr uint32_t DMUS_SEGF_DEFAULT = 0x4000;
constexpr int DMUS_APATH_DYNAMIC_STEREO = 8;

class TSoundSegment {
 public:
  TSoundSegment(std::shared_ptr<plat::AudioDevice> Performance, std::shared_ptr<const plat::PcmWave> Segment);
  ~TSoundSegment();
  // Puts the wave into the output device: the slot's own voices, volume and frequency.
  plat::Result Download();
  plat::Result Play(uint32_t Flags);
  plat::Result Stop(uint32_t Flags);
  bool IsPlaying() const;
  plat::Result SetRepeatCount(uint32_t Count);

  std::shared_ptr<const plat::PcmWave> Segment;     // the loaded sound
  std::shared_ptr<plat::AudioDevice> Performance;   // the engine's output
  std::unique_ptr<plat::SoundWave> AudioPath;       // the slot's voices, made by Download
  plat::SoundWave* Buffer = nullptr;                // volume and frequency of that path
  bool Downloaded = false;
  uint32_t Repeats = 0;                             // the segment's repeat count
};

class TOggSegment {
 public:
  static constexpr int ChunkBytes = 88200;  // half a second of 44.1 kHz 16-bit stereo
  static constexpr int RingChunks = 4;

  TOggSegment();
  ~TOggSegment();
  plat::Result Play();
  plat::Result Stop();
  void Close();
  // Decodes the next chunk into PcmChunk. True: a whole chunk is there for the caller to
  // write. False: the stream has ended; the rest was written with silence after it, the
  // buffer plays out without looping and Playing is False.
  bool DecodeChunk();
  plat::Result WriteChunk();
  plat::Result ClearBufferRange(int Start, int Length);

  plat::VorbisMemoryStream* Stream = nullptr;  // owned by Decoder while it is open
  OggVorbis_File Decoder{};
  bool DecoderOpen = false;
  std::vector<uint8_t> PcmChunk;
  std::unique_ptr<plat::StreamBuffer> Buffer;
  int ChunkSize = 0;
  int WriteCursor = 0;
  bool Playing = false;
  bool EndOfStream = false;  // the last decode reached the end of the stream

 private:
  plat::Result WriteRegion(int Start, int Length, const uint8_t* Source);
};

class TKXMusicEngine {
 public:
  TKXMusicEngine();
  ~TKXMusicEngine();
  TKXMusicEngine(const TKXMusicEngine&) = delete;
  TKXMusicEngine& operator=(const TKXMusicEngine&) = delete;

  // Opens the output device and sets the refill timer (id 1, 200 ms) on Wnd.
  plat::Result Initialize(plat::HWND Wnd, int ChannelCount, int DefaultPathType);

  plat::Result LoadSoundFromFile(const std::string& FileName, int Index, uint8_t Direction, int32_t Seed,
                                 bool TableMode, bool UseNameSeed);
  plat::Result LoadSoundFromStream(const std::vector<uint8_t>& Stream, int Size, bool IsMidi, int Index);
  plat::Result PlaySound(uint32_t Flags, int Index, void* AudioPath = nullptr);
  plat::Result StopSound(int Index);
  bool IsSoundPlaying(int Index) const;
  void SetSoundVolume(int Volume, int Index);
  void SetSoundRepeats(int Repeats, int Index);
  void SetSoundFrequency(int Frequency, int Index);

  plat::Result LoadOggFromFile(const std::string& FileName, int Index, uint8_t Direction, int32_t Seed,
                               bool TableMode, bool UseNameSeed);
  plat::Result LoadOggFromStream(const std::vector<uint8_t>& Stream, int Size, int Index);
  plat::Result PlayOgg(int Index);
  plat::Result StopOgg(int Index);
  bool IsOggPlaying(int Index) const;
  void SetOggVolume(int Volume, int Index);

  // Volume on the scale where 100 is full to hundredths of a decibel: below 1 silence
  // (-10000), else 100 x round-half-even(100 x ln(Volume) / 4.605 - 100).
  static int32_t VolumeToBuffer(int Volume);

  std::shared_ptr<plat::AudioDevice> Performance;  // the output device
  std::shared_ptr<plat::AudioDevice> DirectSound;  // the same device, for the music buffers
  plat::HWND Window = nullptr;
  uintptr_t TimerId = 0;
  int SoundCount = 0;
  std::vector<std::unique_ptr<TSoundSegment>> Sounds;     // slot n is element n - 1
  int OggCount = 0;
  std::vector<std::unique_ptr<TOggSegment>> OggSegments;  // slot n is element n - 1

 private:
  plat::Result CreateSoundSegment(const std::vector<uint8_t>& Stream, int Size, bool IsMidi, int Slot);
  plat::Result CreateOggSegment(const std::vector<uint8_t>& Stream, int Size, TOggSegment& Segment);
  plat::Result CreateOggBuffer(TOggSegment& Segment);
  plat::Result ReadDataFile(const std::string& FileName, uint8_t Direction, int32_t Seed, bool TableMode,
                            bool UseNameSeed, std::vector<uint8_t>& Bytes);
};

// The engine the refill timer serves; set by the constructor.
inline TKXMusicEngine* KXMusicEngine = nullptr;

// The window timer procedure: tops up every playing music slot by at most one chunk.
void OggRefillTimerProc(plat::HWND hwnd, uint32_t msg, uintptr_t idEvent, uint32_t time);

// The output device Initialize opens: nullptr (the default) unless a test names another.
void SetMusicEngineDeviceName(const char* name);
