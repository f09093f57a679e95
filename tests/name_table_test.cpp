// The set behind the engine's repeat checks, against std::set on random names.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "utils/Utils.NameTable.h"

namespace {

// Short names over a few characters, so that repeats are common.
std::wstring RandomName(std::mt19937& rng) {
  static const wchar_t chars[] = {L'a', L'b', L'k', L'1', L'_', L'Ж', L'\0', L'\xFFFF'};
  std::wstring name;
  const size_t n = rng() % 4;
  for (size_t i = 0; i < n; ++i) name.push_back(chars[rng() % 8]);
  return name;
}

TEST(NameTable, AgreesWithAPlainSet) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    Utils::NameTable table;
    std::vector<std::pair<unsigned, std::wstring>> numbered;  // the caller's names, by number
    std::set<std::pair<unsigned, std::wstring>> plain;
    const int steps = 1 + static_cast<int>(rng() % 3000);
    for (int step = 0; step < steps; ++step) {
      if (rng() % 500 == 0) {  // emptied now and then, also after it grew
        table.Clear();
        numbered.clear();
        plain.clear();
      }
      if (rng() % 700 == 0) table.Reserve(rng() % 5000);  // made room for, at any size it holds
      const unsigned group = rng() % 3;
      const std::wstring name = RandomName(rng);
      const unsigned hash = Utils::NameHash(group, name);
      bool found;
      const size_t slot = table.Find(
          hash, [&](unsigned n) { return numbered[n].first == group && numbered[n].second == name; }, found);
      ASSERT_EQ(found, plain.count({group, name}) == 1);
      if (!found && rng() % 4) {  // some lookups register nothing
        table.Put(slot, hash, static_cast<unsigned>(numbered.size()));
        numbered.push_back({group, name});
        plain.insert({group, name});
      }
      ASSERT_EQ(table.Size(), plain.size());
    }
  }
}

}  // namespace
