/*
 * Plays sound through OpenAL behind an interface with DirectSound's result codes, volume units and
 * buffer calls. Wave bytes are decoded by SDL into plain 8 or 16-bit PCM, which a SoundWave loads
 * into one AL buffer and plays on a small pool of sources, so that a sound can overlap itself. A
 * StreamBuffer instead keeps a ring in memory: the caller locks, fills and unlocks parts of it,
 * and written segments are copied into AL buffers and queued in ring order. Its state advances
 * only inside calls to it. Both hold a shared reference to the device and make its context current
 * before they use OpenAL.
 */
#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

// Volume is in hundredths of a decibel, so dividing by 2000 gives the exponent for an amplitude: 0
// gives 1.0 and -600 gives 10^-0.3, about 0.5. The lowest volume is made fully silent instead of
// very quiet.
float GainOfVolume(int32_t hundredthsDb) {
  if (hundredthsDb <= DSBVOLUME_MIN) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// ---------------------------------------------------------------- device

std::shared_ptr<AudioDevice> AudioDevice::Open(const char* deviceName) {
  // A null name asks OpenAL for its default device. Each failure below undoes the steps before it,
  // so a null result leaves nothing open.
  ALCdevice* dev = alcOpenDevice(deviceName);
  if (!dev) return nullptr;
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return nullptr;
  }
  std::shared_ptr<AudioDevice> d(new AudioDevice());
  d->device_ = dev;
  d->context_ = ctx;
  return d;
}

