// Close through the DLL, in a terminal folder: the new text goes into a file beside the document's,
// flushed, which then takes the document's place in one step. A process ended at any moment of Close
// leaves the old file or the new one, whole; an unchanged document leaves the file alone; a linked
// file stays linked.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "mt/MT.SaveTarget.h"
#include "support/HostTerminal.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "utils/Utils.FileHdd.h"

using TestSupport::Ansi;
using TestSupport::AnsiHolds;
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

// The ending earlier versions gave the file Close writes first: the document's name with it added.
const wchar_t* const kTemp = L".scrivo-tmp";

std::wstring Flag(int flag) { return std::to_wstring(flag); }

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

unsigned long long WriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

// Sets the file's last-write time to a day long past, so that any write shows.
void SetOldWriteTime(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SYSTEMTIME day = {};
  day.wYear = 2001;
  day.wMonth = 2;
  day.wDay = 3;
  FILETIME time;
  SystemTimeToFileTime(&day, &time);
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
  CloseHandle(h);
}

}  // namespace

// A Close of a document unchanged since its Open writes nothing when the file holds its bytes: the
// file keeps its bytes and its last-write time. Open's normalisation is a change the file lacks; a
// Make that changes no character of the text is none.
TEST(DllClose, AnUnchangedDocumentLeavesTheFileAlone) {
  std::wstring letter;  // beyond ASCII, in the ANSI code page: the converted way of writing
  for (const wchar_t* c : {L"\xE9", L"\x0416", L"\x03A9", L"\x65E5"})
    if (letter.empty() && AnsiHolds(c)) letter = c;
  ASSERT_FALSE(letter.empty()) << "the ANSI code page " << GetACP() << " holds none of the letters";
  struct Row {
    const char* what;
    int flag;
    std::string before;
    std::vector<std::wstring> steps;  // after the Open
    std::string after;                // the file's bytes after Close
    bool written;
  };
  const std::wstring text = L"// t\r\n[S]\r\nk=1\r\n[End]\r\n";
  const std::wstring beyond = L"// " + letter + L"\r\nk=1\r\n";
  const std::wstring block = L"// t\r\n[S]\r\nk=1\r\n/* a\r\nb */\r\n[End]\r\nx=2\r\n";
  const std::vector<Row> rows = {
      {"UTF-16", 1, Wide(text), {L"SectionsW|", L"TextW"}, Wide(text), false},
      {"ANSI of ASCII alone", 0, Ansi(text), {L"IsSectionW|S", L"KeysW|"}, Ansi(text), false},
      {"ANSI beyond ASCII", 0, Ansi(beyond), {L"TextA"}, Ansi(beyond), false},
      {"a mark alone", 1, "\xFF\xFE", {}, "\xFF\xFE", false},
      {"an empty ANSI file", 0, "", {}, "", false},
      {"LF line ends become CR LF", 0, "[S]\nk=1\n", {}, "[S]\r\nk=1\r\n", true},
      {"an empty UTF-16 file gets its mark", 1, "", {}, "\xFF\xFE", true},
      {"a value changed and changed back", 1, Wide(text),
       {L"SectionOpenW|S", L"SetKeyStringW|k|2", L"SetKeyStringW|k|1"}, Wide(text), true},
      {"UTF-16, Make", 1, Wide(text), {L"Make"}, Wide(text), false},
      {"ANSI with a block comment, Make twice", 0, Ansi(block), {L"Make", L"Make"}, Ansi(block), false},
      {"a write, then Make", 1, Wide(text), {L"SectionOpenW|S", L"SetKeyStringW|k|2", L"Make"},
       Wide(L"// t\r\n[S]\r\nk=2\r\n[End]\r\n"), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini";
    WriteBytes(doc, row.before);
    SetOldWriteTime(doc);
    const unsigned long long before = WriteTime(doc);
    std::vector<std::wstring> steps = {L"OpenW|doc.ini|[]|" + Flag(row.flag)};
    steps.insert(steps.end(), row.steps.begin(), row.steps.end());
    steps.push_back(L"Close");
    const std::string out = t.Run(steps);
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(doc), row.after);
    if (row.written)
      EXPECT_NE(WriteTime(doc), before);
    else
      EXPECT_EQ(WriteTime(doc), before);
    EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"doc.ini"});
  }
}

// What a Close ended part-way left beside the file (under the new file's name, or under the name
// earlier versions gave it) goes with the next Close of that file, changed or not, also when its
// attributes differ from the file's; nothing but the document's file remains.
TEST(DllClose, TheNextCloseRemovesWhatAnEndedCloseLeft) {
  for (const std::wstring& name : {MT::NewFileName(L"doc.ini"), std::wstring(L"doc.ini") + kTemp})
    for (const bool changed : {true, false})
      for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_HIDDEN}}) {
        SCOPED_TRACE(Utf8(name) + (changed ? ", changed, " : ", unchanged, ") + std::to_string(attributes));
        Terminal t(L"terminal64.exe", L"MQL5");
        WriteBytes(t.files + L"doc.ini", Wide(L"k=1\r\n"));
        const std::wstring left = t.files + name;
        WriteBytes(left, Wide(L"k=2\r\nkey"));  // part of a text
        ASSERT_TRUE(SetFileAttributesW(left.c_str(), attributes));
        WriteBytes(t.files + L"other.ini", "x=1\r\n");
        std::vector<std::wstring> steps = {L"OpenW|doc.ini|[]|1"};
        if (changed) steps.push_back(L"SetKeyStringW|k|3");
        steps.push_back(L"Close");
        const std::string out = t.Run(steps);
        EXPECT_EQ(out.find("Box="), std::string::npos) << out;
        EXPECT_EQ(ReadBytes(t.files + L"doc.ini"), Wide(changed ? L"k=3\r\n" : L"k=1\r\n"));
        EXPECT_EQ(GetFileAttributesW((t.files + L"doc.ini").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
        EXPECT_EQ(Names(t.files), (std::vector<std::wstring>{L"doc.ini", L"other.ini"}));
      }
}

// The file that takes the document's place keeps the attributes of the one it replaces.
TEST(DllClose, TheFileKeepsItsAttributes) {
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                                 DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(attributes);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini";
    WriteBytes(doc, Wide(L"k=1\r\n"));
    ASSERT_TRUE(SetFileAttributesW(doc.c_str(), attributes));
    const DWORD before = GetFileAttributesW(doc.c_str());
    ASSERT_EQ(before & attributes, attributes) << "the file system keeps no such attribute";
    t.Run({L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|2", L"Close"});
    EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
    EXPECT_EQ(GetFileAttributesW(doc.c_str()), before);
  }
}

namespace {

// The file's DACL as the system reports it, in SDDL: its entries in order and whether it is
// protected from inheritance ("D:P..."); empty when it cannot be read.
std::wstring Dacl(const std::wstring& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &sd) != ERROR_SUCCESS)
    return L"";
  LPWSTR text = nullptr;
  std::wstring sddl;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                           nullptr))
    sddl = text;
  LocalFree(text);
  LocalFree(sd);
  return sddl;
}

