// Close through the DLL, in a terminal folder, where it writes over the file itself (a file of two
// names), where it must open the file again, and the modes it gives under Wine: a Close that fails
// leaves the file as it was, or says what is true of it, and the document stays open.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/HostTerminal.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "utils/Utils.FileHdd.h"

using TestSupport::FileBytes;
using TestSupport::Host;
using TestSupport::ReadBytes;
using TestSupport::RunWithFileLimit;
using TestSupport::Terminal;
using TestSupport::UniqueName;
using TestSupport::Unix;
using TestSupport::Utf8;
using TestSupport::Wide;
using TestSupport::WriteBytes;

namespace {

std::wstring Flag(int flag) { return std::to_wstring(flag); }

// The line of the first box the host printed, from "Box=" on; empty when there was none.
std::string FirstBox(const std::string& out) {
  const size_t box = out.find("Box=");
  return box == std::string::npos ? std::string() : out.substr(box, out.find('\n', box) - box);
}

// Checks that a failed Close's report ends with what is true of the file: `state`, then that the
// document stays open, after the failure's own report (its system error).
void ExpectEnding(const std::string& report, const std::wstring& state) {
  const size_t error = report.find("Last Error: "), at = report.rfind(Utf8(state));
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_LT(error, at) << report;
  EXPECT_NE(report.find(Utf8(L"документ остаётся открытым"), at), std::string::npos) << report;
}

const wchar_t* const kUnchanged = L"Файл не изменён";
const wchar_t* const kRestored = L"Файл восстановлен как был";

// Where two files' bytes part: empty when they are the same, else their sizes and the first byte that
// differs (the bytes themselves would fill pages).
std::string Parting(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes, parting at byte " +
         std::to_string(at);
}

// Gives the document's file a second name in the terminal's folder: Close then writes in place.
void SecondName(const Terminal& t, const std::wstring& doc) {
  ASSERT_TRUE(CreateHardLinkW((t.root + L"second.ini").c_str(), doc.c_str(), nullptr));
}

// Another program's read-only mapping of a file with a view of it, as scanners and indexers hold:
// while it lasts the file cannot be cut.
struct Mapped {
  explicit Mapped(const std::wstring& path)
      : file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr)),
        mapping(file == INVALID_HANDLE_VALUE ? nullptr
                                             : CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)),
        view(mapping ? static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr) {}
  ~Mapped() { Release(); }
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;
  // Lets the file go.
  void Release() {
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    mapping = nullptr;
    view = nullptr;
  }

  HANDLE file, mapping;
  const char* view;
};

}  // namespace