// The context is released as the current one before it is destroyed, and the device is closed
// last, because OpenAL does not close a device that still has contexts.
AudioDevice::~AudioDevice() {
  auto* ctx = static_cast<ALCcontext*>(context_);
  if (alcGetCurrentContext() == ctx) alcMakeContextCurrent(nullptr);
  alcDestroyContext(ctx);
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// OpenAL calls act on whichever context is current, so the sound objects call this before they
// touch their sources or buffers.
void AudioDevice::MakeCurrent() const {
  auto* ctx = static_cast<ALCcontext*>(context_);
  if (alcGetCurrentContext() != ctx) alcMakeContextCurrent(ctx);
}

// ---------------------------------------------------------------- wave decoding

Result DecodeWave(const uint8_t* data, size_t size, PcmWave& out) {
  // Cleared first, so the caller gets an empty wave on every failure. The upper size limit below
  // is there because SDL takes the memory size as an int.
  out = PcmWave{};
  if (!data || size < 12 || size > 0x7FFFFFFF || std::memcmp(data, "RIFF", 4) != 0) return E_FAIL;
  // SDL's reader allocates what a chunk header claims: every chunk length (and the RIFF
  // size) is first cut to the bytes that are really there.
  std::vector<uint8_t> bytes(data, data + size);
  // Little-endian read. The top byte is shifted as an unsigned value, since shifting it into the
  // sign bit of an int could overflow.
  auto get32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The RIFF size field does not count its own four bytes nor the four of the tag before it.
  put32(4, static_cast<uint32_t>(size - 8));
  for (size_t at = 12; at + 8 <= size;) {
    const size_t room = size - at - 8;
    uint32_t len = get32(at + 4);
    if (len > room) {
      len = static_cast<uint32_t>(room);
      put32(at + 4, len);
    }
    // Chunks are padded to an even length: a chunk of 5 bytes moves on by 8 + 5 + 1 = 14. After a
    // chunk that was cut to the end of the data the loop stops.
    at += 8 + static_cast<size_t>(len) + (len & 1u);
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return E_FAIL;
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // The 1 makes SDL close the reader itself, on failure too.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return E_FAIL;
  // From here on a failure is noted in r instead of returned at once, so that SDL's buffer is
  // freed at the end in each case.
  Result r = S_OK;
  const int ch = spec.channels;
  if (ch < 1 || ch > 2 || spec.freq <= 0) r = E_FAIL;
  const size_t bytesPerSample = SDL_AUDIO_BITSIZE(spec.format) / 8;
  if (r == S_OK && (bytesPerSample == 0 || len / (bytesPerSample * ch) == 0)) r = E_FAIL;
  if (r == S_OK) {
    out.channels = ch;
    out.sampleRate = spec.freq;
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give 2 frames, 4 samples and
    // 8 bytes.
    const size_t frames = len / (bytesPerSample * ch);
    const size_t samples = frames * ch;
    if (spec.format == AUDIO_U8) {
      out.bitsPerSample = 8;
      out.data.assign(buf, buf + samples);
    } else if (spec.format == AUDIO_S16LSB) {
      out.bitsPerSample = 16;
      out.data.assign(buf, buf + samples * 2);
    } else {
      // Everything else becomes 16-bit signed little-endian.
      out.bitsPerSample = 16;
      out.data.resize(samples * 2);
      // Each sample is brought to -1..1 and then scaled to 16 bits. Unsigned formats are first
      // shifted by their midpoint, so 32768 becomes 0.
      for (size_t i = 0; i < samples; ++i) {
        const uint8_t* p = buf + i * bytesPerSample;
        double v = 0.0;  // -1 .. 1
        switch (spec.format) {
          case AUDIO_S8: v = static_cast<int8_t>(p[0]) / 128.0; break;
          case AUDIO_U16LSB: v = ((p[0] | (p[1] << 8)) - 32768) / 32768.0; break;
          case AUDIO_S16MSB: v = static_cast<int16_t>((p[0] << 8) | p[1]) / 32768.0; break;
          case AUDIO_U16MSB: v = (((p[0] << 8) | p[1]) - 32768) / 32768.0; break;
          case AUDIO_S32LSB: {
            int32_t s;
            std::memcpy(&s, p, 4);
            v = s / 2147483648.0;
            break;
          }
          case AUDIO_F32LSB: {
            float f;
            std::memcpy(&f, p, 4);
            // NaN would pass through the clamp and has no meaningful rounding, so it becomes
            // silence, as do infinities.
            v = std::isfinite(f) ? f : 0.0;
            break;
          }
          default: v = 0.0; break;
        }
        // Float samples may exceed full scale and are clipped here. The factor 32767 keeps +1.0
        // inside the 16-bit range.
        long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        const auto s16 = static_cast<int16_t>(s);
        out.data[i * 2] = static_cast<uint8_t>(s16 & 0xFF);
        out.data[i * 2 + 1] = static_cast<uint8_t>((s16 >> 8) & 0xFF);
      }
    }
  }
  SDL_FreeWAV(buf);
  if (r != S_OK) out = PcmWave{};
  return r;
}

namespace {

// Any depth other than 8 counts as 16 and any channel count other than 1 as stereo; both Create
// methods check these values first.
ALenum FormatOf(int channels, int bits) {
  if (channels == 1) return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// OpenAL has no playback rate in hertz, only a factor: 22050 Hz asked of an 11025 Hz wave gives
// 2.0. The "original" marker gives 1.0.
float PitchOf(uint32_t frequency, int sampleRate) {
  if (frequency == DSBFREQUENCY_ORIGINAL || sampleRate <= 0) return 1.0f;
  return static_cast<float>(frequency) / static_cast<float>(sampleRate);
}

bool SourcePlaying(ALuint s) {
  ALint state = AL_STOPPED;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace

// ---------------------------------------------------------------- sound waves

Result SoundWave::Create(const std::shared_ptr<AudioDevice>& device, const PcmWave& wave,
                         std::unique_ptr<SoundWave>& out) {
  // The caller's old wave is released even when the new one cannot be made.
  out.reset();
  if (!device) return CO_E_NOTINITIALIZED;
  if (wave.data.empty() || wave.channels < 1 || wave.channels > 2 || wave.sampleRate <= 0 ||
      (wave.bitsPerSample != 8 && wave.bitsPerSample != 16) || wave.data.size() > 0x7FFFFFFF)
    return E_FAIL;
  device->MakeCurrent();
  // OpenAL keeps an error until it is read, so an older one is cleared here and the checks below
  // see only their own calls.
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return E_OUTOFMEMORY;
  // OpenAL accepts whole frames only: 10 bytes of 16-bit stereo, at 4 bytes a frame, are cut to 8.
  const size_t frame = static_cast<size_t>(wave.channels * wave.bitsPerSample / 8);
  const size_t bytes = wave.data.size() / frame * frame;
  alBufferData(b, FormatOf(wave.channels, wave.bitsPerSample), wave.data.data(), static_cast<ALsizei>(bytes),
               wave.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return E_FAIL;
  }
  std::unique_ptr<SoundWave> w(new SoundWave());
  w->device_ = device;
  w->buffer_ = b;
  w->sampleRate_ = wave.sampleRate;
  out = std::move(w);
  return S_OK;
}

// The sources must let go of the buffer first, because OpenAL refuses to delete a buffer that is
// still attached to a source.
SoundWave::~SoundWave() {
  device_->MakeCurrent();
  for (ALuint s : voices_) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
  }
  if (!voices_.empty()) alDeleteSources(static_cast<ALsizei>(voices_.size()), voices_.data());
  alDeleteBuffers(1, &buffer_);
}

void SoundWave::ApplyVoiceState(unsigned source) const {
  alSourcef(source, AL_GAIN, GainOfVolume(volume_));
  alSourcef(source, AL_PITCH, PitchOf(frequency_, sampleRate_));
}

// Each call starts the sound once more on a voice of its own, leaving the running ones alone until
// the pool is full; then the voice that started first is cut off.
Result SoundWave::Play() {
  device_->MakeCurrent();
  alGetError();
  // A free voice, a new one while the pool is not full, or else the oldest.
  int pick = -1;
  for (size_t i = 0; i < voices_.size(); ++i)
    if (!SourcePlaying(voices_[i])) {
      pick = static_cast<int>(i);
      break;
    }
  if (pick < 0 && static_cast<int>(voices_.size()) < MaxVoices) {
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() == AL_NO_ERROR) {
      // A source at the listener's own position is heard without distance loss.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
      // voices_ and voiceStarted_ share their indexes and must grow together.
      voices_.push_back(s);
      voiceStarted_.push_back(0);
      pick = static_cast<int>(voices_.size()) - 1;
    }
  }
  // Also reached when a new source could not be made. With no voice at all there is nothing to
  // take over, so the call fails.
  if (pick < 0) {
    if (voices_.empty()) return E_OUTOFMEMORY;
    pick = static_cast<int>(std::min_element(voiceStarted_.begin(), voiceStarted_.end()) - voiceStarted_.begin());
  }
  const ALuint s = voices_[static_cast<size_t>(pick)];
  alSourceStop(s);
  // Detaching also empties the queue and lets the source change between a single looping buffer
  // and a queued chain, which OpenAL does not allow while either is attached.
  alSourcei(s, AL_BUFFER, 0);
  if (repeats_ >= LoopRepeats) {
    alSourcei(s, AL_LOOPING, AL_TRUE);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer_));
  } else {
    // The repeats are queued behind each other, so they follow without a gap.
    alSourcei(s, AL_LOOPING, AL_FALSE);
    // The count is of repeats after the first pass, so 2 repeats queue the same buffer three
    // times.
    std::vector<ALuint> chain(static_cast<size_t>(repeats_) + 1, buffer_);
    alSourceQueueBuffers(s, static_cast<ALsizei>(chain.size()), chain.data());
  }
  ApplyVoiceState(s);
  alSourcePlay(s);
  voiceStarted_[static_cast<size_t>(pick)] = ++playCounter_;
  return alGetError() == AL_NO_ERROR ? S_OK : E_FAIL;
}

// The sources stay in the pool, detached, for the next Play.
Result SoundWave::Stop() {
  device_->MakeCurrent();
  for (ALuint s : voices_) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
  }
  return S_OK;
}

