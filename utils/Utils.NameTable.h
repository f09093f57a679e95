#pragma once
// The set behind the repeat checks of the document engine: an open-addressing table of numbered
// names. The table keeps only the numbers and their hashes; the caller keeps the names and tells,
// for a number, whether its name is the one sought. A lookup that finds nothing returns the free
// slot where Put registers the name, as long as nothing else is put in between.
//
//   Utils::NameTable seen;
//   const unsigned h = Utils::NameHash(section, key);
//   bool found;
//   const size_t slot = seen.Find(h, [&](unsigned n) { return names[n] == key; }, found);
//   if (!found) seen.Put(slot, h, number);
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace Utils {

// A hash of `name` and `group` (a section's number), four code units at a time.
inline unsigned NameHash(unsigned group, std::wstring_view name) {
  unsigned long long h = (0x9E3779B97F4A7C15ull * (group + 1ull)) ^ name.size();
  const wchar_t* p = name.data();
  size_t n = name.size();
  for (; n >= 4; p += 4, n -= 4) {
    unsigned long long w;
    std::memcpy(&w, p, sizeof w);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  if (n) {
    unsigned long long w = 0;
    std::memcpy(&w, p, n * sizeof(wchar_t));
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<unsigned>(h ^ (h >> 32));
}

class NameTable {
 public:
  NameTable() : slots_(kSmall) {}

  // The slot of the number whose name `same(number)` accepts among those with hash `hash`
  // (found), or the free slot where such a number goes (not found).
  template <class Same>
  size_t Find(unsigned hash, Same&& same, bool& found) const {
    const size_t size = slots_.size();
    for (size_t i = Home(hash, size);; i = Next(i, size)) {
      const Slot& s = slots_[i];
      if (!s.number) {
        found = false;
        return i;
      }
      if (s.hash == hash && same(s.number - 1)) {
        found = true;
        return i;
      }
    }
  }

  // Registers `number` with its hash in the free slot that Find returned.
  void Put(size_t slot, unsigned hash, unsigned number) {
    slots_[slot] = {number + 1, hash};
    if (slots_.size() == kSmall) used_.push_back(static_cast<unsigned>(slot));
    if (++count_ * 2 > slots_.size()) Grow();
  }

  // Registers the numbers first, first + 1, ... with hashes[0], hashes[1], ..., whose names differ
  // from each other and from those of the table. A large table misses the processor's caches at
  // nearly every put: the slot of a number some puts ahead is fetched while this one is put.
  void PutAll(const std::vector<unsigned>& hashes, unsigned first) {
    Reserve(count_ + hashes.size());
    const size_t size = slots_.size(), ahead = 16;
    for (size_t k = 0; k < hashes.size(); ++k) {
      if (k + ahead < hashes.size()) __builtin_prefetch(&slots_[Home(hashes[k + ahead], size)], 1);
      size_t i = Home(hashes[k], size);
      while (slots_[i].number) i = Next(i, size);
      slots_[i] = {first + static_cast<unsigned>(k) + 1, hashes[k]};
      if (slots_.size() == kSmall) used_.push_back(static_cast<unsigned>(i));
    }
    count_ += hashes.size();
  }

  // Empties the set. A table grown for a large set keeps its size while it was well filled (the
  // next set may be as large), and goes back to the small size otherwise.
  void Clear() {
    if (slots_.size() == kSmall)
      for (unsigned i : used_) slots_[i] = Slot();
    else if (count_ * 8 >= slots_.size())
      std::fill(slots_.begin(), slots_.end(), Slot());
    else
      std::vector<Slot>(kSmall).swap(slots_);
    used_.clear();
    count_ = 0;
  }

  // Room for `n` numbers without growing on the way.
  void Reserve(size_t n) {
    if (slots_.size() < 2 * n + 2) Rehash(2 * n + 2);
  }

  size_t Size() const { return count_; }
  unsigned Number(size_t slot) const { return slots_[slot].number - 1; }  // of a slot Find found

 private:
  struct Slot {
    unsigned number = 0;  // number + 1; 0: free
    unsigned hash = 0;
  };
  static constexpr size_t kSmall = 64;  // the size of a new or emptied table

  // A table may have any size: a hash's first slot is its place in [0, size) scaled from [0, 2^32),
  // and the search goes on from the last slot to the first.
  static size_t Home(unsigned hash, size_t size) {
    return static_cast<size_t>((static_cast<unsigned long long>(hash) * size) >> 32);
  }
  static size_t Next(size_t i, size_t size) { return i + 1 == size ? 0 : i + 1; }

  void Grow() { Rehash(slots_.size() * 2); }
  void Rehash(size_t size) {
    std::vector<Slot> bigger(size);
    for (const Slot& s : slots_) {
      if (!s.number) continue;
      size_t i = Home(s.hash, size);
      while (bigger[i].number) i = Next(i, size);
      bigger[i] = s;
    }
    slots_.swap(bigger);
    used_.clear();  // only the small table keeps them
  }

  std::vector<Slot> slots_;
  std::vector<unsigned> used_;  // slots taken while the table is small: Clear frees just these
  size_t count_ = 0;
};

}  // namespace Utils
