// Plays the terminal: loads the library by LoadLibraryW and calls its exports by name.
//   scrivo_host <dll> <step> <step> ...
// A step is a command and its fields joined by '|', e.g. "OpenW|data.ini|[]|1".
// Each call prints one line "<command>=<result>" (texts as UTF-8, CR and LF escaped). A message box
// the library shows is not shown: it prints "Box=<text>" (before the line of the call that showed it).
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

HMODULE dll = nullptr;
const char* lastA = nullptr;
const wchar_t* lastW = nullptr;

void Out(const std::string& line) {
  std::string s = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), s.data(), static_cast<DWORD>(s.size()), &written, nullptr);
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring FromAnsi(const char* a) {
  int n = MultiByteToWideChar(CP_ACP, 0, a, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, a, -1, w.data(), n);
  return w;
}

std::string ToAnsi(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

std::string Escape(const std::wstring& w) {
  std::wstring e;
  for (wchar_t c : w) {
    if (c == L'\r') e += L"\\r";
    else if (c == L'\n') e += L"\\n";
    else if (c == L'\\') e += L"\\\\";
    else e += c;
  }
  return Utf8(e);
}

std::string ShowA(const char* p) { return p ? "\"" + Escape(FromAnsi(p)) + "\"" : "(null)"; }
std::string ShowW(const wchar_t* p) { return p ? "\"" + Escape(p) + "\"" : "(null)"; }

int WINAPI RecordBox(HWND, const wchar_t* text, const wchar_t*, UINT, WORD, DWORD) {
  Out("Box=" + Escape(text ? text : L""));
  return IDOK;
}

// Puts `bytes` over the first instructions of a function of this process.
bool Overwrite(void* at, const unsigned char (&bytes)[12]) {
  DWORD old = 0;
  if (!VirtualProtect(at, sizeof(bytes), PAGE_EXECUTE_READWRITE, &old)) return false;
  std::memcpy(at, bytes, sizeof(bytes));
  VirtualProtect(at, sizeof(bytes), old, &old);
  return FlushInstructionCache(GetCurrentProcess(), at, sizeof(bytes)) != 0;
}

// Makes the function `name` of `module` a jump to `to` (mov rax, to; jmp rax); `kept` gets the bytes
// it replaced.
void* Redirect(const wchar_t* module, const char* name, const void* to, unsigned char (&kept)[12]) {
  HMODULE loaded = LoadLibraryW(module);
  void* at = loaded ? reinterpret_cast<void*>(GetProcAddress(loaded, name)) : nullptr;
  if (!at) return nullptr;
  std::memcpy(kept, at, sizeof(kept));
  unsigned char jump[12] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(to);
  std::memcpy(jump + 2, &address, sizeof(address));
  return Overwrite(at, jump) ? at : nullptr;
}

// The library shows its boxes through User32's MessageBoxTimeoutW: it becomes a jump to RecordBox,
// so every box of this process is printed instead.
bool RecordBoxes() {
  unsigned char kept[12];
  return Redirect(L"user32.dll", "MessageBoxTimeoutW", reinterpret_cast<const void*>(&RecordBox), kept) != nullptr;
}

// A pause at the next call of a kernel32 function: the call first sets the event `reached` and waits for
// the event `go`, at most 60 s.
struct Pause {
  void* at = nullptr;
  unsigned char kept[12];
  std::wstring reached, go;

  void Hold() const {
    HANDLE set = CreateEventW(nullptr, TRUE, FALSE, reached.c_str());
    HANDLE wait = CreateEventW(nullptr, TRUE, FALSE, go.c_str());
    SetEvent(set);
    WaitForSingleObject(wait, 60000);
    CloseHandle(set);
    CloseHandle(wait);
  }
};

// The step PauseRename: the next rename of this process through SetFileInformationByHandle (Close's,
// after Close let the file go) pauses.
Pause renamePaused;

BOOL WINAPI PauseThenSet(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info, DWORD size) {
  Overwrite(renamePaused.at, renamePaused.kept);
  if (kind == FileRenameInfo) {
    renamePaused.Hold();
    return SetFileInformationByHandle(file, kind, info, size);
  }
  const BOOL set = SetFileInformationByHandle(file, kind, info, size);
  const DWORD error = GetLastError();
  unsigned char again[12];
  Redirect(L"kernel32.dll", "SetFileInformationByHandle", reinterpret_cast<const void*>(&PauseThenSet), again);
  SetLastError(error);
  return set;
}

// The step PauseFlush: the next FlushFileBuffers of this process (Close's, of its new file) pauses.
Pause flushPaused;

BOOL WINAPI PauseThenFlush(HANDLE file) {
  Overwrite(flushPaused.at, flushPaused.kept);
  flushPaused.Hold();
  return FlushFileBuffers(file);
}

template <class F>
F Get(const char* name) {
  FARPROC p = GetProcAddress(dll, name);
  if (!p) {
    Out(std::string("missing export ") + name);
    ExitProcess(3);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

long long Microseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return now.QuadPart / frequency.QuadPart * 1000000 + now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

std::vector<std::wstring> Fields(const std::wstring& step) {
  std::vector<std::wstring> f;
  size_t start = 0;
  for (;;) {
    size_t bar = step.find(L'|', start);
    f.push_back(step.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    if (bar == std::wstring::npos) return f;
    start = bar + 1;
  }
}

// Runs one step; false when the step is unknown.
bool Run(const std::vector<std::wstring>& f) {
  const std::string cmd = Utf8(f[0]);
  auto arg = [&](size_t i) -> std::wstring { return i < f.size() ? f[i] : std::wstring(); };
  auto argA = [&](size_t i) { return ToAnsi(arg(i)); };
  auto num = [&](size_t i) { return std::stoll(arg(i)); };
  using VoidFn = void (*)();
  using IntFn = int (*)();

  if (cmd == "OpenA") {
    std::string n = argA(1), t = argA(2);
    Get<void (*)(const char*, const char*, const int)>("ScrivoOpenA")(n.c_str(), t.c_str(), static_cast<int>(num(3)));
    Out(cmd);
  } else if (cmd == "OpenW") {
    Get<void (*)(const wchar_t*, const wchar_t*, const int)>("ScrivoOpenW")(arg(1).c_str(), arg(2).c_str(),
                                                                            static_cast<int>(num(3)));
    Out(cmd);
  } else if (cmd == "Close" || cmd == "Delete" || cmd == "ClearText" || cmd == "Make" || cmd == "SectionClose") {
    Get<VoidFn>(("Scrivo" + cmd).c_str())();
    Out(cmd);
  } else if (cmd == "Size") {
    Out(cmd + "=" + std::to_string(Get<IntFn>("ScrivoSize")()));
  } else if (cmd == "TextA") {
    lastA = Get<char* (*)()>("ScrivoTextA")();
    Out(cmd + "=" + ShowA(lastA));
  } else if (cmd == "TextW") {
    lastW = Get<wchar_t* (*)()>("ScrivoTextW")();
    Out(cmd + "=" + ShowW(lastW));
  } else if (cmd == "SectionByIndexA") {
    lastA = Get<char* (*)(const unsigned long long)>("ScrivoSectionByIndexA")(static_cast<unsigned long long>(num(1)));
    Out(cmd + "=" + ShowA(lastA));
  } else if (cmd == "SectionByIndexW") {
    lastW = Get<wchar_t* (*)(const unsigned long long)>("ScrivoSectionByIndexW")(
        static_cast<unsigned long long>(num(1)));
    Out(cmd + "=" + ShowW(lastW));
  } else if (cmd == "Last") {  // both last text results, still valid
    Out(cmd + "=" + ShowA(lastA) + " " + ShowW(lastW));
  } else if (cmd == "IsSectionA" || cmd == "IsKeyA" || cmd == "SectionsA" || cmd == "KeysA") {
    std::string a = argA(1);
    Out(cmd + "=" + std::to_string(Get<int (*)(const char*)>(("Scrivo" + cmd).c_str())(a.c_str())));
  } else if (cmd == "IsSectionW" || cmd == "IsKeyW" || cmd == "SectionsW" || cmd == "KeysW") {
    Out(cmd + "=" + std::to_string(Get<int (*)(const wchar_t*)>(("Scrivo" + cmd).c_str())(arg(1).c_str())));
  } else if (cmd == "SectionOpenA") {
    std::string a = argA(1);
    Get<void (*)(const char*)>("ScrivoSectionOpenA")(a.c_str());
    Out(cmd);
  } else if (cmd == "SectionOpenW" || cmd == "SetCommentW" || cmd == "SetTitleW") {
    Get<void (*)(const wchar_t*)>(("Scrivo" + cmd).c_str())(arg(1).c_str());
    Out(cmd);
  } else if (cmd == "SetKeyStringW") {
    Get<void (*)(const wchar_t*, const wchar_t*)>("ScrivoSetKeyStringW")(arg(1).c_str(), arg(2).c_str());
    Out(cmd);
  } else if (cmd == "Clock") {  // the performance counter, in microseconds
    Out(cmd + "=" + std::to_string(Microseconds()));
  } else if (cmd == "KillAfter") {  // ends this process abruptly once the microseconds have passed
    static long long due = 0;
    due = Microseconds() + num(1);
    CloseHandle(CreateThread(nullptr, 0, [](void*) -> DWORD {
      while (Microseconds() < due) YieldProcessor();
      TerminateProcess(GetCurrentProcess(), 9);
      return 0;
    }, nullptr, 0, nullptr));
    Out(cmd);
  } else if (cmd == "PauseRename" || cmd == "PauseFlush") {
    const bool rename = cmd == "PauseRename";
    Pause& pause = rename ? renamePaused : flushPaused;
    pause.reached = arg(1);
    pause.go = arg(2);
    pause.at = rename ? Redirect(L"kernel32.dll", "SetFileInformationByHandle",
                                 reinterpret_cast<const void*>(&PauseThenSet), pause.kept)
                      : Redirect(L"kernel32.dll", "FlushFileBuffers", reinterpret_cast<const void*>(&PauseThenFlush),
                                 pause.kept);
    Out(cmd + "=" + (pause.at ? "1" : "0"));
  } else if (cmd == "Signal") {  // sets a named manual-reset event
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, arg(1).c_str());
    SetEvent(e);
    Out(cmd);
  } else if (cmd == "Wait") {  // waits for a named manual-reset event, at most 60 s
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, arg(1).c_str());
    Out(cmd + "=" + (WaitForSingleObject(e, 60000) == WAIT_OBJECT_0 ? "1" : "0"));
    CloseHandle(e);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) {
    Out("usage: scrivo_host <dll> <step>...");
    return 2;
  }
  if (!RecordBoxes()) {
    Out("cannot record message boxes, error " + std::to_string(GetLastError()));
    return 1;
  }
  dll = LoadLibraryW(argv[1]);
  if (!dll) {
    Out("cannot load the library, error " + std::to_string(GetLastError()));
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    if (!Run(Fields(argv[i]))) {
      Out("unknown step " + Utf8(argv[i]));
      return 2;
    }
  }
  return 0;
}