bool SoundWave::IsPlaying() const { return PlayingVoices() > 0; }

int SoundWave::PlayingVoices() const {
  device_->MakeCurrent();
  int n = 0;
  for (ALuint s : voices_) n += SourcePlaying(s) ? 1 : 0;
  return n;
}

// Takes effect at the next Play; voices already running keep the chain or loop they started with.
Result SoundWave::SetRepeats(uint32_t repeats) {
  repeats_ = repeats;
  return S_OK;
}

// A value out of range is refused and the old volume stays. A valid one reaches running voices at
// once, and later ones when Play applies the state.
Result SoundWave::SetVolume(int32_t hundredthsDb) {
  if (hundredthsDb < DSBVOLUME_MIN || hundredthsDb > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = hundredthsDb;
  device_->MakeCurrent();
  for (ALuint s : voices_) ApplyVoiceState(s);
  return S_OK;
}

Result SoundWave::GetVolume(int32_t* hundredthsDb) const {
  if (!hundredthsDb) return DSERR_INVALIDPARAM;
  *hundredthsDb = volume_;
  return S_OK;
}

// The "original" marker is accepted apart from the range check and brings back the wave's own
// rate.
Result SoundWave::SetFrequency(uint32_t hz) {
  if (hz != DSBFREQUENCY_ORIGINAL && (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)) return DSERR_INVALIDPARAM;
  frequency_ = hz;
  device_->MakeCurrent();
  for (ALuint s : voices_) ApplyVoiceState(s);
  return S_OK;
}

Result SoundWave::GetFrequency(uint32_t* hz) const {
  if (!hz) return DSERR_INVALIDPARAM;
  *hz = frequency_ == DSBFREQUENCY_ORIGINAL ? static_cast<uint32_t>(sampleRate_) : frequency_;
  return S_OK;
}

// ---------------------------------------------------------------- stream buffers

Result StreamBuffer::Create(const std::shared_ptr<AudioDevice>& device, int channels, int sampleRate,
                            int bitsPerSample, uint32_t bufferBytes, uint32_t segmentBytes,
                            std::unique_ptr<StreamBuffer>& out) {
  out.reset();
  if (!device) return CO_E_NOTINITIALIZED;
  // The ring must be a whole number of segments and a segment a whole number of frames, since all
  // queueing is done by entire segments.
  if (channels < 1 || channels > 2 || sampleRate <= 0 || (bitsPerSample != 8 && bitsPerSample != 16) ||
      segmentBytes == 0 || bufferBytes == 0 || bufferBytes % segmentBytes != 0 ||
      segmentBytes % static_cast<uint32_t>(channels * bitsPerSample / 8) != 0 || bufferBytes > (1u << 28))
    return DSERR_INVALIDPARAM;
  device->MakeCurrent();
  alGetError();
  std::unique_ptr<StreamBuffer> b(new StreamBuffer());
  b->device_ = device;
  b->channels_ = channels;
  b->sampleRate_ = sampleRate;
  b->bits_ = bitsPerSample;
  b->alFormat_ = FormatOf(channels, bitsPerSample);
  b->segmentBytes_ = segmentBytes;
  b->segments_ = bufferBytes / segmentBytes;
  // Silence is the midpoint 0x80 in unsigned 8-bit sound and 0 in 16-bit sound.
  b->ring_.assign(bufferBytes, bitsPerSample == 8 ? 0x80 : 0x00);
  b->written_.assign(b->segments_, false);
  alGenSources(1, &b->source_);
  if (alGetError() != AL_NO_ERROR) return E_OUTOFMEMORY;
  // One more AL buffer than segments: the segment playing may be queued again behind the rest.
  b->allBuffers_.assign(b->segments_ + 1, 0);
  alGenBuffers(static_cast<ALsizei>(b->allBuffers_.size()), b->allBuffers_.data());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &b->source_);
    return E_OUTOFMEMORY;
  }
  b->freeBuffers_ = b->allBuffers_;
  alSourcei(b->source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(b->source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
  b->ApplyState();
  out = std::move(b);
  return S_OK;
}

// The source goes before the buffers, which cannot be deleted while they are queued on it.
StreamBuffer::~StreamBuffer() {
  device_->MakeCurrent();
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
  alDeleteBuffers(static_cast<ALsizei>(allBuffers_.size()), allBuffers_.data());
}

void StreamBuffer::ApplyState() const {
  alSourcef(source_, AL_GAIN, GainOfVolume(volume_));
  alSourcef(source_, AL_PITCH, PitchOf(frequency_, sampleRate_));
}

// queue_ mirrors the source's queue, so each buffer OpenAL gives back belongs to its front entry.
// The start offset concerned only the first segment and is dropped with it. When all has played,
// the position moves to the next segment: with 4 segments of 1000 bytes, after segment 3 it is 0.
bool StreamBuffer::TakeBackPlayed() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  bool took = false;
  while (processed-- > 0 && !queue_.empty()) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    freeBuffers_.push_back(b);
    queue_.pop_front();
    startOffset_ = 0;
    took = true;
  }
  if (took && queue_.empty()) position_ = nextSegment_ * segmentBytes_ % Size();
  return took;
}

