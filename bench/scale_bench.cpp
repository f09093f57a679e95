// Whether writes and lookups cost the same in a big document as in a small one, through the DLL as
// a terminal calls it: the program runs itself again as terminal64.exe in a temporary terminal
// folder whose MQL5\Libraries holds the built DLL, writes its documents (UTF-16) into MQL5\Files and
// calls the exports by name. The documents hold int keys in short lines (key7=104007) in sections
// S0, S1, ..., each with an End line (BenchDocuments::KeyText).
//
// One table; each row gives a base figure, the figure compared with it, their ratio and its target:
//   1. same-length writes (ScrivoSetKeyIntW, six digits over six digits), per key: 1,000 keys
//      against 100,000 (sections of 100);
//   2. lengthening writes (seven digits over six) in the first tenth of the 100,000-key document,
//      per key, against one move of a string of the document's text by one character in this process;
//   3. reads (ScrivoGetKeyIntW), per key: 100,000 keys in sections of 100 against one section;
//   4. making a document from empty (ScrivoOpenW of a new file, then ScrivoSectionOpenW of each
//      section of 100 and ScrivoSetKeyIntW of each key): 10,000 keys against 30,000;
//   5. 1,000,000 doubles with 2 decimals written to one key: ScrivoSetKeyDoubleArrayW against
//      ScrivoSetKeyDoubleArray2W (1000 x 1000) and ScrivoSetKeyDoubleArray3W (100 x 100 x 100), and
//      the same values formatted alone with std::to_chars into one buffer against ...ArrayW;
//   6. a same-length write of one key and a read of another, alternating, per call: 1,000 keys in
//      sections of 100 against 100,000 keys in sections of 10,000.
// Keys are visited spread over their document (Spread). Every figure is the median of up to kRepeats
// repetitions (no repetition begins once the case has taken kCaseSeconds); each one starts from a
// fresh document (its file written anew, or a new file) and closes it at its end. A figure per call
// is taken over at most kMaxCalls calls or kRepeatSeconds, whichever comes first, after kWarmUp
// untimed calls. Every repetition checks the values it read, reads back what it wrote, and compares
// the file that Close wrote with what the document should hold; the program ends with a message at
// the first difference.
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "BenchDocuments.h"
#include "TerminalCalls.h"
#include "support/TempDir.h"
#include "support/TerminalFolder.h"

namespace {

using TerminalCalls::Clock;
using TerminalCalls::Seconds;
using U64 = unsigned long long;

const int kRepeats = 5;
const double kCaseSeconds = 1.5;     // no repetition of a case begins later
const double kRepeatSeconds = 0.25;  // of timed calls in a repetition
const size_t kMaxCalls = 1000000;    // in a repetition
const size_t kWarmUp = 16;           // untimed calls before them
const size_t kReadBack = 16;         // keys read back after the writes of a repetition

// The exports called, looked up by name.
struct Exports {
  void (*open)(const wchar_t*, const wchar_t*, const int);
  void (*close)();
  void (*section)(const wchar_t*);
  void (*setInt)(const wchar_t*, const int);
  int (*getInt)(const wchar_t*);
  int (*keys)(const wchar_t*);
  wchar_t* (*getString)(const wchar_t*);
  void (*setDoubles)(const wchar_t*, double* const, const U64, const int);
  void (*setDoubles2)(const wchar_t*, double* const, const U64, const U64, const int);
  void (*setDoubles3)(const wchar_t*, double* const, const U64, const U64, const U64, const int);
};
Exports dll;

std::vector<std::wstring> sectionNames, keyNames;  // S0, S1, ... and key0, key1, ...

[[noreturn]] __attribute__((format(gnu_printf, 1, 2))) void Fail(const char* format, ...) {
  std::printf("scale_bench: CHECK FAILED: ");
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  std::fflush(stdout);
  ExitProcess(1);
}

std::wstring FilePath(const std::wstring& file) { return TestSupport::FilesFolder() + file; }

// --- Timing -------------------------------------------------------------------------------------

double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  const size_t n = figures.size();
  return n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
}

// The median of the figures of up to kRepeats calls of `repeat`, one repetition each; no call begins
// once they have taken kCaseSeconds.
template <class Repeat>
double MedianOfRepeats(Repeat&& repeat) {
  const Clock::time_point start = Clock::now();
  std::vector<double> figures;
  do figures.push_back(repeat());
  while (static_cast<int>(figures.size()) < kRepeats && Seconds(start) < kCaseSeconds);
  return Median(figures);
}

