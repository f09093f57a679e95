#pragma once
// Terminal folders: where the hosting terminal keeps its data and files.
#include <functional>
#include <string>

#include "utils/Utils.Smart.h"
#include "utils/Utils.Synchronize.h"

namespace MT {

// What the folders are worked out from. System() asks the running system;
// tests supply their own values.
struct PathEnvironment {
  std::function<std::wstring()> executablePath;   // full path of the host's executable
  std::function<unsigned long()> majorVersion;    // major version of the running system
  std::function<unsigned long()> enableLua;       // HKLM ...\Policies\System, value EnableLUA
  std::function<std::wstring()> roamingFolder;    // roaming application data, ending with a backslash

  static PathEnvironment System();
};

class Path : public virtual Utils::Smart::Base {
 public:
  enum : unsigned short { TERMINAL_EXPERTS = 1, TERMINAL_MQL4 = 2, TERMINAL_MQL5 = 3, TERMINAL_OTHER = 4 };

  Path();
  explicit Path(PathEnvironment environment);
  ~Path() override;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  void Init();
  std::wstring SetDataDirectory(const std::wstring& folder);
  unsigned short CalcId();
  void Create();
  void Clear();

  unsigned short GetTerminalId();
  std::wstring GetDataDirectory();
  std::wstring GetTerminalDirectory();
  std::wstring GetFilesDirectory();
  std::wstring GetHistoryDirectory();
  std::wstring GetSubfolderName();
  std::wstring GetSubfolderDirectory();
  std::wstring GetTerminalFile();
  std::wstring GetSelectedFile();
  std::wstring GetSymbolsFile();

  // True when the text of an origin.txt names the terminal folder (ending with a backslash):
  // the whole folder, letter case ignored, one trailing backslash and trailing CR, LF or blanks allowed.
  static bool OriginMatches(const std::wstring& origin, const std::wstring& terminalFolder);

 private:
  // The text of an origin.txt (UTF-16LE after a two-byte mark), read only; false when it holds none.
  static bool ReadOrigin(const std::wstring& file, std::wstring& text);

  unsigned short nTerminalId = 0;
  std::wstring sDataDirectory;
  std::wstring sTerminalDirectory;
  std::wstring sFilesDirectory;
  std::wstring sHistoryDirectory;
  std::wstring sTerminalFile;
  std::wstring sSubfolderName;
  std::wstring sSelectedFile;
  std::wstring sSubfolderDirectory;
  std::wstring sSymbolsFile;
  Utils::Sync::CriticalSection cs;
  PathEnvironment env;
};

}  // namespace MT