void StreamBuffer::Service() {
  // A non-looping play ends when its sound has played out; a looping one waits for data.
  if (TakeBackPlayed() && queue_.empty() && playing_ && !looping_) {
    playing_ = false;
    alSourceStop(source_);
  }
}

// Queues written segments in ring order while AL buffers are free. A segment loses its written
// mark when queued, so it is not queued again until it is written again, and a looping play runs
// dry instead of repeating old sound.
void StreamBuffer::Extend() {
  if (!playing_) return;
  const bool running = SourcePlaying(source_);
  if (!running) {
    // A stopped source counts everything queued on it as played: take that back first and
    // rewind it, so that what is queued now is not mistaken for played sound.
    TakeBackPlayed();
    alSourceRewind(source_);
  }
  while (!freeBuffers_.empty()) {
    const uint32_t seg = nextSegment_;
    if (!looping_ && seg == 0 && !queue_.empty()) break;  // a non-looping play ends at the ring's end
    if (!written_[seg]) break;
    const ALuint b = freeBuffers_.back();
    freeBuffers_.pop_back();
    // OpenAL copies the bytes, so the caller may overwrite this part of the ring while it plays.
    alBufferData(b, alFormat_, ring_.data() + static_cast<size_t>(seg) * segmentBytes_,
                 static_cast<ALsizei>(segmentBytes_), sampleRate_);
    alSourceQueueBuffers(source_, 1, &b);
    queue_.push_back({seg, b});
    written_[seg] = false;
    nextSegment_ = (seg + 1) % segments_;
  }
  // Starts a new play and also resumes one that ran dry. The offset lets the first segment begin
  // in its middle.
  if (!running && !queue_.empty()) {
    if (startOffset_ > 0) alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(startOffset_));
    alSourcePlay(source_);
  }
}

