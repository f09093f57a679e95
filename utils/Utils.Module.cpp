#include "utils/Utils.Module.h"

#include <cwchar>

#include "utils/Utils.Error.h"
#include "utils/Utils.Smart.h"
#include "utils/Utils.StringBuffer.h"

std::wstring ModuleName;

namespace Utils {
namespace Module {

std::wstring& sModuleName = ::ModuleName;

std::wstring FullPath(const HINSTANCE module) {
  _STRINGBUF<wchar_t> buffer(MAX_PATH);
  SetLastError(0);
  if (GetModuleFileNameW(module, buffer.Pointer(0), MAX_PATH) == 0)
    SCRIVO_THROW(L"[f]", L"Путь к исполняемому файлу модуля не получен.", true);
  return std::wstring(buffer.vBuffer.data(), wcsnlen(buffer.vBuffer.data(), buffer.vBuffer.size()));
}

HINSTANCE Increment(const std::wstring& name) {
  HMODULE module = nullptr;
  SetLastError(0);
  if (!GetModuleHandleExW(0, name.empty() ? nullptr : name.c_str(), &module) || !module)
    SCRIVO_THROW(L"[f]", L"Не загружен модуль \"" + name + L"\".", true);
  return module;
}

void Attach(HINSTANCE self) {
  const std::wstring path = FullPath(self);
  const std::size_t slash = path.rfind(L'\\');
  ModuleName = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (ModuleName.find(L".exe") != std::wstring::npos) {
    for (std::size_t pos = ModuleName.find(L".exe"); pos != std::wstring::npos; pos = ModuleName.find(L".exe", pos + 4))
      ModuleName.replace(pos, 4, L".dll");
    return;
  }
  Increment(ModuleName);
}

void Detach() { Smart::DeleteGlobalCriticalSection(); }

}  // namespace Module
}  // namespace Utils
