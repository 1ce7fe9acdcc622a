/*
 * Loads, plays and stops sounds and streamed music in numbered slots. A sound is decoded whole
 * when it is loaded and handed to a SoundWave; music stays compressed and is decoded chunk by
 * chunk into a ring buffer. TOggSegment::Play fills two chunks and starts the loop, then
 * OggRefillTimerProc, which finds the engine through the global KXMusicEngine, adds a chunk when
 * the queue runs low, until DecodeChunk meets the end of the stream. Initialize has to succeed
 * before loading, since the loaders return CO_E_NOTINITIALIZED without a device.
 */
#include "framework/u_music.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/u_Encrypt.h"
#include "platform/files.h"

using namespace plat;

namespace {

constexpr Result DSERR_NODRIVER = MakeResult(0x88780078u);
std::string g_deviceName;
// Keeps a given empty name apart from no name: Initialize passes nullptr only while this is false.
bool g_deviceNamed = false;

// ".mid" exactly, compared with case: the extension after the last point of the name.
bool IsMidiName(const std::string& FileName) {
  // A point inside a directory name is no extension: in "a.b/song" the point is at 1 and the slash
  // at 3, so the result is false.
  const size_t slash = FileName.find_last_of("\\/:");
  const size_t dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return FileName.compare(dot, std::string::npos, ".mid") == 0;
}

}  // namespace

void SetMusicEngineDeviceName(const char* name) {
  g_deviceNamed = name != nullptr;
  g_deviceName = name ? name : "";
}

// ---------------------------------------------------------------- sound slots

TSoundSegment::TSoundSegment(std::shared_ptr<AudioDevice> Performance_, std::shared_ptr<const PcmWave> Segment_)
    : Segment(std::move(Segment_)), Performance(std::move(Performance_)) {}

TSoundSegment::~TSoundSegment() {
  // Buffer only borrows the object AudioPath owns, so it is cleared before that object is freed.
  if (AudioPath) AudioPath->Stop();
  Buffer = nullptr;
  AudioPath.reset();
}

Result TSoundSegment::Download() {
  if (!Segment) return CO_E_NOTINITIALIZED;
  if (!Performance) return CO_E_NOTINITIALIZED;
  // On failure Downloaded stays as it was, so a first Download that fails makes Play return
  // E_FAIL.
  const Result r = SoundWave::Create(Performance, *Segment, AudioPath);
  if (Succeeded(r)) Downloaded = true;
  return r;
}

Result TSoundSegment::Play(uint32_t Flags) {
  (void)Flags;  // always a secondary segment: a replay overlaps the one playing
  if (!Segment || !Performance) return CO_E_NOTINITIALIZED;
  if (!Downloaded || !AudioPath) return E_FAIL;
  // The count is handed over at each start, so SetRepeatCount may come before Download and a
  // change reaches the voices with the next Play.
  AudioPath->SetRepeats(Repeats);
  return AudioPath->Play();
}

Result TSoundSegment::Stop(uint32_t Flags) {
  (void)Flags;
  if (!Segment || !Performance) return CO_E_NOTINITIALIZED;
  // A slot that was never downloaded has nothing to stop, and that counts as success.
  if (AudioPath) AudioPath->Stop();
  return S_OK;
}

bool TSoundSegment::IsPlaying() const {
  if (!Segment || !Performance || !AudioPath) return false;
  return AudioPath->IsPlaying();
}

Result TSoundSegment::SetRepeatCount(uint32_t Count) {
  if (!Segment) return CO_E_NOTINITIALIZED;
  Repeats = Count;
  return S_OK;
}

// ---------------------------------------------------------------- music slots

TOggSegment::TOggSegment() : PcmChunk(ChunkBytes, 0) {}

TOggSegment::~TOggSegment() { Close(); }

