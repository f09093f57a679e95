#include "support/TempDir.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace TestSupport {

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0) throw std::runtime_error("GetTempPathW failed");
  static LONG counter = 0;
  for (;;) {
    std::wstring candidate = std::wstring(base) + L"scrivo-" + std::to_wstring(GetCurrentProcessId()) +
                             L"-" + std::to_wstring(InterlockedIncrement(&counter));
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("CreateDirectoryW failed");
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(path_), ec);
}

// The handles are not inheritable: a program that another thread starts meanwhile holds none of them.
std::string ReadBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size)) bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  for (size_t at = 0; at < bytes.size(); at += got)
    if (!ReadFile(h, &bytes[at], static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 30)), &got, nullptr) ||
        got == 0) {
      bytes.resize(at);
      break;
    }
  CloseHandle(h);
  return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  for (size_t at = 0; at < bytes.size(); at += put)
    if (!WriteFile(h, bytes.data() + at, static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 30)), &put,
                   nullptr) ||
        put == 0)
      break;
  CloseHandle(h);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace TestSupport
