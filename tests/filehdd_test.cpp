#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/BoxCapture.h"
#include "support/Reports.h"
#include "support/TempDir.h"
#include "utils/Utils.FileHdd.h"

namespace {

using TestSupport::Exists;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;
using Utils::FileHdd;

using TestSupport::Crc64Hex;
using TestSupport::Has;
using TestSupport::Thrown;

std::wstring Underscored(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'_';
  return path;
}

bool EventExists(const std::wstring& name) {
  HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
  if (!h) return false;
  CloseHandle(h);
  return true;
}

std::uint64_t Position(FileHdd& file) { return static_cast<std::uint64_t>(file._SetPointer(file.hFile, FILE_CURRENT, 0)); }

TEST(FileHdd, OpenOfMissingNestedPathCreatesFoldersAndFile) {
  TempDir dir;
  const std::wstring path = dir / L"a\\b\\c\\doc.name.ini";
  FileHdd file;
  EXPECT_EQ(file.hFile, nullptr);
  EXPECT_EQ(file.GetPath(), L"");
  void* handle = file.Open(path);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(file.hFile, handle);
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(file._Size64(file.hFile), 0u);
  EXPECT_EQ(file.GetPath(), path);
  EXPECT_EQ(file.sFolder, dir / L"a\\b\\c\\");
  EXPECT_EQ(file.sFileName, L"doc.name.ini");
  EXPECT_EQ(file.sBaseName, L"doc.name");
  EXPECT_EQ(file.sExtension, L"ini");
  EXPECT_EQ(file.nAccess, static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE));
  EXPECT_EQ(file.nShare, static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_EQ(file.nAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(file.bClose);

  // The final path names the same file.
  const std::wstring final = file.PathByHandle(file.hFile);
  ASSERT_GE(final.size(), path.size());
  EXPECT_EQ(CompareStringOrdinal(final.c_str() + final.size() - path.size(), -1, path.c_str(), -1, TRUE), CSTR_EQUAL);
}

TEST(FileHdd, BindingSplitsThePathAndNamesTheEvent) {
  FileHdd file(L"C:\\Data\\file.name.ini");
  EXPECT_EQ(file.hFile, nullptr);  // bound, not open
  EXPECT_EQ(file.sFolder, L"C:\\Data\\");
  EXPECT_EQ(file.sFileName, L"file.name.ini");
  EXPECT_EQ(file.sBaseName, L"file.name");
  EXPECT_EQ(file.sExtension, L"ini");
  EXPECT_EQ(file.event.sName, L"Utils::FileHdd_Event_" + Crc64Hex(L"C:_Data_file.name.ini"));

  FileHdd bare(L"C:\\Data\\README");
  EXPECT_EQ(bare.sBaseName, L"README");
  EXPECT_EQ(bare.sExtension, L"");
}

TEST(FileHdd, NamedEventExistsWhileTheObjectLives) {
  TempDir dir;
  const std::wstring path = dir / L"event.ini";
  const std::wstring name = L"Utils::FileHdd_Event_" + Crc64Hex(Underscored(path));
  EXPECT_FALSE(EventExists(name));
  {
    FileHdd file;
    file.Open(path);
    EXPECT_EQ(file.event.sName, name);
    EXPECT_TRUE(EventExists(name));
  }
  EXPECT_FALSE(EventExists(name));
}

TEST(FileHdd, WriteReadTruncateAndMarkRoundTrip) {
  TempDir dir;
  const std::wstring path = dir / L"round.ini";
  FileHdd file;
  file.Open(path);

  file.WriteBOM();
  const std::wstring text = L"[Main]\r\nKey=Значение\r\n";
  EXPECT_EQ(file._Write(file.hFile, text.data(), text.size() * 2), text.size() * 2);
  EXPECT_EQ(file._Size64(file.hFile), 2 + text.size() * 2);
  EXPECT_EQ(file._Size32(file.hFile), 2 + text.size() * 2);
  EXPECT_EQ(file.ReadBOM(), FileHdd::BOM_UTF16LE);

  file._SetPointer(file.hFile, FILE_BEGIN, 2);
  EXPECT_EQ(file.ReadStringW((file._Size64(file.hFile) / 2) - 1), text);
  EXPECT_EQ(Position(file), 2 + text.size() * 2);

  const std::string onDisk = ReadBytes(path);
  ASSERT_EQ(onDisk.size(), 2 + text.size() * 2);
  EXPECT_EQ(onDisk.substr(0, 2), std::string("\xFF\xFE"));
  EXPECT_EQ(onDisk.substr(2, 2), std::string("[\0", 2));

  file.Truncate();
  EXPECT_EQ(file._Size64(file.hFile), 0u);
  EXPECT_EQ(Position(file), 0u);
  EXPECT_EQ(ReadBytes(path), "");
  file.Truncate();  // an empty file stays empty
  EXPECT_EQ(file._Size64(file.hFile), 0u);

  // ANSI text.
  const std::string ansi = "abc=1\r\n";
  file._Write(file.hFile, ansi.data(), ansi.size());
  file._SetPointer(file.hFile, FILE_BEGIN, 0);
  EXPECT_EQ(file.ReadStringA(ansi.size()), L"abc=1\r\n");
  EXPECT_EQ(file.ReadStringA(0), L"");
  EXPECT_EQ(file.ReadStringW(0), L"");
}

// A NUL would end the text: the readers refuse it and name its byte (from the start of the file)
// and line instead of cutting the rest off.
TEST(FileHdd, ReadersRefuseATextHoldingANul) {
  TempDir dir;
  const std::wstring path = dir / L"zero.bin";
  struct Row {
    std::string bytes;
    bool wide;
    unsigned __int64 from, count;
    std::wstring where;  // "" when the text is read
    bool hint;
  };
  const std::vector<Row> rows = {
      {std::string("a\r\nb\0c", 6), false, 0, 6, L"Байт 4 от начала файла, строка 2.", false},
      {std::string("\xFF\xFEk\0", 4), false, 0, 4, L"Байт 3 от начала файла, строка 1.", true},
      {std::string("x\xFF\xFEk\0", 5), false, 1, 4, L"Байт 4 от начала файла, строка 1.", false},
      {std::string("\xFF\xFE" "a\0\n\0\0\0b\0", 10), true, 2, 4, L"Байт 6 от начала файла, строка 2.", false},
      {std::string("\xFF\xFE" "a\0\0\0", 6), true, 2, 1, L"", false},  // the NUL lies beyond the count
  };
  for (const Row& row : rows) {
    WriteBytes(path, row.bytes);
    FileHdd file;
    file.Open(path);
    file._SetPointer(file.hFile, FILE_BEGIN, static_cast<__int64>(row.from));
    auto read = [&] { return row.wide ? file.ReadStringW(row.count) : file.ReadStringA(row.count); };
    if (row.where.empty()) {
      EXPECT_EQ(read(), L"a");
      continue;
    }
    const std::wstring report = Thrown(read);
    EXPECT_TRUE(Has(report, L"Текст файла содержит нулевой символ:\r\n\"" + path + L"\"\r\n" + row.where)) << TestSupport::Utf8(report);
    EXPECT_EQ(Has(report, L"метки UTF-16LE (FF FE)"), row.hint) << row.where;
  }
}

TEST(FileHdd, MarkTableOverSmallFilesRestoresThePointer) {
  struct Case {
    std::string bytes;
    FileHdd::BomKind kind;
  } cases[] = {
      {"", FileHdd::BOM_NONE},
      {"\xFF", FileHdd::BOM_NONE},
      {"\xFF\xFE", FileHdd::BOM_UTF16LE},
      {"\xFE\xFF", FileHdd::BOM_UTF16BE},
      {"\xEF\xBB", FileHdd::BOM_NONE},
      {"\xEF\xBB\xBF", FileHdd::BOM_UTF8},
      {"\xEF\xBB\xBF" "A", FileHdd::BOM_UTF8},
      {"\xFF\xFE" "A", FileHdd::BOM_UTF16LE},
      {"\xFF\xFE" "A\0", FileHdd::BOM_UTF16LE},
      {std::string("\xFF\xFE\0\0", 4), FileHdd::BOM_UTF32LE},
      {std::string("\0\0\xFE\xFF", 4), FileHdd::BOM_UTF32BE},
      {std::string("\0\0\xFF\xFE", 4), FileHdd::BOM_NONE},
      {std::string("\xFE\xFF\0\0", 4), FileHdd::BOM_UTF16BE},
      {"AB\xFF\xFE", FileHdd::BOM_NONE},
      {"plain text", FileHdd::BOM_NONE},
  };
  TempDir dir;
  int index = 0;
  for (const Case& c : cases) {
    const std::wstring path = dir / (L"bom" + std::to_wstring(index++) + L".txt");
    WriteBytes(path, c.bytes);
    FileHdd file;
    file.Open(path);
    const __int64 start = c.bytes.empty() ? 0 : 1;
    file._SetPointer(file.hFile, FILE_BEGIN, start);
    EXPECT_EQ(file.ReadBOM(), c.kind) << "case " << index - 1;
    EXPECT_EQ(Position(file), static_cast<std::uint64_t>(start)) << "case " << index - 1;

    // A pointer past the end comes back at the end.
    file._SetPointer(file.hFile, FILE_BEGIN, 100);
    EXPECT_EQ(file.ReadBOM(), c.kind);
    EXPECT_EQ(Position(file), c.bytes.size()) << "case " << index - 1;
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
}

TEST(FileHdd, ChunkPlan) {
  struct Case {
    std::uint64_t count;
    std::uint64_t chunks;
    unsigned long last;
  } cases[] = {
      {0, 0, 0xFFFFFFFFul},
      {1, 1, 1},
      {0xFFFFFFFFull, 1, 0xFFFFFFFFul},
      {0x100000000ull, 2, 1},
      {0x200000005ull, 3, 7},  // 2 full chunks of 0xFFFFFFFF and 7 bytes
      {0x1FFFFFFFEull, 2, 0xFFFFFFFFul},
  };
  for (const Case& c : cases) {
    const FileHdd::ChunkPlan plan = FileHdd::PlanChunks(c.count);
    EXPECT_EQ(plan.nChunks, c.chunks) << c.count;
    EXPECT_EQ(plan.nLast, c.last) << c.count;
  }
}

TEST(FileHdd, ShortReadIsReportedWithItsNumbers) {
  TempDir dir;
  const std::wstring path = dir / L"short.bin";
  WriteBytes(path, "xyz");
  FileHdd file;
  file.Open(path);
  char buffer[16] = {};
  const std::wstring report = Thrown([&] { file._Read(file.hFile, buffer, 10); });
  EXPECT_TRUE(Has(report, L"\nНа итерации 0 не прочитаны данные из файла:\n\"" + path +
                              L"\"\nФайловый указатель: 3\nЗапрошено: 10\nПрочитано: 3\n"))
      << report.size();
  EXPECT_TRUE(Has(report, L"Ошибка в методе \"")) << report.size();
  EXPECT_TRUE(Has(report, L"_Read(")) << report.size();
  EXPECT_TRUE(Has(report, L"File: \"utils/Utils.FileHdd.cpp\"")) << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 0.")) << report.size();
  EXPECT_EQ(std::string(buffer, 3), "xyz");
}

TEST(FileHdd, FailedWriteKeepsTheSystemCode) {
  TempDir dir;
  const std::wstring path = dir / L"readonly.bin";
  WriteBytes(path, "abc");
  HANDLE readOnly = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  {
    FileHdd file;
    file.Init(L"", readOnly, false, false);  // bound by handle, left open
    EXPECT_FALSE(file.GetPath().empty());
    const std::wstring report = Thrown([&] { file._Write(file.hFile, "12345", 5); });
    EXPECT_TRUE(Has(report, L"\nНа итерации 0 не записаны данные в файл:\n\"")) << report.size();
    EXPECT_TRUE(Has(report, L"\"\nФайловый указатель: 0\nЗапрошено: 5\nЗаписано: 0\n")) << report.size();
    EXPECT_TRUE(Has(report, L"Last Error: 5.")) << report.size();  // access denied, not the seek's 0
  }
  // The object did not close the handle it was given.
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(readOnly, &flags));
  CloseHandle(readOnly);
  EXPECT_EQ(ReadBytes(path), "abc");
}

TEST(FileHdd, EmptyTransfersAndMissingHandles) {
  TempDir dir;
  const std::wstring path = dir / L"zero.bin";
  FileHdd file;
  file.Open(path);
  EXPECT_EQ(file._Read(file.hFile, nullptr, 0), 0u);
  EXPECT_EQ(file._Write(file.hFile, nullptr, 0), 0u);
  EXPECT_EQ(file._Size64(file.hFile), 0u);

  FileHdd closed(path);
  const std::wstring handleText = L"\r\n\r\nМетод не может быть выполнен.\r\nОтсутствует системный дескриптор файла:\r\n\"" +
                                  path + L"\"\r\nВероятно, файл не открыт.\n";
  struct Case {
    const char* name;
    std::function<void()> call;
    const wchar_t* caller;
  } cases[] = {
      {"read", [&] { closed._Read(closed.hFile, nullptr, 0); }, L"_Read("},
      {"write", [&] { closed._Write(closed.hFile, "x", 1); }, L"_Write("},
      {"seek", [&] { closed._SetPointer(closed.hFile, FILE_BEGIN, 0); }, L"_SetPointer("},
      {"size", [&] { closed._Size64(closed.hFile); }, L"_Size64("},
      {"truncate", [&] { closed.Truncate(); }, L"_Size64("},
      {"mark", [&] { closed.WriteBOM(); }, L"_SetPointer("},
      {"end", [&] { closed.SetEndPhysical(closed.hFile); }, L"SetEndPhysical("},
      {"flush", [&] { closed.Flush(closed.hFile); }, L"Flush("},
  };
  for (const Case& c : cases) {
    const std::wstring report = Thrown(c.call);
    EXPECT_TRUE(Has(report, L"Обнаружена ошибка методом \"")) << c.name;
    EXPECT_TRUE(Has(report, L"CheckHandle(")) << c.name;
    EXPECT_TRUE(Has(report, handleText)) << c.name;
    EXPECT_TRUE(Has(report, c.caller)) << c.name;
    EXPECT_FALSE(Has(report, L"Last Error")) << c.name;
  }
}

TEST(FileHdd, SeekUsesTheWholeSixtyFourBits) {
  TempDir dir;
  FileHdd file;
  file.Open(dir / L"seek.bin");
  const __int64 positions[] = {0x7FFFFFFFll, 0x80000000ll, 0xC0000000ll, 0xFFFFFFFFll, 0x100000000ll,
                               0x140000005ll};
  for (__int64 p : positions) {
    EXPECT_EQ(file._SetPointer(file.hFile, FILE_BEGIN, p), p);
    EXPECT_EQ(file._SetPointer(file.hFile, FILE_CURRENT, 0), p);
  }
  EXPECT_EQ(file._SetPointer(file.hFile, FILE_CURRENT, -0x40000005ll), 0x100000000ll);
  EXPECT_EQ(file._SetPointer(file.hFile, FILE_END, 0), 0);
  EXPECT_EQ(file._Size64(file.hFile), 0u);  // moving the pointer writes nothing

  const std::wstring report = Thrown([&] { file._SetPointer(file.hFile, FILE_BEGIN, -1); });
  EXPECT_TRUE(Has(report, L"Не смещён файловый указатель в файле:\r\n\"" + dir / L"seek.bin" + L"\"")) << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 131.")) << report.size();

  // A bad origin is refused before the handle is looked at.
  FileHdd unbound;
  const std::wstring origin = Thrown([&] { unbound._SetPointer(nullptr, 3, 0); });
  EXPECT_TRUE(Has(origin, L"Ошибка в функции \"")) << origin.size();
  EXPECT_TRUE(Has(origin, L"\nТочка отсчета перемещения указателя указана неправильно.\n")) << origin.size();
}

TEST(FileHdd, SizesWhoseLowHalfIsAllOnes) {
  TempDir dir;
  FileHdd file;
  file.Open(dir / L"sparse.bin");
  // Grown by moving the end only: the file system keeps such files sparse.
  const std::uint64_t sizes[] = {0xFFFFFFFFull, 0x1FFFFFFFFull};
  for (std::uint64_t size : sizes) {
    file._SetPointer(file.hFile, FILE_BEGIN, static_cast<__int64>(size));
    file.SetEndPhysical(file.hFile);
    EXPECT_EQ(file._Size64(file.hFile), size);
    EXPECT_EQ(file._Size32(file.hFile), 0xFFFFFFFFu);  // the low half, not a failure
    // The mark is looked for at the start, and the pointer comes back from beyond 4 GiB.
    EXPECT_EQ(file.ReadBOM(), FileHdd::BOM_NONE);
    EXPECT_EQ(Position(file), size);
  }
  file.Truncate();
  EXPECT_EQ(file._Size64(file.hFile), 0u);
}

TEST(FileHdd, OpeningFailures) {
  TempDir dir;
  const std::wstring existing = dir / L"exists.ini";
  WriteBytes(existing, "a");
  FileHdd file;

  std::wstring report = Thrown([&] { file._Create(existing, CREATE_NEW); });
  EXPECT_TRUE(Has(report, L"\nНе открыт файл:\r\n\"" + existing + L"\"\r\nВыполняемые действия с файлом: CREATE_NEW"))
      << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 80.")) << report.size();

  report = Thrown([&] { file._Create(dir / L"missing.ini", TRUNCATE_EXISTING); });
  EXPECT_TRUE(Has(report, L"Выполняемые действия с файлом: TRUNCATE_EXISTING")) << report.size();

  // A folder where the file should be: the folder part cannot be made.
  report = Thrown([&] { file._Create(existing + L"\\inner\\x.ini", OPEN_ALWAYS); });
  EXPECT_TRUE(Has(report, L"Для файла не создан каталог:\r\n\"" + existing + L"\\inner\\\"")) << report.size();

  // Relative paths are not taken.
  report = Thrown([&] { file._Create(L"relative\\x.ini", OPEN_ALWAYS); });
  EXPECT_TRUE(Has(report, L"Для файла не создан каталог:\r\n\"relative\\\"")) << report.size();

  report = Thrown([&] { file.Open(dir / L"bad*name.ini"); });
  EXPECT_TRUE(Has(report, L"Обнаружен запрещённый символ '*'")) << report.size();
  EXPECT_FALSE(Has(report, L"Указан не правильный путь")) << report.size();  // the path check's own report
  EXPECT_EQ(file.hFile, nullptr);
}

// Records the handles the object closes through its virtual _Close.
class RecordingFile : public FileHdd {
 public:
  void _Close(void* handle) override {
    closed.push_back(handle);
    FileHdd::_Close(handle);
  }
  std::vector<void*> closed;
};

TEST(FileHdd, CreateClosesTheHeldHandleFirst) {
  TempDir dir;
  const std::wstring path = dir / L"twice.ini";
  RecordingFile file;
  void* first = file.Open(path);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(file.closed.empty());

  void* second = file.Create(OPEN_EXISTING);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(file.hFile, second);
  EXPECT_EQ(file.closed, std::vector<void*>{first});

  // A failed open leaves no handle: the one held was closed before.
  const std::wstring report = Thrown([&] { file.Create(CREATE_NEW); });
  EXPECT_TRUE(Has(report, L"Выполняемые действия с файлом: CREATE_NEW")) << report.size();
  EXPECT_EQ(file.hFile, nullptr);
  EXPECT_EQ(file.closed, (std::vector<void*>{first, second}));

  // Opening again goes through Init, which closes nothing when no handle is held.
  file.Open(path);
  EXPECT_EQ(file.closed.size(), 2u);
  void* third = file.hFile;
  file.Open(path);
  EXPECT_EQ(file.closed, (std::vector<void*>{first, second, third}));
}

TEST(FileHdd, FailuresOnAHandleThatIsNoFile) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  {
    FileHdd file;
    file.Init(L"C:\\Data\\x.ini", event, false, false);
    ASSERT_EQ(file.hFile, event);
    struct Case {
      const char* name;
      std::function<void()> call;
      const wchar_t* signature;
      std::wstring message;
    } cases[] = {
        {"size64", [&] { file._Size64(file.hFile); }, L"_Size64(", L"\nНе получен размер файла:\r\n\"C:\\Data\\x.ini\"\n"},
        {"size32", [&] { file._Size32(file.hFile); }, L"_Size32(", L"\nНе получен размер файла:\r\n\"C:\\Data\\x.ini\"\n"},
        {"end", [&] { file.SetEndPhysical(file.hFile); }, L"SetEndPhysical(",
         L"\nНе зафиксирован физический размер файла:\r\n\"C:\\Data\\x.ini\"\n"},
        {"seek", [&] { file._SetPointer(file.hFile, FILE_BEGIN, 0); }, L"_SetPointer(",
         L"\nНе смещён файловый указатель в файле:\r\n\"C:\\Data\\x.ini\"\n"},
        {"path", [&] { file.PathByHandle(file.hFile); }, L"PathByHandle(", L"\nНе получена длина пути к файлу.\n"},
        {"truncate", [&] { file.Truncate(); }, L"_Size64(", L"\nНе получен размер файла:\r\n\"C:\\Data\\x.ini\"\n"},
    };
    for (const Case& c : cases) {
      const std::wstring report = Thrown(c.call);
      EXPECT_TRUE(Has(report, L"Ошибка в методе \"")) << c.name;
      EXPECT_TRUE(Has(report, c.signature)) << c.name;
      EXPECT_TRUE(Has(report, c.message)) << c.name;
      EXPECT_TRUE(Has(report, L"Last Error: 6.")) << c.name;
    }
  }
  // Bound with the close-on-destroy flag off: the handle is still the caller's.
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(event, &flags));
  CloseHandle(event);
}

