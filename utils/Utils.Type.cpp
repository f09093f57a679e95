/*
 * Builds readable type names and throws the error reports used by the type-kind, type-group and
 * text-width checks in the header. Each thrower wraps its message in Error::ReportW<bool>, tagged
 * with the signature, file and line it is given.
 */
#include "utils/Utils.Type.h"

#include <cxxabi.h>

#include <cstdlib>

#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"

namespace Utils {
namespace Type {
namespace Detail {

std::wstring TypeName(const std::type_info& info) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer and sets status to 0 on success; on failure the
  // mangled name from info.name() is used instead.
  char* readable = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
  const std::string name = (status == 0 && readable) ? readable : info.name();
  // std::free accepts null, so this runs on both paths.
  std::free(readable);
  return CodingStr::AnsiToUnicode(name, CP_ACP);
}

void ThrowUnknownKind(const char* signature, const char* file, int line, const std::wstring& caller,
                      const std::type_info& info) {
  const std::wstring name = TypeName(info);
  // An empty caller gets the shorter tag and a message without a function name.
  if (caller.empty())
    throw Error::ReportW<bool>(Error::Place(signature, L"[f]", file, line),
                               L"Неопознанный тип данных: \"" + name + L"\".", false);
  throw Error::ReportW<bool>(Error::Place(signature, L"[f][d]", file, line),
                             L"В функции \"" + caller + L"\"\r\nНеопознанный тип данных: \"" + name + L"\".", false);
}

void ThrowUnknownGrup(const char* signature, const char* file, int line) {
  throw Error::ReportW<bool>(Error::Place(signature, L"[f]", file, line), L"Неопознанный тип данных.", false);
}

void ThrowNotText(const char* signature, const char* file, int line, const std::wstring& caller) {
  // An empty caller is reported as "Unknown".
  throw Error::ReportW<bool>(Error::Place(signature, L"[f][d]", file, line),
                             L"Ошибка в\r\n" + (caller.empty() ? std::wstring(L"Unknown") : caller) +
                                 L"\r\n\r\nПрименён неправильный тип данных.\r\n"
                                 L"Возможны только типы: CHAR, WCHAR, TCHAR, std::string, std::wstring.",
                             false);
}

}  // namespace Detail
}  // namespace Type
}  // namespace Utils