// Writes Source, or zeros when it is null, which is silence in signed 16-bit sound. WriteCursor
// moves on from its own place and not from Start, so callers have to pass WriteCursor as Start to
// keep the two together.
Result TOggSegment::WriteRegion(int Start, int Length, const uint8_t* Source) {
  if (!Buffer || ChunkSize <= 0 || Length <= 0) return E_FAIL;
  uint8_t *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  Result r = Buffer->Lock(static_cast<uint32_t>(Start), static_cast<uint32_t>(Length), &p1, &n1, &p2, &n2, 0);
  // A lost buffer is restored and locked once more; if that fails too, the error goes back and the
  // cursor has not moved.
  if (r == DSERR_BUFFERLOST) {
    Buffer->Restore();
    r = Buffer->Lock(static_cast<uint32_t>(Start), static_cast<uint32_t>(Length), &p1, &n1, &p2, &n2, 0);
  }
  if (Failed(r)) return r;
  if (Source) {
    std::memcpy(p1, Source, n1);
    // A region that runs over the ring's end comes back from Lock in two parts, and the second one
    // continues the source n1 bytes in.
    if (p2 && n2) std::memcpy(p2, Source + n1, n2);
  } else {
    std::memset(p1, 0, n1);
    if (p2 && n2) std::memset(p2, 0, n2);
  }
  Buffer->Unlock(p1, n1, p2, n2);
  // With chunks of 88200 bytes the ring has 352800, so a chunk written at 264600 takes the cursor
  // back to 0.
  WriteCursor = (WriteCursor + Length) % (RingChunks * ChunkSize);
  return S_OK;
}

Result TOggSegment::WriteChunk() { return WriteRegion(WriteCursor, ChunkSize, PcmChunk.data()); }

Result TOggSegment::ClearBufferRange(int Start, int Length) { return WriteRegion(Start, Length, nullptr); }

bool TOggSegment::DecodeChunk() {
  if (!DecoderOpen || ChunkSize <= 0) return false;
  int filled = 0;
  int holes = 0;
  // ov_read may return fewer bytes than asked for, so it is called until the chunk is full. The
  // holes are counted afresh for each chunk.
  while (filled < ChunkSize) {
    const long n = ov_read(&Decoder, reinterpret_cast<char*>(PcmChunk.data()) + filled, ChunkSize - filled,
                           0 /* little-endian */, 2 /* 16-bit */, 1 /* signed */, nullptr);
    // A hole (lost or damaged pages) is skipped; any other error ends the stream, and so
    // does a long run of holes, so a broken file cannot keep the decoder busy.
    if (n == OV_HOLE && ++holes < 64) continue;
    // 0 is the end of the stream and a negative value an error; both go on to the ending below
    // with whatever has been decoded so far.
    if (n <= 0) break;
    filled += static_cast<int>(std::min<long>(n, ChunkSize - filled));
  }
  // A stream that ends exactly on a chunk's edge still returns true here; the next call then reads
  // 0 bytes and writes a chunk of pure silence.
  if (filled == ChunkSize) return true;
  // End of the stream: silence after the last sound, to the end of the ring; the buffer
  // then plays out once and stops. The chunk is written before the play turns
  // non-looping: a last chunk that lands at offset 0 follows the ring's end and is only
  // queued while the buffer still loops.
  std::memset(PcmChunk.data() + filled, 0, static_cast<size_t>(ChunkSize - filled));
  WriteChunk();
  if (WriteCursor != 0) ClearBufferRange(WriteCursor, RingChunks * ChunkSize - WriteCursor);
  Playing = false;
  EndOfStream = true;
  if (Buffer) Buffer->Play(0);
  return false;
}

Result TOggSegment::Play() {
  // A playing slot goes on undisturbed. To start it over, call Stop first; the next Play then
  // begins at the start, as it seeks to 0.
  if (Playing) return S_OK;
  if (!Buffer || !DecoderOpen) return E_FAIL;
  ov_time_seek(&Decoder, 0.0);
  Buffer->SetCurrentPosition(0);
  WriteCursor = 0;
  EndOfStream = false;
  // Two chunks ahead. A stream that ends within them plays once, without looping.
  for (int i = 0; i < 2; ++i) {
    if (!DecodeChunk()) {
      // DecodeChunk has already written the rest and started the buffer without looping, so only
      // the buffer's status can tell whether that start worked.
      uint32_t status = 0;
      Buffer->GetStatus(&status);
      return (status & DSBSTATUS_PLAYING) ? S_OK : E_FAIL;
    }
    WriteChunk();
  }
  const Result r = Buffer->Play(DSBPLAY_LOOPING);
  // The timer tops up only slots with Playing set, so a buffer that did not start is left alone.
  Playing = Succeeded(r);
  return r;
}

