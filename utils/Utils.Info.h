#pragma once
// Known folders of the current user and the version of the operating system.
#include <windows.h>

#include <string>

namespace Utils {
namespace KnownFolder {

// The folder's path, ending with a backslash.
std::wstring GetEx(const GUID& id, unsigned long flags);

}  // namespace KnownFolder

namespace InfoOS {

OSVERSIONINFOEXW VersionInfo();

}  // namespace InfoOS
}  // namespace Utils
