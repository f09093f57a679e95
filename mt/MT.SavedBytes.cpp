/*
 * Holds compares the open file with the bytes Close would write: size first, then content read
 * from the file's start.
 */
#include "mt/MT.SavedBytes.h"

#include <cstring>

namespace MT {

bool Holds(Utils::FileHdd& file, const SavedBytes& bytes) {
  if (file._Size64(file.hFile) != bytes.Size()) return false;
  file._SetPointer(file.hFile, FILE_BEGIN, 0);
  std::string block;
  bool same = true;
  bytes.Each([&](const void* data, size_t n) {
    for (const char* p = static_cast<const char*>(data); same && n > 0;) {
      // Reads at most 1 MB at a time; after the first mismatch no further block is read or
      // compared.
      const size_t k = std::min<size_t>(n, 1 << 20);
      block.resize(k);
      file._Read(file.hFile, &block[0], k);
      same = std::memcmp(block.data(), p, k) == 0;
      p += k;
      n -= k;
    }
  });
  return same;
}

}  // namespace MT