TEST(FileHdd, InitFailures) {
  FileHdd file;
  std::wstring report = Thrown([&] { file.Init(L"", nullptr, true, true); });
  EXPECT_TRUE(Has(report, L"\nКласс не инициализирован.\r\nДолжены быть указан путь к файлу или системный "
                          L"дескриптор файла.\n"))
      << report.size();
  EXPECT_EQ(file.sPath, L"");
  EXPECT_EQ(file.hFile, nullptr);

  report = Thrown([&] { file.Init(L"C:\\dir\\con\\x?.ini", nullptr, false, true); });
  EXPECT_TRUE(Has(report, L"\nУказан не правильный путь:\r\n\"C:\\dir\\con\\x?.ini\".\r\n\r\n")) << report.size();
  EXPECT_TRUE(Has(report, L"Обнаружен запрещённый символ '?'")) << report.size();
}

TEST(FileHdd, CloseFailureShowsTheHandle) {
  FileHdd file(L"C:\\Data\\x.ini");
  void* bogus = reinterpret_cast<void*>(static_cast<uintptr_t>(0x12ABCD40));
  const std::wstring report = Thrown([&] { file._Close(bogus); });
  EXPECT_TRUE(Has(report, L"\n\nНе закрыт файл:\n\"C:\\Data\\x.ini\"\nСистемный дескриптор: 0000000012ABCD40"))
      << report.size();
  EXPECT_TRUE(Has(report, L"Last Error: 6.")) << report.size();
  file._Close(nullptr);  // ignored
}

