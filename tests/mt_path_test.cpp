// Terminal folders: layouts, the per-user data folder and origin.txt.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "mt/MT.Path.h"
#include "support/Reports.h"
#include "support/TempDir.h"

using TestSupport::TempDir;

namespace {

// The ASSERT inside this void helper returns only from the helper, not from the calling test.
void MakeDir(const std::wstring& path) { ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << "mkdir"; }

// origin.txt as the terminal writes it: FF FE and UTF-16LE text.
void WriteOrigin(const std::wstring& file, const std::wstring& text) {
  // The text's UTF-16 code units are copied as raw bytes after the FF FE mark; on Windows they are
  // little-endian.
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  TestSupport::WriteBytes(file, bytes);
}

// Environment of a terminal whose executable lies in `terminal`.
MT::PathEnvironment Env(const std::wstring& terminal, unsigned long major, unsigned long lua,
                        const std::wstring& roaming, int* luaReads = nullptr) {
  // PathEnvironment is a set of callbacks that the code under test calls. The lambdas capture by
  // value, so they outlive the arguments. enableLua also counts its calls in `luaReads` when a
  // counter is passed.
  MT::PathEnvironment e;
  e.executablePath = [terminal] { return terminal + L"terminal64.exe"; };
  e.majorVersion = [major] { return major; };
  e.enableLua = [lua, luaReads] {
    if (luaReads) ++*luaReads;
    return lua;
  };
  e.roamingFolder = [roaming] { return roaming; };
  return e;
}

}  // namespace

// A layout case lists the folders created in the terminal folder, the terminal kind they should
// select and the expected Files folder.
struct LayoutCase {
  std::vector<std::wstring> folders;  // created in the terminal folder
  unsigned short id;
  std::wstring files;  // relative to the data folder
};

TEST(MtPath, LayoutsChooseTheTerminalKindAndFilesFolder) {
  const std::vector<LayoutCase> cases = {
      {{L"MQL4"}, MT::Path::TERMINAL_MQL4, L"MQL4\\Files\\"},
      {{L"MQL5"}, MT::Path::TERMINAL_MQL5, L"MQL5\\Files\\"},
      {{L"experts"}, MT::Path::TERMINAL_EXPERTS, L"experts\\files\\"},
      {{}, MT::Path::TERMINAL_OTHER, L"Files\\"},
      {{L"MQL5", L"MQL4"}, MT::Path::TERMINAL_MQL4, L"MQL4\\Files\\"},
      {{L"experts", L"MQL5"}, MT::Path::TERMINAL_MQL5, L"MQL5\\Files\\"},
  };
  for (const LayoutCase& c : cases) {
    // Each case gets a fresh temporary folder. The roaming folder given below does not exist, so
    // the data folder stays the terminal folder.
    TempDir dir;
    const std::wstring t = dir.Path() + L"\\";
    for (const std::wstring& f : c.folders) MakeDir(t + f);
    // Major version 10 and EnableLUA 0, the values most tests here use.
    MT::Path path(Env(t, 10, 0, dir.Path() + L"\\roaming\\"));
    path.Init();
    SCOPED_TRACE(c.files);
    // The last two cases set the order: MQL4 wins over MQL5, and MQL5 wins over experts, whatever
    // the order in which the folders were created.
    EXPECT_EQ(path.GetTerminalId(), c.id);
    EXPECT_EQ(path.GetTerminalDirectory(), t);
    EXPECT_EQ(path.GetDataDirectory(), t);
    EXPECT_EQ(path.GetFilesDirectory(), t + c.files);
    EXPECT_EQ(path.GetSubfolderName(), L"");
  }
}

TEST(MtPath, AFileNamedLikeALayoutFolderDoesNotCount) {
  TempDir dir;
  const std::wstring t = dir.Path() + L"\\";
  // Only a folder counts: a plain file named MQL5 leaves the terminal kind as TERMINAL_OTHER.
  TestSupport::WriteBytes(t + L"MQL5", "x");
  MT::Path path(Env(t, 10, 0, t));
  path.Init();
  EXPECT_EQ(path.GetTerminalId(), MT::Path::TERMINAL_OTHER);
}

// Paths relative to the terminal folder; nullptr: the path is empty.
struct FurtherCase {
  const wchar_t* layout;  // created in the terminal folder; nullptr: none
  const wchar_t* history;
  const wchar_t* subfolder;
  const wchar_t* symbols;
  const wchar_t* terminal;
  const wchar_t* selected;
};