// Does not ask for Playing first, because that is already false while the end of a stream plays
// out, and the buffer must stop then too. Decoder and buffer stay, so Play can start again.
Result TOggSegment::Stop() {
  if (!Buffer) return S_OK;
  Buffer->Stop();
  Playing = false;
  return S_OK;
}

// Returns the slot to its unloaded state. A second call finds DecoderOpen false and skips
// ov_clear, which matters because the destructor calls Close again after an explicit one.
void TOggSegment::Close() {
  if (DecoderOpen) ov_clear(&Decoder);  // its close callback frees Stream
  DecoderOpen = false;
  Stream = nullptr;
  Decoder = OggVorbis_File{};
  Buffer.reset();
  ChunkSize = 0;
  WriteCursor = 0;
  Playing = false;
}

void OggRefillTimerProc(HWND hwnd, uint32_t msg, uintptr_t idEvent, uint32_t time) {
  (void)hwnd;
  (void)msg;
  (void)idEvent;
  (void)time;
  TKXMusicEngine* engine = KXMusicEngine;
  if (!engine) return;
  // OggCount is the number of loaded slots, while the vector can hold one element more after a
  // failed append.
  for (int i = 0; i < engine->OggCount && i < static_cast<int>(engine->OggSegments.size()); ++i) {
    TOggSegment* s = engine->OggSegments[static_cast<size_t>(i)].get();
    if (!s || !s->Playing || !s->Buffer) continue;
    uint32_t play = 0;
    // A slot whose position cannot be read is skipped for this tick and tried again at the next.
    if (Failed(s->Buffer->GetCurrentPosition(&play, nullptr))) continue;
    const int p = static_cast<int>(play);
    // Bytes still to be played, counted round the ring. With play at 300000 and the cursor at
    // 88200 the difference is -211800, plus 352800 gives 141000. Equal positions count as an empty
    // queue.
    int queued = s->WriteCursor - p;
    if (p > s->WriteCursor) queued += TOggSegment::RingChunks * s->ChunkSize;
    // Refilling at one chunk or less leaves two queued at most, so the write stays well behind the
    // play position in a ring of four.
    if (queued <= s->ChunkSize) {
      if (s->DecodeChunk() && s->Playing) s->WriteChunk();
    }
  }
}

// ---------------------------------------------------------------- the engine

TKXMusicEngine::TKXMusicEngine() { KXMusicEngine = this; }

// The slots are stopped and freed before the engine drops its own references to the device.
TKXMusicEngine::~TKXMusicEngine() {
  for (auto& s : Sounds)
    if (s) s->Stop(0);
  Sounds.clear();
  SoundCount = 0;
  for (auto& o : OggSegments)
    if (o) {
      o->Stop();
      o->Close();
    }
  OggSegments.clear();
  OggCount = 0;
  if (TimerId) KillTimer(Window, TimerId);
  TimerId = 0;
  DirectSound.reset();
  Performance.reset();
  // An engine built after this one has put itself into the pointer and must keep it.
  if (KXMusicEngine == this) KXMusicEngine = nullptr;
}

Result TKXMusicEngine::Initialize(HWND Wnd, int ChannelCount, int DefaultPathType) {
  (void)ChannelCount;     // OpenAL mixes as many voices as the slots ask for
  (void)DefaultPathType;  // every path is stereo
  Window = Wnd;
  auto device = AudioDevice::Open(g_deviceNamed ? g_deviceName.c_str() : nullptr);
  // Performance and DirectSound stay unset and no timer is started, which is what the loaders test
  // for.
  if (!device) return DSERR_NODRIVER;
  Performance = device;
  DirectSound = device;
  TimerId = SetTimer(Wnd, 1, 200, OggRefillTimerProc);
  return S_OK;
}