struct Timed {
  double perCall;  // seconds
  size_t calls;    // made, the untimed ones included
};

// call(0), call(1), ...: kWarmUp untimed, then timed ones until `calls` in all or kRepeatSeconds,
// whichever comes first (the clock is read every 8 calls).
template <class Call>
Timed TimeCalls(size_t calls, Call&& call) {
  size_t i = 0;
  for (; i < std::min(kWarmUp, calls / 2); ++i) call(i);
  const size_t untimed = i;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    for (const size_t end = std::min(calls, i + 8); i < end; ++i) call(i);
    elapsed = Seconds(start);
  } while (i < calls && elapsed < kRepeatSeconds);
  return {elapsed / static_cast<double>(i - untimed), i};
}

// --- Documents of int keys ------------------------------------------------------------------------

// A step through n places, prime to n and about 0.618 n long: n steps visit each place once, and
// consecutive ones lie far apart.
size_t Step(size_t n) {
  size_t step = std::max<size_t>(1, n * 618 / 1000);
  while (std::gcd(step, n) != 1) ++step;
  return step;
}

// The keys of `sections` sections of `perSection` keys in an order spread over them, in passes over
// every key: the sections one after another in steps of Step(sections), the keys of each in steps of
// Step(perSection).
class Spread {
 public:
  struct Visit {
    size_t section, key, index, pass;  // index: section * perSection + key
    bool opensSection;                 // the first visit in its section
  };
  Spread(size_t sections, size_t perSection)
      : sections_(sections), perSection_(perSection), sectionStep_(Step(sections)), keyStep_(Step(perSection)) {}
  size_t Keys() const { return sections_ * perSection_; }
  Visit At(size_t i) const {
    const size_t inPass = i % Keys(), s = inPass / perSection_, k = inPass % perSection_;
    Visit v;
    v.section = s * sectionStep_ % sections_;
    v.key = k * keyStep_ % perSection_;
    v.index = v.section * perSection_ + v.key;
    v.pass = i / Keys();
    v.opensSection = k == 0;
    return v;
  }

 private:
  size_t sections_, perSection_, sectionStep_, keyStep_;
};

// A document of int keys: its file in the files folder and the values it holds.
struct KeyDocument {
  std::wstring file;
  size_t sections, perSection;
  std::vector<int> start;   // the values of the file as written
  std::string bytes;        // the file as written
  std::vector<int> values;  // the values the open document should hold
};

KeyDocument NewKeyDocument(const wchar_t* file, size_t sections, size_t perSection) {
  KeyDocument doc{file, sections, perSection, std::vector<int>(sections * perSection), {}, {}};
  for (size_t i = 0; i < doc.start.size(); ++i) doc.start[i] = BenchDocuments::ShortValue(i);
  doc.bytes = BenchDocuments::FileBytes(BenchDocuments::KeyText(perSection, doc.start), 1);
  return doc;
}

// Writes the document's file anew and opens it.
void OpenFresh(KeyDocument& doc) {
  doc.values = doc.start;
  TestSupport::WriteBytes(FilePath(doc.file), doc.bytes);
  dll.open(doc.file.c_str(), L"[]", 1);
}

const wchar_t* OpenSectionOf(const Spread::Visit& v) {
  if (v.opensSection) dll.section(sectionNames[v.section].c_str());
  return keyNames[v.key].c_str();
}

// Writes 100000 + index (even passes) or 200000 + index (odd ones) over the visited key's six digits.
void SameLengthWrite(KeyDocument& doc, const Spread::Visit& v) {
  const int value = (v.pass % 2 ? 200000 : 100000) + static_cast<int>(v.index);
  dll.setInt(OpenSectionOf(v), value);
  doc.values[v.index] = value;
}

// Reads the key of visits [from, to) of `spread` back through the DLL.
void ReadBack(const KeyDocument& doc, const Spread& spread, size_t from, size_t to, const char* what) {
  for (size_t i = from; i < to; ++i) {
    const Spread::Visit v = spread.At(i);
    dll.section(sectionNames[v.section].c_str());
    const int got = dll.getInt(keyNames[v.key].c_str());
    if (got != doc.values[v.index])
      Fail("%s: key%zu of S%zu reads back %d, written %d", what, v.key, v.section, got, doc.values[v.index]);
  }
}