// Gives the file the DACL of an SDDL text as it stands, with its protection and without entries
// from the folder (SetNamedSecurityInfoW adds them, under Wine even to a protected DACL).
bool SetDacl(const std::wstring& path, const std::wstring& sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
    return false;
  const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | Utils::FileHdd::DaclProtection(sd);
  const bool set = SetFileSecurityW(path.c_str(), what, sd);
  LocalFree(sd);
  return set;
}

// The SID of the user this process runs as, in SDDL.
std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
  char buffer[256];
  DWORD n = 0;
  std::wstring sid;
  LPWSTR text = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &n) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text))
    sid = text;
  LocalFree(text);
  CloseHandle(token);
  return sid;
}

}  // namespace

// The file that takes the document's place keeps the permissions of the one it replaces: the same
// DACL entries and the same protection from inheritance, narrower or wider than the folder gives.
TEST(DllClose, TheFileKeepsItsPermissions) {
  const std::wstring user = UserSid();
  ASSERT_FALSE(user.empty());
  struct Row {
    const char* what;
    std::wstring sddl;
  };
  const Row rows[] = {
      {"the user alone and a made-up account, protected",
       L"D:P(A;;FA;;;" + user + L")(A;;0x1200a9;;;S-1-5-21-1-2-3-1001)"},
      {"everyone may write, not protected", L"D:(A;;FA;;;" + user + L")(A;;0x1301bf;;;WD)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini", fresh = t.files + L"fresh.ini";
    WriteBytes(fresh, "");
    const std::wstring given = Dacl(fresh);  // what a new file in the folder gets
    ASSERT_TRUE(DeleteFileW(fresh.c_str()));
    WriteBytes(doc, Wide(L"k=1\r\n"));
    ASSERT_TRUE(SetDacl(doc, row.sddl));
    const std::wstring before = Dacl(doc);
    ASSERT_FALSE(before.empty());
    ASSERT_NE(before, given) << "the file system keeps no such DACL";
    const std::string out = t.Run({L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|2", L"Close"});
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
    EXPECT_EQ(Utf8(Dacl(doc)), Utf8(before)) << "a new file gets " << Utf8(given);
    EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"doc.ini"});
  }
}

// Where no file can be made beside the document's (here a folder holds the new file's name), Close
// writes the file in place, whether its text grows or shrinks.
TEST(DllClose, WithoutRoomForANewFileCloseWritesInPlace) {
  for (const std::wstring value : {L"1234567890", L"1"}) {  // the text grows, shrinks
    SCOPED_TRACE(Utf8(value));
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini";
    WriteBytes(doc, Wide(L"k=12345\r\n"));
    const std::wstring fresh = MT::NewFileName(L"doc.ini");
    ASSERT_TRUE(CreateDirectoryW((t.files + fresh).c_str(), nullptr));
    const std::string out = t.Run({L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|" + value, L"Close"});
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(doc), Wide(L"k=" + value + L"\r\n"));
    EXPECT_EQ(Names(t.files), (std::vector<std::wstring>{L"doc.ini", fresh}));
  }
}

// A file that another program holds open without letting it be deleted cannot be replaced: Close
// reports, the file stays as it was, nothing is left beside it, and the document stays open for a
// later Close.
TEST(DllClose, AReplaceRefusedLeavesTheOldFileAndTheDocumentOpen) {
  Terminal t(L"terminal64.exe", L"MQL5");
  const std::wstring doc = t.files + L"doc.ini";
  WriteBytes(doc, Wide(L"k=1\r\n"));
  const std::wstring opened = UniqueName(L"opened"), held = UniqueName(L"held"), failed = UniqueName(L"failed"),
                     released = UniqueName(L"released");
  HANDLE events[4];
  int i = 0;
  for (const std::wstring* name : {&opened, &held, &failed, &released})
    events[i++] = CreateEventW(nullptr, TRUE, FALSE, name->c_str());
  Host host(t.exe, t.dll,
            {L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|2", L"Signal|" + opened, L"Wait|" + held, L"Close",
             L"Size", L"Signal|" + failed, L"Wait|" + released, L"Close"});
  ASSERT_EQ(WaitForSingleObject(events[0], 60000), WAIT_OBJECT_0);
  HANDLE reader = CreateFileW(doc.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForSingleObject(events[2], 60000), WAIT_OBJECT_0);
  EXPECT_EQ(ReadBytes(doc), Wide(L"k=1\r\n"));
  EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"doc.ini"});
  CloseHandle(reader);
  SetEvent(events[3]);
  const std::string out = host.Output();
  const size_t box = out.find("Box=");
  EXPECT_NE(box, std::string::npos) << out;
  EXPECT_LT(box, out.find("Close")) << out;
  EXPECT_NE(out.find(Utf8(L"Файл не изменён и остаётся открытым")), std::string::npos) << out;
  EXPECT_NE(out.find("Size=" + std::to_string(Wide(L"k=1\r\n").size())), std::string::npos) << out;
  EXPECT_EQ(out.find("Box=", box + 1), std::string::npos) << "the second Close writes\n" << out;
  EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
  EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"doc.ini"});
  for (HANDLE e : events) CloseHandle(e);
}

namespace {

// The file's bytes after a host opened `doc.ini`, wrote `value` into the key "k" of its section S0,
// started the thread that ends it after `delayUs` microseconds (< 0: none) and called Close;
// `closeUs` gets Close's time when the host lived through it.
std::string CloseEndedAfter(const Terminal& t, int flag, const std::wstring& value, long long delayUs,
                            long long* closeUs) {
  std::vector<std::wstring> steps = {L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S0",
                                     L"SetKeyStringW|k|" + value};
  if (delayUs >= 0) steps.push_back(L"KillAfter|" + std::to_wstring(delayUs));
  steps.insert(steps.end(), {L"Clock", L"Close", L"Clock"});
  int code = 0;
  const std::string out = Host(t.exe, t.dll, steps).Output(&code);
  const size_t first = out.find("Clock="), second = out.find("Clock=", first + 1);
  if (closeUs && second != std::string::npos)
    *closeUs = std::stoll(out.substr(second + 6)) - std::stoll(out.substr(first + 6));
  return ReadBytes(t.files + L"doc.ini");
}

}  // namespace

