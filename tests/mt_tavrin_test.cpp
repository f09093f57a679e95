// File binding: open, save on close, delete, encodings and the per-file mutex.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mt/MT.Tavrin.h"
#include "support/BoxCapture.h"
#include "support/Reports.h"
#include "support/TempDir.h"

using TestSupport::Has;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::Thrown;
using TestSupport::Wide;
using TestSupport::WriteBytes;

namespace {

// A terminal folder with an MQL5 layout, the environment of its executable.
class MtTavrin : public ::testing::Test {
 protected:
  // Only the MQL5 folder is created, which selects the MQL5\Files layout; the Files folder itself
  // is left for Open to create.
  void SetUp() override {
    terminal = dir.Path() + L"\\";
    ASSERT_TRUE(CreateDirectoryW((terminal + L"MQL5").c_str(), nullptr));
    files = terminal + L"MQL5\\Files\\";
    doc = New();
  }
  // Builds a new document from environment callbacks. Major version 10 and EnableLUA 0 keep the
  // data folder in the terminal folder, so files resolve under `files`.
  std::unique_ptr<MT::Tavrin> New() {
    MT::PathEnvironment e;
    const std::wstring t = terminal;
    e.executablePath = [t] { return t + L"terminal64.exe"; };
    e.majorVersion = [] { return 10ul; };
    e.enableLua = [] { return 0ul; };
    e.roamingFolder = [t] { return t + L"roaming\\"; };
    return std::make_unique<MT::Tavrin>(e);
  }
  std::wstring Text() { return doc->Text(); }
  // Whether another thread gets the named mutex within `ms`.
  static bool OtherThreadGets(const std::wstring& name, DWORD ms) {
    bool got = false;
    std::thread t([&] {
      HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
      if (!m) return;
      DWORD w = WaitForSingleObject(m, ms);
      got = (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED);
      if (got) ReleaseMutex(m);
      CloseHandle(m);
    });
    t.join();
    return got;
  }

  TempDir dir;
  std::wstring terminal, files;
  std::unique_ptr<MT::Tavrin> doc;
};

}  // namespace

