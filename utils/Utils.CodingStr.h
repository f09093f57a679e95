#pragma once
// Conversions between text in an ANSI code page and wide text.
// Each conversion sets the thread's last error to 0 when it starts.
#include <windows.h>

#include <string>

namespace Utils {
namespace CodingStr {

// Up to the first zero; empty gives empty without a system call. Failures throw ErrorText.
std::wstring AnsiToUnicode(const std::string& text, const int codePage = CP_ACP);
std::string UnicodeToAnsi(const std::wstring& text, const int codePage = CP_ACP);

// ANSI code page forms; each result ends at the text's first zero character.
std::wstring ToUnicode(const std::string& text);
std::wstring ToUnicode(const std::wstring& text);
std::string ToAnsi(const std::wstring& text);

// The failure text of a conversion. Reads the last error first (when asked for).
std::wstring ErrorText(const std::string& signature, const std::wstring& message, bool withLastError);

}  // namespace CodingStr
}  // namespace Utils