// A process ended at any moment of Close leaves the old file or the new one, whole: a large document
// whose first key grows or shrinks (so that every byte after it moves), in both encodings, ended at a
// dozen moments from the start of Close to past its end.
TEST(DllClose, AProcessEndedDuringCloseLeavesTheOldFileOrTheNewOne) {
  struct Case {
    const char* what;
    int flag;
    size_t before, after;  // lengths of the value of "k"
  };
  const Case cases[] = {{"UTF-16, grows", 1, 4, 3000},
                        {"UTF-16, shrinks", 1, 3000, 4},
                        {"ANSI, grows", 0, 4, 3000},
                        {"ANSI, shrinks", 0, 3000, 4}};
  // About 12 million characters: "k" first in section S0, then sections of 20 numbered keys.
  std::wstring body;
  for (size_t i = 0; body.size() < (12u << 20); ++i)
    body += (i % 20 || !i ? L"" : L"[S" + std::to_wstring(i / 20) + L"]\r\n") + L"key" + std::to_wstring(i) + L"=" +
            std::to_wstring(i * 7919) + L"\r\n";
  // The cases run side by side, each in a terminal folder of its own; each end is checked after all.
  struct Outcome {
    bool saved = false;  // Close without an end saved the new file
    long long closeUs = 0;
    std::string delays, ends;  // per delay: 'o' the old file, 'n' the new one, 'x' neither
  };
  std::vector<Outcome> outcomes(std::size(cases));
  std::vector<std::thread> runs;
  for (size_t c = 0; c < std::size(cases); ++c)
    runs.emplace_back([&, c] {
      const Case& k = cases[c];
      Outcome& o = outcomes[c];
      Terminal t(L"terminal64.exe", L"MQL5");
      const std::wstring before(k.before, L'7'), after(k.after, L'8');
      const std::string oldBytes = FileBytes(L"[S0]\r\nk=" + before + L"\r\n" + body, k.flag);
      const std::string newBytes = FileBytes(L"[S0]\r\nk=" + after + L"\r\n" + body, k.flag);
      WriteBytes(t.files + L"doc.ini", oldBytes);
      o.saved = CloseEndedAfter(t, k.flag, after, -1, &o.closeUs) == newBytes;
      // Twelve moments: Close's start, each tenth of its time, and twice its time.
      for (int p = 0; p <= 11 && o.saved; ++p) {
        const long long delay = o.closeUs * (p <= 10 ? p : 20) / 10;
        WriteBytes(t.files + L"doc.ini", oldBytes);
        const std::string left = CloseEndedAfter(t, k.flag, after, delay, nullptr);
        o.delays += " " + std::to_string(delay);
        o.ends += left == oldBytes ? 'o' : left == newBytes ? 'n' : 'x';
      }
    });
  for (std::thread& r : runs) r.join();
  for (size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE(cases[c].what);
    const Outcome& o = outcomes[c];
    EXPECT_TRUE(o.saved) << "Close without an end saves the new file";
    EXPECT_EQ(o.ends.find('x'), std::string::npos)
        << "Close took " << o.closeUs << " us; ends at" << o.delays << " us: " << o.ends;
    EXPECT_NE(o.ends.find('o'), std::string::npos) << "some end came before the file was replaced: " << o.ends;
  }
}

namespace {

// Whether two names lead to one file: the same volume and file index.
bool SameFile(const std::wstring& a, const std::wstring& b) {
  BY_HANDLE_FILE_INFORMATION info[2];
  int i = 0;
  for (const std::wstring* path : {&a, &b}) {
    HANDLE h = CreateFileW(path->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const BOOL got = GetFileInformationByHandle(h, &info[i++]);
    CloseHandle(h);
    if (!got) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace

// A file that is a link is saved through it: a symbolic link stays a link and its target gets the
// new text; a file of two names (hard links) is written in place, so that both names read it.
TEST(DllClose, ALinkedFileStaysLinkedAndEachNameReadsTheNewText) {
  for (const bool symbolic : {false, true}) {
    SCOPED_TRACE(symbolic ? "a symbolic link to a file in another folder" : "a second name in another folder");
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring shared = t.root + L"Shared\\", target = shared + L"shared.ini";
    const std::wstring doc = t.files + L"shared.ini";
    ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
    WriteBytes(target, Wide(L"k=1\r\n"));
    if (symbolic) {
      // This Wine's CreateSymbolicLinkW makes nothing: the link is a Unix one, which Wine follows.
      Unix(t, L"ln -s ../../Shared/shared.ini MQL5/Files/shared.ini");
    } else {
      ASSERT_TRUE(CreateHardLinkW(doc.c_str(), target.c_str(), nullptr));
    }
    ASSERT_TRUE(SameFile(doc, target));
    const std::string out = t.Run({L"OpenW|shared.ini|[]|1", L"SetKeyStringW|k|2", L"Close"});
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
    EXPECT_EQ(ReadBytes(target), Wide(L"k=2\r\n"));
    EXPECT_TRUE(SameFile(doc, target)) << "the names lead to two files";
    EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"shared.ini"});
    EXPECT_EQ(Names(shared), std::vector<std::wstring>{L"shared.ini"});
  }
}

// A file of a name as long as Open takes is saved: the new file beside it has a short name whatever
// the file's. From the drive's root the file's name is 251 characters (old: the new file's name passed
// what a name may be); in a terminal's files folder the file's path is 255 characters.
TEST(DllClose, AFileOfALongNameIsSaved) {
  for (const bool root : {true, false}) {
    SCOPED_TRACE(root ? "C:\\ and a name of 251 characters" : "a path of 255 characters in the files folder");
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring folder = root ? L"C:\\" : t.files;
    const std::wstring name = std::wstring(root ? 247 : 255 - 4 - folder.size(), L'q') + L".ini", doc = folder + name;
    WriteBytes(doc, Wide(L"k=1\r\n"));
    ASSERT_EQ(ReadBytes(doc), Wide(L"k=1\r\n"));
    const std::string out = t.Run({L"OpenW|" + (root ? doc : name) + L"|[]|1", L"SetKeyStringW|k|2", L"Close"});
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
    EXPECT_FALSE(TestSupport::Exists(folder + MT::NewFileName(name)));
    EXPECT_FALSE(TestSupport::Exists(doc + kTemp));
    if (!root) {
      EXPECT_EQ(Names(t.files), std::vector<std::wstring>{name});
    }
    DeleteFileW(doc.c_str());
  }
}

// The new file's name is the same at each Close of a file: what an ended Close left under it goes with
// the next Close, changed or not. Where a folder holds the name, Close writes the file in place; where
// another program holds a file of that name open, Close makes its new file under the next name.
TEST(DllClose, TheNextCloseFindsTheNewFileByItsName) {
  struct Row {
    const char* what;
    bool changed;
    enum { kLeftover, kFolder, kHeld } beside;
  };
  const Row rows[] = {{"a leftover, the document changed", true, Row::kLeftover},
                      {"a leftover, the document unchanged", false, Row::kLeftover},
                      {"a folder holds the name", true, Row::kFolder},
                      {"another program holds a file of that name", true, Row::kHeld}};
  const std::wstring fresh = MT::NewFileName(L"doc.ini");
  ASSERT_EQ(fresh.size(), 28u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini", beside = t.files + fresh;
    WriteBytes(doc, Wide(L"k=12345\r\n"));
    HANDLE held = INVALID_HANDLE_VALUE;
    if (row.beside == Row::kFolder) {
      ASSERT_TRUE(CreateDirectoryW(beside.c_str(), nullptr));
    } else {
      WriteBytes(beside, Wide(L"k=2\r\nkey"));  // part of a text
      if (row.beside == Row::kHeld) {
        held = CreateFileW(beside.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
      }
    }
    std::vector<std::wstring> steps = {L"OpenW|doc.ini|[]|1"};
    if (row.changed) steps.push_back(L"SetKeyStringW|k|1");
    steps.push_back(L"Close");
    const std::string out = t.Run(steps);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(doc), Wide(row.changed ? L"k=1\r\n" : L"k=12345\r\n"));
    std::vector<std::wstring> left = {L"doc.ini", fresh};
    if (row.beside == Row::kLeftover) left.pop_back();
    EXPECT_EQ(Names(t.files), left);
  }
}

// A replace that failed and a reopen that failed too (another program opened the file without sharing
// once Close had let it go): Close reports that the file is not open again, the document stays open
// (Delete refuses) and the next Close, once the program lets go, opens the file and saves.
TEST(DllClose, AfterAFailedReplaceAndReopenTheNextCloseSaves) {
  Terminal t(L"terminal64.exe", L"MQL5");
  const std::wstring doc = t.files + L"doc.ini";
  WriteBytes(doc, Wide(L"k=1\r\n"));
  enum { kReached, kGo, kFailed, kReleased };
  const std::wstring names[] = {UniqueName(L"reached"), UniqueName(L"go"), UniqueName(L"failed"),
                                UniqueName(L"released")};
  std::vector<HANDLE> events;
  for (const std::wstring& name : names) events.push_back(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  Host host(t.exe, t.dll,
            {L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|2", L"PauseRename|" + names[kReached] + L"|" + names[kGo],
             L"Close", L"Delete", L"Signal|" + names[kFailed], L"Wait|" + names[kReleased], L"Close"});
  ASSERT_EQ(WaitForSingleObject(events[kReached], 60000), WAIT_OBJECT_0);
  HANDLE other = CreateFileW(doc.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE) << "Close let the file go before its rename";
  SetEvent(events[kGo]);
  EXPECT_EQ(WaitForSingleObject(events[kFailed], 60000), WAIT_OBJECT_0);
  CloseHandle(other);
  EXPECT_EQ(ReadBytes(doc), Wide(L"k=1\r\n"));
  EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"doc.ini"});
  SetEvent(events[kReleased]);
  const std::string out = host.Output();
  EXPECT_NE(out.find("PauseRename=1"), std::string::npos) << out;
  const size_t box = out.find("Box="), second = out.find("Box=", box + 1);
  ASSERT_NE(box, std::string::npos) << out;
  const std::string report = out.substr(box, out.find('\n', box) - box);
  EXPECT_NE(report.find(Utf8(L"Файл не изменён, но не открыт снова")), std::string::npos) << report;
  EXPECT_EQ(report.find(Utf8(L"Файл не изменён и остаётся открытым")), std::string::npos) << report;
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_NE(out.find(Utf8(L"INI-файл ещё открыт!"), second), std::string::npos) << out;
  EXPECT_EQ(out.find("Box=", second + 1), std::string::npos) << "the last Close saves\n" << out;
  EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
  EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"doc.ini"});
  for (HANDLE e : events) CloseHandle(e);
}

