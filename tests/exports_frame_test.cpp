// The export frame and the document exports, called in this process.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "exports/Scrivo.h"
#include "exports/Tavrin.h"
#include "support/BoxCapture.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Module.h"

using TestSupport::BoxCapture;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::Wide;
using TestSupport::WriteBytes;

namespace {

// This is a linear search of the export table by name. An unknown name throws, so a misspelled
// name in a test fails loudly instead of producing a wrong head.
const Scrivo::Export& Row(const std::string& name) {
  for (const Scrivo::Export* row : Scrivo::Exports())
    if (name == row->sName) return *row;
  throw std::runtime_error("no row " + name);
}

// The head of an export's report box.
std::wstring Head(const std::string& name) {
  const Scrivo::Export& row = Row(name);
  return TestSupport::ExportHead(row.sSignature, row.nLine);
}

// Leaves the process-wide document closed, whatever a test left.
class Exports : public ::testing::Test {
 protected:
  // ScrivoClose with nothing open shows a failure box. The quiet capture swallows that box, so
  // closing here is fine whatever state the test left behind.
  void TearDown() override {
    BoxCapture quiet;
    ScrivoClose();
  }
  // Each test gets its own folder, and files are built as dir / name.
  TempDir dir;
};

}  // namespace

// Every row must have a unique report line and a unique name, start with "Scrivo", contain
// "__cdecl <name>(" and end with ')'.
TEST_F(Exports, TableRowsHaveTheirOwnLinesAndMatchingSignatures) {
  std::set<int> lines;
  std::set<std::string> names;
  for (const Scrivo::Export* row : Scrivo::Exports()) {
    const std::string name = row->sName;
    const std::string signature = row->sSignature;
    EXPECT_TRUE(lines.insert(row->nLine).second) << "line " << row->nLine << " used twice";
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(name.rfind("Scrivo", 0), 0u) << name;
    EXPECT_NE(signature.find("__cdecl " + name + "("), std::string::npos) << signature;
    EXPECT_EQ(signature.back(), ')') << signature;
    const char suffix = name.back();
    // The check excludes wchar_t because "wchar_t" contains "char". A signature with plain char
    // must end in A, one with wchar_t must end in W, and a signature with neither has no suffix
    // rule.
    if (signature.find("char") != std::string::npos && signature.find("wchar_t") == std::string::npos) {
      EXPECT_EQ(suffix, 'A') << name;
    }
    if (signature.find("wchar_t") != std::string::npos) {
      EXPECT_EQ(suffix, 'W') << name;
    }
  }
  EXPECT_GE(names.size(), 22u);
}

TEST_F(Exports, FailureShowsOneBoxHeadedByTheExport) {
  BoxCapture boxes;
  // This call has nothing to close, so it fails and shows exactly one box.
  ScrivoClose();  // nothing open
  ASSERT_EQ(boxes.Count(), 1u);
  const TestSupport::Box box = boxes[0];
  // This failure box type differs from the 0x52040 used for exceptions that are not reports.
  EXPECT_EQ(box.type, 0x50010u);
  EXPECT_EQ(box.timeoutMs, 0u);
  EXPECT_EQ(box.caption, ::ModuleName);
  // The text must begin with the export's head followed by "\n", carry the missing-handle message,
  // contain no "[f]" and end with "\n".
  EXPECT_EQ(box.text.rfind(Head("ScrivoClose") + L"\n", 0), 0u) << "box text";
  EXPECT_NE(box.text.find(L"Отсутствует системный дескриптор файла"), std::wstring::npos);
  EXPECT_EQ(box.text.find(L"[f]"), std::wstring::npos);
  EXPECT_EQ(box.text.back(), L'\n');
}

TEST_F(Exports, FailureValues) {
  BoxCapture boxes;
  EXPECT_EQ(ScrivoSize(), 0);
  EXPECT_EQ(ScrivoIsKeyW(L"k"), 0);
  EXPECT_EQ(ScrivoSectionByIndexA(0), nullptr);
  EXPECT_EQ(ScrivoSectionByIndexW(0), nullptr);
  // No file, no tag pair, and an empty registry gives an empty name that the store refuses.
  ASSERT_EQ(boxes.Count(), 4u);
  // One box per call, in the order the calls were made.
  EXPECT_EQ(boxes[0].text.rfind(Head("ScrivoSize"), 0), 0u);
  EXPECT_EQ(boxes[1].text.rfind(Head("ScrivoIsKeyW"), 0), 0u);
  EXPECT_EQ(boxes[2].text.rfind(Head("ScrivoSectionByIndexA"), 0), 0u);
  EXPECT_EQ(boxes[3].text.rfind(Head("ScrivoSectionByIndexW"), 0), 0u);
}

