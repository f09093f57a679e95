#include "support/Reports.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace TestSupport {

bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

bool StartsWith(const std::wstring& text, const std::wstring& head) { return text.rfind(head, 0) == 0; }

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::string Wide(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return bytes;
}

std::string Ansi(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &ansi[0], n, nullptr, nullptr);
  return ansi;
}

bool AnsiHolds(const std::wstring& text) {
  const std::string ansi = Ansi(text);
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring back(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &back[0], n);
  return back == text;
}

std::string FileBytes(const std::wstring& text, int flag) { return flag ? Wide(text) : Ansi(text); }

std::wstring Crc64Hex(const std::wstring& text) {
  std::uint64_t reg = ~0ull;
  for (wchar_t c : text) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>(c >> 8)};
    for (unsigned char b : bytes) {
      reg ^= b;
      for (int i = 0; i < 8; ++i) reg = (reg >> 1) ^ ((reg & 1) ? 0xC96C5795D7870F42ull : 0);
    }
  }
  reg = ~reg;
  wchar_t buffer[20];
  swprintf(buffer, 20, L"%llX", static_cast<unsigned long long>(reg));
  return buffer;
}

std::wstring ExportHead(const std::string& signature, int line) {
  return L"Ошибка в функции \"" + std::wstring(signature.begin(), signature.end()) +
         L"\"!\r\nFile: \"Tavrin\"\r\nLine: " + std::to_wstring(line) + L"\r\n";
}

}  // namespace TestSupport