// Closes the document and compares its file with the text of the values it should hold.
void CloseAndCompare(const KeyDocument& doc, const char* what) {
  dll.close();
  if (TestSupport::ReadBytes(FilePath(doc.file)) !=
      BenchDocuments::FileBytes(BenchDocuments::KeyText(doc.perSection, doc.values), 1))
    Fail("%s: the file Close wrote is not the document's text", what);
}

// Row 1: same-length writes over the whole document, in passes.
double SameLengthWrites(KeyDocument& doc) {
  const Spread spread(doc.sections, doc.perSection);
  return MedianOfRepeats([&] {
    OpenFresh(doc);
    const Timed t = TimeCalls(kMaxCalls, [&](size_t i) { SameLengthWrite(doc, spread.At(i)); });
    ReadBack(doc, spread, t.calls - std::min(t.calls, kReadBack), t.calls, "same-length writes");
    CloseAndCompare(doc, "same-length writes");
    return t.perCall;
  });
}

// Row 2: in the first tenth of the sections, each key once gets 1000000 + index, one digit more
// than it held.
double LengtheningWrites(KeyDocument& doc) {
  const Spread spread(doc.sections / 10, doc.perSection);
  return MedianOfRepeats([&] {
    OpenFresh(doc);
    const Timed t = TimeCalls(spread.Keys(), [&](size_t i) {
      const Spread::Visit v = spread.At(i);
      const int value = 1000000 + static_cast<int>(v.index);
      dll.setInt(OpenSectionOf(v), value);
      doc.values[v.index] = value;
    });
    ReadBack(doc, spread, t.calls - std::min(t.calls, kReadBack), t.calls, "lengthening writes");
    CloseAndCompare(doc, "lengthening writes");
    return t.perCall;
  });
}

// Row 2's base: one move of the whole text by one character, a character inserted near the start
// of a copy of the text with its room reserved; each insert timed alone, the median of up to 1001
// or kRepeatSeconds.
double OneMove(const std::wstring& text) {
  const size_t kMoves = 1001;
  std::wstring moved = text;
  moved.reserve(text.size() + kMoves);
  std::vector<double> times;
  const Clock::time_point start = Clock::now();
  while (times.size() < kMoves && Seconds(start) < kRepeatSeconds) {
    const Clock::time_point t = Clock::now();
    moved.insert(moved.begin() + 16, L'=');
    times.push_back(Seconds(t));
  }
  return Median(times);
}

// Row 3: reads over the whole document, in passes, each compared with the value the key holds.
double Reads(KeyDocument& doc) {
  const Spread spread(doc.sections, doc.perSection);
  return MedianOfRepeats([&] {
    OpenFresh(doc);
    size_t wrong = 0;
    const Timed t = TimeCalls(kMaxCalls, [&](size_t i) {
      const Spread::Visit v = spread.At(i);
      wrong += dll.getInt(OpenSectionOf(v)) != doc.values[v.index];
    });
    if (wrong) Fail("reads: %zu of %zu keys read a value they do not hold", wrong, t.calls);
    CloseAndCompare(doc, "reads");
    return t.perCall;
  });
}

// Row 6: call 2j writes the key of visit j as row 1 does; call 2j + 1 reads the key half a section
// away from it and compares it with the value that key holds.
double Alternating(KeyDocument& doc) {
  const Spread spread(doc.sections, doc.perSection);
  return MedianOfRepeats([&] {
    OpenFresh(doc);
    size_t wrong = 0;
    const Timed t = TimeCalls(kMaxCalls, [&](size_t i) {
      const Spread::Visit v = spread.At(i / 2);
      if (i % 2 == 0) {
        SameLengthWrite(doc, v);
      } else {
        const size_t key = (v.key + doc.perSection / 2) % doc.perSection;
        wrong += dll.getInt(keyNames[key].c_str()) != doc.values[v.section * doc.perSection + key];
      }
    });
    if (wrong) Fail("alternating: %zu of %zu keys read a value they do not hold", wrong, t.calls / 2);
    const size_t written = (t.calls + 1) / 2;
    ReadBack(doc, spread, written - std::min(written, kReadBack), written, "alternating");
    CloseAndCompare(doc, "alternating");
    return t.perCall;
  });
}