// Returns all queued buffers to the free list and clears the start offset. position_ is untouched,
// so a caller that needs the live position must read it before.
void StreamBuffer::DropQueue() {
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  for (const auto& q : queue_) freeBuffers_.push_back(q.alBuffer);
  queue_.clear();
  startOffset_ = 0;
}

// OpenAL counts the offset from the head of its queue, so played buffers are taken back first to
// make the front entry that head. With 1000-byte segments in a 4000-byte ring, front segment 3 and
// offset 1200 give 4200, which wraps to 200.
uint32_t StreamBuffer::LivePosition() {
  Service();
  if (queue_.empty()) return position_;
  ALint offset = 0;
  alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
  if (offset < 0) offset = 0;
  return static_cast<uint32_t>((static_cast<uint64_t>(queue_.front().segment) * segmentBytes_ +
                                static_cast<uint64_t>(offset)) % ring_.size());
}

Result StreamBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** ptr1, uint32_t* bytes1, uint8_t** ptr2,
                          uint32_t* bytes2, uint32_t flags) {
  if (!ptr1 || !bytes1 || flags != 0 || offset >= ring_.size() || bytes == 0 || bytes > ring_.size())
    return DSERR_INVALIDPARAM;
  if (lost_) return DSERR_BUFFERLOST;
  if (locked_) return DSERR_INVALIDCALL;
  // A range past the end is split: in a 4000-byte ring, 1000 bytes at 3500 become 500 there and
  // 500 at the start.
  const uint32_t first = std::min<uint32_t>(bytes, Size() - offset);
  *ptr1 = ring_.data() + offset;
  *bytes1 = first;
  if (ptr2) *ptr2 = first < bytes ? ring_.data() : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  // Checked before locked_ is set, so a refused lock needs no Unlock.
  if (first < bytes && (!ptr2 || !bytes2)) return DSERR_INVALIDPARAM;
  locked_ = true;
  return S_OK;
}