TEST_F(MtTavrin, ResolvePath) {
  struct Case {
    std::wstring name, path;
  };
  const std::vector<Case> cases = {
      {L"a.ini", files + L"a.ini"},
      {L"sub\\a.ini", files + L"sub\\a.ini"},
      {L"sub/a.ini", files + L"sub\\a.ini"},
      {L"\\a.ini", files + L"a.ini"},
      {L"C:\\data\\a.ini", L"C:\\data\\a.ini"},
      {L"\\\\?\\C:\\data\\a.ini", L"\\\\?\\C:\\data\\a.ini"},
      {L"x:\\a.ini", L"x:\\a.ini"},
      {L"ab:\\a.ini", files + L"ab:\\a.ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(doc->ResolvePath(c.name), c.path);
  // An empty name throws a report.
  EXPECT_NE(Thrown([&] { doc->ResolvePath(L""); }), L"");
}

TEST_F(MtTavrin, RelativeNameLandsInTheFilesFolderAndMissingFoldersAreCreated) {
  // Close of a new, empty wide document writes only the FF FE mark; the ANSI one below writes an
  // empty file that still exists. Both cases need the missing "new" folder to be created.
  doc->Open(L"new\\doc.ini", L"[]", 1);
  doc->Close();
  EXPECT_EQ(ReadBytes(files + L"new\\doc.ini"), "\xFF\xFE");
  doc->Open(L"new\\ansi.ini", L"[]", 0);
  doc->Close();
  EXPECT_TRUE(TestSupport::Exists(files + L"new\\ansi.ini"));
  EXPECT_EQ(ReadBytes(files + L"new\\ansi.ini"), "");
}

TEST_F(MtTavrin, SavedBytesAreExactInBothEncodings) {
  const std::wstring text = L"// title\r\n[Main]\r\nkey=value\r\n[End]\r\n";
  const std::wstring w = dir / L"w.ini";
  const std::wstring a = dir / L"a.ini";
  WriteBytes(w, Wide(text));
  WriteBytes(a, std::string(text.begin(), text.end()));
  // A text already in its normal form comes back unchanged, and Close writes the same bytes.
  doc->Open(w, L"[]", 1);
  EXPECT_EQ(Text(), text);
  doc->Close();
  EXPECT_EQ(ReadBytes(w), Wide(text));
  doc->Open(a, L"[]", 0);
  EXPECT_EQ(Text(), text);
  doc->Close();
  EXPECT_EQ(ReadBytes(a), std::string(text.begin(), text.end()));
}

TEST_F(MtTavrin, TextIsNormalisedWhenOpenedAndSavedThatWay) {
  const std::wstring w = dir / L"n.ini";
  WriteBytes(w, Wide(L"[S]\nk = 1\n[End]"));
  doc->Open(w, L"[]", 1);
  doc->Close();
  // Normalising turns LF into CRLF, removes the spaces around '=' and adds a final line break.
  EXPECT_EQ(ReadBytes(w), Wide(L"[S]\r\nk=1\r\n[End]\r\n"));
}

TEST_F(MtTavrin, ByteOrderMarkChecksInWideMode) {
  const std::wstring f = dir / L"b.ini";
  // Three starts that wide mode refuses: no mark at all, FF FE followed by two zero bytes, and FE
  // FF.
  for (const std::string& bytes : {std::string("[S]\r\n"), std::string("\xFF\xFE\x00\x00[\x00", 6),
                                   std::string("\xFE\xFF\x00[", 4)}) {
    WriteBytes(f, bytes);
    const std::wstring report = Thrown([&] { doc->Open(f, L"[]", 1); });
    EXPECT_NE(report.find(L"Файл содержит UNICODE-текст с неподдерживаемым порядком байтов!\r\n"
                          L"Поддерживается только UTF-16LE."),
              std::wstring::npos);
    // Close after the failed Open still has to run to release the file, and it must write nothing.
    doc->Close();
    EXPECT_EQ(ReadBytes(f), bytes) << "a failed Open followed by Close leaves the file as it was";
  }
}

TEST_F(MtTavrin, OnlyAMarkOpensAsAnEmptyText) {
  const std::wstring f = dir / L"m.ini";
  WriteBytes(f, "\xFF\xFE");
  doc->Open(f, L"[]", 1);
  EXPECT_EQ(Text(), L"");
  doc->Close();
  EXPECT_EQ(ReadBytes(f), "\xFF\xFE");
}

TEST_F(MtTavrin, Utf8MarkIsTextInAnsiMode) {
  const std::wstring f = dir / L"u.ini";
  WriteBytes(f, "\xEF\xBB\xBFk=1\r\n");
  doc->Open(f, L"[]", 0);
  wchar_t mark[4] = {};
  // The same three bytes are converted through the ANSI code page, so the expected text matches
  // whatever that code page makes of them.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xEF\xBB\xBF", 3, mark, 3), 3);
  // The mark's characters begin the first line (where the key checks then refuse them).
  EXPECT_NE(Text().find(std::wstring(mark) + L"k=1\r\n"), std::wstring::npos) << "text";
  doc->Close();
}

TEST_F(MtTavrin, EncodingFlagAndTagsMustBeKnownForANonEmptyFile) {
  const std::wstring f = dir / L"t.ini";
  WriteBytes(f, Wide(L"[S]\r\n"));
  // A fresh document has no remembered flag or tags, so flag -1 or empty tags make Open fail for a
  // file that has content.
  EXPECT_NE(Thrown([&] { doc->Open(f, L"[]", -1); }).find(L"Флаг кодировки текста не установлен!"),
            std::wstring::npos);
  doc->Close();
  EXPECT_NE(Thrown([&] { doc->Open(f, L"", 1); }).find(L"Теги обозначения раздела не установлены!"),
            std::wstring::npos);
  doc->Close();
  EXPECT_EQ(ReadBytes(f), Wide(L"[S]\r\n"));
  // The flag and the tags of a successful Open are remembered.
  doc->Open(f, L"[]", 1);
  doc->Close();
  // Flag -1 and empty tags now reuse the 1 and "[]" of the previous successful Open, so section S
  // is found.
  doc->Open(f, L"", -1);
  EXPECT_TRUE(doc->IsSection(L"S"));
  doc->Close();
}

TEST_F(MtTavrin, EachOpenUsesItsOwnEncoding) {
  const std::wstring w = dir / L"w.ini";
  const std::wstring a = dir / L"a.ini";
  WriteBytes(w, Wide(L"k=1\r\n"));
  WriteBytes(a, "k=2\r\n");
  doc->Open(w, L"[]", 1);
  // Opening the second file drops the first document; each file keeps the encoding of its own
  // Open.
  doc->Open(a, L"[]", 0);  // drops the first unwritten
  doc->Close();
  EXPECT_EQ(ReadBytes(a), "k=2\r\n");
  doc->Open(w, L"[]", 1);
  EXPECT_EQ(Text(), L"k=1\r\n");
  doc->Close();
  EXPECT_EQ(ReadBytes(w), Wide(L"k=1\r\n"));
}

TEST_F(MtTavrin, CloseWithoutOpenFails) {
  // Close with nothing open throws; so does a second Close after a successful one.
  const std::wstring report = Thrown([&] { doc->Close(); });
  EXPECT_NE(report.find(L"Отсутствует системный дескриптор файла"), std::wstring::npos);
  const std::wstring f = dir / L"c.ini";
  doc->Open(f, L"[]", 1);
  doc->Close();
  EXPECT_NE(Thrown([&] { doc->Close(); }).find(L"Отсутствует системный дескриптор файла"), std::wstring::npos);
}

TEST_F(MtTavrin, MutexIsNamedAfterTheResolvedPath) {
  const std::wstring f = dir / L"x.ini";
  const std::wstring name = MT::Tavrin::MutexName(f);
  EXPECT_EQ(name.rfind(L"class MT::TAV_RIN<0>_", 0), 0u);
  // 21 is the length of the prefix "class MT::TAV_RIN<0>_". The rest must be 1 to 16 upper-case
  // hexadecimal digits, and a path that differs only in case gives another name.
  const std::wstring hex = name.substr(21);
  EXPECT_TRUE(hex.size() >= 1 && hex.size() <= 16);
  EXPECT_EQ(hex.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
  EXPECT_NE(MT::Tavrin::MutexName(dir / L"X.ini"), name);
  // CRC-64/XZ of the UTF-16LE bytes of "C:\\a.ini".
  EXPECT_EQ(MT::Tavrin::MutexName(L"C:\\a.ini"), L"class MT::TAV_RIN<0>_1EA9DF11629277F0");
  doc->Open(f, L"[]", 1);
  // While the file is open the other thread times out after 100 ms.
  EXPECT_FALSE(OtherThreadGets(name, 100)) << "held while open";
  doc->Close();
  EXPECT_TRUE(OtherThreadGets(name, 2000)) << "free after Close";
}

TEST_F(MtTavrin, FailedOpenKeepsTheFileUntilCloseAndThenLetsItGo) {
  const std::wstring f = dir / L"f.ini";
  WriteBytes(f, "[S]\r\nk=1\r\n");
  // Without a mark the file fails to open in wide mode, but its mutex stays held until Close, and
  // Close leaves the bytes as they were.
  EXPECT_NE(Thrown([&] { doc->Open(f, L"[]", 1); }), L"");
  EXPECT_FALSE(OtherThreadGets(MT::Tavrin::MutexName(f), 100));
  doc->Close();
  EXPECT_EQ(ReadBytes(f), "[S]\r\nk=1\r\n");
  EXPECT_TRUE(OtherThreadGets(MT::Tavrin::MutexName(f), 2000));
}

TEST_F(MtTavrin, OpenWhileOpenLeavesOneCloseToLetTheFileGo) {
  const std::wstring f = dir / L"o.ini";
  doc->Open(f, L"[]", 1);
  // Another opener's handle keeps the mutex object alive while the document opens the file again.
  HANDLE other = CreateMutexW(nullptr, FALSE, MT::Tavrin::MutexName(f).c_str());
  ASSERT_NE(other, nullptr);
  doc->Open(f, L"[]", 1);
  doc->Open(f, L"[]", 1);
  doc->Close();
  // After three Opens of one file a single Close frees the mutex, so repeated Opens do not stack
  // ownership.
  EXPECT_TRUE(OtherThreadGets(MT::Tavrin::MutexName(f), 2000));
  CloseHandle(other);
  const std::wstring g = dir / L"g.ini";
  doc->Open(f, L"[]", 1);
  doc->Open(g, L"[]", 1);
  // Opening another file releases the first file's mutex and takes the new file's.
  EXPECT_TRUE(OtherThreadGets(MT::Tavrin::MutexName(f), 2000)) << "the first file is let go";
  EXPECT_FALSE(OtherThreadGets(MT::Tavrin::MutexName(g), 100));
  doc->Close();
}

// Close writes the document in the encoding of its Open: the FF FE mark and UTF-16LE, or ANSI text
// without a mark. A new file opened without an encoding (flag -1) gets the mark. The file ends with
// the document, whether it held a longer text, a shorter one or one of the same length before.
TEST_F(MtTavrin, CloseWritesTheDocumentInTheEncodingOfItsOpen) {
  // An ANSI text longer than the pieces it is written in, of ASCII alone or with a letter of the
  // ANSI code page at its start or end.
  std::wstring longText;
  // Builds a text of at least 70000 characters from numbered keys.
  for (int k = 0; longText.size() < 70000; ++k) longText += L"key" + std::to_wstring(k) + L"=1\r\n";
  auto Narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
  std::wstring letter;  // beyond ASCII, in the ANSI code page
  // Takes the first candidate letter that the active ANSI code page can hold.
  for (const wchar_t* c : {L"\xE9", L"\x0416", L"\x03A9", L"\x65E5"})
    if (letter.empty() && TestSupport::AnsiHolds(c)) letter = c;
  ASSERT_FALSE(letter.empty()) << "the ANSI code page " << GetACP() << " holds none of the letters";
  struct Case {
    int flag;
    std::string before;  // the file's bytes before the Open; empty: no file
    std::wstring text;
    std::string bytes;
  };
  // Cases with a pre-existing file cover an old file longer than, shorter than and the same length
  // as the new text; each time the file must end with the new text. Flag -1 on a missing file
  // gives the FF FE mark.
  const std::vector<Case> cases = {
      {1, "", L"", "\xFF\xFE"},
      {-1, "", L"", "\xFF\xFE"},
      {1, "", L"a=b\r\n", std::string("\xFF\xFE" "a\0=\0b\0\r\0\n\0", 12)},
      {0, "", L"a=b\r\n", "a=b\r\n"},
      {0, "", L"", ""},
      {1, Wide(L"long=1234567890\r\n"), L"a=b\r\n", Wide(L"a=b\r\n")},
      {0, "long=1234567890\r\n", L"a=b\r\n", "a=b\r\n"},
      {1, Wide(L"k=1\r\n"), L"a=b\r\nc=d\r\n", Wide(L"a=b\r\nc=d\r\n")},
      {0, "k=1\r\n", L"a=b\r\nc=d\r\n", "a=b\r\nc=d\r\n"},
      {1, Wide(L"k=1\r\n"), L"k=2\r\n", Wide(L"k=2\r\n")},
      {0, "k=1\r\n", L"", ""},
      {0, "", longText, Narrow(longText)},
      {0, "", L"// " + letter + L"\r\n" + longText, TestSupport::Ansi(L"// " + letter + L"\r\n" + longText)},
      {0, "k=1\r\n", longText + L"// " + letter + L"\r\n", TestSupport::Ansi(longText + L"// " + letter + L"\r\n")},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::wstring f = dir / (L"enc" + std::to_wstring(index++) + L".ini");
    // An empty `before` means the file is never created, so the Open starts from a missing file.
    if (!c.before.empty()) WriteBytes(f, c.before);
    // A new document for each case, so no flag or tags are remembered from earlier cases; the flag
    // -1 case relies on this.
    std::unique_ptr<MT::Tavrin> d = New();
    d->Open(f, L"[]", c.flag);
    // Init replaces the text read by Open with the case's text, which Close then writes.
    d->Init(c.text, L"[]");
    d->Close();
    EXPECT_EQ(ReadBytes(f), c.bytes) << "flag " << c.flag << ", case " << index - 1;
  }
}

TEST_F(MtTavrin, DeleteInItsStates) {
  // Delete on a document that was never opened does nothing.
  doc->Delete();  // nothing opened yet: nothing happens
  const std::wstring f = dir / L"d.ini";
  doc->Open(f, L"[]", 1);
  // Delete while the file is open throws and keeps the file.
  EXPECT_NE(Thrown([&] { doc->Delete(); })
                .find(L"INI-файл ещё открыт!\r\nНеобходимо воспользоваться функцией закрытия INI-файла."),
            std::wstring::npos);
  EXPECT_TRUE(TestSupport::Exists(f));
  doc->Close();
  // After Close the file is deleted, and further Deletes on the missing file do nothing.
  doc->Delete();
  EXPECT_FALSE(TestSupport::Exists(f));
  doc->Delete();  // already gone: nothing happens
  EXPECT_NO_THROW(doc->Delete());
}

TEST_F(MtTavrin, DeleteAfterAFailedOpenDeletesNothing) {
  const std::wstring good = dir / L"good.ini";
  const std::wstring bad = dir / L"bad.ini";
  doc->Open(good, L"[]", 1);
  doc->Close();
  WriteBytes(bad, "no mark");
  EXPECT_NE(Thrown([&] { doc->Open(bad, L"[]", 1); }), L"");
  doc->Close();
  // After a failed last Open, Delete refuses; neither the bad file nor the good file opened
  // earlier is removed.
  EXPECT_TRUE(Has(Thrown([&] { doc->Delete(); }), L"последнее открытие INI-файла не удалось"));
  EXPECT_TRUE(TestSupport::Exists(bad));
  EXPECT_TRUE(TestSupport::Exists(good));
}

TEST_F(MtTavrin, DeleteLeavesAFolderAlone) {
  const std::wstring f = dir / L"e.ini";
  doc->Open(f, L"[]", 1);
  doc->Close();
  ASSERT_TRUE(DeleteFileW(f.c_str()));
  ASSERT_TRUE(CreateDirectoryW(f.c_str(), nullptr));
  // Something other than a file at the path is left alone, and Delete does not throw.
  doc->Delete();
  EXPECT_EQ(GetFileAttributesW(f.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(MtTavrin, DeleteThatFailsIsReported) {
  const std::wstring f = dir / L"busy.ini";
  doc->Open(f, L"[]", 1);
  doc->Close();
  // Share mode 0 lets no other handle delete the file while `h` is open.
  HANDLE h = CreateFileW(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const std::wstring report = Thrown([&] { doc->Delete(); });
  CloseHandle(h);
  // The file is held open without delete sharing, so the shell cannot delete it.
  ASSERT_TRUE(TestSupport::Exists(f));
  // The report names the file that could not be deleted, in quotes.
  EXPECT_NE(report.find(L"Не удалён файл:\r\n\"" + f + L"\""), std::wstring::npos) << "report";
}

TEST_F(MtTavrin, DestroyingAnOpenDocumentWritesNothing) {
  const std::wstring f = dir / L"k.ini";
  WriteBytes(f, Wide(L"k=1\r\n"));
  doc->Open(f, L"[]", 1);
  doc->SetKeyString(L"k", L"2");
  // Destroying the document without Close discards the change; the file keeps its old bytes.
  doc.reset();
  EXPECT_EQ(ReadBytes(f), Wide(L"k=1\r\n"));
}

TEST_F(MtTavrin, OpenOnAnotherThreadDropsTheDocumentAndLetsItsFileGo) {
  const std::wstring f = dir / L"held.ini", g = dir / L"other.ini";
  WriteBytes(f, Wide(L"k=1\r\n"));
  doc->Open(f, L"[]", 1);
  doc->SetKeyString(L"k", L"2");
  // The mutex belongs to the document, not to this thread: another thread's Open lets the file go.
  TestSupport::BoxCapture boxes;
  // Open on another thread succeeds, drops the changed document with one warning box and moves the
  // mutex from f to g.
  std::thread other([&] { doc->Open(g, L"[]", 1); });
  other.join();
  EXPECT_EQ(boxes.Count(), 1u) << "the changes dropped unsaved";
  EXPECT_TRUE(OtherThreadGets(MT::Tavrin::MutexName(f), 2000));
  EXPECT_FALSE(OtherThreadGets(MT::Tavrin::MutexName(g), 100));
  doc->Close();
  // f keeps its old text, and g, never filled, is written as a new wide file holding only its
  // mark.
  EXPECT_EQ(ReadBytes(f), Wide(L"k=1\r\n"));
  EXPECT_EQ(ReadBytes(g), "\xFF\xFE");
  EXPECT_TRUE(OtherThreadGets(MT::Tavrin::MutexName(g), 2000));
}

TEST_F(MtTavrin, AnAbandonedMutexCountsAsTaken) {
  const std::wstring f = dir / L"abandoned.ini";
  HANDLE held = nullptr;
  // The thread ends while still owning the mutex, so the next wait on it returns WAIT_ABANDONED.
  std::thread owner([&] {
    held = CreateMutexW(nullptr, FALSE, MT::Tavrin::MutexName(f).c_str());
    if (held) WaitForSingleObject(held, 0);
  });  // ends owning the mutex
  owner.join();
  ASSERT_NE(held, nullptr);
  // Open treats an abandoned mutex as acquired and proceeds normally.
  EXPECT_NO_THROW(doc->Open(f, L"[]", 1));
  EXPECT_NO_THROW(doc->Close());
  EXPECT_EQ(ReadBytes(f), "\xFF\xFE");
  CloseHandle(held);
}

// Writers into a document saved as ANSI text refuse, before the text changes, what the code page
// cannot hold; a Close that meets such a text anyway leaves the file as it was.
TEST_F(MtTavrin, AnsiDocumentsRefuseTextsTheirCodePageLacks) {
  // A letter the value checks accept but the code page lacks: single-byte code pages lack Cyrillic
  // or Greek letters.
  std::wstring lacking;
  // Picks the first candidate missing from the ANSI code page; if the code page holds them all,
  // the test is skipped.
  for (const wchar_t* c : {L"\x0416", L"\x03A9", L"\x2264"})
    if (lacking.empty() && !TestSupport::AnsiHolds(c)) lacking = c;
  if (lacking.empty()) GTEST_SKIP() << "the ANSI code page " << GetACP() << " holds every candidate";
  const std::string before = "// t\r\n[S]\r\nk=1\r\n[End]\r\n";
  const std::wstring a = dir / L"a.ini";
  const std::wstring w = dir / L"w.ini";
  WriteBytes(a, before);
  WriteBytes(w, Wide(std::wstring(before.begin(), before.end())));
  struct Writer {
    const char* name;
    std::function<void(MT::Tavrin&)> write;
    // Positions count from 0: "v" comes before the letter in the value, and "[N" comes before it
    // in the section header.
    int position;  // of the letter in the text the report names (a section: its header line)
  };
  const std::vector<Writer> writers = {
      {"value", [&](MT::Tavrin& d) { d.SetKeyString(L"k", L"v" + lacking); }, 1},
      {"section", [&](MT::Tavrin& d) { d.SectionOpen(L"N" + lacking, L"DEFAULT"); }, 2},
      {"comment", [&](MT::Tavrin& d) { d.SetComment(L"c" + lacking); }, 1},
      {"title", [&](MT::Tavrin& d) { d.SetTitle(L"t" + lacking); }, 1},
  };
  // An ANSI document: each writer must throw a report naming the letter and its position, and
  // leave the text as it was.
  doc->Open(a, L"[]", 0);
  doc->SectionOpen(L"S", L"DEFAULT");
  const std::wstring text = Text();
  for (const Writer& writer : writers) {
    const std::wstring report = Thrown([&] { writer.write(*doc); });
    EXPECT_TRUE(Has(report, L"Документ хранится в кодовой странице ANSI")) << writer.name;
    EXPECT_TRUE(Has(report, L"\"" + lacking + L"\" в позиции " + std::to_wstring(writer.position) +
                                L" отсутствует в кодовой странице"))
        << writer.name;
    EXPECT_EQ(Text(), text) << writer.name;
  }
  doc->Close();
  EXPECT_EQ(ReadBytes(a), before);
  // The tags of a header line too.
  const std::wstring e = dir / L"e.ini";
  // Tags that contain the missing letter are accepted by Open; the refusal comes when SectionOpen
  // writes a header with them, and the new file stays empty.
  doc->Open(e, lacking + L"]", 0);
  EXPECT_TRUE(Has(Thrown([&] { doc->SectionOpen(L"A", L"DEFAULT"); }), L"Документ хранится в кодовой странице ANSI"));
  doc->Close();
  EXPECT_EQ(ReadBytes(e), "");

  // In wide mode every writer succeeds. The bytes show the title replacing "t", the value
  // replacing 1, and section N added after [End] and holding the new comment.
  doc->Open(w, L"[]", 1);
  doc->SectionOpen(L"S", L"DEFAULT");
  for (const Writer& writer : writers) EXPECT_NO_THROW(writer.write(*doc)) << writer.name;
  doc->Close();
  EXPECT_EQ(ReadBytes(w), Wide(L"// t" + lacking + L"\r\n[S]\r\nk=v" + lacking + L"\r\n[End]\r\n[N" + lacking +
                                L"]\r\n// c" + lacking + L"\r\n"));

  // A text that reaches the document without a writer (Init checks no encoding).
  doc->Open(a, L"[]", 0);
  // Init checks no encoding. In the text, "// t\r\n[S]\r\nk=1\r\n[End]\r\n// " is 26 characters,
  // so the letter is at position 26.
  doc->Init(L"// t\r\n[S]\r\nk=1\r\n[End]\r\n// " + lacking + L"\r\n", L"[]");
  const std::wstring report = Thrown([&] { doc->Close(); });
  EXPECT_TRUE(Has(report, L"Документ не записан")) << "report";
  EXPECT_TRUE(Has(report, L"\"" + lacking + L"\" в позиции 26 отсутствует")) << "report";
  EXPECT_EQ(ReadBytes(a), before);
  // The failed Close leaves the file unchanged and keeps it open; after ClearText the next Close
  // writes an empty file.
  EXPECT_FALSE(OtherThreadGets(MT::Tavrin::MutexName(a), 100)) << "still open";
  doc->ClearText();
  doc->Close();
  EXPECT_EQ(ReadBytes(a), "");
}

// An Open that drops a document changed since its own Open shows a warning naming its file.
TEST_F(MtTavrin, DroppingAChangedDocumentIsReported) {
  const std::wstring f = dir / L"f.ini";
  const std::wstring g = dir / L"g.ini";
  WriteBytes(f, Wide(L"k=1\r\n"));
  TestSupport::BoxCapture boxes;
  doc->Open(f, L"[]", 1);
  // Writing the same value leaves the text unchanged, so dropping this document shows no box.
  doc->SetKeyString(L"k", L"1");  // the same text
  doc->Open(g, L"[]", 1);
  EXPECT_EQ(boxes.Count(), 0u);
  doc->Open(f, L"[]", 1);
  doc->SetKeyString(L"k", L"2");
  doc->Open(g, L"[]", 1);
  ASSERT_EQ(boxes.Count(), 1u);
  // The box text names the dropped file, and the caption names the method that dropped it.
  EXPECT_TRUE(Has(boxes[0].text, L"Изменения документа не сохранены в файл:\r\n\"" + f + L"\""));
  EXPECT_EQ(boxes[0].caption, L"MT::Tavrin::Open");
  EXPECT_EQ(boxes[0].type, 0x52040u);
  EXPECT_EQ(boxes[0].timeoutMs, 20000u);
  doc->Close();
  EXPECT_EQ(ReadBytes(f), Wide(L"k=1\r\n"));
}

// The document's typed key members reach the workers with the document itself.
TEST_F(MtTavrin, TypedKeyMembersWriteAndReadTheDocument) {
  using u64 = unsigned long long;
  // Works on a document given text by Init, with no Open.
  doc->Init(L"[S]\r\n[End]\r\n", L"[]");
  doc->SectionOpen(L"S", L"DEFAULT");
  doc->SetKey<int>(L"n", -5);
  doc->SetKey<double>(L"d", 1.5, 2);
  const int bars[] = {1, 2, 3, 4, 5, 6};
  doc->SetKeyArray<int>(L"a", bars, 3ull);
  doc->SetKeyArray2<int>(L"m", const_cast<int*>(bars), 2ull, 3ull);
  doc->SetKeyVector(L"s", std::vector<std::wstring>{L"x", L"yz"});
  // Doubles are written with the given number of digits (2 gives 1.50), arrays as comma-separated
  // items, and the rows of a two-dimensional array separated by ';'.
  EXPECT_EQ(Text(), L"[S]\r\nn=-5\r\nd=1.50\r\na=1,2,3\r\nm=1,2,3;4,5,6\r\ns=x,yz\r\n[End]\r\n");

  EXPECT_EQ(doc->GetKey<int>(L"n"), -5);
  EXPECT_EQ(doc->GetKey<double>(L"d"), 1.5);
  int one[3] = {};
  EXPECT_EQ(doc->GetKeyArray<int>(L"a", one, 3ull), 3u);
  EXPECT_EQ(std::vector<int>(one, one + 3), (std::vector<int>{1, 2, 3}));
  int two[6] = {};
  // GetKeyArray2 returns the total number of items read: 2 × 3 = 6.
  EXPECT_EQ(doc->GetKeyArray2<int>(L"m", two, u64{2}, u64{3}), 6u);
  EXPECT_EQ(std::vector<int>(two, two + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  std::vector<std::wstring> items;
  EXPECT_EQ(doc->GetKeyVector(L"s", items), 2u);
  EXPECT_EQ(items, (std::vector<std::wstring>{L"x", L"yz"}));
  wchar_t b0[4] = {}, b1[4] = {};
  MT::_MQLSTRW records[2];
  records[0].nSize = 4;
  records[0].pBuffer = b0;
  records[1].nSize = 4;
  records[1].pBuffer = b1;
  // The string items are copied into terminal records whose nSize of 4 holds each text with its
  // terminator.
  EXPECT_EQ(doc->GetKeyStringArrayMW(L"s", records, 2ull), 2u);
  EXPECT_EQ(std::wstring(b0), L"x");
  EXPECT_EQ(std::wstring(b1), L"yz");
  // A missing key throws a report that names the key.
  EXPECT_TRUE(Has(Thrown([&] { doc->GetKey<int>(L"missing"); }), L"missing"));
}