// Writing in place, Close cuts a file whose text shrinks last; where the cut is refused (another
// program maps the file, as scanners and indexers do), Close writes the old bytes back: the file,
// and the other program's view of it, are as they were, the report says so and the document stays
// open. Once the view is gone the next Close saves.
TEST(DllCloseInPlace, AShrinkRefusedByAMappingLeavesTheFileAsItWas) {
  for (const int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini";
    const std::string before = FileBytes(L"[S]\r\nk=1234567890\r\nx=1\r\ny=2\r\n", flag);
    WriteBytes(doc, before);
    SecondName(t, doc);
    Mapped mapped(doc);
    ASSERT_NE(mapped.view, nullptr);
    const std::string out = t.Run({L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S", L"SetKeyStringW|k|1",
                                   L"Close", L"Size"});
    EXPECT_EQ(ReadBytes(doc), before);
    EXPECT_EQ(std::string(mapped.view, before.size()), before);
    const std::string report = FirstBox(out);
    EXPECT_LT(out.find("Box="), out.find("Close")) << out;
    EXPECT_NE(report.find("Last Error: " + std::to_string(ERROR_USER_MAPPED_FILE) + "."), std::string::npos) << out;
    ExpectEnding(report, kRestored);
    EXPECT_NE(out.find("Size=" + std::to_string(before.size())), std::string::npos) << out;
    mapped.Release();
    const std::string again =
        t.Run({L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S", L"SetKeyStringW|k|1", L"Close"});
    EXPECT_EQ(again.find("Box="), std::string::npos) << again;
    EXPECT_EQ(ReadBytes(doc), FileBytes(L"[S]\r\nk=1\r\nx=1\r\ny=2\r\n", flag));
    EXPECT_EQ(ReadBytes(t.root + L"second.ini"), ReadBytes(doc));
  }
}

// Writing in place over a file larger than the room left (here a limit on the size of the files the
// host writes; on copy-on-write file systems an overwrite needs free space too), the write fails
// part-way over the old bytes: Close writes back those it went over, the file is as it was, the
// report says so and the document stays open. Without the limit the next Close saves.
TEST(DllCloseInPlace, AnOverwriteThatFailsPartWayLeavesTheFileAsItWas) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "the file size limit is set through a Unix shell";
  std::wstring body;
  for (int i = 0; i < 900; ++i) body += L"key" + std::to_wstring(i) + L"=" + std::to_wstring(i * 7919) + L"\r\n";
  struct Row {
    const char* what;
    std::wstring value;  // for k=12345
  };
  const Row rows[] = {{"the same length", L"54321"}, {"shorter", L"1"}};
  for (const int flag : {1, 0})
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + ", flag " + std::to_string(flag));
      Terminal t(L"terminal64.exe", L"MQL5");
      const std::wstring doc = t.files + L"doc.ini";
      const std::string before = FileBytes(L"[S]\r\nk=12345\r\n" + body, flag);
      ASSERT_GT(before.size(), 8192u + 16);  // past the limit, however the shell counts its blocks
      WriteBytes(doc, before);
      SecondName(t, doc);
      const std::string out = RunWithFileLimit(
          t, 8, {L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S", L"SetKeyStringW|k|" + row.value, L"Close",
                 L"Size"});
      EXPECT_EQ(Parting(ReadBytes(doc), before), "");
      const std::string report = FirstBox(out);
      EXPECT_LT(out.find("Box="), out.find("Close")) << out;
      EXPECT_NE(report.find("Last Error: " + std::to_string(ERROR_DISK_FULL) + "."), std::string::npos) << out;
      ExpectEnding(report, kRestored);
      EXPECT_NE(out.find("Size=" + std::to_string(before.size())), std::string::npos) << out;
      const std::string again = t.Run(
          {L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S", L"SetKeyStringW|k|" + row.value, L"Close"});
      EXPECT_EQ(again.find("Box="), std::string::npos) << again;
      EXPECT_EQ(Parting(ReadBytes(doc), FileBytes(L"[S]\r\nk=" + row.value + L"\r\n" + body, flag)), "");
    }
}

// Where even the write-back fails, the report says that the file may be damaged and the document
// stays open. Here a disk fills up part-way through the text past the file's end, and the cut back
// to the old length is refused, as another program maps the file: the file holds its old bytes and a
// part of the new text after them.
TEST(DllCloseInPlace, AFailedRestoreSaysTheFileMayBeDamaged) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "the file size limit is set through a Unix shell";
  for (const int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini";
    const std::string before = FileBytes(L"[S]\r\nk=1\r\nx=2\r\n", flag);
    WriteBytes(doc, before);
    SecondName(t, doc);
    Mapped mapped(doc);
    ASSERT_NE(mapped.view, nullptr);
    const std::string out = RunWithFileLimit(t, 8, {L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S",
                                                    L"SetKeyStringW|k|" + std::wstring(12000, L'8'), L"Close"});
    mapped.Release();
    const std::string after = ReadBytes(doc);
    EXPECT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before);
    const std::string report = FirstBox(out);
    EXPECT_LT(out.find("Box="), out.find("Close")) << out;
    EXPECT_NE(report.find("Last Error: " + std::to_string(ERROR_DISK_FULL) + "."), std::string::npos) << out;
    ExpectEnding(report, L"Файл не восстановлен и может быть повреждён");
  }
}