// Under Wine a file's permissions are its Unix mode, and its DACL is made from the owner's and the
// others' bits. The file that takes the document's place is created with that DACL less execution:
// Wine gives the group the owner's bits and the wineserver's umask (022, as the test scripts start
// it) narrows them, as for any new file. It gets no execute bit, keeps the owner's and the others'
// bits (given again where the umask took some) and gives the group no more than the owner's bits
// less the umask.
TEST(DllClose, UnderWineTheFileGainsNoExecuteBitAndNoRightForOthers) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "a file has a Unix mode under Wine";
  struct Row {
    const wchar_t* before;
    std::string after;  // as stat prints it
  };
  const Row rows[] = {{L"600", "640\n"}, {L"644", "644\n"}, {L"664", "644\n"},
                      {L"666", "666\n"}, {L"660", "640\n"}, {L"755", "644\n"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.before));
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini";
    WriteBytes(doc, Wide(L"k=1\r\n"));
    const std::wstring mode = L"stat -c %a MQL5/Files/doc.ini";
    Unix(t, std::wstring(L"chmod ") + row.before + L" MQL5/Files/doc.ini");
    ASSERT_EQ(Unix(t, mode), Utf8(row.before) + "\n");
    const std::string out = t.Run({L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|2", L"Close"});
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
    EXPECT_EQ(Unix(t, mode), row.after);
  }
}

// Where Close writes in place, a disk that fills up during the write leaves the file as it was: the
// part past the old end goes first, and a write that fails there gives the file its old length back.
// The report gives the system's error, and the document stays open.
TEST(DllClose, AFullDiskWhileWritingInPlaceLeavesTheFileAsItWas) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "the file size limit is set through a Unix shell";
  for (const int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini";
    std::wstring text = L"[S]\r\nk=1\r\n";
    for (int i = 0; i < 40; ++i) text += L"key" + std::to_wstring(i) + L"=" + std::to_wstring(i * 7919) + L"\r\n";
    const std::string before = FileBytes(text, flag);
    ASSERT_LT(before.size(), 4096u);  // below the limit, which the new text passes
    WriteBytes(doc, before);
    // No room for a new file: a folder holds its name.
    ASSERT_TRUE(CreateDirectoryW((t.files + MT::NewFileName(L"doc.ini")).c_str(), nullptr));
    const std::string out = RunWithFileLimit(t, 8, {L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S",
                                                    L"SetKeyStringW|k|" + std::wstring(12000, L'8'), L"Close",
                                                    L"Size"});
    EXPECT_EQ(ReadBytes(doc), before);
    const size_t box = out.find("Box=");
    ASSERT_NE(box, std::string::npos) << out;
    EXPECT_LT(box, out.find("Close")) << out;
    EXPECT_NE(out.find("Last Error: " + std::to_string(ERROR_DISK_FULL) + "."), std::string::npos) << out;
    EXPECT_NE(out.find("Size=" + std::to_string(before.size())), std::string::npos) << out;
    // Without the limit the next Open reads the file and the next Close saves the document.
    const std::string again = t.Run({L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S", L"SetKeyStringW|k|2",
                                     L"Close"});
    EXPECT_EQ(again.find("Box="), std::string::npos) << again;
    EXPECT_EQ(ReadBytes(doc), FileBytes(L"[S]\r\nk=2\r\n" + text.substr(10), flag));
  }
}

namespace {

// Events that a test and a host set and wait on, by name.
struct Events {
  explicit Events(std::initializer_list<const wchar_t*> whats) {
    for (const wchar_t* what : whats) {
      names.push_back(UniqueName(what));
      handles.push_back(CreateEventW(nullptr, TRUE, FALSE, names.back().c_str()));
    }
  }
  ~Events() {
    for (HANDLE e : handles) CloseHandle(e);
  }
  bool Reached(size_t i) { return WaitForSingleObject(handles[i], 60000) == WAIT_OBJECT_0; }
  void Set(size_t i) { SetEvent(handles[i]); }

  std::vector<std::wstring> names;
  std::vector<HANDLE> handles;
};

}  // namespace