// Row 4: ScrivoOpenW of a new file, then each section of 100 opened and its keys written, timed
// together; then the key count and every value are checked through the DLL and the document closed.
double MakeFromEmpty(size_t keys) {
  const size_t perSection = 100;
  const std::wstring file = L"made.ini";
  return MedianOfRepeats([&] {
    DeleteFileW(FilePath(file).c_str());
    const Clock::time_point start = Clock::now();
    dll.open(file.c_str(), L"[]", 1);
    for (size_t i = 0; i < keys; ++i) {
      if (i % perSection == 0) dll.section(sectionNames[i / perSection].c_str());
      dll.setInt(keyNames[i % perSection].c_str(), BenchDocuments::ShortValue(i));
    }
    const double seconds = Seconds(start);
    const int counted = dll.keys(L"");
    if (counted != static_cast<int>(keys)) Fail("make: the document holds %d keys, made %zu", counted, keys);
    for (size_t i = 0; i < keys; ++i) {
      if (i % perSection == 0) dll.section(sectionNames[i / perSection].c_str());
      const int got = dll.getInt(keyNames[i % perSection].c_str());
      if (got != BenchDocuments::ShortValue(i))
        Fail("make: key%zu of S%zu reads %d, written %d", i % perSection, i / perSection, got,
             BenchDocuments::ShortValue(i));
    }
    dll.close();
    return seconds;
  });
}

// --- Arrays of doubles ----------------------------------------------------------------------------

const size_t kDoubles = 1000000;

// Values with 2 decimals: k / 100 for k in [-10^6, 10^6].
std::vector<double> Doubles() {
  std::mt19937 random(5);
  std::vector<double> values(kDoubles);
  for (double& v : values) v = (static_cast<int>(random() % 2000001) - 1000000) / 100.0;
  return values;
}

// The values formatted alone with std::to_chars (fixed, 2 decimals) into `out`, joined with ','.
size_t Format(const std::vector<double>& values, std::vector<char>& out) {
  char* p = out.data();
  char* const end = out.data() + out.size();
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) *p++ = ',';
    p = std::to_chars(p, end, values[i], std::chars_format::fixed, 2).ptr;
  }
  return static_cast<size_t>(p - out.data());
}

// The one-dimensional value text as rows of `items` joined with ';', planes of `rows` rows with '|'.
std::string Shaped(std::string text, size_t items, size_t rows) {
  size_t n = 0;
  for (char& c : text)
    if (c == ',' && ++n % items == 0) c = n % (items * rows) == 0 ? '|' : ';';
  return text;
}

// Writes the values to key Values of section Data in a new document with `write`, timed alone;
// compares the key's text with `expected` and closes the document.
template <class Write>
double ArrayWrite(const char* what, const std::string& expected, Write&& write) {
  const std::wstring file = L"array.ini";
  return MedianOfRepeats([&] {
    DeleteFileW(FilePath(file).c_str());
    dll.open(file.c_str(), L"[]", 1);
    dll.section(L"Data");
    const Clock::time_point start = Clock::now();
    write();
    const double seconds = Seconds(start);
    const wchar_t* got = dll.getString(L"Values");
    size_t i = 0;
    while (i < expected.size() && got[i] == static_cast<wchar_t>(expected[i])) ++i;
    if (i < expected.size() || got[i]) Fail("%s: the key's text differs from character %zu on", what, i);
    dll.close();
    return seconds;
  });
}

// --- The table ------------------------------------------------------------------------------------

std::string Figure(double value, const char* unit = "") {
  char text[64];
  std::snprintf(text, sizeof text,
                value < 10     ? "%.3f%s"
                : value < 100  ? "%.2f%s"
                : value < 1000 ? "%.1f%s"
                               : "%.0f%s",
                value, unit);
  return text;
}

// One row: the base figure, the compared one (seconds, shown times `scale` in `unit`), their ratio
// and its target.
void Row(const std::string& work, double scale, const char* unit, double base, double figure, double target) {
  const double ratio = figure / base;
  std::printf("| %s | %s | %s | %s | <= %g | %s |\n", work.c_str(), Figure(base * scale, unit).c_str(),
              Figure(figure * scale, unit).c_str(), Figure(ratio).c_str(), target, ratio <= target ? "ok" : "MISSED");
  std::fflush(stdout);
}

}  // namespace