Result StreamBuffer::Unlock(uint8_t* ptr1, uint32_t bytes1, uint8_t* ptr2, uint32_t bytes2) {
  if (!locked_) return DSERR_INVALIDCALL;
  locked_ = false;
  // Marks each segment the range touches, even in part: with 1000-byte segments, 500 bytes at 800
  // mark segments 0 and 1.
  auto mark = [this](uint8_t* p, uint32_t n) {
    if (!p || n == 0) return;
    const size_t start = static_cast<size_t>(p - ring_.data());
    if (start >= ring_.size()) return;
    const size_t end = std::min(ring_.size(), start + n);
    for (size_t s = start / segmentBytes_; s * segmentBytes_ < end; ++s) written_[s] = true;
  };
  mark(ptr1, bytes1);
  mark(ptr2, bytes2);
  device_->MakeCurrent();
  // Service comes first: a non-looping play that has run out is ended here, and Extend then queues
  // nothing for it.
  Service();
  Extend();
  return S_OK;
}

// Only the lost flag is cleared; ring contents, marks and position stay.
Result StreamBuffer::Restore() {
  lost_ = false;
  return S_OK;
}

Result StreamBuffer::Play(uint32_t flags) {
  device_->MakeCurrent();
  alGetError();
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  if (playing_) {
    Service();
    // The second call finds playing_ false and takes the path below, so it goes no deeper.
    if (!playing_) return Play(flags);  // it had just played out
    Extend();
    return S_OK;
  }
  // Start at the current position: its segment plays as it is, the written ones follow.
  const uint32_t seg = position_ / segmentBytes_;
  nextSegment_ = seg;
  startOffset_ = position_ - seg * segmentBytes_;
  // Without this mark Extend would stop at the first segment and nothing would start. For position
  // 2500 and 1000-byte segments this is segment 2, entered at offset 500.
  written_[seg] = true;
  playing_ = true;
  Extend();
  if (alGetError() != AL_NO_ERROR) {
    DropQueue();
    playing_ = false;
    return E_FAIL;
  }
  return S_OK;
}

Result StreamBuffer::Stop() {
  device_->MakeCurrent();
  // Must come before DropQueue, since the live position is worked out from the queue.
  if (playing_) position_ = LivePosition();
  DropQueue();
  playing_ = false;
  // Sound written before the stop is not carried on: a later Play starts with the current segment
  // and needs new writes for the rest.
  std::fill(written_.begin(), written_.end(), false);
  nextSegment_ = position_ / segmentBytes_;
  return S_OK;
}

Result StreamBuffer::SetCurrentPosition(uint32_t playCursor) {
  if (playCursor >= ring_.size()) return DSERR_INVALIDPARAM;
  device_->MakeCurrent();
  DropQueue();
  position_ = playCursor;
  nextSegment_ = playCursor / segmentBytes_;
  // Set after DropQueue, which zeroes it.
  startOffset_ = playCursor - nextSegment_ * segmentBytes_;
  // A playing buffer goes on from here as soon as this segment is written.
  return S_OK;
}

Result StreamBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  device_->MakeCurrent();
  // Called even when a scripted cursor replaces the play position, because it also takes back
  // played buffers and may end the play.
  const uint32_t p = LivePosition();
  if (play) *play = scriptedCursor_ >= 0 ? static_cast<uint32_t>(scriptedCursor_ % Size()) : p;
  // The write cursor is the start of the first segment not yet queued, or the play position when
  // nothing is queued.
  if (write) *write = queue_.empty() ? p : static_cast<uint32_t>(nextSegment_ * segmentBytes_ % Size());
  return S_OK;
}

Result StreamBuffer::GetStatus(uint32_t* status) {
  if (!status) return DSERR_INVALIDPARAM;
  device_->MakeCurrent();
  // Without this a sound that has played out would still be reported as playing.
  Service();
  *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
  return S_OK;
}

Result StreamBuffer::SetVolume(int32_t hundredthsDb) {
  if (hundredthsDb < DSBVOLUME_MIN || hundredthsDb > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = hundredthsDb;
  device_->MakeCurrent();
  ApplyState();
  return S_OK;
}

Result StreamBuffer::GetVolume(int32_t* hundredthsDb) const {
  if (!hundredthsDb) return DSERR_INVALIDPARAM;
  *hundredthsDb = volume_;
  return S_OK;
}

// Changes the pitch of the source at once; the queued data stays as it is.
Result StreamBuffer::SetFrequency(uint32_t hz) {
  if (hz != DSBFREQUENCY_ORIGINAL && (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)) return DSERR_INVALIDPARAM;
  frequency_ = hz;
  device_->MakeCurrent();
  ApplyState();
  return S_OK;
}

}  // namespace plat