// Another program (here Unix programs, which no sharing mode binds) removes the open file, or renames
// another file over it as editors and sync tools save: the open file has no name left, and Close saves
// the document at the path it was opened by, through the new file, leaving nothing else beside it;
// through a symbolic link, at the file the link leads to now, and the link stays a link.
TEST(DllClose, AFileThatLostItsNameIsSavedAtThePathItWasOpenedBy) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "Unix programs remove the open file";
  struct Row {
    const char* what;
    bool linked;            // MQL5/Files/s.ini is a link to Shared/s.ini
    const wchar_t* command;  // $1: the file, from the terminal's folder
  };
  const wchar_t* const renameOver =
      L"printf 'other\\r\\n' >\"$(dirname \"$1\")/.s.swp\" && mv \"$(dirname \"$1\")/.s.swp\" \"$1\"";
  const Row rows[] = {
      {"removed", false, L"rm \"$1\""},
      {"renamed over", false, renameOver},
      {"renamed over, through a link", true, renameOver},
  };
  for (const Row& row : rows)
    for (const int flag : {0, 1}) {
      SCOPED_TRACE(std::string(row.what) + ", flag " + std::to_string(flag));
      Terminal t(L"terminal64.exe", L"MQL5");
      const std::wstring shared = t.root + L"Shared\\";
      const std::wstring doc = (row.linked ? shared : t.files) + L"s.ini";
      if (row.linked) {
        ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
        Unix(t, L"ln -s ../../Shared/s.ini MQL5/Files/s.ini");
      }
      WriteBytes(doc, FileBytes(L"[A]\r\nk=0\r\n[End]\r\n", flag));
      Events events({L"opened", L"go"});
      Host host(t.exe, t.dll,
                {L"OpenW|s.ini|[]|" + Flag(flag), L"SectionOpenW|A", L"SetKeyStringW|k|saved",
                 L"Signal|" + events.names[0], L"Wait|" + events.names[1], L"Close"});
      ASSERT_TRUE(events.Reached(0));
      Unix(t, row.command, {row.linked ? L"Shared/s.ini" : L"MQL5/Files/s.ini"});
      events.Set(1);
      const std::string out = host.Output();
      EXPECT_EQ(out.find("Box="), std::string::npos) << out;
      EXPECT_EQ(ReadBytes(doc), FileBytes(L"[A]\r\nk=saved\r\n[End]\r\n", flag));
      EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"s.ini"});
      if (row.linked) {
        EXPECT_EQ(Names(shared), std::vector<std::wstring>{L"s.ini"});
        EXPECT_EQ(Unix(t, L"readlink MQL5/Files/s.ini"), "../../Shared/s.ini\n");
      }
    }
}

namespace {

// The bytes of the file open on `handle`, from its start.
std::string BytesOf(HANDLE handle) {
  LARGE_INTEGER size{}, start{};
  if (!GetFileSizeEx(handle, &size) || !SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) return "?";
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes.empty() && (!ReadFile(handle, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                         got != bytes.size()))
    return "?";
  return bytes;
}

// The paths of every name a new file of Close's may take beside the file of `path`.
std::vector<std::wstring> NewFilePaths(const std::wstring& path) {
  const size_t cut = path.rfind(L'\\') + 1;
  std::vector<std::wstring> paths;
  for (int slot = 0; slot < MT::kNewFileSlots; ++slot)
    paths.push_back(path.substr(0, cut) + MT::NewFileName(path.substr(cut), slot));
  return paths;
}

}  // namespace

// Close never writes into a file that lost its name (Unix programs, which no sharing mode binds, remove
// it here, or its folder): its text would be nowhere. It saves the document at the path Open was given,
// its folders made again. Where no new file can be made there (a folder holds each new file's name, or
// other programs hold files of those names), Close reports that the document was not written and keeps
// it open, as it does for a file that kept its name when every new file's name is held; a later Close
// saves. A file renamed to a backup name, as editors save, is the file that was opened: it gets the
// document (under Wine in place), and the file now at the old name is left alone.
TEST(DllClose, CloseWritesNoFileWithoutANameAndNoFileBesideAHeldNewFile) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "Unix programs remove the open file";
  enum Block { kNone, kFolders, kHeld };
  struct Row {
    const char* what;
    std::wstring name;       // opened, in the files folder
    const wchar_t* command;  // run while the document is open; $1: the file, from the terminal's folder
    Block block;             // what holds every new file's name while Close runs
    const wchar_t* renamed;  // the opened file's name after the command; null: none
  };
  const Row rows[] = {
      {"its folder removed", L"sub\\s.ini", L"rm -r \"$(dirname \"$1\")\"", kNone, nullptr},
      {"removed, a folder at each new file's name", L"b.ini", L"rm \"$1\"", kFolders, nullptr},
      {"removed, other programs hold each new file's name", L"b.ini", L"rm \"$1\"", kHeld, nullptr},
      {"kept its name, other programs hold each new file's name", L"b.ini", L"true", kHeld, L"b.ini"},
      {"renamed to a backup name, another file at its name", L"e.ini",
       L"mv \"$1\" \"$1.bak\" && printf 'other\\r\\n' >\"$1\"", kNone, L"e.ini.bak"},
  };
  for (const Row& row : rows)
    for (const int flag : {0, 1}) {
      SCOPED_TRACE(std::string(row.what) + ", flag " + std::to_string(flag));
      Terminal t(L"terminal64.exe", L"MQL5");
      const std::wstring doc = t.files + row.name, folder = doc.substr(0, doc.rfind(L'\\') + 1);
      if (folder != t.files) {
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
      }
      const std::string before = FileBytes(L"[A]\r\nk=0\r\n[End]\r\n", flag);
      const std::string after = FileBytes(L"[A]\r\nk=saved\r\n[End]\r\n", flag);
      WriteBytes(doc, before);
      const bool saved = row.block == kNone;  // by the first Close
      Events events({L"opened", L"go", L"closed", L"again"});
      std::vector<std::wstring> steps = {L"OpenW|" + row.name + L"|[]|" + Flag(flag), L"SectionOpenW|A",
                                         L"SetKeyStringW|k|saved", L"Signal|" + events.names[0],
                                         L"Wait|" + events.names[1], L"Close"};
      if (!saved)
        steps.insert(steps.end(), {L"Size", L"Signal|" + events.names[2], L"Wait|" + events.names[3], L"Close"});
      Host host(t.exe, t.dll, steps);
      ASSERT_TRUE(events.Reached(0));
      // The opened file: where it keeps no name, watched through a handle of this process (which would
      // keep a file that has a name from being replaced).
      HANDLE opened = row.renamed ? INVALID_HANDLE_VALUE
                                  : CreateFileW(doc.c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, 0, nullptr);
      ASSERT_TRUE(row.renamed || opened != INVALID_HANDLE_VALUE);
      const auto openedBytes = [&] { return row.renamed ? ReadBytes(folder + row.renamed) : BytesOf(opened); };
      std::wstring unixName = row.name;
      std::replace(unixName.begin(), unixName.end(), L'\\', L'/');
      Unix(t, row.command, {L"MQL5/Files/" + unixName});
      std::vector<HANDLE> held;
      for (const std::wstring& fresh : NewFilePaths(doc)) {
        if (row.block == kFolders) {
          EXPECT_TRUE(CreateDirectoryW(fresh.c_str(), nullptr));
        }
        if (row.block == kHeld)
          held.push_back(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
      }
      events.Set(1);
      if (!saved) {
        ASSERT_TRUE(events.Reached(2));
        EXPECT_EQ(openedBytes(), before);
        EXPECT_EQ(TestSupport::Exists(doc), row.renamed != nullptr);
        for (const std::wstring& fresh : NewFilePaths(doc)) RemoveDirectoryW(fresh.c_str());
        for (HANDLE h : held) CloseHandle(h);
        for (const std::wstring& fresh : NewFilePaths(doc)) DeleteFileW(fresh.c_str());
        events.Set(3);
      }
      const std::string out = host.Output();
      const size_t box = out.find("Box=");
      if (saved) {
        EXPECT_EQ(box, std::string::npos) << out;
      } else {
        ASSERT_NE(box, std::string::npos) << out;
        const std::string report = out.substr(box, out.find('\n', box) - box);
        EXPECT_LT(box, out.find("Close")) << out;
        EXPECT_NE(report.find(Utf8(L"Документ не записан. Файл не изменён, документ остаётся открытым")),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find(Utf8(L"все его имена заняты")) != std::string::npos, row.block == kHeld) << report;
        EXPECT_EQ(report.find(Utf8(L"потерял имя")) != std::string::npos, !row.renamed) << report;
        EXPECT_NE(out.find("Size=" + std::to_string(before.size())), std::string::npos) << out;
        EXPECT_EQ(out.find("Box=", box + 1), std::string::npos) << "the second Close saves\n" << out;
      }
      // The opened file gets the document where it has a name; the file of another program at its old
      // name is left alone.
      const std::wstring leaf = row.name.substr(row.name.rfind(L'\\') + 1);
      const bool away = row.renamed && leaf != row.renamed;
      EXPECT_EQ(openedBytes(), row.renamed ? after : before) << "the opened file";
      if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
      EXPECT_EQ(ReadBytes(doc), away ? "other\r\n" : after);
      std::vector<std::wstring> left = {leaf};
      if (away) {
        EXPECT_EQ(ReadBytes(folder + row.renamed), after);
        left.push_back(row.renamed);
      }
      EXPECT_EQ(Names(folder), left);
    }
}

