// The DLL as a terminal uses it: a host program named like the terminal's executable, placed in a
// temporary terminal folder, loads the DLL with LoadLibraryW and calls the exports by name.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/HostTerminal.h"
#include "support/Reports.h"
#include "support/TempDir.h"

using TestSupport::Ansi;
using TestSupport::AnsiHolds;
using TestSupport::Exists;
using TestSupport::Host;
using TestSupport::ReadBytes;
using TestSupport::Terminal;
using TestSupport::UniqueName;
using TestSupport::Utf8;
using TestSupport::Wide;
using TestSupport::WriteBytes;

namespace {

// A file or folder below the files folder; no bytes: it does not exist (folders: see `folders`).
struct OnDisk {
  std::wstring path;
  std::optional<std::string> bytes;
};

// One walk through the DLL: the disk before, the host's steps, the disk after, and what the host
// printed: the pieces in order and the number of message boxes.
struct DiskRow {
  const char* what;
  std::vector<std::wstring> folders;  // made before the run
  std::vector<OnDisk> before;
  std::vector<std::wstring> steps;
  std::vector<OnDisk> after;
  std::vector<std::wstring> out;
  size_t boxes;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void RunRows(const std::vector<DiskRow>& rows) {
  for (const DiskRow& row : rows) {
    SCOPED_TRACE(row.what);
    Terminal t(L"terminal64.exe", L"MQL5");
    for (const std::wstring& folder : row.folders) ASSERT_TRUE(CreateDirectoryW((t.files + folder).c_str(), nullptr));
    for (const OnDisk& f : row.before) WriteBytes(t.files + f.path, *f.bytes);
    const std::string out = t.Run(row.steps);
    size_t at = 0;
    for (const std::wstring& piece : row.out) {
      at = out.find(Utf8(piece), at);
      if (at == std::string::npos) {
        ADD_FAILURE() << "missing in order: " << Utf8(piece) << "\n" << out;
        break;
      }
    }
    EXPECT_EQ(Count(out, "\nBox=") + (out.rfind("Box=", 0) == 0 ? 1 : 0), row.boxes) << out;
    for (const std::wstring& folder : row.folders) EXPECT_TRUE(Exists(t.files + folder)) << Utf8(folder);
    for (const OnDisk& f : row.after) {
      if (f.bytes)
        EXPECT_EQ(ReadBytes(t.files + f.path), *f.bytes) << Utf8(f.path);
      else
        EXPECT_FALSE(Exists(t.files + f.path)) << Utf8(f.path);
    }
  }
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

namespace {

template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}
template <size_t N>
std::string WideBytes(const wchar_t (&text)[N]) {
  return Wide(std::wstring(text, N - 1));
}

}  // namespace

// A NUL would end the text read: the file is refused, named with the NUL's place, and left as it was.
TEST(DllHost, AFileWhoseTextHoldsANulIsRefusedAndLeftAlone) {
  const std::string ansi = Bytes("[S]\r\na=1\0x\r\nb=2\r\n");
  const std::string wide = WideBytes(L"[S]\r\na=1\0x\r\nb=2\r\n");
  const std::string plainWide = Wide(L"[S]\r\na=1\r\nb=2\r\n");
  const std::string odd = Wide(L"[S]\r\n") + "x";
  RunRows({
      {"ANSI text with a NUL", {}, {{L"n.ini", ansi}}, {L"OpenW|n.ini|[]|0", L"Close"}, {{L"n.ini", ansi}},
       {L"Box=", L"Байт 8 от начала файла, строка 2", L"OpenW", L"Close"}, 1},
      {"UTF-16 text with a NUL", {}, {{L"n.ini", wide}}, {L"OpenW|n.ini|[]|1", L"Close"}, {{L"n.ini", wide}},
       {L"Box=", L"Байт 18 от начала файла, строка 2", L"OpenW", L"Close"}, 1},
      {"UTF-16 file opened as ANSI", {}, {{L"n.ini", plainWide}}, {L"OpenW|n.ini|[]|0", L"Close"},
       {{L"n.ini", plainWide}},
       {L"Box=", L"Байт 3 от начала файла, строка 1", L"метки UTF-16LE (FF FE)", L"OpenW",
        L"Close"},
       1},
      {"UTF-16 file of an odd size", {}, {{L"n.ini", odd}}, {L"OpenW|n.ini|[]|1", L"Close"}, {{L"n.ini", odd}},
       {L"Box=", L"Размер файла UTF-16LE нечётен (13 байт)", L"OpenW", L"Close"}, 1},
  });
}

// In a document opened with flag 0 every writer refuses, before the text changes, what the ANSI code
// page cannot hold exactly (no look-alike, no question mark); whatever it accepts comes back after
// Close and Open. UTF-16 documents take every text.
TEST(DllHost, AnsiDocumentsTakeOnlyWhatTheirCodePageHolds) {
  struct Text {
    std::wstring text, code;
    bool value;  // the key checks accept it as a value
  };
  const std::wstring emoji = L"\xD83D\xDE00";
  const Text texts[] = {{L"Раздел", L"U+0420", true},
                        {L"名前", L"U+540D", false},
                        {L"\x03A9mega", L"U+03A9", false},
                        {L"x\x2264" L"5", L"U+2264", true},
                        {L"s" + emoji, L"U+1F600", false}};
  struct Writer {
    const char* what;
    std::wstring (*step)(const std::wstring&);
    std::wstring (*text)(const std::wstring&);  // the document after the write into "k=1"
  };
  const Writer writers[] = {
      {"section", [](const std::wstring& t) { return L"SectionOpenW|" + t; },
       [](const std::wstring& t) { return L"k=1\r\n[" + t + L"]\r\n"; }},
      {"key", [](const std::wstring& t) { return L"SetKeyStringW|k|" + t; },
       [](const std::wstring& t) { return L"k=" + t + L"\r\n"; }},
      {"comment", [](const std::wstring& t) { return L"SetCommentW|" + t; },
       [](const std::wstring& t) { return L"k=1\r\n// " + t + L"\r\n"; }},
      {"title", [](const std::wstring& t) { return L"SetTitleW|" + t; },
       [](const std::wstring& t) { return L"// " + t + L"\r\nk=1\r\n"; }},
  };
  // No code page but UTF-8 holds a character outside the basic plane, so some rows are refused.
  if (GetACP() != CP_UTF8) {
    EXPECT_FALSE(AnsiHolds(emoji));
  }
  auto shown = [](const std::wstring& text) {  // as the host prints a text result
    std::wstring e;
    for (wchar_t c : text) e += c == L'\r' ? L"\\r" : c == L'\n' ? L"\\n" : std::wstring(1, c);
    return L"TextW=\"" + e + L"\"";
  };
  std::vector<DiskRow> rows;
  for (const Writer& w : writers) {
    for (const Text& t : texts) {
      if (std::string(w.what) == "key" && !t.value) continue;
      const std::wstring after = w.text(t.text);
      const std::vector<std::wstring> steps = {L"OpenW|a.ini|[]|0", w.step(t.text), L"Close", L"OpenW|a.ini|[]|0",
                                               L"TextW", L"Close"};
      if (AnsiHolds(t.text))
        rows.push_back({w.what, {}, {{L"a.ini", "k=1\r\n"}}, steps, {{L"a.ini", Ansi(after)}}, {shown(after)}, 0});
      else
        rows.push_back({w.what, {}, {{L"a.ini", "k=1\r\n"}}, steps, {{L"a.ini", "k=1\r\n"}},
                        {L"Box=", L"Документ хранится в кодовой странице ANSI", L"Символ " + t.code, L"TextW=\"k=1\\r\\n\""},
                        1});
      rows.push_back({w.what, {}, {{L"w.ini", Wide(L"k=1\r\n")}},
                      {L"OpenW|w.ini|[]|1", w.step(t.text), L"Close", L"OpenW|w.ini|[]|1", L"TextW", L"Close"},
                      {{L"w.ini", Wide(after)}}, {shown(after)}, 0});
    }
  }
  // An ANSI result is refused the same way.
  const std::string withEmoji = Wide(L"// " + emoji + L"\r\n");
  if (GetACP() != CP_UTF8)
    rows.push_back({"ANSI result", {}, {{L"e.ini", withEmoji}}, {L"OpenW|e.ini|[]|1", L"TextA", L"TextW", L"Close"},
                    {{L"e.ini", withEmoji}},
                    {L"Box=", L"Символ U+1F600", L"TextA=(null)", L"TextW=\"// " + emoji + L"\\r\\n\""}, 1});
  RunRows(rows);
}

// A refused Open leaves the disk as it found it: no new file, no new folder, old folders kept.
TEST(DllHost, ARefusedOpenLeavesNoFileOrFolderBehind) {
  RunRows({
      {"odd tag list, ANSI", {}, {}, {L"OpenW|new1.ini|[|0", L"Close"}, {{L"new1.ini", {}}},
       {L"Box=", L"нечётно", L"OpenW", L"Close"}, 1},
      {"odd tag list under a new folder", {}, {}, {L"OpenW|sub\\new2.ini|[|1", L"Close"},
       {{L"sub\\new2.ini", {}}, {L"sub", {}}}, {L"Box=", L"нечётно", L"OpenW", L"Close"}, 1},
      {"empty tag list", {}, {}, {L"OpenW|new3.ini||1", L"Close"}, {{L"new3.ini", {}}},
       {L"Box=", L"не может быть пустой строкой", L"OpenW", L"Close"}, 1},
      {"a folder name where the file name belongs", {}, {}, {L"OpenW|new\\dir.ini\\|[]|1", L"Close"},
       {{L"new", {}}}, {L"Box=", L"Не открыт файл", L"OpenW", L"Close"}, 1},
      {"existing folders stay", {L"old", L"old\\empty"}, {{L"old\\keep.ini", "k=1\r\n"}},
       {L"OpenW|old\\empty\\new5.ini|[|1", L"Close"}, {{L"old\\empty\\new5.ini", {}}, {L"old\\keep.ini", "k=1\r\n"}},
       {L"Box=", L"OpenW", L"Close"}, 1},
  });
}

// Delete deletes the file of the last Open only when that Open succeeded.
TEST(DllHost, DeleteAfterAFailedOpenDeletesNothing) {
  const std::string t = Wide(L"k=1\r\n");
  const std::string nul = Bytes("k=1\0\r\n");
  RunRows({
      {"the failed Open is a folder", {L"dir.ini"}, {{L"t.ini", t}},
       {L"OpenW|t.ini|[]|1", L"Close", L"OpenW|dir.ini|[]|1", L"Delete", L"Close", L"Delete"}, {{L"t.ini", t}},
       {L"Close", L"Box=", L"Не открыт файл", L"OpenW", L"Box=", L"последнее открытие INI-файла не удалось",
        L"Delete", L"Close", L"Box=", L"последнее открытие INI-файла не удалось", L"Delete"},
       3},
      {"the failed Open meets a NUL", {}, {{L"t.ini", t}, {L"n.ini", nul}},
       {L"OpenW|t.ini|[]|1", L"Close", L"OpenW|n.ini|[]|0", L"Close", L"Delete"}, {{L"t.ini", t}, {L"n.ini", nul}},
       {L"Box=", L"нулевой символ", L"Box=", L"последнее открытие INI-файла не удалось"}, 2},
      {"a later Open succeeds", {}, {{L"t.ini", t}, {L"n.ini", nul}},
       {L"OpenW|n.ini|[]|0", L"Close", L"OpenW|t.ini|[]|1", L"Close", L"Delete"}, {{L"t.ini", {}}, {L"n.ini", nul}},
       {L"Box=", L"нулевой символ", L"Delete"}, 1},
  });
}

// Changes reach the file only through Close; an Open that drops a changed document says so.
TEST(DllHost, ASecondOpenReportsTheChangesItDrops) {
  const std::string t = Wide(L"[T]\r\nk=1\r\n[End]\r\n");
  const std::string u = Wide(L"[U]\r\n");
  const std::vector<OnDisk> files = {{L"t.ini", t}, {L"u.ini", u}};
  const std::wstring dropped = L"Изменения документа не сохранены в файл:";
  RunRows({
      {"a new section", {}, files, {L"OpenW|t.ini|[]|1", L"SectionOpenW|New", L"OpenW|u.ini|[]|1", L"TextW", L"Close"},
       files, {L"SectionOpenW", L"Box=", dropped, L"t.ini", L"OpenW", L"TextW=\"[U]\\r\\n\""}, 1},
      {"the same file again", {}, files,
       {L"OpenW|t.ini|[]|1", L"SectionOpenW|New", L"OpenW|t.ini|[]|1", L"IsSectionW|New", L"Close"}, files,
       {L"Box=", dropped, L"t.ini", L"OpenW", L"IsSectionW=0"}, 1},
      {"a cleared text", {}, files, {L"OpenW|t.ini|[]|1", L"ClearText", L"OpenW|u.ini|[]|1", L"Close"}, files,
       {L"ClearText", L"Box=", dropped, L"t.ini", L"OpenW"}, 1},
      {"nothing changed", {}, files,
       {L"OpenW|t.ini|[]|1", L"SectionOpenW|T", L"SectionClose", L"OpenW|u.ini|[]|1", L"Close"}, files,
       {L"SectionClose", L"OpenW", L"Close"}, 0},
  });
}

// A relative name is joined to the files folder as it is: ".." can lead out of it.
TEST(DllHost, RelativeNamesAreJoinedToTheFilesFolder) {
  RunRows({
      {"out to the terminal folder", {}, {},
       {L"OpenW|..\\..\\escape.ini|[]|1", L"SectionOpenW|E", L"SectionClose", L"Close"},
       {{L"..\\..\\escape.ini", Wide(L"\r\n[E]\r\n[End]\r\n")}, {L"escape.ini", {}}}, {L"Close"}, 0},
      {"down and back up", {L"sub"}, {},
       {L"OpenW|sub\\..\\in.ini|[]|1", L"SectionOpenW|I", L"SectionClose", L"Close"},
       {{L"in.ini", Wide(L"\r\n[I]\r\n[End]\r\n")}, {L"sub\\in.ini", {}}}, {L"Close"}, 0},
      {"through a missing folder", {}, {},
       {L"OpenW|nosub\\..\\in.ini|[]|1", L"SectionOpenW|I", L"SectionClose", L"Close"},
       {{L"in.ini", Wide(L"\r\n[I]\r\n[End]\r\n")}, {L"nosub", {}}}, {L"Close"}, 0},
  });
}

// A holder that ends without Close (it exits or is ended) lets the file go; its changes are lost and
// the next opener, which waited for it, reads the file as it was.
TEST(DllHost, AHolderThatEndsWithoutCloseLetsTheNextOpenerIn) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "ended from outside" : "exits");
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::string original = Wide(L"[S]\r\nk=1\r\n[End]\r\n");
    WriteBytes(t.files + L"held.ini", original);
    const std::wstring opened = UniqueName(L"opened"), release = UniqueName(L"release"),
                       started = UniqueName(L"started");
    HANDLE openedEvent = CreateEventW(nullptr, TRUE, FALSE, opened.c_str());
    HANDLE releaseEvent = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
    HANDLE startedEvent = CreateEventW(nullptr, TRUE, FALSE, started.c_str());
    ASSERT_TRUE(openedEvent && releaseEvent && startedEvent);
    {
      Host holder(t.exe, t.dll,
                  {L"OpenW|held.ini|[]|1", L"SectionOpenW|Unsaved", L"Signal|" + opened, L"Wait|" + release});
      ASSERT_EQ(WaitForSingleObject(openedEvent, 60000), WAIT_OBJECT_0);
      Host next(t.exe, t.dll,
                {L"Signal|" + started, L"OpenW|held.ini|[]|1", L"TextW", L"IsSectionW|Unsaved", L"Close"});
      ASSERT_EQ(WaitForSingleObject(startedEvent, 60000), WAIT_OBJECT_0);
      EXPECT_FALSE(next.Ended(1500)) << "the next opener waits for the holder";
      if (killed) {
        EXPECT_FALSE(holder.Ended(0));
        holder.Kill();
      } else {
        SetEvent(releaseEvent);
        EXPECT_NE(holder.Output().find("Wait=1"), std::string::npos);
      }
      const std::string out = next.Output();
      EXPECT_NE(out.find("TextW=\"[S]\\r\\nk=1\\r\\n[End]\\r\\n\""), std::string::npos) << out;
      EXPECT_NE(out.find("IsSectionW=0"), std::string::npos) << out;
      EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    }
    EXPECT_EQ(ReadBytes(t.files + L"held.ini"), original);
    CloseHandle(openedEvent);
    CloseHandle(releaseEvent);
    CloseHandle(startedEvent);
  }
}
