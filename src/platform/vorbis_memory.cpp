/*
 * Feeds libvorbisfile from a byte vector through four C callbacks that share one heap-allocated
 * VorbisMemoryStream. The open call copies the caller's bytes into that stream and hands its
 * pointer to the library, which passes it back to each callback as the source. Reads and seeks
 * move the same position, and tell reports it.
 */
#include "platform/vorbis_memory.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <limits>

namespace plat {

namespace {

size_t ReadCb(void* ptr, size_t size, size_t count, void* source) {
  auto* s = static_cast<VorbisMemoryStream*>(source);
  if (!s || !ptr || size == 0) return 0;
  if (count > std::numeric_limits<size_t>::max() / size) return 0;
  const size_t avail = s->position < s->data.size() ? s->data.size() - s->position : 0;
  // Division drops a partial item: with 10 bytes left, size 4 and count 5, two items are copied,
  // position moves by 8 and 2 bytes stay unread.
  const size_t items = std::min(count, avail / size);
  if (items == 0) return 0;
  std::memcpy(ptr, s->data.data() + s->position, items * size);
  s->position += items * size;
  return items;
}

int SeekCb(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<VorbisMemoryStream*>(source);
  if (!s) return -1;
  const auto size = static_cast<ogg_int64_t>(s->data.size());
  ogg_int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<ogg_int64_t>(s->position); break;
    case SEEK_END: base = size; break;
    default: return -1;
  }
  // Tests the sum before forming it, because signed overflow is undefined. A target equal to size
  // is accepted, and the next read then returns 0.
  if ((offset > 0 && base > std::numeric_limits<ogg_int64_t>::max() - offset)) return -1;
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > size) return -1;
  s->position = static_cast<size_t>(target);
  return 0;
}

int CloseCb(void* source) {
  delete static_cast<VorbisMemoryStream*>(source);
  return 0;
}

long TellCb(void* source) {
  auto* s = static_cast<VorbisMemoryStream*>(source);
  if (!s || s->position > static_cast<size_t>(std::numeric_limits<long>::max())) return -1;
  return static_cast<long>(s->position);
}

}  // namespace

ov_callbacks VorbisMemoryCallbacks() {
  ov_callbacks cb;
  cb.read_func = ReadCb;
  cb.seek_func = SeekCb;
  cb.close_func = CloseCb;
  cb.tell_func = TellCb;
  return cb;
}

int OpenVorbisFromMemory(const uint8_t* data, size_t size, OggVorbis_File* decoder) {
  // Must come from new, since CloseCb releases it with delete.
  auto* stream = new VorbisMemoryStream();
  if (data && size) stream->data.assign(data, data + size);
  const int r = ov_open_callbacks(stream, decoder, nullptr, 0, VorbisMemoryCallbacks());
  if (r != 0) delete stream;  // a failed open leaves the source to its owner
  return r;
}

}  // namespace plat