namespace {

// Unix symbolic links made in a terminal's folder, removed again through Unix before the folder is:
// Wine's removal of a link removes its target, and never ends at a link that leads nowhere.
class UnixLinks {
 public:
  explicit UnixLinks(const Terminal& t) : t_(t) {}
  ~UnixLinks() {
    if (!links_.empty()) Unix(t_, L"rm -f \"$@\"", links_);
  }
  UnixLinks(const UnixLinks&) = delete;
  UnixLinks& operator=(const UnixLinks&) = delete;
  // A link at `link` that leads to `target`, both from the terminal's folder (`target` as the link
  // holds it).
  void Make(const std::wstring& target, const std::wstring& link) {
    links_.push_back(link);
    Unix(t_, L"ln -s \"$1\" \"$2\"", {target, link});
  }

 private:
  const Terminal& t_;
  std::vector<std::wstring> links_;
};

}  // namespace

// A file under one of the new file's names (or the name earlier versions gave it) that no Close left
// there is left alone: a symbolic link, to the document, to a file elsewhere or to nothing, and a second
// name of the document. Close saves the document (through another of the new file's names; a file of
// two names in place, so that both names read it), deletes no file a link leads to, and each link stays
// a link; the same at a Close of an unchanged document.
TEST(DllClose, CloseRemovesNoLinkAndNoSecondNameFoundUnderANewFilesName) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "the links are Unix ones";
  enum Kind { kToDocument, kToOther, kToNothing, kSecondName };
  struct Row {
    const char* what;
    Kind kind;
    const wchar_t* target;  // of the symbolic link, from the files folder
  };
  const Row rows[] = {{"a symbolic link to the document", kToDocument, L"doc.ini"},
                      {"a symbolic link to a file elsewhere", kToOther, L"../../Shared/other.ini"},
                      {"a symbolic link to nothing", kToNothing, L"../../Shared/none.ini"},
                      {"a second name of the document", kSecondName, nullptr}};
  std::vector<std::wstring> names;
  for (int slot = 0; slot < MT::kNewFileSlots; ++slot) names.push_back(MT::NewFileName(L"doc.ini", slot));
  names.push_back(std::wstring(L"doc.ini") + kTemp);
  const std::string before = Wide(L"k=1\r\n"), other = "x=1\r\n";
  for (const std::wstring& name : names)
    for (const Row& row : rows)
      for (const bool changed : {true, false}) {
        SCOPED_TRACE(Utf8(name) + ", " + row.what + (changed ? ", changed" : ", unchanged"));
        Terminal t(L"terminal64.exe", L"MQL5");
        UnixLinks links(t);
        const std::wstring doc = t.files + L"doc.ini", beside = t.files + name, shared = t.root + L"Shared\\";
        ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
        WriteBytes(doc, before);
        WriteBytes(shared + L"other.ini", other);
        if (row.kind == kSecondName) {
          ASSERT_TRUE(CreateHardLinkW(beside.c_str(), doc.c_str(), nullptr));
        } else {
          links.Make(row.target, L"MQL5/Files/" + name);
        }
        std::vector<std::wstring> steps = {L"OpenW|doc.ini|[]|1"};
        if (changed) steps.push_back(L"SetKeyStringW|k|2");
        steps.push_back(L"Close");
        const std::string out = t.Run(steps);
        EXPECT_EQ(out.find("Box="), std::string::npos) << out;
        const std::string after = changed ? Wide(L"k=2\r\n") : before;
        EXPECT_EQ(ReadBytes(doc), after);
        if (row.kind == kSecondName) {
          EXPECT_TRUE(SameFile(doc, beside)) << "the names lead to two files";
          EXPECT_EQ(ReadBytes(beside), after);
        } else {
          EXPECT_EQ(Unix(t, L"readlink \"$1\"", {L"MQL5/Files/" + name}), Utf8(row.target) + "\n");
        }
        EXPECT_EQ(ReadBytes(shared + L"other.ini"), other);
        EXPECT_EQ(Names(shared), std::vector<std::wstring>{L"other.ini"});
        // Wine lists no link that leads nowhere.
        std::vector<std::wstring> left = {L"doc.ini"};
        if (TestSupport::Exists(beside)) left.push_back(name);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(Names(t.files), left);
      }
}