TEST(FileHdd, DestructorClosesItsHandle) {
  TempDir dir;
  const std::wstring path = dir / L"owned.ini";
  {
    FileHdd file;
    file.Open(path);
    EXPECT_FALSE(DeleteFileW(path.c_str()));  // held open without delete sharing
  }
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(FileHdd, ShellDeleteTakesOnlyOneExistingFile) {
  TestSupport::BoxCapture boxes;
  TempDir dir;
  const std::wstring file = dir / L"doomed.ini";
  const std::wstring keep = dir / L"keep.ini";
  const std::wstring folder = dir / L"folder";
  WriteBytes(file, "x");
  WriteBytes(keep, "y");
  CreateDirectoryW(folder.c_str(), nullptr);
  WriteBytes(folder + L"\\inner.ini", "z");

  struct Case {
    std::wstring path;
    bool answer;
  } cases[] = {
      {dir / L"missing.ini", false},
      {folder, false},
      {folder + L"\\", false},
      {dir / L"*.ini", false},
      {dir / L"kee?.ini", false},
      {file + std::wstring(1, L'\0') + keep, false},  // a second name hidden behind a NUL
      {L"", false},
      {file, true},
  };
  for (const Case& c : cases) EXPECT_EQ(FileHdd::ShellDelete(c.path), c.answer) << c.path.size();

  EXPECT_FALSE(Exists(file));
  EXPECT_TRUE(Exists(keep));
  EXPECT_TRUE(Exists(folder + L"\\inner.ini"));
  EXPECT_FALSE(FileHdd::ShellDelete(file));  // gone now
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