TEST_F(Exports, NullTextPointersAreReported) {
  BoxCapture boxes;
  ScrivoOpenW(L"x.ini", nullptr, 1);
  ScrivoOpenA(nullptr, nullptr, 1);
  EXPECT_EQ(ScrivoIsKeyA(nullptr), 0);
  EXPECT_EQ(ScrivoIsSectionW(nullptr), 0);
  EXPECT_EQ(ScrivoSectionsA(nullptr), 0);
  EXPECT_EQ(ScrivoKeysW(nullptr), 0);
  ScrivoSectionOpenA(nullptr);
  ASSERT_EQ(boxes.Count(), 7u);
  EXPECT_EQ(boxes[0].text.rfind(Head("ScrivoOpenW"), 0), 0u);
  EXPECT_NE(boxes[0].text.find(L"Нулевой указатель на текст в параметре 2."), std::wstring::npos);
  // The later parameter is taken first.
  EXPECT_NE(boxes[1].text.find(L"Нулевой указатель на текст в параметре 2."), std::wstring::npos);
  // The five remaining calls each have their text in parameter 1.
  for (size_t i = 2; i < boxes.Count(); ++i)
    EXPECT_NE(boxes[i].text.find(L"Нулевой указатель на текст в параметре 1."), std::wstring::npos) << i;
}

TEST_F(Exports, UnknownExceptionsUseTheInformationBoxWithTheLastError) {
  // This test-only row lets Scrivo::Call run directly. The lambda sets last error 5
  // (ERROR_ACCESS_DENIED) and throws std::length_error, which is not a wstring report. Call
  // returns 0, and the box names the last error and ends with the unknown-exception line.
  static const Scrivo::Export row("ScrivoTestOnly", "int __cdecl ScrivoTestOnly(void)", 4242);
  BoxCapture boxes;
  const int result = Scrivo::Call<int>(row, []() -> int {
    SetLastError(ERROR_ACCESS_DENIED);
    throw std::length_error("too long");
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes[0].type, 0x52040u);
  EXPECT_EQ(boxes[0].timeoutMs, 0u);
  const std::wstring text = boxes[0].text;
  EXPECT_EQ(text.rfind(L"Ошибка в функции \"int __cdecl ScrivoTestOnly(void)\"!\r\nFile: \"Tavrin\"\r\nLine: 4242\r\n", 0),
            0u);
  EXPECT_NE(text.find(L"Last Error: 5."), std::wstring::npos);
  // "\nUnknown exception!\n" is 1 + 18 + 1 = 20 characters, hence the last 20 characters of the
  // text.
  EXPECT_EQ(text.substr(text.size() - 20), L"\nUnknown exception!\n");
}

TEST(ExportResults, IntResultsKeepTheLow32Bits) {
  // Only the low 32 bits survive: 0x10000000A gives 10, 0xFFFFFFFF gives -1, and 0x180000000 gives
  // the int with bit pattern 0x80000000. A bool gives 1 or 0.
  EXPECT_EQ(Scrivo::Int(static_cast<unsigned __int64>(0x10000000Aull)), 10);
  EXPECT_EQ(Scrivo::Int(static_cast<unsigned __int64>(0xFFFFFFFFull)), -1);
  EXPECT_EQ(Scrivo::Int(static_cast<unsigned __int64>(0x180000000ull)), static_cast<int>(0x80000000u));
  EXPECT_EQ(Scrivo::Int(true), 1);
  EXPECT_EQ(Scrivo::Int(false), 0);
}

TEST_F(Exports, AnEmptyReportEndsWithTheLocationBlock) {
  static const Scrivo::Export row("ScrivoTestEmpty", "void __cdecl ScrivoTestEmpty(void)", 4243);
  BoxCapture boxes;
  // An empty wstring report leaves only the location block: the function line, File and Line.
  Scrivo::Call<void>(row, []() { throw std::wstring(); });
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes[0].type, 0x50010u);
  EXPECT_EQ(boxes[0].text, L"Ошибка в функции \"void __cdecl ScrivoTestEmpty(void)\"!\r\nFile: \"Tavrin\"\r\nLine: 4243\r\n");
}

namespace {
int ThrowingHook(const wchar_t*, const wchar_t*, UINT, DWORD) { throw std::wstring(L"no box"); }
}  // namespace

