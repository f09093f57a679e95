// Holds a named mutex in a second process:
//   mutex_host <mutex name> <ready event name> <done event name>
// Creates the mutex as its owner, sets "ready", waits (at most 60 s) for "done", releases the
// mutex and exits 0. Exit 2: bad arguments; 3: a system call failed; 4: "done" never came.
#include <windows.h>
#include <shellapi.h>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 4) return 2;
  SetLastError(0);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[1]);
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 3;  // must be the first holder
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
  if (!ready || !done) return 3;
  if (!SetEvent(ready)) return 3;
  const bool told = WaitForSingleObject(done, 60000) == WAIT_OBJECT_0;
  if (!ReleaseMutex(mutex)) return 3;
  CloseHandle(mutex);
  return told ? 0 : 4;
}
