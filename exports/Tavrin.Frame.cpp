#include "exports/Tavrin.h"

#include <utility>

#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.Module.h"

namespace Scrivo {

namespace {
std::vector<const Export*>& Table() {
  static std::vector<const Export*> rows;
  return rows;
}
}  // namespace

Export::Export(const char* name, const char* signature, int line) : sName(name), sSignature(signature), nLine(line) {
  Table().push_back(this);
}

const std::vector<const Export*>& Exports() { return Table(); }

std::wstring Heading(const Export& row) {
  const std::string where =
      std::string("File: \"") + kSource + "\"\r\nLine: " + Utils::NumToStrA<int>(row.nLine) + "\r\n";
  const std::wstring location = L"\r\n" + Utils::CodingStr::AnsiToUnicode(where);
  return Utils::CodingStr::AnsiToUnicode(row.sSignature) + L"[f]" + location;
}

void OnReport(const Export& row, const std::wstring& report) noexcept {
  try {
    const std::wstring text = Utils::Error::_ReportW<bool>(Heading(row), report, false);
    Utils::MessageBoxTimeoutW(text.c_str(), Utils::Module::sModuleName.c_str(), 0x50010, 0);
  } catch (...) {
    // Nothing can be shown (no user-interface library, no memory): the export still returns.
  }
}

void OnUnknown(const Export& row, DWORD lastError) noexcept {
  try {
    const std::wstring heading = Heading(row);
    const std::wstring text = Utils::Error::ReportKept(lastError, heading, L"Unknown exception!", true);
    Utils::MessageBoxTimeoutW(text.c_str(), Utils::Module::sModuleName.c_str(), 0x52040, 0);
  } catch (...) {
  }
}

std::wstring Text(const char* text, int index) {
  if (!text)
    SCRIVO_THROW(L"[f][d]", L"Нулевой указатель на текст в параметре " + std::to_wstring(index) + L".", false);
  const std::string copy(text);
  return Utils::CodingStr::ToUnicode(copy);
}

std::wstring Text(const wchar_t* text, int index) {
  if (!text)
    SCRIVO_THROW(L"[f][d]", L"Нулевой указатель на текст в параметре " + std::to_wstring(index) + L".", false);
  const std::wstring copy(text);
  return Utils::CodingStr::ToUnicode(copy);
}

// ToAnsiExact gives what ToAnsi gives, ASCII without the system's conversion; a text it refuses
// goes through ToAnsi, which reports what the code page lacks (or holds the text up to its zero).
template <>
char* Result<char>(const std::wstring& text) {
  std::string bytes;
  if (!Utils::CodingStr::ToAnsiExact(text, bytes)) bytes = Utils::CodingStr::ToAnsi(text);
  return MT::SyncText::StoreA(std::move(bytes));
}

template <>
wchar_t* Result<wchar_t>(const std::wstring& text) {
  return MT::SyncText::StoreW(Utils::CodingStr::ToUnicode(text));
}

}  // namespace Scrivo
