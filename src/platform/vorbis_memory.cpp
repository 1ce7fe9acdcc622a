/*
 * Lets libvorbisfile decode an Ogg Vorbis file that is held in memory. Opening scans the bytes for
 * the end of the first link, copies that much into a heap-allocated stream and hands it to the
 * decoder with four callbacks, which share the stream's position. After a successful open the
 * decoder owns the stream, and its close callback deletes it.
 */
#include "platform/vorbis_memory.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace plat {

namespace {

// Copies whole items only: with 10 bytes left, a request for 5 items of 4 bytes copies 2 items and
// leaves the position 2 bytes before the end.
size_t ReadCb(void* ptr, size_t size, size_t count, void* source) {
  auto* s = static_cast<VorbisMemoryStream*>(source);
  if (!s || !ptr || size == 0) return 0;
  // Keeps items * size below from wrapping.
  if (count > std::numeric_limits<size_t>::max() / size) return 0;
  const size_t avail = s->position < s->data.size() ? s->data.size() - s->position : 0;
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
  // Only the upper end needs this check: base is never negative, so a negative offset cannot
  // overflow the sum.
  if ((offset > 0 && base > std::numeric_limits<ogg_int64_t>::max() - offset)) return -1;
  const ogg_int64_t target = base + offset;
  // A target equal to size is allowed, since seeking to the end is how the length is measured.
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
  // Where long has 32 bits, a position above 2^31 - 1 cannot be returned and counts as an error.
  if (!s || s->position > static_cast<size_t>(std::numeric_limits<long>::max())) return -1;
  return static_cast<long>(s->position);
}

// The length of the valid Ogg page (capture pattern, lacing and checksum) that starts at
// data, or 0 when none starts there.
size_t PageAt(const uint8_t* data, size_t size, ogg_sync_state& sync, ogg_page& page) {
  constexpr size_t kHeader = 27;
  if (size < kHeader || std::memcmp(data, "OggS", 4) != 0) return 0;
  // The last byte of the fixed header counts the lacing values that follow; their sum is the body
  // length. Two values 255 and 10 give 27 + 2 + 265 = 294 bytes.
  const size_t segments = data[26];
  if (size < kHeader + segments) return 0;
  size_t length = kHeader + segments;
  for (size_t i = 0; i < segments; ++i) length += data[kHeader + i];
  if (length > size) return 0;
  // Drops what an earlier candidate left in the buffer, so pageseek judges this page alone.
  ogg_sync_reset(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(length));
  if (!buffer) return 0;
  std::memcpy(buffer, data, length);
  ogg_sync_wrote(&sync, static_cast<long>(length));
  // pageseek returns the page length only when the checksum matches.
  return ogg_sync_pageseek(&sync, &page) == static_cast<long>(length) ? length : 0;
}

}  // namespace

size_t FirstLinkLength(const uint8_t* data, size_t size) {
  if (!data) return 0;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  std::vector<int> serials;  // those the opening header pages name
  bool dataBegun = false;
  size_t cut = size;
  // Every place a page may start counts, not only where the last one ended: libvorbisfile
  // seeks into the middle of the data and syncs to the next page it finds there.
  for (size_t pos = 0; pos + 4 <= size; ++pos) {
    if (data[pos] != 'O' || std::memcmp(data + pos, "OggS", 4) != 0) continue;
    ogg_page page;
    if (PageAt(data + pos, size - pos, sync, page) == 0) continue;
    // page points into sync's buffer, so it must be read before the next PageAt call.
    const int serial = ogg_page_serialno(&page);
    const bool known = std::find(serials.begin(), serials.end(), serial) != serials.end();
    if (ogg_page_bos(&page) && !dataBegun) {
      if (!known) serials.push_back(serial);
      continue;
    }
    if (!known || ogg_page_bos(&page)) {
      cut = pos;
      break;
    }
    dataBegun = true;
  }
  ogg_sync_clear(&sync);
  return cut;
}

ov_callbacks VorbisMemoryCallbacks() {
  ov_callbacks cb;
  cb.read_func = ReadCb;
  cb.seek_func = SeekCb;
  cb.close_func = CloseCb;
  cb.tell_func = TellCb;
  return cb;
}

int OpenVorbisFromMemory(const uint8_t* data, size_t size, OggVorbis_File* decoder) {
  auto* stream = new VorbisMemoryStream();
  if (data && size) stream->data.assign(data, data + FirstLinkLength(data, size));
  const int r = ov_open_callbacks(stream, decoder, nullptr, 0, VorbisMemoryCallbacks());
  if (r != 0) delete stream;  // a failed open leaves the source to its owner
  return r;
}

}  // namespace plat
