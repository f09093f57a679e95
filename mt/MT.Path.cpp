#include "mt/MT.Path.h"

#include <windows.h>
#include <knownfolders.h>

#include <vector>

#include "utils/Utils.Error.h"
#include "utils/Utils.FilesFind.h"
#include "utils/Utils.Info.h"
#include "utils/Utils.Process.h"
#include "utils/Utils.Register.h"
#include "utils/Utils.Strings.h"

namespace MT {

PathEnvironment PathEnvironment::System() {
  PathEnvironment e;
  e.executablePath = [] { return Utils::Process::FullPath(static_cast<unsigned long>(GetCurrentProcessId())); };
  e.majorVersion = [] { return static_cast<unsigned long>(Utils::InfoOS::VersionInfo().dwMajorVersion); };
  e.enableLua = [] {
    Utils::RegisterHKLM reg(L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"",
                              REG_OPTION_NON_VOLATILE, KEY_READ);
    Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&reg.cs);
    reg.QueryValue(L"EnableLUA");
    return static_cast<unsigned long>(reg._GetInt<unsigned long>(0));
  };
  e.roamingFolder = [] { return Utils::KnownFolder::GetEx(FOLDERID_RoamingAppData, 0); };
  return e;
}

Path::Path() : Path(PathEnvironment::System()) {}

Path::Path(PathEnvironment environment) : env(std::move(environment)) { Clear(); }

Path::~Path() = default;

void Path::Clear() {
  nTerminalId = 0;
  sDataDirectory.clear();
  sTerminalDirectory.clear();
  sFilesDirectory.clear();
  sHistoryDirectory.clear();
  sTerminalFile.clear();
  sSubfolderName.clear();
  sSelectedFile.clear();
  sSubfolderDirectory.clear();
  sSymbolsFile.clear();
}

void Path::Init() {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  std::wstring exe = env.executablePath();
  Clear();
  sTerminalDirectory = Utils::String::Path::TrimNameFileCW(exe, 1, L'\\');
  sDataDirectory = SetDataDirectory(sTerminalDirectory);
  sSubfolderName.clear();  // the per-server subfolder is not known here
  nTerminalId = CalcId();
  Create();
}

bool Path::OriginMatches(const std::wstring& origin, const std::wstring& terminalFolder) {
  std::wstring o = origin;
  while (!o.empty() && (o.back() == L'\r' || o.back() == L'\n' || o.back() == L' ' || o.back() == L'\t')) o.pop_back();
  if (!o.empty() && o.back() == L'\\') o.pop_back();
  std::wstring t = terminalFolder;
  if (!t.empty() && t.back() == L'\\') t.pop_back();
  if (o.empty() || t.empty()) return false;
  return CompareStringOrdinal(o.c_str(), static_cast<int>(o.size()), t.c_str(), static_cast<int>(t.size()), TRUE) ==
         CSTR_EQUAL;
}

bool Path::ReadOrigin(const std::wstring& file, std::wstring& text) {
  text.clear();
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 4 && size.QuadPart <= 0x10000;
  if (ok) {
    std::vector<wchar_t> units(static_cast<size_t>(size.QuadPart / 2), L'\0');
    DWORD got = 0;
    DWORD want = static_cast<DWORD>((units.size() - 1) * sizeof(wchar_t));
    LARGE_INTEGER two{};
    two.QuadPart = 2;
    ok = SetFilePointerEx(h, two, nullptr, FILE_BEGIN) && ReadFile(h, units.data(), want, &got, nullptr) &&
         got == want;
    if (ok) text.assign(units.data());  // up to the first NUL
  }
  CloseHandle(h);
  return ok && !text.empty();
}

