// The sixteen-bytes-at-a-time scans agree with their plain loops on random texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "utils/Utils.FileScan.h"

namespace Scan = Utils::FileScan;

namespace {

// Random texts from a few characters, so that every one of them turns up at every place: lengths
// from 0 to 80 cover the plain tails and the sixteen-byte blocks; a start inside a buffer, the
// unaligned loads.
template <typename C>
std::basic_string<C> RandomText(std::mt19937& rng, const std::vector<C>& alphabet, std::size_t rare) {
  std::basic_string<C> t(rng() % 81, alphabet[0]);
  for (C& c : t) c = alphabet[rng() % rare == 0 ? rng() % alphabet.size() : 0];
  return t;
}

TEST(FileScan, FindCharMatchesThePlainLoop) {
  std::mt19937 rng(3);
  const std::vector<char> bytes = {'a', '\0', '\n', '\x80', '\xFF', '\x7F'};
  for (int round = 0; round < 20000; ++round) {
    SCOPED_TRACE(round);
    const std::string b = RandomText(rng, bytes, 1 + round % 40);
    const std::size_t from = rng() % 4;
    if (from <= b.size()) {
      for (char c : bytes)
        ASSERT_EQ(Scan::FindChar(b.data() + from, b.size() - from, c),
                  Scan::Plain::FindChar(b.data() + from, b.size() - from, c));
    }
  }
  EXPECT_EQ(Scan::FindChar("abc", 3, '\0'), 3u);
  EXPECT_EQ(Scan::FindChar("abcdefghijklmnopqrs", 19, 's'), 18u);
}

// Every unit with a bit above 0x7F stops the copy and the ASCII run, also those whose low byte is
// ASCII; NUL stops the run.
TEST(FileScan, NarrowAsciiAndAsciiLengthMatchThePlainLoops) {
  std::mt19937 rng(5);
  const std::vector<wchar_t> units = {L'k', L'\0', L'\x7F', L'=', 0x0080, 0x00FF, 0x0100, 0x0141,
                                      0x7F00, 0x8000, 0xD83D, 0xFF41, 0xFFFF};
  for (int round = 0; round < 20000; ++round) {
    SCOPED_TRACE(round);
    const std::wstring w = RandomText(rng, units, 1 + round % 100);
    const std::size_t from = w.empty() ? 0 : rng() % 4 % (w.size() + 1);
    std::string fast(w.size() + 1, '#'), plain(w.size() + 1, '#');
    const std::size_t n = Scan::NarrowAscii(w.data() + from, w.size() - from, &fast[0]);
    ASSERT_EQ(n, Scan::Plain::NarrowAscii(w.data() + from, w.size() - from, &plain[0]));
    ASSERT_EQ(fast.substr(0, n), plain.substr(0, n));
    ASSERT_EQ(fast[n], '#') << "nothing is written past the copied units";
    ASSERT_EQ(Scan::AsciiLength(w.data() + from, w.size() - from),
              Scan::Plain::AsciiLength(w.data() + from, w.size() - from));
  }
  char out[20] = {};
  const std::wstring ascii = L"key7=104007\r\n[End]";
  EXPECT_EQ(Scan::NarrowAscii(ascii.data(), ascii.size(), out), ascii.size());
  EXPECT_EQ(std::string(out), "key7=104007\r\n[End]");
  EXPECT_EQ(Scan::AsciiLength(ascii.data(), ascii.size()), ascii.size());
  EXPECT_EQ(Scan::AsciiLength(L"0123456789\0abc", 14), 10u) << "NUL ends the run";
}

}  // namespace
