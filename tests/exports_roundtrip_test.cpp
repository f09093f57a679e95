// Every key-writing family read back by its reader, through the DLL as a terminal calls them, in an
// ANSI and in a UTF-16 file: the keys are written in both forms, the document is closed (saved) and
// opened again, and every key is read in both forms into guarded memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "mt/MT.MqlString.h"
#include "support/CallerMemory.h"
#include "support/ExportCalls.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "support/Terminal.h"

using TestSupport::CallShape;
using TestSupport::Dll;
using TestSupport::Guarded;
using TestSupport::Records;
using TestSupport::TextBuffers;
using U64 = unsigned long long;

namespace {

// The two forms: the export's suffix and the key as its character type gives it.
template <class C>
constexpr const char* kForm = std::is_same_v<C, char> ? "A" : "W";

template <class C>
std::basic_string<C> Text(const std::wstring& ascii) {
  return std::basic_string<C>(ascii.begin(), ascii.end());
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The writes and reads of one run: all writes, then Close and Open, then all reads.
struct Trip {
  std::vector<std::function<void()>> writes, reads;
};

// ---- numbers ---------------------------------------------------------------------------------

// An element type: its type word, eight values written and the eight values they read back as
// (the floating types written with `digits` decimals). Bool values are given as the bytes of the
// caller's bool array.
template <class E>
struct Family {
  std::string word;
  std::vector<E> written, read;
  int digits;
};

template <class E>
using Value = std::conditional_t<std::is_same_v<E, bool>, unsigned char, E>;

// A family whose values read back as written.
template <class E>
Family<E> Same(const std::string& word, const std::vector<E>& values, int digits = 0) {
  return {word, values, values, digits};
}

// The writer `name` with the key, the value or array, the sizes (none for a scalar) and the
// decimals of the floating types as their writers take them.
template <class E, class C, class V>
void Write(const std::string& name, const C* key, V value, int digits, const std::vector<U64>& sizes = {}) {
  if constexpr (std::is_same_v<E, float>)
    CallShape<void>(name, key, value, sizes, static_cast<unsigned short>(digits));
  else if constexpr (std::is_same_v<E, double>)
    CallShape<void>(name, key, value, sizes, digits);
  else
    CallShape<void>(name, key, value, sizes);
}

template <class E, class C>
void Scalars(Trip& trip, const Family<Value<E>>& f, const std::wstring& stem) {
  for (size_t i = 0; i < f.written.size(); ++i) {
    const std::basic_string<C> key = Text<C>(stem + L"s" + std::to_wstring(i));
    trip.writes.push_back([=] {
      // A bool scalar is handed over as its byte.
      Write<E>("ScrivoSetKey" + f.word + kForm<C>, key.c_str(), f.written[i], f.digits);
    });
    trip.reads.push_back([=] {
      const E got = Dll<E (*)(const C*)>("ScrivoGetKey" + f.word + kForm<C>)(key.c_str());
      EXPECT_EQ(static_cast<Value<E>>(got), f.read[i]) << f.word << kForm<C> << " value " << i;
    });
  }
}

// The eight values written as one array of the sizes `written`, then read into arrays of each of
// the size lists `read`: every element in writing order, the count the reader returns, nothing
// written past the values.
template <class E, class C>
void Arrays(Trip& trip, const Family<Value<E>>& f, const std::wstring& stem, const char* shape,
            std::vector<U64> written, std::vector<std::vector<U64>> reads) {
  const std::basic_string<C> key = Text<C>(stem + L"a" + Widen(shape));
  const std::string writer = "ScrivoSetKey" + f.word + shape + kForm<C>;
  const std::string reader = "ScrivoGetKey" + f.word + shape + kForm<C>;
  trip.writes.push_back([=] {
    std::vector<Value<E>> values = f.written;
    Write<E>(writer, key.c_str(), reinterpret_cast<E*>(values.data()), f.digits, written);
  });
  for (const std::vector<U64>& d : reads) {
    trip.reads.push_back([=] {
      const size_t room = d.size() == 1 ? static_cast<size_t>(d[0]) : f.read.size();
      Guarded<Value<E>> array(room);
      const U64 count = CallShape<U64>(reader, key.c_str(), reinterpret_cast<E*>(array.data()), d);
      EXPECT_EQ(count, f.read.size()) << reader;
      for (size_t i = 0; i < room; ++i) {
        if (i < f.read.size()) {
          EXPECT_EQ(array.At(i), f.read[i]) << reader << " element " << i;
        } else {
          EXPECT_FALSE(array.Written(i)) << reader << " element " << i;
        }
      }
      EXPECT_TRUE(array.GuardsIntact()) << reader;
    });
  }
}

template <class E>
void Numbers(Trip& trip, const Family<Value<E>>& f) {
  const auto both = [&](auto form) {
    using C = decltype(form);
    const std::wstring stem = Widen(f.word) + std::to_wstring(f.digits) + Widen(kForm<C>);
    Scalars<E, C>(trip, f, stem);
    // One dimension read with room to spare; two dimensions 2 x 4 read as 2 x 4 and, rows packed, as
    // 4 x 2; three dimensions 2 x 2 x 2 read as 2 x 2 x 2 and as 1 x 1 x 8.
    Arrays<E, C>(trip, f, stem, "Array", {8}, {{10}});
    Arrays<E, C>(trip, f, stem, "Array2", {2, 4}, {{2, 4}, {4, 2}});
    Arrays<E, C>(trip, f, stem, "Array3", {2, 2, 2}, {{2, 2, 2}, {1, 1, 8}});
  };
  both(char());
  both(wchar_t());
}

// ---- strings ---------------------------------------------------------------------------------

// Texts written as pointer arrays and as records, and read back, with the sizes `read`, into
// buffers of a capacity and into records of the given nSize each.
struct Strings {
  std::vector<std::wstring> items;      // written
  std::vector<U64> sizes;               // of the array written
  std::vector<U64> read;                // the sizes of the reads
  U64 capacity;                         // of every buffer read into
  std::vector<std::wstring> buffers;    // what the buffers read
  std::vector<int> nSizes;              // of the records read into
  std::vector<std::wstring> records;    // what the records read
};

const char* Shape(size_t dims) {
  return dims == 1 ? "Array" : dims == 2 ? "Array2" : "Array3";
}

template <class C>
std::basic_string<C> Encoded(const std::wstring& text) {
  if constexpr (std::is_same_v<C, wchar_t>) {
    return text;
  } else {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
  }
}

template <class C>
void StringArrays(Trip& trip, const Strings& s, const std::wstring& stem) {
  using R = std::conditional_t<std::is_same_v<C, char>, MT::_MQLSTRA, MT::_MQLSTRW>;
  const std::string shape = Shape(s.sizes.size());
  const std::basic_string<C> plain = Text<C>(stem + L"p"), records = Text<C>(stem + L"r");
  std::vector<std::basic_string<C>> texts;
  for (const std::wstring& item : s.items) texts.push_back(Encoded<C>(item));
  trip.writes.push_back([=] {
    std::vector<const C*> pointers;
    std::vector<std::basic_string<C>> owned = texts;
    std::vector<R> recs;
    for (std::basic_string<C>& t : owned) {
      pointers.push_back(t.c_str());
      recs.push_back(R{static_cast<int>(t.size() + 1), &t[0]});
    }
    CallShape<void>("ScrivoSetKeyString" + shape + kForm<C>, plain.c_str(), pointers.data(), s.sizes);
    CallShape<void>("ScrivoSetKeyString" + shape + "M" + kForm<C>, records.c_str(), recs.data(), s.sizes);
  });
  trip.reads.push_back([=] {
    const std::string reader = "ScrivoGetKeyString" + shape + kForm<C>;
    TextBuffers<C> buffers(s.buffers.size() + 1, static_cast<size_t>(s.capacity));
    EXPECT_EQ(CallShape<U64>(reader, plain.c_str(), buffers.data(), s.read, s.capacity), s.buffers.size()) << reader;
    for (size_t i = 0; i < s.buffers.size(); ++i)
      EXPECT_EQ(buffers.Text(i), Encoded<C>(s.buffers[i])) << reader << " #" << i;
    EXPECT_FALSE(buffers.Written(s.buffers.size())) << reader;
    EXPECT_TRUE(buffers.GuardsIntact()) << reader;

    const std::string recordReader = "ScrivoGetKeyString" + shape + "M" + kForm<C>;
    std::vector<int> sizes = s.nSizes;
    sizes.push_back(8);
    Records<R, C> recs(sizes);
    EXPECT_EQ(CallShape<U64>(recordReader, records.c_str(), recs.data(), s.read), s.records.size()) << recordReader;
    for (size_t i = 0; i < s.records.size(); ++i)
      EXPECT_EQ(recs.Text(i), Encoded<C>(s.records[i])) << recordReader << " #" << i;
    EXPECT_FALSE(recs.Written(s.records.size())) << recordReader;
    EXPECT_TRUE(recs.GuardsIntact()) << recordReader;
  });
}

// ---- the run ---------------------------------------------------------------------------------

const float kFMax = FLT_MAX;
const double kDMax = DBL_MAX;

void AllFamilies(Trip& trip, bool cyrillic) {
  Numbers<bool>(trip, {"Bool", {0, 1, 2, 255, 1, 0, 128, 1}, {0, 1, 1, 1, 1, 0, 1, 1}, 0});
  Numbers<char>(trip, Same<char>("Char", {CHAR_MIN, CHAR_MAX, 0, -1, 65, 1, -56, 100}));
  Numbers<unsigned char>(trip, Same<unsigned char>("UChar", {0, 255, 1, 128, 65, 200, 44, 7}));
  Numbers<short>(trip, Same<short>("Short", {SHRT_MIN, SHRT_MAX, 0, -1, 1, 300, -300, 12345}));
  Numbers<unsigned short>(trip, Same<unsigned short>("UShort", {0, USHRT_MAX, 1, 32768, 300, 7, 8, 9}));
  Numbers<int>(trip, Same<int>("Int", {INT_MIN, INT_MAX, 0, -1, 1, 65536, -65536, 123456789}));
  Numbers<unsigned int>(trip, Same<unsigned int>("UInt", {0, UINT_MAX, 1, 2147483648u, 7, 8, 9, 10}));
  Numbers<long long>(trip, Same<long long>("Long64", {LLONG_MIN, LLONG_MAX, 0, -1, 1, 4294967296LL, -4294967296LL, 7}));
  Numbers<unsigned long long>(
      trip, Same<unsigned long long>("ULong64", {0, ULLONG_MAX, 1, 9223372036854775808ull, 7, 8, 9, 10}));
  // Floating values: ties go to the even neighbour, the limits come back whole.
  Numbers<float>(trip, {"Float", {2.5f, 3.5f, -2.5f, 0.5f, 1.5f, kFMax, -kFMax, 16777216.0f},
                        {2.0f, 4.0f, -2.0f, 0.0f, 2.0f, kFMax, -kFMax, 16777216.0f}, 0});
  Numbers<float>(trip, {"Float", {0.125f, 0.375f, -0.125f, 1.0f, 0.1f, 100.25f, -7.5f, 0.0f},
                        {0.12f, 0.38f, -0.12f, 1.0f, 0.1f, 100.25f, -7.5f, 0.0f}, 2});
  Numbers<double>(trip, {"Double", {2.5, 3.5, -2.5, 0.5, 1e15 + 0.5, kDMax, -kDMax, 9007199254740992.0},
                         {2.0, 4.0, -2.0, 0.0, 1e15, kDMax, -kDMax, 9007199254740992.0}, 0});
  // 17 decimals give every digit these values need; 1074 give every binary fraction exactly.
  Numbers<double>(trip, Same<double>("Double", {0.1, 1.0 / 3, 2.0 / 3, -0.1, 1e-5, 123.456, 12345.6789, -1.0}, 17));
  Numbers<double>(trip, Same<double>("Double", {DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MIN, 0.1, 0.5, 1, 2, 3}, 1074));

  // Strings, read back whole (the one-dimensional ones with the whole-array count), and a
  // two-dimensional array read with rows of two: each text row is cut there. The records of the
  // reads have odd sizes: each text is cut to nSize - 1 characters. The A forms write and read
  // ANSI text, Cyrillic only where the ANSI code page holds it.
  const auto strings = [](const std::wstring& word) {
    const std::wstring cut = word.substr(0, 4), two = word.substr(0, 2);
    return std::vector<Strings>{
        {{word, L"", L"a b", L"x"}, {4}, {~0ull}, 16, {word, L"", L"a b", L"x"}, {5, 1, 3, 7}, {cut, L"", L"a ", L"x"}},
        {{L"a", word, L"c", L"d", L"e", L"f"}, {2, 3}, {2, 3}, 16, {L"a", word, L"c", L"d", L"e", L"f"},
         {1, 5, 3, 3, 3, 3}, {L"", cut, L"c", L"d", L"e", L"f"}},
        {{L"a", word, L"c", L"d", L"e", L"f"}, {2, 3}, {3, 2}, 16, {L"a", word, L"d", L"e"}, {1, 5, 3, 3},
         {L"", cut, L"d", L"e"}},
        {{L"1", L"2", word, L"4", L"5", L"6", L"7", L"8"}, {2, 2, 2}, {2, 2, 2}, 3,
         {L"1", L"2", two, L"4", L"5", L"6", L"7", L"8"}, {3, 3, 3, 3, 3, 3, 3, 3},
         {L"1", L"2", two, L"4", L"5", L"6", L"7", L"8"}},
    };
  };
  const std::wstring word = cyrillic ? L"Привет" : L"Hello!";
  const std::wstring ansiWord = GetACP() == 1251 ? L"Привет" : L"Hello!";
  const std::vector<Strings> wide = strings(word), ansi = strings(ansiWord);
  for (size_t i = 0; i < wide.size(); ++i) {
    StringArrays<wchar_t>(trip, wide[i], L"strW" + std::to_wstring(i));
    StringArrays<char>(trip, ansi[i], L"strA" + std::to_wstring(i));
  }

  // Text keys, one of them empty.
  const std::vector<std::wstring> texts = {word + L" мир, 1;2|3", std::wstring()};
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::wstring value = cyrillic ? texts[i] : std::wstring(i ? L"" : L"Hello, 1;2|3");
    const std::wstring key = L"text" + std::to_wstring(i);
    trip.writes.push_back([=] {
      Dll<void (*)(const wchar_t*, const wchar_t*)>("ScrivoSetKeyStringW")(key.c_str(), value.c_str());
    });
    trip.reads.push_back([=] {
      const wchar_t* w = Dll<wchar_t* (*)(const wchar_t*)>("ScrivoGetKeyStringW")(key.c_str());
      ASSERT_NE(w, nullptr) << TestSupport::Utf8(key);
      EXPECT_EQ(std::wstring(w), value);
      // The ANSI form hands back the text only where the ANSI code page holds it; it never substitutes.
      const char* a = Dll<char* (*)(const char*)>("ScrivoGetKeyStringA")(Text<char>(key).c_str());
      if (!TestSupport::AnsiHolds(value)) {
        EXPECT_EQ(a, nullptr) << TestSupport::Utf8(key);
        return;
      }
      ASSERT_NE(a, nullptr) << TestSupport::Utf8(key);
      EXPECT_EQ(std::string(a), Encoded<char>(value));
    });
  }
}

// Runs a trip in a file of the encoding `flag` (0 ANSI, 1 UTF-16LE), section "R" current.
void RoundTrip(int flag) {
  const std::wstring name = L"roundtrip" + std::to_wstring(flag) + L".ini";
  const auto open = Dll<void (*)(const wchar_t*, const wchar_t*, const int)>("ScrivoOpenW");
  const auto section = Dll<void (*)(const wchar_t*)>("ScrivoSectionOpenW");
  const auto close = Dll<void (*)()>("ScrivoClose");
  // Cyrillic text survives an ANSI file only where the ANSI code page holds it.
  Trip trip;
  AllFamilies(trip, flag != 0 || GetACP() == 1251);
  open(name.c_str(), L"[]", flag);
  section(L"R");
  for (const auto& write : trip.writes) write();
  close();
  const std::string saved = TestSupport::ReadBytes(TestSupport::FilesFolder() + name);
  EXPECT_EQ(saved.rfind("\xFF\xFE", 0) == 0, flag != 0) << "the file's encoding";
  open(name.c_str(), L"[]", flag);
  section(L"R");
  const auto text = Dll<wchar_t* (*)()>("ScrivoTextW");
  const std::wstring before = text();
  for (const auto& read : trip.reads) read();
  EXPECT_EQ(std::wstring(text()), before) << "reading changes nothing";
  close();
}

}  // namespace

TEST(RoundTrip, EveryWriterFamilyReadsBackInAnAnsiFile) { RoundTrip(0); }

TEST(RoundTrip, EveryWriterFamilyReadsBackInAUtf16File) { RoundTrip(1); }

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