std::wstring Path::SetDataDirectory(const std::wstring& folder) {
  const std::wstring base = env.roamingFolder() + L"MetaQuotes\\Terminal\\";
  if (env.majorVersion() < 6) return folder;
  if (env.enableLua() == 0) return folder;
  // No per-user terminal folder, or none in it: a portable installation keeps its data beside the terminal.
  if (Utils::FilesFind::StatusHdd(base) != 1) return folder;
  std::vector<WIN32_FIND_DATAW> list;
  Utils::FilesFind::GetListHdd(base + L"*", list);
  const std::wstring hex = Utils::String::CharSetW(2);
  for (const WIN32_FIND_DATAW& entry : list) {
    std::wstring name = entry.cFileName;
    if (name.empty() || !Utils::String::TextOfFullSymbolsW(name, hex, 0, name.size())) continue;
    std::wstring origin = base + name + L"\\origin.txt";
    if (Utils::FilesFind::StatusHdd(origin) != 2) continue;
    std::wstring text;
    if (!ReadOrigin(origin, text)) continue;
    if (OriginMatches(text, folder)) return base + name + L"\\";
  }
  return folder;
}

unsigned short Path::CalcId() {
  if (sTerminalDirectory.empty())
    SCRIVO_THROW(L"", L"Класс не инициализирован!", false);
  if (Utils::FilesFind::StatusHdd(sTerminalDirectory + L"MQL4") == 1) return TERMINAL_MQL4;
  if (Utils::FilesFind::StatusHdd(sTerminalDirectory + L"MQL5") == 1) return TERMINAL_MQL5;
  if (Utils::FilesFind::StatusHdd(sTerminalDirectory + L"experts") == 1) return TERMINAL_EXPERTS;
  return TERMINAL_OTHER;
}

void Path::Create() {
  const std::wstring d = GetDataDirectory();
  const std::wstring t = GetTerminalDirectory();
  const std::wstring s = GetSubfolderName();
  switch (GetTerminalId()) {
    case TERMINAL_EXPERTS:
    case TERMINAL_MQL4:
      sFilesDirectory = d + (nTerminalId == TERMINAL_MQL4 ? L"MQL4\\Files\\" : L"experts\\files\\");
      sHistoryDirectory = d + L"history\\";
      sSubfolderDirectory = GetHistoryDirectory() + s + L"\\";
      sSymbolsFile = GetSubfolderDirectory() + L"symbols.sel";
      sTerminalFile = t + L"terminal.exe";
      break;
    case TERMINAL_MQL5:
      sFilesDirectory = d + L"MQL5\\Files\\";
      sSubfolderDirectory = d + L"Bases\\" + s + L"\\";
      sHistoryDirectory = GetSubfolderDirectory() + L"history\\";
      sSelectedFile = GetSubfolderDirectory() + L"symbols\\selected-10016158.dat";
      sTerminalFile = t + L"terminal64.exe";
      break;
    case TERMINAL_OTHER:
      sFilesDirectory = d + L"Files\\";
      sHistoryDirectory = d + L"history\\";
      sSubfolderDirectory = GetHistoryDirectory() + L"Server\\";
      sSymbolsFile.clear();
      break;
    default:
      SCRIVO_THROW(L"", L"Выбран несуществующий идентификаторам терминала!", false);
  }
}

#define MT_PATH_GETTER(Type, Name, Field)                    \
  Type Path::Name() {                                        \
    Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs); \
    return Field;                                            \
  }
MT_PATH_GETTER(unsigned short, GetTerminalId, nTerminalId)
MT_PATH_GETTER(std::wstring, GetDataDirectory, sDataDirectory)
MT_PATH_GETTER(std::wstring, GetTerminalDirectory, sTerminalDirectory)
MT_PATH_GETTER(std::wstring, GetFilesDirectory, sFilesDirectory)
MT_PATH_GETTER(std::wstring, GetHistoryDirectory, sHistoryDirectory)
MT_PATH_GETTER(std::wstring, GetSubfolderName, sSubfolderName)
MT_PATH_GETTER(std::wstring, GetSubfolderDirectory, sSubfolderDirectory)
MT_PATH_GETTER(std::wstring, GetTerminalFile, sTerminalFile)
MT_PATH_GETTER(std::wstring, GetSelectedFile, sSelectedFile)
MT_PATH_GETTER(std::wstring, GetSymbolsFile, sSymbolsFile)
#undef MT_PATH_GETTER

}  // namespace MT
