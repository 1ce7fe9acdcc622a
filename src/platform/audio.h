// Stands in for DirectMusic's wave segments with their audio paths and for DirectSound's
// streaming secondary buffers, on OpenAL Soft.
//
// - AudioDevice: the output device and its context (the performance with its DirectSound
//   object). Open fails when OpenAL finds no device.
// - SoundWave: one PCM RIFF WAVE decoded from memory (SDL's WAV reader) into one AL buffer,
//   played by a small pool of sources of its own, so a replay overlaps a playing one as
//   secondary segments do. Repeats >= LoopRepeats loop until stopped; fewer repeats play the
//   wave repeats + 1 times back to back.
// - StreamBuffer: a looping ring of bytes the caller locks and writes ahead of the play
//   cursor, as a DirectSound buffer. The ring is cut into equal segments; each written segment
//   is queued on one AL source in ring order, and the play cursor is the start of the segment
//   playing plus the source's byte offset in it.
// Volumes are hundredths of a decibel (0 full, -10000 silence; positive values are refused);
// frequencies are Hz of playback, relative to the wave's own sample rate.
// Not done: 3-D positioning, panning, effects, MIDI, capture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/result_codes.h"

namespace plat {

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;
constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
constexpr Result DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr Result DSERR_INVALIDCALL = MakeResult(0x88780032u);

// A repeat count at or above this loops the wave until it is stopped.
constexpr uint32_t LoopRepeats = 1000000;

// Hundredths of a decibel to a linear gain: 10^(v / 2000), and exactly 0 at DSBVOLUME_MIN.
float GainOfVolume(int32_t hundredthsDb);

class AudioDevice {
 public:
  // Opens the named OpenAL device (nullptr: the default one) and makes its context current.
  // Returns nullptr when there is none.
  static std::shared_ptr<AudioDevice> Open(const char* deviceName = nullptr);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  void MakeCurrent() const;  // every object of this device calls it before it talks to AL

 private:
  AudioDevice() = default;
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
};

// Decoded PCM of a wave file: interleaved samples, 8-bit unsigned or 16-bit signed LE.
struct PcmWave {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  std::vector<uint8_t> data;
};

// Reads a RIFF WAVE from memory (PCM, float, ADPCM as SDL reads them), converting sample
// formats other than 8 and 16 bits to 16 bits. E_FAIL when the bytes are no wave SDL reads,
// it has no samples, or more than two channels.
Result DecodeWave(const uint8_t* data, size_t size, PcmWave& out);

class SoundWave {
 public:
  static constexpr int MaxVoices = 4;

  // Uploads the decoded wave into an AL buffer of device. E_FAIL when AL refuses it.
  static Result Create(const std::shared_ptr<AudioDevice>& device, const PcmWave& wave,
                       std::unique_ptr<SoundWave>& out);
  ~SoundWave();
  SoundWave(const SoundWave&) = delete;
  SoundWave& operator=(const SoundWave&) = delete;

  // Starts the wave on a free voice (or restarts the one that started longest ago).
  Result Play();
  Result Stop();  // stops every voice
  bool IsPlaying() const;
  // How often the wave is played again after the first time, for the plays that follow.
  Result SetRepeats(uint32_t repeats);
  uint32_t Repeats() const { return repeats_; }
  Result SetVolume(int32_t hundredthsDb);  // DSERR_INVALIDPARAM outside -10000..0
  Result GetVolume(int32_t* hundredthsDb) const;
  Result SetFrequency(uint32_t hz);  // 0 = the wave's own rate; DSERR_INVALIDPARAM out of 100..200000
  Result GetFrequency(uint32_t* hz) const;
  int SampleRate() const { return sampleRate_; }
  int PlayingVoices() const;