// Where files that no Close left there (here symbolic links to a file elsewhere) hold all four of the new
// file's names, Close writes nothing: it reports, the file and the links' target keep their bytes, the
// links stay, and the document stays open.
TEST(DllClose, WhereLinksHoldEveryNewFilesNameCloseLeavesTheFileUnchanged) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "the links are Unix ones";
  Terminal t(L"terminal64.exe", L"MQL5");
  UnixLinks links(t);
  const std::wstring doc = t.files + L"doc.ini", shared = t.root + L"Shared\\";
  ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
  const std::string before = Wide(L"k=1\r\n"), other = "x=1\r\n";
  WriteBytes(doc, before);
  WriteBytes(shared + L"other.ini", other);
  std::vector<std::wstring> left = {L"doc.ini"};
  for (int slot = 0; slot < MT::kNewFileSlots; ++slot) {
    left.push_back(MT::NewFileName(L"doc.ini", slot));
    links.Make(L"../../Shared/other.ini", L"MQL5/Files/" + left.back());
  }
  std::sort(left.begin(), left.end());
  const std::string out = t.Run({L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|2", L"Close", L"Size"});
  const size_t box = out.find("Box=");
  ASSERT_NE(box, std::string::npos) << out;
  const std::string report = out.substr(box, out.find('\n', box) - box);
  EXPECT_NE(report.find(Utf8(L"все его имена заняты")), std::string::npos) << report;
  EXPECT_NE(report.find(Utf8(L"Файл не изменён")), std::string::npos) << report;
  EXPECT_NE(out.find("Size=" + std::to_string(before.size())), std::string::npos) << "the document stays open\n" << out;
  EXPECT_EQ(ReadBytes(doc), before);
  EXPECT_EQ(ReadBytes(shared + L"other.ini"), other);
  EXPECT_EQ(Names(shared), std::vector<std::wstring>{L"other.ini"});
  EXPECT_EQ(Names(t.files), left);
}

// Close replaces only a path that names the open file by a last name that is no link. Through a link to
// a Unix name that Windows paths cannot give (a trailing dot, in the file's name or its folder's; a `?`)
// no path does: Close writes the target in place, the file beside it under the name without the dot
// keeps its bytes, and the link stays a link. A target deeper than the system's final path tells is
// replaced by the new file.
TEST(DllClose, CloseReplacesOnlyAPathThatNamesTheOpenFile) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "Unix names and links are made through a Unix shell";
  struct Row {
    const char* what;
    std::wstring target;  // from the terminal's folder, beside `other`
    std::wstring other;   // an unrelated file, or none
    int flag;
    bool replaced;  // by the new file; else written in place
  };
  std::wstring deep = L"Deep";
  for (int i = 0; i < 5; ++i) deep += L"/" + std::wstring(50, static_cast<wchar_t>(L'a' + i));
  const Row rows[] = {
      {"a trailing dot in the name", L"Shared/cfg.ini.", L"Shared/cfg.ini", 0, false},
      {"a trailing dot in the name, UTF-16", L"Shared/cfg.ini.", L"Shared/cfg.ini", 1, false},
      {"a trailing dot in the folder's name", L"settings./cfg.ini", L"settings/cfg.ini", 0, false},
      {"a question mark in the name", L"Shared/a?b.ini", L"", 1, false},
      {"a path of more than 263 characters", deep + L"/cfg.ini", L"", 1, true},
  };
  const std::string otherBytes = "OTHER FILE\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring& target = row.target;
    const std::wstring& other = row.other;
    const std::string before = FileBytes(L"[S]\r\nk=old\r\n", row.flag);
    WriteBytes(t.root + L"unix-input", before);
    Unix(t, L"mkdir -p \"$(dirname \"$1\")\" && mv unix-input \"$1\" && ln -s \"../../$1\" MQL5/Files/l.ini", {target});
    if (!other.empty()) {
      WriteBytes(t.root + L"unix-input", otherBytes);
      Unix(t, L"mkdir -p \"$(dirname \"$1\")\" && mv unix-input \"$1\"", {other});
    }
    const std::string node = Unix(t, L"stat -c %i \"$1\"", {target});
    const std::string out = t.Run({L"OpenW|l.ini|[]|" + Flag(row.flag), L"SectionOpenW|S", L"SetKeyStringW|k|new",
                                   L"Close"});
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(Unix(t, L"cat \"$1\"", {target}), FileBytes(L"[S]\r\nk=new\r\n", row.flag));
    EXPECT_EQ(Unix(t, L"stat -c %i \"$1\"", {target}) != node, row.replaced);
    if (!other.empty()) {
      EXPECT_EQ(Unix(t, L"cat \"$1\"", {other}), otherBytes);
    }
    EXPECT_EQ(Unix(t, L"readlink MQL5/Files/l.ini"), "../../" + Utf8(target) + "\n");
    EXPECT_EQ(Unix(t, L"find . -name '*scrivo-tmp*'"), "") << "a new file is left";
  }
}

// Two terminals reach one file by two names (a link in each one's files folder, or a link and the
// file's own path), so their Closes wait on no common lock. While one Close holds its finished new
// file before the rename, the other's Close finds the new file's name taken and saves through a new
// file of the next name; the first then puts its text in place. Neither reports a failure, the last
// save is the file's, and nothing is left beside it.
TEST(DllClose, TwoNamesOfOneFileShareNoNewFile) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "the links are Unix ones";
  for (const bool ownPath : {false, true}) {
    SCOPED_TRACE(ownPath ? "a link and the file's own path" : "a link in each terminal");
    Terminal a(L"terminal64.exe", L"MQL5"), b(L"terminal64.exe", L"MQL5");
    const std::wstring shared = a.root + L"Shared\\", target = shared + L"s.ini";
    ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
    WriteBytes(target, Wide(L"k=0\r\n"));
    Unix(a, L"ln -s ../../Shared/s.ini MQL5/Files/s.ini");
    const std::string folder = Unix(a, L"pwd");  // ASCII, as the temporary folders are named
    Unix(b, L"ln -s \"$1/Shared/s.ini\" MQL5/Files/s.ini", {std::wstring(folder.begin(), folder.end() - 1)});
    Events events({L"reached", L"go"});
    Host first(a.exe, a.dll,
               {L"OpenW|s.ini|[]|1", L"SetKeyStringW|k|A", L"PauseRename|" + events.names[0] + L"|" +
                events.names[1], L"Close"});
    ASSERT_TRUE(events.Reached(0));
    const std::string second =
        b.Run({L"OpenW|" + (ownPath ? target : std::wstring(L"s.ini")) + L"|[]|1", L"SetKeyStringW|k|B", L"Close"});
    EXPECT_EQ(second.find("Box="), std::string::npos) << second;
    EXPECT_EQ(ReadBytes(target), Wide(L"k=B\r\n"));
    events.Set(1);
    const std::string out = first.Output();
    EXPECT_NE(out.find("PauseRename=1"), std::string::npos) << out;
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(target), Wide(L"k=A\r\n"));
    EXPECT_EQ(Names(shared), std::vector<std::wstring>{L"s.ini"});
    for (const Terminal* t : {&a, &b}) EXPECT_EQ(Unix(*t, L"test -L MQL5/Files/s.ini && echo link"), "link\n");
  }
}