TEST_F(Exports, AFailingBoxDoesNotLeaveTheExport) {
  // With a hook that throws, showing the box itself fails. The exports must still return their
  // failure values, 0 and nullptr, and the earlier hook is put back at the end.
  Utils::MessageBoxHook before = Utils::SetMessageBoxHook(&ThrowingHook);
  ScrivoClose();
  EXPECT_EQ(ScrivoSize(), 0);
  EXPECT_EQ(ScrivoTextW(), nullptr) << "empty text";
  Utils::SetMessageBoxHook(before);
}

TEST_F(Exports, TextResultsOfBothWidthsAreValidAtOnce) {
  const std::wstring f = dir / L"t.ini";
  WriteBytes(f, Wide(L"[One]\r\na=1\r\n[End]\r\n[Two]\r\nb=2\r\n"));
  BoxCapture boxes;
  ScrivoOpenW(f.c_str(), L"[]", 1);
  // The A pointer, the W pointer and the section name pointers are kept and checked again after
  // later calls. A result of one width must not overwrite a result already handed out in another
  // width.
  char* a = ScrivoTextA();
  wchar_t* w = ScrivoTextW();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(a, "[One]\r\na=1\r\n[End]\r\n[Two]\r\nb=2\r\n");
  EXPECT_STREQ(w, L"[One]\r\na=1\r\n[End]\r\n[Two]\r\nb=2\r\n");
  wchar_t* name = ScrivoSectionByIndexW(1);
  EXPECT_STREQ(name, L"Two");
  EXPECT_STREQ(a, "[One]\r\na=1\r\n[End]\r\n[Two]\r\nb=2\r\n") << "another width leaves the A text";
  char* nameA = ScrivoSectionByIndexA(0);
  EXPECT_STREQ(nameA, "One");
  EXPECT_STREQ(name, L"Two");
  EXPECT_EQ(boxes.Count(), 0u);
  ScrivoClose();
}

// An ANSI text result holds what ToAnsi gives, or fails with ToAnsi's report: ASCII, characters
// the code page holds and lacks, a zero with a lacking character after it.
TEST_F(Exports, AnsiTextResultIsWhatToAnsiGives) {
  const std::wstring texts[] = {L"EURUSD", L"caf\u00E9 \u00A3", L"\u0416", L"x\u2264" L"5",
                                L"ab\u00E9\x65E5", std::wstring(L"ok\0\u2264", 4)};
  // The text or the report of a conversion.
  auto outcome = [](auto&& convert) {
    try {
      return std::make_pair(std::string(convert()), std::wstring());
    } catch (const std::wstring& report) {
      return std::make_pair(std::string(), report);
    }
  };
  int reports = 0;
  for (const std::wstring& text : texts) {
    const auto expected = outcome([&] { return Utils::CodingStr::ToAnsi(text); });
    EXPECT_EQ(outcome([&] { return Scrivo::Result<char>(text); }), expected) << TestSupport::Utf8(text);
    // This counts conversions that reported. At least one must report so that the failure path is
    // compared too.
    reports += expected.second.empty() ? 0 : 1;
  }
  EXPECT_GE(reports, 1) << "the code page lacks some of the characters";
}

TEST_F(Exports, NavigationAnswers) {
  const std::wstring f = dir / L"n.ini";
  WriteBytes(f, Wide(L"[Main]\r\nk=1\r\nkk=2\r\n[End]\r\n[Market]\r\nq=3\r\n[End]\r\n[XMa]\r\nMax=4\r\n"));
  BoxCapture boxes;
  ScrivoOpenW(f.c_str(), L"[]", 2);  // any non-zero flag means UTF-16LE
  EXPECT_EQ(ScrivoSectionsW(L""), 3);
  EXPECT_EQ(ScrivoSectionsA("Ma"), 2);
  EXPECT_EQ(ScrivoKeysW(L""), 4);
  EXPECT_EQ(ScrivoKeysA("Mai"), 2);
  EXPECT_EQ(ScrivoKeysW(L"Max"), 1);
  EXPECT_EQ(ScrivoIsSectionA("Main"), 1);
  EXPECT_EQ(ScrivoIsSectionW(L"Mai"), 0);
  // IsSectionW("Mai") gave 0 above, so a section check needs the whole name, not a prefix.
  ScrivoSectionOpenW(L"Main");
  EXPECT_EQ(ScrivoIsKeyA("kk"), 1);
  EXPECT_EQ(ScrivoIsKeyW(L"q"), 0);
  ScrivoSectionClose();
  // Opening a new section and closing it appends "[New]\r\n[End]\r\n", which Close then saves to
  // the file.
  ScrivoSectionOpenA("New");
  ScrivoSectionClose();
  // The value is the 2-byte mark plus 2 bytes for each of the 62 characters of the text as
  // written. The new section is not counted.
  EXPECT_EQ(ScrivoSize(), 2 + 2 * 62) << "the file as it was opened";
  EXPECT_EQ(boxes.Count(), 0u);
  ScrivoClose();
  EXPECT_EQ(ReadBytes(f), Wide(L"[Main]\r\nk=1\r\nkk=2\r\n[End]\r\n[Market]\r\nq=3\r\n[End]\r\n[XMa]\r\nMax=4\r\n"
                               L"[New]\r\n[End]\r\n"));
}

