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
#include <string_view>
#include <vector>

namespace Utils {

// FNV-1a over the code units of `name`, seeded with `group` (a section's number).
inline unsigned NameHash(unsigned group, std::wstring_view name) {
  unsigned long long h = 1469598103934665603ull ^ group;
  for (wchar_t c : name) h = (h ^ static_cast<unsigned short>(c)) * 1099511628211ull;
  return static_cast<unsigned>(h ^ (h >> 32));
}

class NameTable {
 public:
  NameTable() : slots_(kSmall) {}

  // The slot of the number whose name `same(number)` accepts among those with hash `hash`
  // (found), or the free slot where such a number goes (not found).
  template <class Same>
  size_t Find(unsigned hash, Same&& same, bool& found) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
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

  // Empties the set; a table grown for a large set goes back to the small size.
  void Clear() {
    if (slots_.size() == kSmall) {
      for (unsigned i : used_) slots_[i] = Slot();
    } else {
      std::vector<Slot>(kSmall).swap(slots_);
    }
    used_.clear();
    count_ = 0;
  }

  size_t Size() const { return count_; }
  unsigned Number(size_t slot) const { return slots_[slot].number - 1; }  // of a slot Find found

 private:
  struct Slot {
    unsigned number = 0;  // number + 1; 0: free
    unsigned hash = 0;
  };
  static constexpr size_t kSmall = 64;  // a power of two

  void Grow() {
    std::vector<Slot> bigger(slots_.size() * 2);
    const size_t mask = bigger.size() - 1;
    for (const Slot& s : slots_) {
      if (!s.number) continue;
      size_t i = s.hash & mask;
      while (bigger[i].number) i = (i + 1) & mask;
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