// Two terminals of two Wine installs (prefixes, each with its own wineserver) save one file by one name:
// neither the lock of its path nor sharing binds them. While one Close holds its finished new file before
// the rename, the other's Close never removes, writes or renames it: it makes a new file of another name.
// Ended in its first write, it leaves the file as it was and its new file goes with a later Close; run to
// its end, it saves. The first then puts its text in place and reports no failure: the file is always a
// whole document, and in the end nothing is left beside it.
TEST(DllClose, ACloseUnderAnotherWineserverLeavesThisClosesNewFileAlone) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "a second wineserver runs under Wine";
  for (const bool ended : {true, false}) {
    SCOPED_TRACE(ended ? "the other Close ended in its first write" : "the other Close saves");
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"s.ini";
    const std::wstring own = MT::NewFileName(L"s.ini"), other = MT::NewFileName(L"s.ini", 1);
    WriteBytes(doc, Wide(L"k=0\r\n"));
    Events events({L"reached", L"go"});
    Host first(t.exe, t.dll,
               {L"OpenW|s.ini|[]|1", L"SetKeyStringW|k|A", L"PauseRename|" + events.names[0] + L"|" + events.names[1],
                L"Close"});
    ASSERT_TRUE(events.Reached(0));
    int code = 0;
    const std::string second = TestSupport::RunUnderOwnWineserver(
        t, L"022", ended ? L"ulimit -f 0" : L"", {L"OpenW|" + doc + L"|[]|1", L"SetKeyStringW|k|B", L"Close"}, &code);
    if (ended) {
      EXPECT_NE(code, 0) << second;
      EXPECT_NE(second.find("SetKeyStringW"), std::string::npos) << second;
      EXPECT_EQ(second.find("\nClose"), std::string::npos) << second;
      EXPECT_EQ(ReadBytes(doc), Wide(L"k=0\r\n"));
      EXPECT_EQ(Names(t.files), (std::vector<std::wstring>{L"s.ini", other, own}));
      EXPECT_EQ(ReadBytes(t.files + other), "") << "ended before its first write took";
    } else {
      EXPECT_EQ(code, 0) << second;
      EXPECT_EQ(second.find("Box="), std::string::npos) << second;
      EXPECT_EQ(ReadBytes(doc), Wide(L"k=B\r\n"));
      EXPECT_EQ(Names(t.files), (std::vector<std::wstring>{L"s.ini", own}));
    }
    events.Set(1);
    const std::string out = first.Output();
    EXPECT_NE(out.find("PauseRename=1"), std::string::npos) << out;
    EXPECT_EQ(out.find("Box="), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(doc), Wide(L"k=A\r\n"));
    EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"s.ini"});
  }
}

// Under Wine a rename through the new file's handle moves whatever the new file's name holds. Where
// another program (a Unix one here; a Close of an earlier version in another prefix is another) put a
// file of its own under that name while Close wrote the new file, Close replaces nothing: it reports
// that the file is unchanged, the document stays open and that program's file is left alone; the next
// Close saves.
TEST(DllClose, TheRenameMovesOnlyTheNewFileThatCloseWrote) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "a Unix program replaces the held new file";
  Terminal t(L"terminal64.exe", L"MQL5");
  const std::wstring doc = t.files + L"doc.ini", fresh = MT::NewFileName(L"doc.ini");
  WriteBytes(doc, Wide(L"k=1\r\n"));
  Events events({L"reached", L"go", L"failed", L"again"});
  Host host(t.exe, t.dll,
            {L"OpenW|doc.ini|[]|1", L"SetKeyStringW|k|2", L"PauseFlush|" + events.names[0] + L"|" + events.names[1],
             L"Close", L"Size", L"Signal|" + events.names[2], L"Wait|" + events.names[3], L"Close"});
  ASSERT_TRUE(events.Reached(0));
  Unix(t, L"rm \"$1\" && printf 'other\\r\\n' >\"$1\"", {L"MQL5/Files/" + fresh});
  events.Set(1);
  ASSERT_TRUE(events.Reached(2));
  EXPECT_EQ(ReadBytes(doc), Wide(L"k=1\r\n"));
  EXPECT_EQ(ReadBytes(t.files + fresh), "other\r\n");
  events.Set(3);
  const std::string out = host.Output();
  EXPECT_NE(out.find("PauseFlush=1"), std::string::npos) << out;
  const size_t box = out.find("Box=");
  ASSERT_NE(box, std::string::npos) << out;
  const std::string report = out.substr(box, out.find('\n', box) - box);
  EXPECT_NE(report.find(Utf8(L"ведёт уже к другому файлу")), std::string::npos) << report;
  EXPECT_NE(report.find(Utf8(L"Файл не изменён и остаётся открытым")), std::string::npos) << report;
  EXPECT_NE(out.find("Size=" + std::to_string(Wide(L"k=1\r\n").size())), std::string::npos) << out;
  EXPECT_EQ(out.find("Box=", box + 1), std::string::npos) << "the second Close saves\n" << out;
  EXPECT_EQ(ReadBytes(doc), Wide(L"k=2\r\n"));
  EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"doc.ini"});
}

// A Close that fails while it writes the new file (the disk fills up) removes it, and its report ends
// with what is true: the file is unchanged and the document stays open. The next Close saves.
TEST(DllClose, AFailedWriteOfTheNewFileSaysTheFileIsUnchanged) {
  if (!Utils::FileHdd::UnderWine()) GTEST_SKIP() << "the file size limit is set through a Unix shell";
  for (const int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    Terminal t(L"terminal64.exe", L"MQL5");
    const std::wstring doc = t.files + L"doc.ini";
    const std::string before = FileBytes(L"[S]\r\nk=1\r\n", flag);
    WriteBytes(doc, before);
    const std::string out = RunWithFileLimit(t, 8, {L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S",
                                                    L"SetKeyStringW|k|" + std::wstring(12000, L'8'), L"Close",
                                                    L"Size"});
    EXPECT_EQ(ReadBytes(doc), before);
    EXPECT_EQ(Names(t.files), std::vector<std::wstring>{L"doc.ini"});
    const size_t box = out.find("Box=");
    ASSERT_NE(box, std::string::npos) << out;
    const std::string report = out.substr(box, out.find('\n', box) - box);
    const std::string ending = Utf8(L"Файл не изменён и остаётся открытым:\\r\\n\"");
    const size_t told = report.rfind(ending);
    ASSERT_NE(told, std::string::npos) << report;
    EXPECT_GT(told, report.find("Last Error: " + std::to_string(ERROR_DISK_FULL) + ".")) << report;
    EXPECT_EQ(report.find("\\r\\n", told + ending.size()), std::string::npos) << "the report ends with it\n" << report;
    EXPECT_NE(out.find("Size=" + std::to_string(before.size())), std::string::npos) << out;
    const std::string again = t.Run({L"OpenW|doc.ini|[]|" + Flag(flag), L"SectionOpenW|S", L"SetKeyStringW|k|2",
                                     L"Close"});
    EXPECT_EQ(again.find("Box="), std::string::npos) << again;
    EXPECT_EQ(ReadBytes(doc), FileBytes(L"[S]\r\nk=2\r\n", flag));
  }
}