// Works in whole decibels. Volume 50 gives 100 x 3.912 / 4.605 - 100 = -15.05, rounded to -15, so
// -1500; 100 gives 0 and 1 gives -10000. Above 100 the result turns positive: 200 gives 1500.
int32_t TKXMusicEngine::VolumeToBuffer(int Volume) {
  if (Volume < 1) return DSBVOLUME_MIN;
  const double db = 100.0 * std::log(static_cast<double>(Volume)) / 4.605 - 100.0;
  return 100 * static_cast<int32_t>(std::nearbyint(db));  // ties to even in the default rounding mode
}

Result TKXMusicEngine::ReadDataFile(const std::string& FileName, uint8_t Direction, int32_t Seed, bool TableMode,
                                    bool UseNameSeed, std::vector<uint8_t>& Bytes) {
  try {
    // Only Direction 1 with a name seed and without table mode goes through LoadDecipheredFile;
    // every other combination reads the raw bytes and runs the cipher over them in place.
    if (Direction == 1 && !TableMode && UseNameSeed) {
      Bytes = LoadDecipheredFile(FileName, Seed);
    } else {
      Bytes = ReadFile(FileName);
      TEncrypt cipher;
      cipher.ProcessStream(Bytes, Direction, TableMode, UseNameSeed ? cipher.NameSeed(FileName, Seed, false) : Seed);
    }
  } catch (const FileError&) {
    // Turns a FileError into a result code for the loaders; an exception of another type passes
    // through.
    return E_FAIL;
  }
  return S_OK;
}

Result TKXMusicEngine::LoadSoundFromFile(const std::string& FileName, int Index, uint8_t Direction, int32_t Seed,
                                         bool TableMode, bool UseNameSeed) {
  // Tested before the file is read, so no work is spent on a sound that has no device.
  if (!Performance) return CO_E_NOTINITIALIZED;
  std::vector<uint8_t> bytes;
  const Result r = ReadDataFile(FileName, Direction, Seed, TableMode, UseNameSeed, bytes);
  if (Failed(r)) return r;
  return LoadSoundFromStream(bytes, static_cast<int>(bytes.size()), IsMidiName(FileName), Index);
}

Result TKXMusicEngine::CreateSoundSegment(const std::vector<uint8_t>& Stream, int Size, bool IsMidi, int Slot) {
  // Size is held within the data: a negative one counts as 0, and one beyond the vector as the
  // vector's length.
  const size_t size = std::min(Stream.size(), static_cast<size_t>(std::max(Size, 0)));
  auto wave = std::make_shared<PcmWave>();
  Result r = DecodeWave(Stream.data(), size, *wave);
  // Both callers have emptied the slot before, so data that cannot be decoded leaves it null.
  if (Failed(r)) return r;
  // The segment goes into the slot before Download, so after a failed download the slot holds one
  // whose Play returns E_FAIL.
  Sounds[static_cast<size_t>(Slot)] = std::make_unique<TSoundSegment>(Performance, wave);
  TSoundSegment& seg = *Sounds[static_cast<size_t>(Slot)];
  // MIDI would need a synthesiser, which this engine does not have.
  if (IsMidi) return E_FAIL;
  r = seg.Download();
  if (Failed(r)) return r;
  seg.Buffer = seg.AudioPath.get();
  return S_OK;
}