// Tags that would make key lines header lines, or be cut from a header line, fail the Open; the
// file stays as it was.
TEST_F(Exports, OpenRefusesTagsThatBreakLines) {
  const std::wstring f = dir / L"t.ini";
  WriteBytes(f, Wide(L"k=1\r\n"));
  // Each tag string is refused with one box, and the file bytes stay exactly as written.
  for (const wchar_t* tags : {L"=]", L"[]\t]", L"[\t"}) {
    BoxCapture boxes;
    ScrivoOpenW(f.c_str(), tags, 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes[0].text.find(L"недопустим!"), std::wstring::npos);
    ScrivoClose();
    EXPECT_EQ(ReadBytes(f), Wide(L"k=1\r\n"));
  }
}

TEST_F(Exports, FlagMinusOneMeansUtf16) {
  const std::wstring f = dir / L"m.ini";
  WriteBytes(f, Wide(L"k=1\r\n"));
  BoxCapture boxes;
  // The path is narrowed character by character, which assumes the temporary path is ASCII. Flag
  // -1 still reads the file as UTF-16.
  ScrivoOpenA(std::string(f.begin(), f.end()).c_str(), "[]", -1);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_STREQ(ScrivoTextW(), L"k=1\r\n");
  ScrivoClose();
}

TEST_F(Exports, EmptyTextResultIsANullPointerAndClosingSavesIt) {
  const std::wstring f = dir / L"e.ini";
  WriteBytes(f, Wide(L"k=1\r\n"));
  BoxCapture boxes;
  ScrivoOpenW(f.c_str(), L"[]", 1);
  wchar_t* before = ScrivoTextW();
  ASSERT_NE(before, nullptr);
  // After ClearText both text exports return nullptr and each shows a box, making 2 in all. The
  // pointer fetched earlier keeps its old text.
  ScrivoClearText();
  EXPECT_EQ(ScrivoTextW(), nullptr);
  EXPECT_EQ(ScrivoTextA(), nullptr);
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes[0].text.rfind(Head("ScrivoTextW"), 0), 0u);
  EXPECT_STREQ(before, L"k=1\r\n") << "a refused store keeps the buffer";
  ScrivoClose();
  // Saving the empty text leaves only the two bytes FF FE.
  EXPECT_EQ(ReadBytes(f), "\xFF\xFE");
}

TEST_F(Exports, NamesFollowTheWritersAndMakeKeepsThem) {
  const std::wstring f = dir / L"v.ini";
  WriteBytes(f, Wide(L"[S]\r\nk=1\r\n"));
  BoxCapture boxes;
  ScrivoOpenW(f.c_str(), L"[]", 1);
  // Opening T registers its name at once. Make keeps that registration, and the text gains only
  // "[T]\r\n".
  ScrivoSectionOpenW(L"T");
  EXPECT_EQ(ScrivoIsSectionW(L"T"), 1) << "registered as it is written";
  EXPECT_EQ(ScrivoSectionsW(L""), 2);
  ScrivoMake();
  EXPECT_EQ(ScrivoIsSectionW(L"T"), 1);
  EXPECT_EQ(ScrivoSectionsW(L""), 2);
  EXPECT_STREQ(ScrivoTextW(), L"[S]\r\nk=1\r\n[T]\r\n");
  EXPECT_EQ(boxes.Count(), 0u);
  ScrivoClose();
}

TEST_F(Exports, DeleteThroughTheExports) {
  const std::wstring f = dir / L"d.ini";
  BoxCapture boxes;
  ScrivoOpenW(f.c_str(), L"[]", 1);
  // Delete is refused while the document is open, and the file, created by Open though no file
  // existed before, stays.
  ScrivoDelete();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes[0].text.find(L"INI-файл ещё открыт!"), std::wstring::npos);
  EXPECT_TRUE(TestSupport::Exists(f));
  ScrivoClose();
  // Once the document is closed, Delete removes the file without showing another box.
  ScrivoDelete();
  EXPECT_FALSE(TestSupport::Exists(f));
  EXPECT_EQ(boxes.Count(), 1u);
}