TEST(MtPath, FurtherFoldersFollowTheLayoutWithAnEmptyServerName) {
  // The doubled backslashes come from the empty server name being joined between two separators.
  // Only MQL4 has a symbols.sel file, only MQL5 has a selected file, and the terminal file's name
  // depends on the layout.
  const FurtherCase cases[] = {
      {L"MQL4", L"history\\", L"history\\\\", L"history\\\\symbols.sel", L"terminal.exe", nullptr},
      {L"MQL5", L"Bases\\\\history\\", L"Bases\\\\", nullptr, L"terminal64.exe",
       L"Bases\\\\symbols\\selected-10016158.dat"},
      {nullptr, L"history\\", L"history\\Server\\", nullptr, nullptr, nullptr},
  };
  for (const FurtherCase& c : cases) {
    TempDir dir;
    const std::wstring t = dir.Path() + L"\\";
    if (c.layout) MakeDir(t + c.layout);
    MT::Path path(Env(t, 10, 0, t));
    path.Init();
    SCOPED_TRACE(c.layout ? c.layout : L"no layout folder");
    // Turns a relative path from the table into a full one; a null entry means the getter must
    // return an empty string.
    const auto at = [&t](const wchar_t* relative) { return relative ? t + relative : std::wstring(); };
    EXPECT_EQ(path.GetHistoryDirectory(), at(c.history));
    EXPECT_EQ(path.GetSubfolderDirectory(), at(c.subfolder));
    EXPECT_EQ(path.GetSymbolsFile(), at(c.symbols));
    EXPECT_EQ(path.GetTerminalFile(), at(c.terminal));
    EXPECT_EQ(path.GetSelectedFile(), at(c.selected));
  }
}

TEST(MtPath, OldSystemsDoNotReadTheRegistry) {
  TempDir dir;
  const std::wstring t = dir.Path() + L"\\";
  int reads = 0;
  // Major version 5 with EnableLUA 1: the counter must stay at 0, so below version 6 the EnableLUA
  // callback is never called.
  MT::Path path(Env(t, 5, 1, t, &reads));
  path.Init();
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(path.GetDataDirectory(), t);
}

// A terminal folder, a roaming folder and a per-user data folder under it.
class MtPathUac : public ::testing::Test {
 protected:
  // Puts the terminal under "Program Files" with an MQL5 layout. SHCreateDirectory creates the
  // missing parent folders and returns 0 when it succeeds. `base` is the folder under roaming
  // where per-user data folders are looked for.
  void SetUp() override {
    terminal = dir.Path() + L"\\Program Files\\Terminal\\";
    roaming = dir.Path() + L"\\Roaming\\";
    base = roaming + L"MetaQuotes\\Terminal\\";
    ASSERT_EQ(SHCreateDirectory(nullptr, (terminal + L"MQL5").c_str()), 0);
  }
  // Builds and initialises a fresh Path on every call, so folders and origin files created after
  // SetUp are seen.
  std::wstring Data() {
    MT::Path path(Env(terminal, 6, 1, roaming));
    path.Init();
    return path.GetDataDirectory();
  }
  std::wstring Files() {
    MT::Path path(Env(terminal, 6, 1, roaming));
    path.Init();
    return path.GetFilesDirectory();
  }
  // Creates a per-user folder named `name` under base and, when `origin` is not null, writes that
  // text as its origin.txt.
  void Hash(const std::wstring& name, const std::wstring* origin) {
    ASSERT_EQ(SHCreateDirectory(nullptr, (base + name).c_str()), 0);
    if (origin) WriteOrigin(base + name + L"\\origin.txt", *origin);
  }
  TempDir dir;
  std::wstring terminal, roaming, base;
};

TEST_F(MtPathUac, MissingPerUserFolderMeansAPortableInstallation) { EXPECT_EQ(Data(), terminal); }

TEST_F(MtPathUac, PerUserFolderWithoutSubfoldersMeansAPortableInstallation) {
  ASSERT_EQ(SHCreateDirectory(nullptr, base.c_str()), 0);
  EXPECT_EQ(Data(), terminal);
}