int main() {
  if (!TestSupport::RunsAsTerminal()) return TestSupport::RunInTerminalFolder();
  const HMODULE module = TerminalCalls::Load();
  auto bind = [&](auto& function, const char* name) {
    function = TerminalCalls::Export<std::remove_reference_t<decltype(function)>>(module, name);
  };
  bind(dll.open, "ScrivoOpenW");
  bind(dll.close, "ScrivoClose");
  bind(dll.section, "ScrivoSectionOpenW");
  bind(dll.setInt, "ScrivoSetKeyIntW");
  bind(dll.getInt, "ScrivoGetKeyIntW");
  bind(dll.keys, "ScrivoKeysW");
  bind(dll.getString, "ScrivoGetKeyStringW");
  bind(dll.setDoubles, "ScrivoSetKeyDoubleArrayW");
  bind(dll.setDoubles2, "ScrivoSetKeyDoubleArray2W");
  bind(dll.setDoubles3, "ScrivoSetKeyDoubleArray3W");
  for (size_t s = 0; s < 1000; ++s) sectionNames.push_back(L"S" + std::to_wstring(s));
  for (size_t k = 0; k < 100000; ++k) keyNames.push_back(L"key" + std::to_wstring(k));

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::printf("scale_bench: %lu logical processors; short key lines (key7=104007)\n",
              static_cast<unsigned long>(info.dwNumberOfProcessors));
  std::printf("| work | small / base | big | ratio | target | |\n|---|---|---|---|---|---|\n");
  std::fflush(stdout);

  KeyDocument small = NewKeyDocument(L"small.ini", 10, 100);       // 1,000 keys
  KeyDocument big = NewKeyDocument(L"big.ini", 1000, 100);         // 100,000 keys
  KeyDocument oneSection = NewKeyDocument(L"one.ini", 1, 100000);  // 100,000 keys
  KeyDocument wide = NewKeyDocument(L"wide.ini", 10, 10000);       // 100,000 keys

  const double writeSmall = SameLengthWrites(small), writeBig = SameLengthWrites(big);
  Row("same-length int write, per key: 1,000 keys / 100,000 keys (sections of 100)", 1e6, " us", writeSmall, writeBig,
      3);
  const std::wstring bigText = BenchDocuments::KeyText(big.perSection, big.start);
  const double move = OneMove(bigText), lengthen = LengtheningWrites(big);
  Row("lengthening int write in 100,000 keys, per key: one move of the text (" + std::to_string(bigText.size()) +
          " chars) / the write",
      1e6, " us", move, lengthen, 3);
  const double readSmall = Reads(big), readBig = Reads(oneSection);
  Row("int read, per key: 100,000 keys in sections of 100 / in one section", 1e6, " us", readSmall, readBig, 3);
  const double make10 = MakeFromEmpty(10000), make30 = MakeFromEmpty(30000);
  Row("make from empty (sections of 100): 10,000 keys / 30,000 keys", 1e3, " ms", make10, make30, 3.5);

  std::vector<double> values = Doubles();
  std::vector<char> buffer(kDoubles * 12);
  const double format = MedianOfRepeats([&] {
    const Clock::time_point start = Clock::now();
    Format(values, buffer);
    return Seconds(start);
  });
  const std::string text(buffer.data(), Format(values, buffer));
  const double one =
      ArrayWrite("ScrivoSetKeyDoubleArrayW", text, [&] { dll.setDoubles(L"Values", values.data(), kDoubles, 2); });
  const double two = ArrayWrite("ScrivoSetKeyDoubleArray2W", Shaped(text, 1000, 1000),
                                [&] { dll.setDoubles2(L"Values", values.data(), 1000, 1000, 2); });
  const double three = ArrayWrite("ScrivoSetKeyDoubleArray3W", Shaped(text, 100, 100),
                                  [&] { dll.setDoubles3(L"Values", values.data(), 100, 100, 100, 2); });
  Row("1,000,000 doubles, 2 decimals, to one key: ...ArrayW / ...Array2W (1000 x 1000)", 1e3, " ms", one, two, 1.3);
  Row("1,000,000 doubles, 2 decimals, to one key: ...ArrayW / ...Array3W (100 x 100 x 100)", 1e3, " ms", one, three,
      1.3);
  Row("1,000,000 doubles, 2 decimals: std::to_chars alone into one buffer / ...ArrayW", 1e3, " ms", format, one, 1.5);

  const double alternateSmall = Alternating(small), alternateBig = Alternating(wide);
  Row("write and read alternating, per call: 1,000 keys in sections of 100 / 100,000 keys in sections of 10,000", 1e6,
      " us", alternateSmall, alternateBig, 3);
  return 0;
}
