#include "utils/Utils.CodingStr.h"

#include <vector>

#include "utils/Utils.Error.h"

namespace Utils {
namespace CodingStr {

namespace {

// ASCII texts (signatures, file names) widened without a conversion that could fail again.
std::wstring Widen(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out;
}

[[noreturn]] void Fail(DWORD code, const char* prettyFunction, const wchar_t* message) {
  const std::string signature = Error::SignatureA(prettyFunction);
  SetLastError(code);
  throw ErrorText(signature, message, true);
}

}  // namespace

std::wstring AnsiToUnicode(const std::string& text, const int codePage) {
  SetLastError(0);
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.c_str(), -1, nullptr, 0);
  if (length == 0) Fail(GetLastError(), __PRETTY_FUNCTION__, L"В строке отсутствуют символы.");
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.c_str(), -1, buffer.data(), length) == 0)
    Fail(GetLastError(), __PRETTY_FUNCTION__, L"Строка не преобразована.");
  return std::wstring(buffer.data(), static_cast<std::size_t>(length - 1));
}

std::string UnicodeToAnsi(const std::wstring& text, const int codePage) {
  SetLastError(0);
  if (text.empty()) return std::string();
  const int length =
      WideCharToMultiByte(static_cast<UINT>(codePage), 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length == 0) Fail(GetLastError(), __PRETTY_FUNCTION__, L"В строке отсутствуют символы.");
  std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(static_cast<UINT>(codePage), 0, text.c_str(), -1, buffer.data(), length, nullptr,
                          nullptr) == 0)
    Fail(GetLastError(), __PRETTY_FUNCTION__, L"Строка не преобразована.");
  return std::string(buffer.data(), static_cast<std::size_t>(length - 1));
}

std::wstring ToUnicode(const std::string& text) {
  const std::wstring wide = AnsiToUnicode(text, CP_ACP);
  return wide.substr(0, wide.find(L'\0'));
}

std::wstring ToUnicode(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

std::string ToAnsi(const std::wstring& text) { return UnicodeToAnsi(text.substr(0, text.find(L'\0')), CP_ACP); }

std::wstring ErrorText(const std::string& signature, const std::wstring& message, bool withLastError) {
  const DWORD code = withLastError ? GetLastError() : 0;
  const std::size_t space = signature.find(' ');
  std::wstring text = L"Ошибка в методе:\r\n\"Utils::CodingStr::" +
                      Widen(space == std::string::npos ? signature : signature.substr(space + 1)) +
                      L"\".\r\nFile: \"" + Widen(__FILE__) + L"\".\r\n\r\n";
  text += message + L"\r\n\r\n";
  if (withLastError) {
    std::vector<wchar_t> system(2048, L'\0');
    // No text when the system gives none: the buffer may then hold a fragment.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, system.data(), 2048, nullptr);
    text += L"Last Error: " + std::to_wstring(code) + L".\n" + std::wstring(system.data(), length) + L"\n";
  }
  return text;
}

}  // namespace CodingStr
}  // namespace Utils
