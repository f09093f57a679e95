// CRC-64 of texts: values, hexadecimal form, the shared instance under threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "utils/Utils.Hash.h"

using Utils::Hash::CRC64_ECMA;

namespace {

// One function-local instance is reused across tests and texts, so any state carried from one
// evaluation to the next would show up as a wrong value.
CRC64_ECMA& Crc() {
  static CRC64_ECMA crc;
  return crc;
}

}  // namespace

// Expected values computed bit by bit (no table) from the CRC-64/XZ parameters over the
// UTF-16LE bytes of each text.
TEST(Crc64, WideTexts) {
  struct Case {
    std::wstring text;
    unsigned long long crc;
    const wchar_t* hex;
  } cases[] = {
      {L"", 0, L"0"},
      {L"123456789", 0xCC1CBC7DE1A8AA8Dull, L"CC1CBC7DE1A8AA8D"},
      {L"a", 0xD7602CCDEF615B2Eull, L"D7602CCDEF615B2E"},
      {std::wstring(1, L'\0'), 0x42104D97514A5A87ull, L"42104D97514A5A87"},
      {L"C:\\Users\\Test\\Documents\\file.ini", 0xC74CE6D7469626E5ull, L"C74CE6D7469626E5"},
      {L"c:\\users\\test\\documents\\file.ini", 0x215E5DE436E35730ull, L"215E5DE436E35730"},
      {L"C:/Users/Test/Documents/file.ini", 0x87A11F2333D27DDFull, L"87A11F2333D27DDF"},
      {L"Путь\\к\\файлу.ini", 0xBE825B2D9DF3D1A9ull, L"BE825B2D9DF3D1A9"},
      {L"f11", 0x0355C1374F103FDEull, L"355C1374F103FDE"},  // leading zero digit not written
      {L"g738", 0x000B915199A0983Eull, L"B915199A0983E"},
  };
  // Each text is checked in both forms; the hex form drops leading zeros, so 0x0355C1374F103FDE
  // becomes "355C1374F103FDE".
  for (const auto& c : cases) {
    EXPECT_EQ(Crc().Evaluate(c.text), c.crc) << c.text;
    EXPECT_EQ(Crc().EvaluateHexW(c.text), c.hex) << c.text;
  }
}

TEST(Crc64, NarrowTextGivesTheStandardCheckValue) {
  // One byte a character: the published check value of "123456789".
  EXPECT_EQ(Crc().Evaluate(std::string("123456789")), 0x995DC9BBDF1939FAull);
  EXPECT_EQ(Crc().EvaluateHexW(std::string("123456789")), L"995DC9BBDF1939FA");
  EXPECT_NE(Crc().Evaluate(std::wstring(L"123456789")), 0x995DC9BBDF1939FAull);
}

TEST(Crc64, SharedInstanceGivesSingleThreadResultsUnderThreads) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < 200; ++i) texts.push_back(L"C:\\Terminal\\MQL5\\Files\\doc" + std::to_wstring(i) + L".ini");
  std::vector<std::wstring> expected;
  for (const auto& t : texts) expected.push_back(Crc().EvaluateHexW(t));

  constexpr int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      // Each thread takes the process-wide instance, the same object that ProcessWideInstance
      // checks.
      Utils::Smart::Pointer<CRC64_ECMA> crc = Utils::Smart::Pointer<CRC64_ECMA>::Instance();
      for (int round = 0; round < 20; ++round)
        for (size_t i = 0; i < texts.size(); ++i) {
          // Because 7 shares no factor with 200, each round visits every text once, in an order
          // set by the thread; for example k=1, round 0, i=0 gives j=13.
          const size_t j = (i * 7 + k * 13 + round) % texts.size();
          // Each thread counts only in its own slot, so the counters need no locking.
          if (crc.pObject->EvaluateHexW(texts[j]) != expected[j]) ++mismatches[k];
        }
    });
  for (auto& t : threads) t.join();
  for (int k = 0; k < kThreads; ++k) EXPECT_EQ(mismatches[k], 0) << "thread " << k;
}

TEST(Crc64, ProcessWideInstance) {
  Utils::Smart::Pointer<CRC64_ECMA> a = Utils::Smart::Pointer<CRC64_ECMA>::Instance();
  Utils::Smart::Pointer<CRC64_ECMA> b = Utils::Smart::Pointer<CRC64_ECMA>::Instance();
  ASSERT_NE(a.pObject, nullptr);
  EXPECT_EQ(a.pObject, b.pObject);
  // The shared instance gives the same wide-text value as the local one in WideTexts.
  EXPECT_EQ(a.pObject->EvaluateHexW(std::wstring(L"123456789")), L"CC1CBC7DE1A8AA8D");
}
