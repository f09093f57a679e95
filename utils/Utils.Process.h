#pragma once
// The image path of a process.
#include <string>

namespace Utils {
namespace Process {

// An open handle of the process for querying; the caller closes it.
void* GetHandle(unsigned long id);
// The image path of the process; empty when it cannot be queried.
std::wstring FullPath(void* handle);
std::wstring FullPath(unsigned long id);

}  // namespace Process
}  // namespace Utils
