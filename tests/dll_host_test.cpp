// The DLL as a terminal uses it: a host program named like the terminal's executable, placed in a
// temporary terminal folder, loads the DLL with LoadLibraryW and calls the exports by name.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/Host.h"
#include "support/Reports.h"
#include "support/TempDir.h"

using TestSupport::Exists;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::Utf8;
using TestSupport::Wide;
using TestSupport::WriteBytes;

namespace {

// A host program run in the terminal folder with the DLL and its steps.
class Host {
 public:
  Host(const std::wstring& exe, const std::wstring& dll, const std::vector<std::wstring>& steps)
      : process_(exe, Arguments(dll, steps), exe.substr(0, exe.rfind(L'\\'))) {}
  // True when the program has ended within `ms`.
  bool Ended(DWORD ms) { return process_.Ended(ms); }
  // Everything the program wrote; waits for its end (at most a minute), which must be a success.
  std::string Output() {
    const std::string out = process_.ReadAll();
    EXPECT_EQ(process_.Wait(60000), 0) << out;
    return out;
  }

 private:
  static std::wstring Arguments(const std::wstring& dll, const std::vector<std::wstring>& steps) {
    std::wstring arguments = L"\"" + dll + L"\"";
    for (const std::wstring& s : steps) arguments += L" \"" + s + L"\"";
    return arguments;
  }
  TestSupport::HostProcess process_;
};

// A temporary terminal folder: the host under the terminal's name, the DLL in its Libraries folder.
class Terminal {
 public:
  Terminal(const std::wstring& exeName, const std::wstring& mql) {
    root = dir.Path() + L"\\";
    exe = root + exeName;
    files = root + mql + L"\\Files\\";
    dll = root + mql + L"\\Libraries\\Scrivo.dll";
    CreateDirectoryW((root + mql).c_str(), nullptr);
    CreateDirectoryW((root + mql + L"\\Libraries").c_str(), nullptr);
    CreateDirectoryW((root + mql + L"\\Files").c_str(), nullptr);
    EXPECT_TRUE(CopyFileW(TestSupport::HostPath(L"scrivo_host").c_str(), exe.c_str(), FALSE));
    EXPECT_TRUE(CopyFileW(TestSupport::DllPath().c_str(), dll.c_str(), FALSE));
  }
  std::string Run(const std::vector<std::wstring>& steps) { return Host(exe, dll, steps).Output(); }

  TempDir dir;
  std::wstring root, exe, files, dll;
};

std::wstring UniqueName(const wchar_t* what) {
  static LONG counter = 0;
  return std::wstring(L"scrivo-test-") + what + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(InterlockedIncrement(&counter));
}

}  // namespace

TEST(DllHost, RelativeNameLandsInTheMql5FilesFolder) {
  Terminal t(L"terminal64.exe", L"MQL5");
  const std::string out = t.Run({L"OpenW|doc.ini|[]|1", L"SectionOpenW|Main", L"SectionClose", L"TextW", L"Close"});
  EXPECT_NE(out.find("TextW=\"\\r\\n[Main]\\r\\n[End]\\r\\n\""), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(t.files + L"doc.ini"), Wide(L"\r\n[Main]\r\n[End]\r\n"));
  EXPECT_FALSE(Exists(t.root + L"doc.ini"));
}

