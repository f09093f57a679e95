// Value type kinds, groups and character width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/Utils.Type.h"

using namespace Utils::Type;

namespace {

// Returns the std::wstring that f throws; if nothing is thrown the test fails and an empty text is
// returned. Exceptions of other types are not caught.
template <typename F> std::wstring Thrown(F&& f) {
  try {
    f();
  } catch (const std::wstring& text) {
    return text;
  }
  ADD_FAILURE() << "nothing thrown";
  return L"";
}

// rfind from position 0 can match only at index 0, so this is a prefix test.
bool StartsWith(const std::wstring& text, const std::wstring& head) { return text.rfind(head, 0) == 0; }
bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }
bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  // The size check comes first, so the subtraction that follows cannot wrap for a short text.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct Row {
  const char* type;
  Kind kind;
  Grup grup;
};

// Each row takes its kind from Get<T> with an empty caller name and its group from GetGrup<T>.
template <typename T> Row Of(const char* name) { return {name, Get<T>(L""), GetGrup<T>()}; }

}  // namespace

TEST(TypeKinds, KindsAndGroupsOfTheValueTypes) {
  // With a 4-byte long, long shares kind 5 with int, and unsigned long shares kind 6 with unsigned
  // int.
  static_assert(sizeof(long) == 4, "long is 32-bit on this target");
  // The const int row expects the same kind and group as int, so the qualifier makes no
  // difference.
  const Row expected[] = {
      {"bool", 0, 1},           {"unsigned char", 2, 1}, {"short", 3, 0},         {"unsigned short", 4, 1},
      {"int", 5, 0},            {"long", 5, 0},          {"unsigned int", 6, 1},  {"unsigned long", 6, 1},
      {"__int64", 7, 0},        {"unsigned __int64", 8, 1}, {"float", 9, 2},     {"double", 10, 2},
      {"long double", 11, 2},   {"const int", 5, 0},
  };
  const Row actual[] = {
      Of<bool>("bool"),         Of<unsigned char>("unsigned char"), Of<short>("short"),
      Of<unsigned short>("unsigned short"), Of<int>("int"),       Of<long>("long"),
      Of<unsigned int>("unsigned int"),     Of<unsigned long>("unsigned long"), Of<__int64>("__int64"),
      Of<unsigned __int64>("unsigned __int64"), Of<float>("float"), Of<double>("double"),
      Of<long double>("long double"),       Of<const int>("const int"),
  };
  // Equal sizes mean the two tables have the same number of rows, so the loop reads both in step.
  ASSERT_EQ(sizeof(expected), sizeof(actual));
  for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
    EXPECT_STREQ(actual[i].type, expected[i].type);
    EXPECT_EQ(actual[i].kind, expected[i].kind) << expected[i].type;
    EXPECT_EQ(actual[i].grup, expected[i].grup) << expected[i].type;
  }
  // char: its group is answered without Get, which has no row for it.
  EXPECT_EQ(GetGrup<char>(), GRUP_SIGNED);
  // Get has no row for char and throws, though GetGrup still answers for it.
  const std::wstring report = Thrown([] { Get<char>(L""); });
  EXPECT_TRUE(StartsWith(report, L"Ошибка в функции \"")) << report;
  EXPECT_TRUE(Contains(report, L"\r\n\nНеопознанный тип данных: \"")) << report;
}

TEST(TypeKinds, UnknownTypeReports) {
  // Without a caller: "[f]", the type named.
  std::wstring report = Thrown([] { Get<std::wstring>(L""); });
  EXPECT_TRUE(StartsWith(report, L"Ошибка в функции \"")) << report;
  EXPECT_TRUE(Contains(report, L" Utils::Type::Get")) << report;
  EXPECT_TRUE(Contains(report, L"\"!\r\nFile: \"utils/Utils.Type.h\"\r\nLine: ")) << report;
  EXPECT_TRUE(Contains(report, L"\r\n\nНеопознанный тип данных: \"")) << report;
  EXPECT_TRUE(EndsWith(report, L"\".\n")) << report;
  // With an empty caller the report starts with its own heading and contains no "[f]" marker.
  EXPECT_FALSE(Contains(report, L"[f]")) << report;

  // With a caller: "[f][d]" and the caller named first.
  report = Thrown([] { Get<std::vector<int>>(L"Caller::Op(void)"); });
  // With a caller name the report opens differently and names the caller before the type.
  EXPECT_TRUE(StartsWith(report, L"Обнаружена ошибка функцией \"")) << report;
  EXPECT_TRUE(Contains(report, L"\r\n\nВ функции \"Caller::Op(void)\"\r\nНеопознанный тип данных: \"")) << report;
  EXPECT_FALSE(Contains(report, L"[d]")) << report;

  // The name shown is readable, not a mangled one.
  report = Thrown([] { Get<std::string>(L""); });
  // The type is shown by its readable name, which for std::string contains basic_string.
  EXPECT_TRUE(Contains(report, L"basic_string")) << report;
}

TEST(TypeIsWide, CharacterWidthOfTextTypes) {
  EXPECT_FALSE(IsWide<const char*>(L""));
  EXPECT_FALSE(IsWide<char>(L""));
  EXPECT_FALSE(IsWide<unsigned char>(L""));
  EXPECT_FALSE(IsWide<std::string>(L""));
  EXPECT_TRUE(IsWide<const wchar_t*>(L""));
  // short and unsigned short count as wide, together with wchar_t and its texts.
  EXPECT_TRUE(IsWide<short>(L""));
  EXPECT_TRUE(IsWide<wchar_t>(L""));
  EXPECT_TRUE(IsWide<unsigned short>(L""));
  EXPECT_TRUE(IsWide<std::wstring>(L""));

  const std::wstring tail =
      L"\r\n\r\nПрименён неправильный тип данных.\r\nВозможны только типы: CHAR, WCHAR, TCHAR, std::string, "
      L"std::wstring.\n";
  // Any other type throws; with an empty caller the report ends by naming "Unknown", and with a
  // caller it names the caller.
  std::wstring report = Thrown([] { IsWide<int>(L""); });
  EXPECT_TRUE(StartsWith(report, L"Обнаружена ошибка функцией \"")) << report;
  EXPECT_TRUE(Contains(report, L" Utils::Type::IsWide")) << report;
  EXPECT_TRUE(EndsWith(report, L"\r\n\nОшибка в\r\nUnknown" + tail)) << report;
  report = Thrown([] { IsWide<double>(L"Hash::Evaluate"); });
  EXPECT_TRUE(EndsWith(report, L"\r\n\nОшибка в\r\nHash::Evaluate" + tail)) << report;
}
