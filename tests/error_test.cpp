// Error reports: signature texts, the composer, descriptions and the message box.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "support/BoxCapture.h"
#include "support/Reports.h"
#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.Module.h"

using TestSupport::Thrown;
using Utils::Error::ComposeW;
using Utils::Error::DescriptionW;
using Utils::Error::InternetW;
using Utils::Error::ReportW;
using Utils::Error::SystemW;

namespace {

const std::wstring kLocation = L"\r\nFile: \"utils/Utils.Sample.h\"\r\nLine: 42\r\n";

// Each row pairs a compiler pretty-function text with the report form SignatureA must give. It
// inserts __cdecl before the qualified name and writes an empty parameter list as (void). It drops
// virtual and static and substitutes template parameters from the "[with ...]" clause before
// dropping it. It shortens long integer spellings and joins rewritten parameters without a space.
// For example, "TCount ... [with ... TCount = int ...]" comes back as "int __cdecl ...", with long
// long unsigned int written as unsigned __int64.
TEST(Signature, RewritesCompilerSignaturesIntoReportForm) {
  struct Row {
    const char* pretty;
    const char* expected;
  };
  const Row rows[] = {
      {"void Utils::Sync::CriticalSection::Init(DWORD)", "void __cdecl Utils::Sync::CriticalSection::Init(DWORD)"},
      {"Utils::Sync::Mutex::Mutex()", "__cdecl Utils::Sync::Mutex::Mutex(void)"},
      {"virtual Utils::Sync::Mutex::~Mutex()", "__cdecl Utils::Sync::Mutex::~Mutex(void)"},
      {"static int Utils::Sync::CS::S()", "int __cdecl Utils::Sync::CS::S(void)"},
      {"bool Utils::X::operator[](size_t) const", "bool __cdecl Utils::X::operator[](size_t) const"},
      {"bool Utils::X::operator()()", "bool __cdecl Utils::X::operator()(void)"},
      {"bool Utils::X::operator<(const Utils::X&) const", "bool __cdecl Utils::X::operator<(const Utils::X&) const"},
      {"Utils::X::operator bool() const", "__cdecl Utils::X::operator bool(void) const"},
      {"HINSTANCE__* Utils::Module::Increment(const std::wstring&)",
       "HINSTANCE__* __cdecl Utils::Module::Increment(const std::wstring&)"},
      {"TCount Utils::Checking::CountDirect(const std::wstring&, TTotal, TStart, TCount) [with TTotal = long long "
       "unsigned int; TStart = long unsigned int; TCount = int; std::wstring = std::__cxx11::basic_string<wchar_t>]",
       "int __cdecl Utils::Checking::CountDirect(const std::wstring&,unsigned __int64,unsigned long,int)"},
      {"long long unsigned int Utils::Array::Base<T, N>::GetIndex(const std::vector<long long unsigned int>&, "
       "const std::vector<long long unsigned int>&) const [with T = double; long long unsigned int N = 2]",
       "unsigned __int64 __cdecl Utils::Array::Base<double,2>::GetIndex(const std::vector<unsigned __int64>&,"
       "const std::vector<unsigned __int64>&) const"},
      {"static Utils::Smart::Pointer<T> Utils::Smart::Pointer<T>::Instance() [with T = MT::TAV_RIN<0>]",
       "Utils::Smart::Pointer<MT::TAV_RIN<0>> __cdecl Utils::Smart::Pointer<MT::TAV_RIN<0>>::Instance(void)"},
      {"short int Utils::F(short unsigned int, long int, long long int)",
       "short __cdecl Utils::F(unsigned short,long,__int64)"},
      {"int ScrivoCloseW()", "int __cdecl ScrivoCloseW(void)"},
  };
  // The pretty text is streamed on failure so a failing row names itself among the fourteen.
  for (const Row& row : rows) EXPECT_EQ(Utils::Error::SignatureA(row.pretty), row.expected) << row.pretty;
}

// Holder takes a live SCRIVO_SIGNATURE inside a member of a class template. The expected text has
// the argument inline as Holder<unsigned __int64>, the anonymous namespace as {anonymous}, and no
// "[with" clause.
template <typename T>
struct Holder {
  std::wstring Signature() const { return SCRIVO_SIGNATURE; }
};

TEST(Signature, LiveTemplateMethodHasArgumentsInlineAndNoWithClause) {
  EXPECT_EQ(Holder<unsigned long long>().Signature(),
            L"std::wstring __cdecl {anonymous}::Holder<unsigned __int64>::Signature(void) const");
}

// The line number in the block is built by number conversion, so NumToStrA is also checked on a
// negative value and on zero.
TEST(Location, IsTheBlockTheComposerLooksFor) {
  EXPECT_EQ(Utils::Error::Location("utils/Utils.Sample.h", 42), kLocation);
  EXPECT_EQ(Utils::NumToStrA<int>(-1234), "-1234");
  EXPECT_EQ(Utils::NumToStrA<int>(0), "0");
}

// The composer over signatures x markers x location block; the tails for description and
// message are checked on every row.
TEST(Composer, HeadingsMarkersAndSuffixTable) {
  const std::wstring free = L"void __cdecl Utils::Free(int)";
  const std::wstring method = L"bool __cdecl Utils::X::Method(void) const";
  const std::wstring op = L"char &__cdecl Utils::X::operator[](unsigned __int64)";
  const std::wstring named = L"Utils::Error::InternetW";
  const std::wstring namedCall = L"Utils::X::Named()";
  // Headings the composer picks from markers: method by default, function for [f], a detection
  // form for [d], a warning form for [w] and an operator form for [o] or (o), combined as in HDF,
  // HDO, HWF and HWO.
  const std::wstring HM = L"Ошибка в методе \"", HF = L"Ошибка в функции \"",
                     HDF = L"Обнаружена ошибка функцией \"", HDM = L"Обнаружена ошибка методом \"",
                     HWM = L"Предупреждение метода \"", HWF = L"Предупреждение функции \"",
                     HO = L"Ошибка в операторе \"", HDO = L"Обнаружена ошибка оператором \"",
                     HWO = L"Предупреждение оператора \"";
  // Square-bracket markers are removed from the rendered signature, while (o) or (O) stays in it.
  // Upper-case markers act like lower-case ones, as the [F][D] row shows. A name with no
  // parentheses, such as named, gets "()" added. A name ending in "()" with no return type, such
  // as namedCall, takes function headings even with no [f].
  struct Row {
    std::wstring signature, markers, heading, rendered;  // rendered: signature part before the location
  };
  const std::vector<Row> rows = {
      {free, L"", HM, free + L"\"!"},
      {free, L"[f]", HF, free + L"\"!"},
      {free, L"[f][d]", HDF, free + L"\"!"},
      {free, L"[F][D]", HDF, free + L"\"!"},
      {free, L"[d]", HDM, free + L"\"!"},
      {free, L"[w]", HWM, free + L"\"!"},
      {free, L"(o)", HO, free + L"(o)\"!"},
      {method, L"", HM, method + L"\"!"},
      {method, L"[f]", HF, method + L"\"!"},
      {method, L"[f][d]", HDF, method + L"\"!"},
      {method, L"[d]", HDM, method + L"\"!"},
      {method, L"[w]", HWM, method + L"\"!"},
      {method, L"(o)", HO, method + L"(o)\"!"},
      {op, L"", HM, op + L"\"!"},
      {op, L"[f]", HF, op + L"\"!"},
      {op, L"[f][d]", HDF, op + L"\"!"},
      {op, L"[d]", HDM, op + L"\"!"},
      {op, L"[w]", HWM, op + L"\"!"},
      {op, L"[o]", HO, op + L"\"!"},
      {op, L"(o)", HO, op + L"(o)\"!"},
      {op, L"[d](o)", HDO, op + L"(o)\"!"},
      {op, L"[W](O)", HWO, op + L"(O)\"!"},
      {op, L"[F][W]", HWF, op + L"\"!"},
      {named, L"", HM, named + L"()\"!"},
      {named, L"[f]", HF, named + L"()\"!"},
      {named, L"[f][d]", HDF, named + L"()\"!"},
      {named, L"[d]", HDM, named + L"()\"!"},
      {named, L"[w]", HWM, named + L"()\"!"},
      {named, L"(o)", HO, named + L"(o)\"!"},
      {namedCall, L"", HF, namedCall + L"\"!"},
      {namedCall, L"[f]", HF, namedCall + L"\"!"},
      {namedCall, L"[f][d]", HDF, namedCall + L"\"!"},
      {namedCall, L"[d]", HDF, namedCall + L"\"!"},
      {namedCall, L"[w]", HWF, namedCall + L"\"!"},
      {namedCall, L"(o)", HF, namedCall + L"(o)\"!"},
  };
  const std::wstring message = L"Сообщение.";
  // InternetW(12002) is the table description that ReportW<long> must append after the heading and
  // location for code 12002.
  const std::wstring description = InternetW(12002);
  for (const Row& row : rows) {
    // Each row runs with and without the location block, so the markers must be found whether or
    // not the block follows them.
    for (bool withLocation : {false, true}) {
      const std::wstring signature = row.signature + row.markers + (withLocation ? kLocation : L"");
      const std::wstring head = row.heading + row.rendered + (withLocation ? kLocation : L"");
      SCOPED_TRACE(signature);
      // With a false flag there is no description. A message adds "\n", the message and "\n", and
      // an empty message adds nothing. The table description ends in a blank line, so with code
      // 12002 the message follows it with no leading "\n". ComposeW and _ReportW are held to the
      // same texts as ReportW.
      EXPECT_EQ(ReportW<bool>(signature, L"", false), head);
      EXPECT_EQ(ReportW<bool>(signature, message, false), head + L"\n" + message + L"\n");
      EXPECT_EQ(ReportW<long>(signature, L"", 12002), head + description);
      EXPECT_EQ(ReportW<long>(signature, message, 12002), head + description + message + L"\n");
      EXPECT_EQ(ComposeW<bool>(signature, message, false), head + L"\n" + message + L"\n");
      EXPECT_EQ(Utils::Error::_ReportW<long>(signature, message, 12002), head + description + message + L"\n");
    }
  }
}

TEST(Composer, FreeFunctionThatDetectsReadsAsDocumented) {
  // One full report is spelled out: the detection heading from [f][d], the signature without
  // markers, the location block, then "\n", the message and "\n".
  const std::wstring report = ReportW<bool>(L"void __cdecl Utils::Free(int)[f][d]" + kLocation, L"M", false);
  EXPECT_EQ(report, L"Обнаружена ошибка функцией \"void __cdecl Utils::Free(int)\"!\r\nFile: "
                    L"\"utils/Utils.Sample.h\"\r\nLine: 42\r\n\nM\n");
}

TEST(Composer, EmptyMessageAndDescriptionEndWithTheLocationBlock) {
  // With neither message nor description, the report ends with the location block's "\r\n" and
  // nothing after it.
  const std::wstring report = ReportW<bool>(L"void __cdecl Utils::X::M(void)" + kLocation, L"", false);
  EXPECT_TRUE(TestSupport::EndsWith(report, L"\r\n")) << report;
  EXPECT_EQ(report, L"Ошибка в методе \"void __cdecl Utils::X::M(void)\"!" + kLocation);
}

// Throw sites in a method and in a free function, through the shared macro.
namespace Sites {
// Both lines are recorded as __LINE__ + 1, the line of the throw just below. The assignment must
// run before the throw, so the expected report can include the line without hard-coding it.
int methodLine = 0;
int functionLine = 0;
struct Thing {
  void Fail() const {
    methodLine = __LINE__ + 1;
    // An empty marker string gives the method heading. The "[f]" at the function's throw gives the
    // function heading.
    SCRIVO_THROW(L"", L"Метод упал.", false);
  }
};
void Fail(int) {
  functionLine = __LINE__ + 1;
  SCRIVO_THROW(L"[f]", L"Функция упала.", false);
}
}  // namespace Sites

TEST(ThrowSite, MethodGetsMethodHeadingAndFunctionGetsFunctionHeading) {
  // Each lambda must throw. The reports are then compared in full, including this file's path and
  // the recorded line.
  const std::wstring method = Thrown([] { Sites::Thing().Fail(); });
  const std::wstring function = Thrown([] { Sites::Fail(1); });
  EXPECT_EQ(method,
            L"Ошибка в методе \"void __cdecl {anonymous}::Sites::Thing::Fail(void) const\"!\r\nFile: "
            L"\"tests/error_test.cpp\"\r\nLine: " +
                std::to_wstring(Sites::methodLine) + L"\r\n\nМетод упал.\n");
  EXPECT_EQ(function,
            L"Ошибка в функции \"void __cdecl {anonymous}::Sites::Fail(int)\"!\r\nFile: "
            L"\"tests/error_test.cpp\"\r\nLine: " +
                std::to_wstring(Sites::functionLine) + L"\r\n\nФункция упала.\n");
}

TEST(ThrowSite, NamedSiteUsesTheHandWrittenName) {
  // The hand-written name replaces the compiler signature. It ends in "()" and has no return type,
  // so the function heading is expected with empty markers, as in the namedCall rows of the
  // composer table.
  const std::wstring text = Thrown([] { SCRIVO_THROW_NAMED(L"Utils::X::Named()", L"", L"m", false); });
  EXPECT_TRUE(
      TestSupport::StartsWith(text, L"Ошибка в функции \"Utils::X::Named()\"!\r\nFile: \"tests/error_test.cpp\""))
      << text;
}

// The failed call's code is described even though building the texts converts code pages.
TEST(ThrowSite, ReportDescribesTheFailedCallsCodeNotZero) {
  const std::wstring text = Thrown([] {
    // The last error is cleared first, so the nonzero code checked below can only come from
    // CreateFileW.
    SetLastError(0);
    HANDLE h = CreateFileW(L"Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_EQ(h, INVALID_HANDLE_VALUE);
    const DWORD code = GetLastError();
    ASSERT_NE(code, 0u);
    // The message is built through ToUnicode, and the flag true asks for the last error to be
    // described. The expectation below needs the conversion to leave CreateFileW's code in place.
    SCRIVO_THROW(L"[f]", Utils::CodingStr::ToUnicode(std::string("Файл")) + L" не открыт.", true);
  });
  // Codes without an internet table row are described in the system form, with "\n" breaks rather
  // than the "\r\n" of the InternetW rows.
  const std::wstring expected = L"\nLast Error: " + std::to_wstring(ERROR_PATH_NOT_FOUND) + L".\n";
  EXPECT_TRUE(TestSupport::Has(text, expected)) << text;
  EXPECT_FALSE(TestSupport::Has(text, L"Last Error: 0.")) << text;
}

TEST(ThrowSite, CoreFunctionReportsItsSystemError) {
  // Loading a module that does not exist must throw a function-headed report from
  // Utils.Module.cpp. The test checks only its start, the module message at the end and the
  // ERROR_MOD_NOT_FOUND description, since the line lives in that source.
  const std::wstring text = Thrown([] { Utils::Module::Increment(L"no-such-module-here.dll"); });
  EXPECT_TRUE(TestSupport::StartsWith(
      text,
      L"Ошибка в функции \"HINSTANCE__* __cdecl Utils::Module::Increment(const std::wstring&)\"!"
      L"\r\nFile: \"utils/Utils.Module.cpp\"\r\nLine: "))
      << text;
  const std::wstring tail = L"\nНе загружен модуль \"no-such-module-here.dll\".\n";
  EXPECT_TRUE(TestSupport::EndsWith(text, tail)) << text;
  EXPECT_TRUE(TestSupport::Has(text, L"\nLast Error: " + std::to_wstring(ERROR_MOD_NOT_FOUND) + L".\n")) << text;
}

// A Site and the place composed at once, taken on one line of one function.
struct Taken {
  // Both members are filled from one braced initializer on one line, so site.line is the line
  // written into place.
  Utils::Error::Site site;
  std::wstring place;
};

namespace Places {
// SCRIVO_WHERE and SCRIVO_PLACE share the function and the line, so Site::Text can be compared
// with the composed place exactly.
Taken Free(int, const char*) { return {SCRIVO_WHERE, SCRIVO_PLACE(L"")}; }

template <typename T, unsigned N>
struct Box {
  Taken Get(const std::vector<T>&) const { return {SCRIVO_WHERE, SCRIVO_PLACE(L"")}; }
  static Taken Make() { return {SCRIVO_WHERE, SCRIVO_PLACE(L"")}; }
};

struct Plain {
  Taken Run(unsigned long long, short) { return {SCRIVO_WHERE, SCRIVO_PLACE(L"")}; }
};
}  // namespace Places

// The Site initializer in the last-error test shows its three fields: signature text, file and
// line.
static_assert(std::is_trivially_copyable_v<Utils::Error::Site>, "a place costs a copy of three fields");

TEST(ThrowSite, SiteComposesThePlaceTheComposerGives) {
  struct Row {
    const char* name;
    Taken taken;
  };
  // The rows cover a free function, a method and a static method of class templates, and a plain
  // method. Each Taken is built once when the array is initialised.
  const Row rows[] = {
      {"free function", Places::Free(1, "")},
      {"method of a template", Places::Box<long long, 2>().Get({})},
      {"static method of a template", Places::Box<unsigned short, 3>::Make()},
      {"method", Places::Plain().Run(1, 2)},
  };
  for (const Row& row : rows) {
    // Site::Text must reproduce the place, and the place must end with this file's location block
    // at the line the Site recorded.
    EXPECT_EQ(row.taken.site.Text(), row.taken.place) << row.name;
    EXPECT_TRUE(TestSupport::EndsWith(row.taken.place, L"\r\nFile: \"tests/error_test.cpp\"\r\nLine: " +
                                                           std::to_wstring(row.taken.site.line) + L"\r\n"))
        << row.name;
  }
  // The template arguments appear inline as Box<__int64,2> and the return type keeps its
  // {anonymous}:: qualifier. SCRIVO_PLACE(L"") adds no markers, so "\r\n" follows the signature
  // directly.
  EXPECT_TRUE(TestSupport::StartsWith(
      rows[1].taken.place,
      L"{anonymous}::Taken __cdecl {anonymous}::Places::Box<__int64,2>::Get(const std::vector<__int64>&) const\r\n"))
      << rows[1].taken.place;
  EXPECT_TRUE(TestSupport::StartsWith(
      rows[3].taken.place, L"{anonymous}::Taken __cdecl {anonymous}::Places::Plain::Run(unsigned __int64,short)\r\n"))
      << rows[3].taken.place;
}

// Building the place and the report texts converts code pages, yet leaves the last error as found,
// so SCRIVO_REPORT describes the code of the failed call before it.
TEST(ThrowSite, TextBuildersLeaveTheLastErrorAsFound) {
  struct Row {
    const char* name;
    std::function<void()> build;
  };
  const Row rows[] = {
      {"SignatureW", [] { Utils::Error::SignatureW("void Utils::X::M()"); }},
      {"Location", [] { Utils::Error::Location("utils/Utils.Sample.h", 42); }},
      {"Place", [] { Utils::Error::Place("void Utils::X::M()", L"[d]", "utils/Utils.Sample.h", 42); }},
      {"PlaceNamed", [] { Utils::Error::PlaceNamed(L"Utils::X::M()", L"", "utils/Utils.Sample.h", 42); }},
      {"Site::Text", [] { Utils::Error::Site{"void Utils::X::M()", "utils/Utils.Sample.h", 42}.Text(); }},
      {"ReportW<bool>", [] { ReportW<bool>(L"Utils::F()" + kLocation, L"m", false); }},
      {"ReportW<long>", [] { ReportW<long>(L"Utils::F()" + kLocation, L"m", 5); }},
      {"_ReportW<bool>", [] { Utils::Error::_ReportW<bool>(L"Utils::F()" + kLocation, L"m", false); }},
      {"_ReportW<long>", [] { Utils::Error::_ReportW<long>(L"Utils::F()" + kLocation, L"m", 5); }},
  };
  // The last error is set again before each builder runs, so a change made by one row cannot be
  // hidden by another.
  for (const Row& row : rows) {
    SetLastError(ERROR_FILE_EXISTS);
    row.build();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << row.name;
  }
  SetLastError(ERROR_FILE_EXISTS);
  // SCRIVO_REPORT yields the text instead of throwing. With true it must describe the preset
  // ERROR_FILE_EXISTS in the system form.
  const std::wstring text = SCRIVO_REPORT(L"[f]", L"m", true);
  EXPECT_TRUE(TestSupport::Has(text, L"\nLast Error: " + std::to_wstring(ERROR_FILE_EXISTS) + L".\n")) << text;
}

TEST(Description, TableRowsExactly) {
  // A table row reads "\r\nLast Error: N.\r\n\r\n", then the English sentence, a blank line, the
  // Russian translation and "\r\n\r\n". DescriptionW<long> picks the same row for 12029.
  EXPECT_EQ(InternetW(12001),
            L"\r\nLast Error: 12001.\r\n\r\nNo more handles could be generated at this time.\r\n\r\nНевозможно "
            L"сгенерировать дополнительные дескрипторы.\r\n\r\n");
  EXPECT_EQ(InternetW(12002), L"\r\nLast Error: 12002.\r\n\r\nThe request has timed out.\r\n\r\nЗапрос просрочен.\r\n\r\n");
  EXPECT_EQ(InternetW(12029), L"\r\nLast Error: 12029.\r\n\r\nThe attempt to connect to the server failed.\r\n\r\nНе "
                              L"удалось подключиться к серверу.\r\n\r\n");
  EXPECT_EQ(DescriptionW<long>(12029), InternetW(12029));
}

// Characters in U+0400..U+04FF tell the Russian half of a row from the English one.
bool HasCyrillic(const std::wstring& s) {
  for (wchar_t c : s)
    if (c >= 0x0400 && c <= 0x04FF) return true;
  return false;
}

TEST(Description, EveryInternetRowIsPresentInTheRowLayout) {
  // The ranges list codes expected to have rows. 12035 and 12051 lie in the gaps and are checked
  // below to fall back to system text. 12003 is skipped because its row has empty sentences.
  const std::pair<long, long> ranges[] = {{12001, 12034}, {12036, 12050}, {12052, 12057},
                                          {12110, 12112}, {12130, 12138}, {12150, 12175}};
  std::vector<std::wstring> seen;
  for (const auto& range : ranges) {
    for (long code = range.first; code <= range.second; ++code) {
      if (code == 12003) continue;
      const std::wstring text = InternetW(code);
      const std::wstring head = L"\r\nLast Error: " + std::to_wstring(code) + L".\r\n\r\n";
      SCOPED_TRACE(code);
      ASSERT_TRUE(TestSupport::StartsWith(text, head)) << "no row";
      // This guarantees room for the head and the trailing four characters, so the substr length
      // below cannot underflow.
      ASSERT_GE(text.size(), head.size() + 4);
      ASSERT_TRUE(TestSupport::EndsWith(text, L"\r\n\r\n"));
      // For 12002 the body is "The request has timed out.\r\n\r\nЗапрос просрочен.", split at the
      // first blank-line pair.
      const std::wstring body = text.substr(head.size(), text.size() - head.size() - 4);
      const std::size_t split = body.find(L"\r\n\r\n");
      ASSERT_NE(split, std::wstring::npos);
      const std::wstring english = body.substr(0, split), russian = body.substr(split + 4);
      EXPECT_FALSE(english.empty());
      EXPECT_FALSE(HasCyrillic(english)) << "English sentence expected first";
      EXPECT_TRUE(HasCyrillic(russian)) << "Russian translation expected second";
      // The Russian half may hold no further blank-line pair, so every body has exactly one split.
      EXPECT_FALSE(TestSupport::Has(russian, L"\r\n\r\n"));
      // Each body is compared with all earlier ones, so no two codes may share a text.
      for (const std::wstring& other : seen) EXPECT_NE(other, body) << "two rows share a text";
      seen.push_back(body);
    }
  }
}

// This system's own message for a code (empty when it has none), as FormatMessageW gives it.
std::wstring SystemMessage(DWORD code) {
  wchar_t buffer[2048] = {};
  // FormatMessageW returns 0 when it yields no text, and the string is then empty. No flag to
  // ignore inserts is passed.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, buffer, 2048, nullptr);
  return std::wstring(buffer, length);
}

TEST(Description, CodesWithoutRowGetTheSystemText) {
  // 317: a message with inserts, which are not supplied, so the system gives no text for it.
  for (long code : {12035L, 12051L, 2L, 5L, 317L}) {
    const std::wstring text = DescriptionW<long>(code);
    const std::wstring head = L"\nLast Error: " + std::to_wstring(code) + L".\n";
    // A code without a row must match SystemW, which is "\nLast Error: N.\n", the system message
    // and "\n". For 317 the message is empty, leaving "\nLast Error: 317.\n\n".
    EXPECT_EQ(text, SystemW(static_cast<DWORD>(code)));
    EXPECT_EQ(text, head + SystemMessage(static_cast<DWORD>(code)) + L"\n");
    EXPECT_TRUE(TestSupport::StartsWith(text, head)) << code;
    EXPECT_EQ(text.back(), L'\n');
  }
  // Code 2 has a system message, so its text is longer than the bare form with an empty message.
  EXPECT_GT(SystemW(ERROR_FILE_NOT_FOUND).size(), std::wstring(L"\nLast Error: 2.\n\n").size());
  EXPECT_EQ(SystemW(ERROR_MR_MID_NOT_FOUND), L"\nLast Error: 317.\n\n");
}

TEST(Description, ServerResponseWithNothingToSay) {
  std::wstring text;
  // InternetW(12003) runs on a new thread. Its row has empty English and Russian parts, so only
  // the head and two "\r\n\r\n" pairs remain.
  std::thread([&] { text = InternetW(12003); }).join();
  EXPECT_EQ(text, L"\r\nLast Error: 12003.\r\n\r\n\r\n\r\n");
}

TEST(Description, FlagAndCodeForms) {
  // A false flag gives no description. True reads the last error and picks the internet table for
  // 12029. DescriptionW<long>(-1) also reads the last error and gives the system form for access
  // denied.
  EXPECT_EQ(DescriptionW<bool>(false), L"");
  SetLastError(12029);
  EXPECT_EQ(DescriptionW<bool>(true), InternetW(12029));
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(DescriptionW<long>(-1), SystemW(ERROR_ACCESS_DENIED));
  SetLastError(12002);
  // With the flag true and an empty message, InternetW(12002) follows the location block and the
  // report ends there.
  EXPECT_EQ(ReportW<bool>(L"Utils::F()" + kLocation, L"", true),
            L"Ошибка в функции \"Utils::F()\"!" + kLocation + InternetW(12002));
}

TEST(Box, CaptureRecordsAndReturnsAtOnce) {
  // While it exists, the capture records each MessageBoxTimeoutW call's text, caption, type and
  // timeout, and the call returns IDOK at once.
  TestSupport::BoxCapture boxes;
  EXPECT_EQ(Utils::MessageBoxTimeoutW(L"Текст", L"Scrivo.dll", 0x50010, 0), IDOK);
  // A call from another thread is also recorded in boxes.
  std::thread([] { Utils::MessageBoxTimeoutW(L"second", L"caption", 0x52040, 5000); }).join();
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes[0].text, L"Текст");
  EXPECT_EQ(boxes[0].caption, L"Scrivo.dll");
  EXPECT_EQ(boxes[0].type, 0x50010u);
  EXPECT_EQ(boxes[0].timeoutMs, 0u);
  EXPECT_EQ(boxes[1].caption, L"caption");
  EXPECT_EQ(boxes[1].timeoutMs, 5000u);
  {
    // The outer count goes from 2 to 3 with "outer again". So the call made while inner existed
    // went to inner alone, and outer records again once inner is gone.
    TestSupport::BoxCapture inner;
    Utils::MessageBoxTimeoutW(L"inner", L"c", 0, 1);
    EXPECT_EQ(inner.Count(), 1u);
  }
  Utils::MessageBoxTimeoutW(L"outer again", L"c", 0, 1);
  EXPECT_EQ(boxes.Count(), 3u);
  boxes.Clear();
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(Box, RealLookupCallsUser32) {
  // No capture is active, so the call goes to the real function. The test expects a nonzero result
  // with a 1 ms timeout.
  HMODULE user32 = LoadLibraryW(L"user32.dll");
  ASSERT_NE(user32, nullptr);
  // No display here: the box returns at once without showing anything.
  EXPECT_NE(Utils::MessageBoxTimeoutW(L"t", L"c", 0x52040, 1), 0);
  FreeLibrary(user32);
}

}  // namespace
