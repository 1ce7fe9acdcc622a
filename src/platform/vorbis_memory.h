// The data source libvorbisfile reads an Ogg Vorbis file through when the file is held in
// memory (in place of a memory stream object): read, seek, tell and a close that frees the
// stream. No Windows facility of its own; it serves the music slots.
#pragma once
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct VorbisMemoryStream {
  std::vector<uint8_t> data;
  size_t position = 0;
};

// read: whole items read (0 on any error); seek: SEEK_SET/CUR/END, 0 or -1; tell: the
// position; close: deletes the VorbisMemoryStream, 0.
ov_callbacks VorbisMemoryCallbacks();

// The length of the stream's first link: the bytes before the first Ogg page that belongs
// to another logical stream (a serial number the opening header pages did not name, or a new
// opening page after the data began), wherever such a page starts. The whole size for a
// stream of one link. libvorbisfile keeps memory each time the open of a chained stream
// fails in a later link, so the music slots hand it the first link only.
size_t FirstLinkLength(const uint8_t* data, size_t size);

// Opens decoder over a new stream holding a copy of the bytes of the first link. On success the decoder owns
// the stream (ov_clear frees it through the close callback); on failure the stream is freed
// here and the decoder needs no ov_clear. Returns ov_open_callbacks' result (0 = success).
int OpenVorbisFromMemory(const uint8_t* data, size_t size, OggVorbis_File* decoder);

}  // namespace plat