// Index 0 or SoundCount + 1 appends, 1 to SoundCount replaces, anything else fails. With three
// sounds, 0 and 4 both make slot 4, 2 replaces slot 2 and 5 gives E_FAIL.
Result TKXMusicEngine::LoadSoundFromStream(const std::vector<uint8_t>& Stream, int Size, bool IsMidi, int Index) {
  if (!Performance) return CO_E_NOTINITIALIZED;
  if (Index == 0 || Index == SoundCount + 1) {
    // A failed append leaves its element behind without counting it; the next append finds it at
    // the same place, so the vector grows only when needed and the element is emptied first.
    if (static_cast<int>(Sounds.size()) <= SoundCount) Sounds.resize(static_cast<size_t>(SoundCount) + 1);
    Sounds[static_cast<size_t>(SoundCount)].reset();
    const Result r = CreateSoundSegment(Stream, Size, IsMidi, SoundCount);
    if (Succeeded(r)) ++SoundCount;
    return r;
  }
  if (Index >= 1 && Index <= SoundCount) {
    auto& slot = Sounds[static_cast<size_t>(Index - 1)];
    // The old sound is gone even if the new one fails to load, and the slot still counts. Volume,
    // frequency and repeats belong to the old segment and have to be set again.
    if (slot) slot->Stop(0);
    slot.reset();
    return CreateSoundSegment(Stream, Size, IsMidi, Index - 1);
  }
  return E_FAIL;
}

Result TKXMusicEngine::PlaySound(uint32_t Flags, int Index, void* AudioPath) {
  (void)AudioPath;
  if (Index < 1 || Index > SoundCount) return E_FAIL;
  TSoundSegment* s = Sounds[static_cast<size_t>(Index - 1)].get();
  // A counted slot is null after a reload whose data could not be decoded.
  if (!s) return CO_E_NOTINITIALIZED;
  return s->Play(Flags);
}

// Index 0 stops every sound; a number outside the slots is ignored and still returns S_OK.
Result TKXMusicEngine::StopSound(int Index) {
  if (Index == 0) {
    for (int i = 0; i < SoundCount; ++i)
      if (Sounds[static_cast<size_t>(i)]) Sounds[static_cast<size_t>(i)]->Stop(0);
  } else if (Index >= 1 && Index <= SoundCount) {
    if (Sounds[static_cast<size_t>(Index - 1)]) Sounds[static_cast<size_t>(Index - 1)]->Stop(0);
  }
  return S_OK;
}

bool TKXMusicEngine::IsSoundPlaying(int Index) const {
  if (Index < 1 || Index > SoundCount) return false;
  const TSoundSegment* s = Sounds[static_cast<size_t>(Index - 1)].get();
  return s && s->IsPlaying();
}

void TKXMusicEngine::SetSoundVolume(int Volume, int Index) {
  if (Index < 1 || Index > SoundCount) return;
  TSoundSegment* s = Sounds[static_cast<size_t>(Index - 1)].get();
  if (s && s->Buffer) s->Buffer->SetVolume(VolumeToBuffer(Volume));  // a positive value is refused
}

// Heard from the next PlaySound on, since Play passes the count to the voices.
void TKXMusicEngine::SetSoundRepeats(int Repeats, int Index) {
  if (Index < 1 || Index > SoundCount) return;
  TSoundSegment* s = Sounds[static_cast<size_t>(Index - 1)].get();
  if (s) s->SetRepeatCount(static_cast<uint32_t>(Repeats));
}

void TKXMusicEngine::SetSoundFrequency(int Frequency, int Index) {
  if (Index < 1 || Index > SoundCount) return;
  TSoundSegment* s = Sounds[static_cast<size_t>(Index - 1)].get();
  if (s && s->Buffer) s->Buffer->SetFrequency(static_cast<uint32_t>(Frequency));
}

// ---------------------------------------------------------------- music

Result TKXMusicEngine::CreateOggBuffer(TOggSegment& Segment) {
  vorbis_info* info = ov_info(&Segment.Decoder, -1);
  if (!info) return E_FAIL;
  // The chunk is a fixed number of bytes, so its length in time depends on the stream: half a
  // second at 44.1 kHz stereo, but two seconds at 22.05 kHz mono.
  Segment.ChunkSize = TOggSegment::ChunkBytes;
  const Result r = StreamBuffer::Create(DirectSound, info->channels, static_cast<int>(info->rate), 16,
                                        TOggSegment::RingChunks * TOggSegment::ChunkBytes, TOggSegment::ChunkBytes,
                                        Segment.Buffer);
  // With ChunkSize 0 both DecodeChunk and WriteRegion refuse to work.
  if (Failed(r)) Segment.ChunkSize = 0;
  return r;
}

