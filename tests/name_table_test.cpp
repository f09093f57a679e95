// The set behind the engine's repeat checks and its key index, against std::set on random names.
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

// PutAll against Put one by one: after some names are put one by one and the rest all at once,
// every name is found with its number and a name not put is not.
TEST(NameTable, PutAllAgreesWithPut) {
  std::mt19937 rng(29);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<unsigned, std::wstring>> numbered;
    std::set<std::pair<unsigned, std::wstring>> plain;
    const size_t n = rng() % 4000;
    while (numbered.size() < n) {
      const unsigned group = rng() % 50;
      std::wstring name = RandomName(rng) + RandomName(rng);
      if (plain.insert({group, name}).second) numbered.push_back({group, std::move(name)});
    }
    auto same = [&](unsigned group, const std::wstring& name) {
      return [&, group](unsigned k) { return numbered[k].first == group && numbered[k].second == name; };
    };
    Utils::NameTable table;
    const size_t single = rng() % (n + 1);
    for (size_t k = 0; k < single; ++k) {
      const unsigned hash = Utils::NameHash(numbered[k].first, numbered[k].second);
      bool found;
      const size_t slot = table.Find(hash, same(numbered[k].first, numbered[k].second), found);
      ASSERT_FALSE(found);
      table.Put(slot, hash, static_cast<unsigned>(k));
    }
    std::vector<unsigned> hashes;
    for (size_t k = single; k < n; ++k) hashes.push_back(Utils::NameHash(numbered[k].first, numbered[k].second));
    table.PutAll(hashes, static_cast<unsigned>(single));
    ASSERT_EQ(table.Size(), n);
    for (size_t k = 0; k < n; ++k) {
      bool found;
      const unsigned group = numbered[k].first;
      const std::wstring& name = numbered[k].second;
      const size_t slot = table.Find(Utils::NameHash(group, name), same(group, name), found);
      ASSERT_TRUE(found) << k;
      EXPECT_EQ(table.Number(slot), k);
    }
    for (int miss = 0; miss < 100; ++miss) {
      const unsigned group = 50 + rng() % 3;  // a group no name was put in
      const std::wstring name = RandomName(rng);
      bool found;
      table.Find(Utils::NameHash(group, name), same(group, name), found);
      EXPECT_FALSE(found);
    }
  }
}

}  // namespace
