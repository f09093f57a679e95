// The eight-at-a-time searches of the engine's line loops against their plain versions, on random
// texts made of the characters they look for, from every start and to every length.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "utils/Utils.TextScan.h"

namespace {

namespace Fast = Utils::TextScan;
namespace Plain = Utils::TextScan::Plain;

std::wstring RandomText(std::mt19937& rng) {
  static const wchar_t chars[] = {L'\r', L'\n', L'=', L'[', L'/', L'*', L' ', L'\t', L'\0', L'a', L'\xFFFF', L'\x8000', L'~', L'\x7F', L'\x1F'};
  std::wstring t;
  const size_t n = rng() % 48;
  // Mostly plain letters, so that some blocks of eight hold nothing sought.
  for (size_t i = 0; i < n; ++i) t.push_back(rng() % 3 ? L'a' : chars[rng() % (sizeof chars / sizeof chars[0])]);
  return t;
}

TEST(TextScan, AgreesWithThePlainVersions) {
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    const std::wstring t = RandomText(rng);
    for (size_t from = 0; from <= t.size(); ++from) {
      SCOPED_TRACE(testing::Message() << "round " << round << " from " << from);
      for (size_t n = 0; from + n <= t.size(); ++n) {
        const wchar_t* p = t.data() + from;
        for (wchar_t c : {L'\r', L'=', L'\0', L'\x8000'}) ASSERT_EQ(Fast::FindChar(p, n, c), Plain::FindChar(p, n, c)) << "n " << n;
        ASSERT_EQ(Fast::CountChar(p, n, L'\n'), Plain::CountChar(p, n, L'\n')) << "n " << n;
        ASSERT_EQ(Fast::FindNotAscii(p, n, L'=', L'*'), Plain::FindNotAscii(p, n, L'=', L'*')) << "n " << n;
        ASSERT_EQ(Fast::FindAny(p, n, L'\r', L'\n', L'\r'), Plain::FindAny(p, n, L'\r', L'\n', L'\r')) << "n " << n;
        ASSERT_EQ(Fast::FindAny(p, n, L' ', L'\t', L'\xFFFF'), Plain::FindAny(p, n, L' ', L'\t', L'\xFFFF')) << "n " << n;
        ASSERT_EQ(Fast::FindPair(p, n, L'\r', L'\n'), Plain::FindPair(p, n, L'\r', L'\n')) << "n " << n;
        ASSERT_EQ(Fast::FindPair(p, n, L'*', L'/'), Plain::FindPair(p, n, L'*', L'/')) << "n " << n;
        ASSERT_EQ(Fast::FindSplitPoint(p, n), Plain::FindSplitPoint(p, n)) << "n " << n;
        // Counted from the text's start: the character before `from` decides on an LF there.
        ASSERT_EQ(Fast::FindLoneBreak(t.data(), from + n, from), Plain::FindLoneBreak(t.data(), from + n, from))
            << "n " << n;
        for (wchar_t tag : {L'[', L'\0'}) {
          Fast::LineScan fast, plain;
          Fast::ScanLine(p, n, tag, fast);
          Plain::ScanLine(p, n, tag, plain);
          ASSERT_EQ(fast.end, plain.end) << "n " << n;
          ASSERT_EQ(fast.next, plain.next) << "n " << n;
          ASSERT_EQ(fast.eq, plain.eq) << "n " << n;
          ASSERT_EQ(fast.tag, plain.tag) << "n " << n;
          ASSERT_EQ(fast.nul, plain.nul) << "n " << n;
        }
      }
    }
  }
}

}  // namespace