TEST_F(MtPathUac, MatchingOriginGivesThePerUserFolder) {
  const std::wstring origin = terminal.substr(0, terminal.size() - 1);  // as the terminal writes it
  Hash(L"0123456789ABCDEFabcdef", &origin);
  EXPECT_EQ(Data(), base + L"0123456789ABCDEFabcdef\\");
  // The per-user data folder has no MQL5 folder of its own, yet Files follows the MQL5 layout
  // found in the terminal folder.
  EXPECT_EQ(Files(), base + L"0123456789ABCDEFabcdef\\MQL5\\Files\\");
}

TEST_F(MtPathUac, OriginTextForms) {
  const std::wstring bare = terminal.substr(0, terminal.size() - 1);
  struct Case {
    std::wstring text;
    bool match;
  };
  // A trailing backslash and trailing spaces or line breaks are accepted. Leading spaces, a
  // shorter or longer name, a doubled backslash and an empty text are all refused.
  const std::vector<Case> cases = {
      {bare, true},
      {terminal, true},
      {bare + L"\r\n", true},
      {terminal + L"  \r\n", true},
      {L"  " + bare, false},
      {bare.substr(0, bare.size() - 1), false},  // another terminal beside this one, with a shorter name
      {bare + L"2", false},
      {bare + L"\\\\", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MT::Path::OriginMatches(c.text, terminal), c.match) << "origin '" << std::string(c.text.begin(), c.text.end()) << "'";
  }
  std::wstring upper = terminal;
  CharUpperW(upper.data());
  // An upper-cased copy still matches, so the comparison ignores case.
  EXPECT_TRUE(MT::Path::OriginMatches(upper, terminal));
}

TEST_F(MtPathUac, ShorterFolderNameIsNoMatch) {
  // A prefix of the terminal path is no match, so the data folder stays the terminal folder.
  const std::wstring shorter = terminal.substr(0, terminal.size() - 2);  // "...\Termina"
  Hash(L"AA", &shorter);
  EXPECT_EQ(Data(), terminal);
}

TEST_F(MtPathUac, OnlyHexadecimalNamesAreTried) {
  const std::wstring origin = terminal;
  // Neither "ABCX" nor "Common" is all hexadecimal, so both are skipped even though their origin
  // text matches.
  Hash(L"ABCX", &origin);
  Hash(L"Common", &origin);
  EXPECT_EQ(Data(), terminal);
}

TEST_F(MtPathUac, OriginTooShortToHoldATextIsSkipped) {
  ASSERT_EQ(SHCreateDirectory(nullptr, (base + L"AB").c_str()), 0);
  // A mark alone, a single byte, and a mark followed by one odd byte each count as no text, and
  // those folders are skipped.
  TestSupport::WriteBytes(base + L"AB\\origin.txt", "\xFF\xFE");
  ASSERT_EQ(SHCreateDirectory(nullptr, (base + L"CD").c_str()), 0);
  TestSupport::WriteBytes(base + L"CD\\origin.txt", "\xFF");
  ASSERT_EQ(SHCreateDirectory(nullptr, (base + L"EF").c_str()), 0);
  TestSupport::WriteBytes(base + L"EF\\origin.txt", "\xFF\xFE\x41");
  EXPECT_EQ(Data(), terminal);

  const std::wstring origin = terminal;
  // Once a valid folder is added, it is chosen; the unusable ones before it did not stop the
  // search.
  Hash(L"99", &origin);
  EXPECT_EQ(Data(), base + L"99\\");
}

TEST_F(MtPathUac, OriginIsReadEvenWhenReadOnly) {
  const std::wstring origin = terminal;
  Hash(L"1F", &origin);
  const std::wstring file = base + L"1F\\origin.txt";
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Data(), base + L"1F\\");
  // The normal attribute is put back so that TempDir can remove the file afterwards.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(MtPathUac, OriginFolderInsteadOfFileIsSkipped) {
  // A folder named origin.txt is skipped like a missing file.
  ASSERT_EQ(SHCreateDirectory(nullptr, (base + L"AB\\origin.txt").c_str()), 0);
  EXPECT_EQ(Data(), terminal);
}

TEST(MtPath, UninitialisedCalcIdFails) {
  TempDir dir;
  MT::Path path(Env(dir.Path() + L"\\", 10, 0, dir.Path() + L"\\"));
  // CalcId before Init throws a report that says the class is not initialised and names its source
  // file.
  const std::wstring report = TestSupport::Thrown([&] { path.CalcId(); });
  EXPECT_NE(report.find(L"Класс не инициализирован!"), std::wstring::npos);
  EXPECT_NE(report.find(L"mt/MT.Path.cpp"), std::wstring::npos);
}
