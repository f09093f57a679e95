#pragma once
// Conversions between text in an ANSI code page and wide text.
// Each conversion sets the thread's last error to 0 when it starts.
#include <windows.h>

#include <string>

namespace Utils {
namespace CodingStr {

// Up to the first zero; empty gives empty without a system call. Failures throw ErrorText.
// UnicodeToAnsi never substitutes: a character the code page cannot hold exactly (no best-fit
// look-alike, no default character) fails the conversion, with its position in the report.
std::wstring AnsiToUnicode(const std::string& text, const int codePage = CP_ACP);
std::string UnicodeToAnsi(const std::wstring& text, const int codePage = CP_ACP);

// Position of the first character (a surrogate pair counts as one) that the code page cannot hold
// exactly; npos when it holds the whole text. The code page must be a valid one.
std::size_t FirstUnmapped(const std::wstring& text, const int codePage = CP_ACP);
// The text in the ANSI code page up to its first zero character, as ToAnsi gives it, by one
// conversion that never substitutes; a leading run of ASCII is copied without the system's call.
// False when the code page cannot hold all of the text exactly, past a zero too (FirstUnmapped then
// names the first character it lacks); `bytes` is then unspecified.
bool ToAnsiExact(const std::wstring& text, std::string& bytes);
// The report line for a character the code page lacks, e.g. U+2264 "≤" at position 1 of code page 1252.
std::wstring UnmappedMessage(const std::wstring& text, std::size_t position, const int codePage = CP_ACP);

// ANSI code page forms; each result ends at the text's first zero character.
std::wstring ToUnicode(const std::string& text);
std::wstring ToUnicode(const std::wstring& text);
std::string ToAnsi(const std::wstring& text);

// The failure text of a conversion. Reads the last error first (when asked for).
std::wstring ErrorText(const std::string& signature, const std::wstring& message, bool withLastError);

}  // namespace CodingStr
}  // namespace Utils