Result TKXMusicEngine::CreateOggSegment(const std::vector<uint8_t>& Stream, int Size, TOggSegment& Segment) {
  const size_t size = std::min(Stream.size(), static_cast<size_t>(std::max(Size, 0)));
  // Data that is no Ogg Vorbis stream fails the load.
  if (OpenVorbisFromMemory(Stream.data(), size, &Segment.Decoder) != 0) return E_FAIL;
  // Set as soon as the decoder is open and before the buffer is made, so that Close frees the
  // decoder even when CreateOggBuffer fails.
  Segment.DecoderOpen = true;
  Segment.Stream = static_cast<VorbisMemoryStream*>(Segment.Decoder.datasource);
  return CreateOggBuffer(Segment);
}

Result TKXMusicEngine::LoadOggFromFile(const std::string& FileName, int Index, uint8_t Direction, int32_t Seed,
                                       bool TableMode, bool UseNameSeed) {
  if (!DirectSound) return CO_E_NOTINITIALIZED;
  std::vector<uint8_t> bytes;
  const Result r = ReadDataFile(FileName, Direction, Seed, TableMode, UseNameSeed, bytes);
  if (Failed(r)) return r;
  return LoadOggFromStream(bytes, static_cast<int>(bytes.size()), Index);
}

// Follows the same index rule as LoadSoundFromStream. Both branches put a new TOggSegment into the
// slot before loading, so a counted music slot is never null, and PlayOgg, StopOgg and the others
// rely on that.
Result TKXMusicEngine::LoadOggFromStream(const std::vector<uint8_t>& Stream, int Size, int Index) {
  if (!DirectSound) return CO_E_NOTINITIALIZED;
  if (Index == 0 || Index == OggCount + 1) {
    if (static_cast<int>(OggSegments.size()) <= OggCount) OggSegments.resize(static_cast<size_t>(OggCount) + 1);
    auto& slot = OggSegments[static_cast<size_t>(OggCount)];
    slot = std::make_unique<TOggSegment>();
    const Result r = CreateOggSegment(Stream, Size, *slot);
    if (Succeeded(r)) ++OggCount;
    return r;
  }
  if (Index >= 1 && Index <= OggCount) {
    auto& slot = OggSegments[static_cast<size_t>(Index - 1)];
    if (slot) {
      slot->Stop();
      slot->Close();
    }
    // A new object starts with no decoder and no buffer, so if the stream cannot be opened, Play
    // on this slot returns E_FAIL.
    slot = std::make_unique<TOggSegment>();
    return CreateOggSegment(Stream, Size, *slot);
  }
  return E_FAIL;
}

Result TKXMusicEngine::PlayOgg(int Index) {
  if (Index < 1 || Index > OggCount) return E_FAIL;
  return OggSegments[static_cast<size_t>(Index - 1)]->Play();
}

Result TKXMusicEngine::StopOgg(int Index) {
  if (Index == 0) {
    for (int i = 0; i < OggCount; ++i) OggSegments[static_cast<size_t>(i)]->Stop();
  } else if (Index >= 1 && Index <= OggCount) {
    OggSegments[static_cast<size_t>(Index - 1)]->Stop();
  }
  return S_OK;
}

// Turns false when DecodeChunk reaches the end of the stream, which can be before the last queued
// sound has been heard.
bool TKXMusicEngine::IsOggPlaying(int Index) const {
  if (Index < 1 || Index > OggCount) return false;
  return OggSegments[static_cast<size_t>(Index - 1)]->Playing;
}

void TKXMusicEngine::SetOggVolume(int Volume, int Index) {
  if (Index < 1 || Index > OggCount) return;
  TOggSegment& s = *OggSegments[static_cast<size_t>(Index - 1)];
  if (s.Buffer) s.Buffer->SetVolume(VolumeToBuffer(Volume));
}
