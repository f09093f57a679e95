// The current section through the DLL: only SectionOpen, SectionClose, ClearText, Open and Close
// change it. A Make or a key count in between leaves the caller where it was, so the next write and
// read land in the section the caller opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "support/DllBoxes.h"
#include "support/ExportCalls.h"
#include "support/Reports.h"
#include "support/Terminal.h"

using TestSupport::Dll;

namespace {

// The DLL takes the bare file name, while the deletion uses the full path in the files folder.
// Deleting first makes each row start from an empty document and not from the file the last row
// saved.
void Open() {
  const std::wstring path = TestSupport::FilesFolder() + L"current.ini";
  DeleteFileW(path.c_str());
  Dll<void (*)(const wchar_t*, const wchar_t*, int)>("ScrivoOpenW")(L"current.ini", L"[]", 1);
}
void Close() { Dll<void (*)()>("ScrivoClose")(); }
void Section(const wchar_t* name) { Dll<void (*)(const wchar_t*)>("ScrivoSectionOpenW")(name); }
void SectionClose() { Dll<void (*)()>("ScrivoSectionClose")(); }
void Make() { Dll<void (*)()>("ScrivoMake")(); }
void ClearText() { Dll<void (*)()>("ScrivoClearText")(); }
int KeysW(const wchar_t* text) { return Dll<int (*)(const wchar_t*)>("ScrivoKeysW")(text); }
int KeysA(const char* text) { return Dll<int (*)(const char*)>("ScrivoKeysA")(text); }
void SetInt(const wchar_t* key, int value) { Dll<void (*)(const wchar_t*, int)>("ScrivoSetKeyIntW")(key, value); }
void SetString(const wchar_t* key, const wchar_t* value) {
  Dll<void (*)(const wchar_t*, const wchar_t*)>("ScrivoSetKeyStringW")(key, value);
}
// A null result becomes "<null>" because building a std::wstring from a null pointer is undefined,
// and this way a refused read can still be compared with EXPECT_EQ.
std::wstring GetString(const wchar_t* key) {
  const wchar_t* v = Dll<const wchar_t* (*)(const wchar_t*)>("ScrivoGetKeyStringW")(key);
  return v ? v : L"<null>";
}
std::wstring Text() {
  const wchar_t* t = Dll<const wchar_t* (*)()>("ScrivoTextW")();
  return t ? t : L"<null>";
}

// One row is a named sequence of calls on a freshly opened document, plus the whole text the
// document must hold once those calls have run.
struct Row {
  const char* name;
  std::function<void()> steps;  // from a new document
  std::wstring text;            // the document afterwards
};

}  // namespace

TEST(CurrentSection, ChecksInBetweenLeaveItWhereTheCallerPutIt) {
  const Row rows[] = {
      {"Make after reopening an earlier section",
       [] {
         Section(L"A");
         SetInt(L"x", 1);
         Section(L"B");
         SetInt(L"x", 2);
         // Reopening A and then calling Make must leave A current, so x=10 replaces A's x=1 and
         // B's x=2 stays as it was.
         Section(L"A");
         Make();
         SetInt(L"x", 10);
       },
       L"[A]\r\nx=10\r\n[B]\r\nx=2\r\n"},
      {"Make with a section current whose text ends after its End line",
       [] {
         // With no section current this key goes outside every section, above the [S1] header,
         // which is where the expected text has k1=a.
         SetString(L"k1", L"a");
         Section(L"S1");
         SectionClose();
         // S1 already ends with an End line, so the second write must land between [S1] and [End],
         // and the k1 outside S1 must not be found from inside it.
         Section(L"S1");
         Make();
         EXPECT_EQ(GetString(L"k1"), L"<null>");  // no such key in S1: reported
         SetString(L"k1", L"b");
       },
       L"k1=a\r\n[S1]\r\nk1=b\r\n[End]\r\n"},
      {"key count with no key registered",
       [] {
         Section(L"A");
         Section(L"B");
         Section(L"A");
         // The count finds no keys and returns 0, but A must still be current, so x=1 appears
         // under [A] and not under [B].
         EXPECT_EQ(KeysW(L""), 0);
         SetInt(L"x", 1);
       },
       L"[A]\r\nx=1\r\n[B]\r\n"},
      {"ANSI key count with no key registered, then a write and a read",
       [] {
         Section(L"A");
         Section(L"B");
         Section(L"A");
         EXPECT_EQ(KeysA(""), 0);
         SetInt(L"x", 3);
         EXPECT_EQ(GetString(L"x"), L"3");
       },
       L"[A]\r\nx=3\r\n[B]\r\n"},
      {"no section current stays so through Make",
       [] {
         Section(L"A");
         SetInt(L"x", 1);
         // After SectionClose no section is current, and Make must keep it that way, so y=2 goes
         // after [End], outside every section.
         SectionClose();
         Make();
         SetInt(L"y", 2);
       },
       L"[A]\r\nx=1\r\n[End]\r\ny=2\r\n"},
      {"ClearText leaves no section current",
       [] {
         Section(L"A");
         SetInt(L"x", 1);
         ClearText();
         {
           // The capture is scoped to this one refused write, so the box count covers only that
           // call.
           TestSupport::DllBoxes boxes;
           SetInt(L"a,b", 1);  // refused: the report names the key as outside every section
           ASSERT_EQ(boxes.Count(), 1u);
           EXPECT_NE(boxes[0].text.find(L"\"a,b\""), std::wstring::npos) << TestSupport::Utf8(boxes[0].text);
         }
         // The expected text starts with an empty line before y=2, so after ClearText the first
         // write follows a bare line break.
         SetInt(L"y", 2);
         Section(L"B");
         SetInt(L"z", 3);
       },
       L"\r\ny=2\r\n[B]\r\nz=3\r\n"},
  };
  // The DLL holds a single process-wide document, so each row opens it, runs its steps, compares
  // the whole text and closes it before the next row opens. SCOPED_TRACE attaches the row's name
  // to any failure.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Open();
    row.steps();
    EXPECT_EQ(Text(), row.text);
    Close();
  }
}

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