 private:
  SoundWave() = default;
  void ApplyVoiceState(unsigned source) const;
  std::shared_ptr<AudioDevice> device_;
  unsigned buffer_ = 0;
  int sampleRate_ = 0;
  std::vector<unsigned> voices_;
  std::vector<uint64_t> voiceStarted_;
  uint64_t playCounter_ = 0;
  uint32_t repeats_ = 0;
  int32_t volume_ = 0;
  uint32_t frequency_ = 0;
};

class StreamBuffer {
 public:
  // A ring of bufferBytes cut into segments of segmentBytes (bufferBytes must be a whole
  // number of them), 16-bit or 8-bit PCM of the given channels (1 or 2) and rate.
  static Result Create(const std::shared_ptr<AudioDevice>& device, int channels, int sampleRate,
                       int bitsPerSample, uint32_t bufferBytes, uint32_t segmentBytes,
                       std::unique_ptr<StreamBuffer>& out);
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // Gives one or two regions (the second when the range wraps past the end) of the ring.
  // flags must be 0. DSERR_BUFFERLOST after SimulateLoss until Restore.
  Result Lock(uint32_t offset, uint32_t bytes, uint8_t** ptr1, uint32_t* bytes1, uint8_t** ptr2,
              uint32_t* bytes2, uint32_t flags);
  // Ends a Lock; the segments written are queued for playing when the play cursor is before them.
  Result Unlock(uint8_t* ptr1, uint32_t bytes1, uint8_t* ptr2, uint32_t bytes2);
  Result Restore();
  // Plays from the current position; with DSBPLAY_LOOPING it goes round the ring, without it
  // the sound queued so far plays out and playing ends at the end of the ring. On a playing
  // buffer only the looping flag changes.
  Result Play(uint32_t flags);
  Result Stop();
  Result SetCurrentPosition(uint32_t playCursor);
  // play: the byte the listener hears now; write: the end of the sound queued so far.
  Result GetCurrentPosition(uint32_t* play, uint32_t* write);
  Result GetStatus(uint32_t* status);
  Result SetVolume(int32_t hundredthsDb);
  Result GetVolume(int32_t* hundredthsDb) const;
  Result SetFrequency(uint32_t hz);
  uint32_t Size() const { return static_cast<uint32_t>(ring_.size()); }

  // Test hooks: a fixed play cursor that GetCurrentPosition reports (nullopt-like -1 ends it),
  // and a loss that makes Lock fail with DSERR_BUFFERLOST until Restore.
  void ScriptPlayCursor(int64_t playCursor) { scriptedCursor_ = playCursor; }
  void SimulateLoss() { lost_ = true; }

 private:
  StreamBuffer() = default;
  struct Queued {
    uint32_t segment;
    unsigned alBuffer;
  };
  bool TakeBackPlayed();    // takes back the buffers the source has played
  void Service();           // the same, and ends a non-looping play that has played out
  void Extend();            // queues the written segments that follow, and keeps the source going
  void DropQueue();         // stops the source and takes back every buffer
  uint32_t LivePosition();  // the position the listener hears now
  void ApplyState() const;

  std::shared_ptr<AudioDevice> device_;
  int channels_ = 0, sampleRate_ = 0, bits_ = 0;
  int alFormat_ = 0;
  uint32_t segmentBytes_ = 0, segments_ = 0;
  std::vector<uint8_t> ring_;
  std::vector<bool> written_;     // written since it was last queued
  unsigned source_ = 0;
  std::vector<unsigned> freeBuffers_;
  std::vector<unsigned> allBuffers_;
  std::deque<Queued> queue_;
  uint32_t nextSegment_ = 0;      // the segment that follows the queue
  uint32_t startOffset_ = 0;      // where in the first queued segment playing starts
  uint32_t position_ = 0;         // the play cursor while nothing is queued
  bool playing_ = false, looping_ = false;
  bool lost_ = false, locked_ = false;
  int64_t scriptedCursor_ = -1;
  int32_t volume_ = 0;
  uint32_t frequency_ = 0;
};

}  // namespace plat