// A replace that failed and a reopen that failed too (another program held the file without sharing
// once Close had let it go), and then the file is gone from its path (removed, or renamed away): the
// next Close creates the file at its path, as Open does, and saves the document; a file renamed away
// keeps its text. Where the file can be neither opened nor created (still held), that Close's report
// ends with the file unchanged and the document open, and the Close after it saves.
TEST(DllCloseInPlace, AfterAFailedReopenTheNextCloseOpensOrCreatesTheFile) {
  enum What { kRemoved, kRenamed, kStillHeld };
  for (const What what : {kRemoved, kRenamed, kStillHeld}) {
    SCOPED_TRACE(what == kRemoved ? "removed" : what == kRenamed ? "renamed away" : "still held");
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini", away = t.files + L"away.ini";
    WriteBytes(doc, Wide(L"k=1\r\n"));
    enum { kReached, kGo, kFailed, kReleased, kRefused, kLast };
    std::vector<std::wstring> names;
    std::vector<HANDLE> events;
    for (const wchar_t* name : {L"reached", L"go", L"failed", L"released", L"refused", L"last"}) {
      names.push_back(UniqueName(name));
      events.push_back(CreateEventW(nullptr, TRUE, FALSE, names.back().c_str()));
    }
    std::vector<std::wstring> steps = {L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|2",
                                       L"PauseRename|" + names[kReached] + L"|" + names[kGo], L"Close",
                                       L"Signal|" + names[kFailed], L"Wait|" + names[kReleased], L"Close"};
    if (what == kStillHeld)
      steps.insert(steps.end(), {L"Signal|" + names[kRefused], L"Wait|" + names[kLast], L"Close"});
    Host host(t.exe, t.dll, steps);
    ASSERT_EQ(WaitForSingleObject(events[kReached], 60000), WAIT_OBJECT_0);
    HANDLE other = CreateFileW(doc.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    SetEvent(events[kGo]);
    EXPECT_EQ(WaitForSingleObject(events[kFailed], 60000), WAIT_OBJECT_0);
    CloseHandle(other);
    if (what == kRemoved) {
      EXPECT_TRUE(DeleteFileW(doc.c_str()));
    } else if (what == kRenamed) {
      EXPECT_TRUE(MoveFileW(doc.c_str(), away.c_str()));
    }
    if (what == kStillHeld) {
      other = CreateFileW(doc.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      EXPECT_NE(other, INVALID_HANDLE_VALUE);
    }
    SetEvent(events[kReleased]);
    if (what == kStillHeld) {
      EXPECT_EQ(WaitForSingleObject(events[kRefused], 60000), WAIT_OBJECT_0);
      CloseHandle(other);
      EXPECT_EQ(ReadBytes(doc), Wide(L"k=1\r\n"));
      SetEvent(events[kLast]);
    }
    const std::string out = host.Output();
    const size_t first = out.find("Box="), second = out.find("Box=", first + 1);
    ASSERT_NE(first, std::string::npos) << out;
    if (what == kStillHeld) {
      ASSERT_NE(second, std::string::npos) << out;
      const std::string report = out.substr(second, out.find('\n', second) - second);
      EXPECT_NE(report.find(Utf8(L"Не открыт файл")), std::string::npos) << report;
      ExpectEnding(report, kUnchanged);
      EXPECT_EQ(out.find("Box=", second + 1), std::string::npos) << "the last Close saves\n" << out;
    } else {
      EXPECT_EQ(second, std::string::npos) << "the second Close saves\n" << out;
    }
    EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
    if (what == kRenamed) {
      EXPECT_EQ(ReadBytes(away), Wide(L"k=1\r\n"));
    }
    for (HANDLE e : events) CloseHandle(e);
  }
}

// Under Wine a file's permissions are its Unix mode, and the file that takes the document's place is
// created by the wineserver, through its umask. Under the umask 027 (the host runs under a wineserver
// of its own, started with that umask) what the umask takes stays taken, as for any new file: the
// group gets no bit the file's owner has and others lack (old: 0644 became 0664). Where the owner
// has no bit that others lack, the file keeps its mode.
TEST(DllCloseInPlace, UnderWineAndTheUmask027TheGroupGainsNothing) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "a file has a Unix mode under Wine";
  struct Row {
    const wchar_t* before;
    const char* after;  // as stat prints it
  };
  const Row rows[] = {{L"644", "640"}, {L"664", "640"}, {L"755", "640"}, {L"600", "640"}, {L"666", "666"}};
  Terminal t(L"terminal64.exe", L"MQL5");
  std::vector<std::wstring> steps;
  std::wstring names, expected;
  for (const Row& row : rows) {
    const std::wstring name = std::wstring(L"d") + row.before + L".ini";
    WriteBytes(t.files + name, Wide(L"k=1\r\n"));
    Unix(t, std::wstring(L"chmod ") + row.before + L" MQL5/Files/" + name);
    steps.insert(steps.end(), {L"OpenW|" + name + L"|[]|1", L"SetKeyStringW|k|2", L"Close"});
    names += L" MQL5/Files/" + name;
    expected += std::wstring(L"MQL5/Files/") + name + L" " + row.before + L"\n";
  }
  ASSERT_EQ(Unix(t, L"stat -c '%n %a'" + names), Utf8(expected));
  int code = 0;
  const std::string out = TestSupport::RunUnderOwnWineserver(t, L"027", L"", steps, &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out.find("Box="), std::string::npos) << out;
  std::string after;
  for (const Row& row : rows) {
    EXPECT_EQ(ReadBytes(t.files + L"d" + row.before + L".ini"), Wide(L"k=2\r\n")) << Utf8(row.before);
    after += "MQL5/Files/d" + Utf8(row.before) + ".ini " + row.after + "\n";
  }
  EXPECT_EQ(Unix(t, L"stat -c '%n %a'" + names), after);
}

// Wine gives a new file's group the owner's bits and everyone's, and only the wineserver's umask narrows
// them. Under the umask 002, as systems with a private group for each user set it, nothing does: the
// new file's group gets the owner's bits, as every new file there does. Under 022 and 027 the group gains
// no bit that the owner has and others lack; under 077 the group and others keep nothing, except where
// the owner has no bit that others lack and the file keeps its mode.
TEST(DllCloseInPlace, UnderWineTheUmaskAloneNarrowsTheGroupsBits) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "a file has a Unix mode under Wine";
  const wchar_t* const modes[] = {L"600", L"640", L"644", L"660", L"664", L"666", L"755"};
  struct Umask {
    const wchar_t* umask;
    const char* after[std::size(modes)];  // for each mode, as stat prints it
  };
  const Umask umasks[] = {
      {L"002", {"660", "660", "664", "660", "664", "666", "664"}},
      {L"022", {"640", "640", "644", "640", "644", "666", "644"}},
      {L"027", {"640", "640", "640", "640", "640", "666", "640"}},
      {L"077", {"600", "600", "600", "600", "600", "666", "600"}},
  };
  for (const Umask& u : umasks) {
    SCOPED_TRACE(Utf8(u.umask));
    Terminal t(L"terminal64.exe", L"MQL5");
    std::vector<std::wstring> steps;
    std::wstring names;
    std::string expected;
    for (size_t i = 0; i < std::size(modes); ++i) {
      const std::wstring name = std::wstring(L"d") + modes[i] + L".ini";
      WriteBytes(t.files + name, Wide(L"k=1\r\n"));
      Unix(t, std::wstring(L"chmod ") + modes[i] + L" MQL5/Files/" + name);
      steps.insert(steps.end(), {L"OpenW|" + name + L"|[]|1", L"SetKeyStringW|k|2", L"Close"});
      names += L" MQL5/Files/" + name;
      expected += "MQL5/Files/" + Utf8(name) + " " + u.after[i] + "\n";
    }
    int code = 0;
    const std::string out = TestSupport::RunUnderOwnWineserver(t, u.umask, L"", steps, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    for (const wchar_t* mode : modes)
      EXPECT_EQ(ReadBytes(t.files + L"d" + mode + L".ini"), Wide(L"k=2\r\n")) << Utf8(mode);
    EXPECT_EQ(Unix(t, L"stat -c '%n %a'" + names), expected);
  }
}
