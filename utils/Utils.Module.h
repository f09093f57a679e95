#pragma once
// The library's own module: its file name, its path and the extra module reference.
#include <windows.h>

#include <string>

// The library's file name without folder, set at process attach (every ".exe" in it replaced by
// ".dll"). Caption of the exported functions' error boxes.
extern std::wstring ModuleName;

namespace Utils {
namespace Module {

// The same string as ::ModuleName.
extern std::wstring& sModuleName;

// Full path of the module's file (at most 260 characters). Throws a report on failure.
std::wstring FullPath(const HINSTANCE module);
// One more reference on the loaded module `name` (empty: the process's executable); never given back.
HINSTANCE Increment(const std::wstring& name);

// Entry-point steps. Attach fills ModuleName from `self`'s path and, unless the name holds
// ".exe", takes the extra reference (throws on failure). Detach deletes the global lock.
void Attach(HINSTANCE self);
void Detach();

}  // namespace Module
}  // namespace Utils