TEST(DllHost, AnsiDocumentInTheMql4Layout) {
  Terminal t(L"terminal.exe", L"MQL4");
  const std::string text = "// title\r\n[S]\r\nk=1\r\n[End]\r\n";
  WriteBytes(t.files + L"doc.ini", text);
  const std::string out = t.Run({L"OpenA|doc.ini|[]|0", L"TextA", L"KeysA|", L"Close"});
  EXPECT_NE(out.find("TextA=\"// title\\r\\n[S]\\r\\nk=1\\r\\n[End]\\r\\n\""), std::string::npos) << out;
  EXPECT_NE(out.find("KeysA=1"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(t.files + L"doc.ini"), text);
}

TEST(DllHost, WideDocumentIsSavedByteForByte) {
  Terminal t(L"terminal64.exe", L"MQL5");
  const std::wstring text = L"[A]\r\nx=1\r\n[End]\r\n[B]\r\ny=2\r\n[End]\r\n";
  WriteBytes(t.files + L"w.ini", Wide(text));
  const std::string out = t.Run({L"OpenW|w.ini|[]|1", L"SectionsW|", L"SectionByIndexW|1", L"Close"});
  EXPECT_NE(out.find("SectionsW=2"), std::string::npos) << out;
  EXPECT_NE(out.find("SectionByIndexW=\"B\""), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(t.files + L"w.ini"), Wide(text));
}

TEST(DllHost, Utf8MarkInAnsiModeIsReadAsText) {
  Terminal t(L"terminal64.exe", L"MQL5");
  const std::string bytes = "\xEF\xBB\xBFk=1\r\n";
  WriteBytes(t.files + L"u.ini", bytes);
  wchar_t mark[4] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xEF\xBB\xBF", 3, mark, 3), 3);
  char back[8] = {};
  const int n = WideCharToMultiByte(CP_ACP, 0, mark, 3, back, 8, nullptr, nullptr);
  const std::string out = t.Run({L"OpenA|u.ini|[]|0", L"TextW", L"Close"});
  // The mark's characters begin the key name, which the key checks refuse: the line becomes a comment.
  EXPECT_NE(out.find("TextW=\"// " + Utf8(mark) + "k=1\\r\\n\""), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(t.files + L"u.ini"), "// " + std::string(back, static_cast<size_t>(n)) + "k=1\r\n");
}

TEST(DllHost, TagsAreRememberedForALaterOpen) {
  Terminal t(L"terminal64.exe", L"MQL5");
  WriteBytes(t.files + L"r.ini", Wide(L"<S>\r\nk=1\r\n"));
  const std::string out =
      t.Run({L"OpenW|r.ini|<>|1", L"Close", L"OpenW|r.ini||1", L"IsSectionW|S", L"IsSectionA|S", L"Close"});
  EXPECT_NE(out.find("IsSectionW=1"), std::string::npos) << out;
  EXPECT_NE(out.find("IsSectionA=1"), std::string::npos) << out;
}

TEST(DllHost, FailedOpenThenCloseLeavesTheFileAlone) {
  Terminal t(L"terminal64.exe", L"MQL5");
  const std::string ansi = "[S]\r\nk=1\r\n";
  WriteBytes(t.files + L"f.ini", ansi);
  t.Run({L"OpenW|f.ini|[]|1", L"SectionOpenW|T", L"Close"});
  EXPECT_EQ(ReadBytes(t.files + L"f.ini"), ansi);
}

TEST(DllHost, EndingWithADocumentOpenWritesNothing) {
  Terminal t(L"terminal64.exe", L"MQL5");
  WriteBytes(t.files + L"o.ini", Wide(L"k=1\r\n"));
  const std::string out = t.Run({L"OpenW|o.ini|[]|1", L"SectionOpenW|New", L"TextW"});
  EXPECT_NE(out.find("[New]"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(t.files + L"o.ini"), Wide(L"k=1\r\n"));
}

TEST(DllHost, DeleteInItsStates) {
  Terminal t(L"terminal64.exe", L"MQL5");
  t.Run({L"Delete"});
  t.Run({L"OpenW|d.ini|[]|1", L"Delete", L"Close"});
  EXPECT_TRUE(Exists(t.files + L"d.ini")) << "an open file is not deleted";
  t.Run({L"OpenW|d.ini|[]|1", L"Close", L"Delete"});
  EXPECT_FALSE(Exists(t.files + L"d.ini"));
}

TEST(DllHost, TextResultsOfBothWidthsAndTheEmptyText) {
  Terminal t(L"terminal64.exe", L"MQL5");
  WriteBytes(t.files + L"t.ini", Wide(L"[One]\r\nk=1\r\n"));
  const std::string out = t.Run({L"OpenW|t.ini|[]|1", L"TextA", L"SectionByIndexW|0", L"Last", L"ClearText",
                                 L"TextW", L"TextA", L"Close", L"Size"});
  EXPECT_NE(out.find("Last=\"[One]\\r\\nk=1\\r\\n\" \"One\""), std::string::npos) << out;
  EXPECT_NE(out.find("TextW=(null)"), std::string::npos) << out;
  EXPECT_NE(out.find("TextA=(null)"), std::string::npos) << out;
  EXPECT_NE(out.find("Size=0"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(t.files + L"t.ini"), "\xFF\xFE");
}

TEST(DllHost, ASecondProcessWaitsForTheSameFileOnly) {
  Terminal t(L"terminal64.exe", L"MQL5");
  const std::wstring opened = UniqueName(L"opened");
  const std::wstring release = UniqueName(L"release");
  HANDLE openedEvent = CreateEventW(nullptr, TRUE, FALSE, opened.c_str());
  HANDLE releaseEvent = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
  ASSERT_TRUE(openedEvent && releaseEvent);

  Host first(t.exe, t.dll, {L"OpenW|lock.ini|[]|1", L"Signal|" + opened, L"Wait|" + release, L"Close"});
  ASSERT_EQ(WaitForSingleObject(openedEvent, 60000), WAIT_OBJECT_0);

  Host other(t.exe, t.dll, {L"OpenW|other.ini|[]|1", L"Close"});
  EXPECT_TRUE(other.Ended(60000)) << "another file does not wait";

  const std::wstring started = UniqueName(L"started");
  HANDLE startedEvent = CreateEventW(nullptr, TRUE, FALSE, started.c_str());
  Host second(t.exe, t.dll, {L"Signal|" + started, L"OpenW|lock.ini|[]|1", L"SectionOpenW|Second", L"Close"});
  ASSERT_EQ(WaitForSingleObject(startedEvent, 60000), WAIT_OBJECT_0);
  EXPECT_FALSE(second.Ended(1500)) << "the same file waits for the first process";
  SetEvent(releaseEvent);
  EXPECT_TRUE(first.Ended(60000));
  const std::string out = second.Output();
  EXPECT_NE(out.find("OpenW"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(t.files + L"lock.ini"), Wide(L"\r\n[Second]\r\n"));
  CloseHandle(openedEvent);
  CloseHandle(releaseEvent);
  CloseHandle(startedEvent);
}
