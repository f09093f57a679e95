#include "utils/Utils.Process.h"

#include <windows.h>

#include "utils/Utils.Error.h"
#include "utils/Utils.StringBuffer.h"

namespace Utils {
namespace Process {

void* GetHandle(unsigned long id) {
  SetLastError(0);
  // Only the image path is read: the limited query right, not inheritable.
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!handle) SCRIVO_THROW(L"", L"Системный дескриптор процесса не получен.", true);
  return handle;
}

std::wstring FullPath(void* handle) {
  _STRINGBUF<wchar_t> buffer(MAX_PATH);
  DWORD size = MAX_PATH;
  SetLastError(0);
  if (!QueryFullProcessImageNameW(handle, 0, buffer.Pointer(), &size)) return std::wstring();
  return buffer.TrimCopy();
}

std::wstring FullPath(unsigned long id) {
  void* handle = GetHandle(id);
  std::wstring path = FullPath(handle);
  CloseHandle(handle);
  return path;
}

}  // namespace Process
}  // namespace Utils
