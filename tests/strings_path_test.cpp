// Path texts: the path test, joining, cutting back to the folder, splitting.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "utils/Utils.Strings.h"

using namespace Utils::String::Path;

namespace {

template <typename F> std::wstring Thrown(F&& f) {
  try {
    f();
  } catch (const std::wstring& text) {
    return text;
  }
  ADD_FAILURE() << "nothing thrown";
  return L"";
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// An ordinary path of exactly n characters.
std::wstring PathOfLength(size_t n) {
  std::wstring path = L"C:\\";
  while (path.size() < n) path += (path.size() % 10 == 9) ? L'\\' : L'x';
  path.back() = L'y';
  return path;
}

}  // namespace

TEST(PathHas, PassingPaths) {
  struct Case {
    std::wstring path;
    bool ftp;
  } cases[] = {
      {L"C:\\dir\\file.txt", false},
      {L"FTP://host/dir", false},  // an address: the slash is allowed after the last colon
      {L"http://host/dir/f.ini", false},
      {L"https://host/a", false},
      {L"C:\\a*b:c", false},  // forbidden characters before the last colon are not looked at
      {L"con.txt", false},
      {L"CON", false},
      {L"C:\\con", false},
      {L"CON\\x", false},
      {L"C:\\con\\x", false},
      {L"relative\\file.ini", false},
      {PathOfLength(255), false},
      {L"\\\\?\\C:\\" + PathOfLength(300), false},  // the long-path prefix lifts the limit
      {L"host/" + PathOfLength(300), true},  // no limit for FTP paths
      {L"host/dir", true},
  };
  for (const Case& c : cases) EXPECT_TRUE(Has(c.path, c.ftp)) << c.path;
  EXPECT_FALSE(Has(L"", false));
  EXPECT_FALSE(Has(L"", true));
}

TEST(PathHas, FailingPathsAndTheirMessages) {
  const std::wstring p256 = PathOfLength(256);
  struct Case {
    std::wstring path;
    bool ftp;
    std::wstring message;
  } cases[] = {
      {L"C:\\a/b", false, L"Обнаружен запрещённый символ '/' в позиции 4 в пути:\n\"C:\\a/b\"."},
      {L"C:\\a?b", false, L"Обнаружен запрещённый символ '?' в позиции 4 в пути:\n\"C:\\a?b\"."},
      {L"a<b>", false, L"Обнаружен запрещённый символ '<' в позиции 1 в пути:\n\"a<b>\"."},
      {L"ftp://h/a|b", false, L"Обнаружен запрещённый символ '|' в позиции 9 в пути:\n\"ftp://h/a|b\"."},
      {L"C:\\dir.", false, L"Пробел в конце пути:\n\"C:\\dir.\""},
      {L"C:\\dir ", false, L"Пробел в конце пути:\n\"C:\\dir \""},
      {p256, false, L"Боле 255 символов в пути:\n\"" + p256 + L"\""},
      {L"con\\x", false,
       L"Использовано зарезервированное в Windows имя \"con\" с порядковым номером 1 в пути:\n\"con\\x\"."},
      {L"nul", false, L"Использовано зарезервированное в Windows имя \"nul\" с порядковым номером 1 в пути:\n\"nul\"."},
      {L"COM1\\y", false,
       L"Использовано зарезервированное в Windows имя \"COM1\" с порядковым номером 1 в пути:\n\"COM1\\y\"."},
      {L"LPT9", false,
       L"Использовано зарезервированное в Windows имя \"LPT9\" с порядковым номером 1 в пути:\n\"LPT9\"."},
      {L"AUX/d", true,
       L"Использовано зарезервированное в Windows имя \"AUX\" с порядковым номером 1 в пути:\n\"AUX/d\"."},
  };
  for (const Case& c : cases) {
    const std::wstring report = Thrown([&] { Has(c.path, c.ftp); });
    EXPECT_EQ(report.rfind(L"Ошибка в функции \"", 0), 0u) << report;
    EXPECT_NE(report.find(L"Utils::String::Path::Has("), std::wstring::npos) << report;
    EXPECT_NE(report.find(L"\"!\r\nFile: \"utils/Utils.Strings.cpp\"\r\nLine: "), std::wstring::npos) << report;
    EXPECT_TRUE(EndsWith(report, L"\r\n\n" + c.message + L"\n")) << report;
  }
}

TEST(PathHas, FailureIsAlsoWrittenToStandardOutput) {
  testing::internal::CaptureStdout();
  const std::wstring report = Thrown([] { Has(L"C:\\dir.", false); });
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(report.empty());
  std::string utf8(WideCharToMultiByte(CP_UTF8, 0, report.c_str(), int(report.size()), nullptr, 0, nullptr, nullptr),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, report.c_str(), int(report.size()), &utf8[0], int(utf8.size()), nullptr, nullptr);
  EXPECT_EQ(out, utf8 + "\n");
}

TEST(PathUniteW, JoinsWithOneSeparator) {
  struct Case {
    const wchar_t* path1;
    const wchar_t* path2;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\base", L"sub/file.ini", L"C:\\base\\sub\\file.ini"},
      {L"C:\\base\\", L"\\file.ini", L"C:\\base\\file.ini"},
      {L"C:\\base/", L"/f", L"C:\\base\\\\f"},
      {L"C:\\base\\", L"file.ini", L"C:\\base\\file.ini"},
      {L"C:/a", L"b/c", L"C:\\a\\b\\c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UniteW(c.path1, c.path2, L'\\'), c.expected) << c.path1 << " + " << c.path2;
    EXPECT_EQ(Unite(c.path1, c.path2, L'\\'), c.expected) << c.path1 << " + " << c.path2;
  }
  EXPECT_EQ(UniteW(L"ftp:\\host", L"dir\\f", L'/'), L"ftp:/host/dir/f");

  std::wstring report = Thrown([] { UniteW(L"", L"f", L'\\'); });
  EXPECT_EQ(report.rfind(L"Ошибка в функции \"", 0), 0u) << report;
  EXPECT_NE(report.find(L"Utils::String::Path::UniteW("), std::wstring::npos) << report;
  EXPECT_TRUE(EndsWith(report, L"\r\n\nОтсутствует путь 1.\n")) << report;
  report = Thrown([] { UniteW(L"C:\\", L"", L'\\'); });
  EXPECT_TRUE(EndsWith(report, L"\r\n\nОтсутствует путь 2.\n")) << report;
}

TEST(PathTrimNameFileCW, CutsAfterTheNthSeparatorFromTheEnd) {
  struct Case {
    const wchar_t* path;
    unsigned long long n;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\dir\\file.txt", 1, L"C:\\dir\\"},
      {L"C:\\dir\\", 1, L"C:\\"},
      {L"file", 1, L"file"},
      {L"C:\\a\\b\\c.exe", 2, L"C:\\a\\"},
      {L"C:\\a\\b\\c.exe", 3, L"C:\\"},
      {L"C:\\a\\b\\c.exe", 4, L"C:\\a\\b\\c.exe"},  // fewer separators: unchanged
      {L"dir\\", 1, L"dir\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimNameFileCW(c.path, c.n, L'\\'), c.expected) << c.path << " n=" << c.n;
    EXPECT_EQ(TrimNameFileC(c.path, c.n, L'\\'), c.expected) << c.path << " n=" << c.n;
  }
  for (const wchar_t* path : {L"\\", L""}) {
    const std::wstring report = Thrown([&] { TrimNameFileCW(path, 1, L'\\'); });
    EXPECT_NE(report.find(L"Utils::String::Path::TrimNameFileCW("), std::wstring::npos) << report;
    EXPECT_TRUE(EndsWith(report, L"\r\n\nОтсутствует путь.\n")) << report;
  }
}

TEST(PathSplitW, PrefixesBeforeEachSeparator) {
  struct Case {
    const wchar_t* path;
    wchar_t sep;
    std::vector<std::wstring> parts;
  } cases[] = {
      {L"C:\\a\\b", L'\\', {L"C:", L"C:\\a", L"C:\\a\\b"}},
      {L"C:\\a\\b\\", L'\\', {L"C:", L"C:\\a", L"C:\\a\\b"}},
      {L"a", L'\\', {}},
      {L"con\\x", L'\\', {L"con", L"con\\x"}},
      {L"host/d/f", L'/', {L"host", L"host/d", L"host/d/f"}},
      {L"ab\\\\c", L'\\', {L"ab", L"ab\\\\c"}},  // the search resumes two characters on
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> parts;
    EXPECT_EQ(SplitW(c.path, parts, c.sep), c.parts.size()) << c.path;
    EXPECT_EQ(parts, c.parts) << c.path;
  }
  // The vector is filled, not emptied first.
  std::vector<std::wstring> parts = {L"old"};
  EXPECT_EQ(SplitW(L"C:\\a", parts, L'\\'), 3u);
  EXPECT_EQ(parts, (std::vector<std::wstring>{L"old", L"C:", L"C:\\a"}));
}
