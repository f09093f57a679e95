/*
 * Builds the library's error report texts and the helpers around them. A GCC __PRETTY_FUNCTION__
 * is rewritten into a signature form, and a location block is added to it. A heading, the message
 * and a description of a last-error code are then composed into one wide text. It also shows timed
 * message boxes through User32 or a test hook, and writes report copies to standard output as
 * UTF-8. The place builders and the Report chain restore the thread's last-error value after their
 * code-page conversions, so the description reads the code as it was kept.
 */
#include "utils/Utils.Error.h"

#include <wininet.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "utils/Utils.CodingStr.h"

namespace Utils {

template <>
std::string NumToStrA<int>(int value) {
  std::ostringstream out;
  // For an int these flags only pin decimal output: plain digits, with '-' for a negative value.
  out << std::dec << std::fixed << value;
  return out.str();
}

// ---------------------------------------------------------------------------------------------
// Message box

namespace {
// Atomic, so that a hook set on one thread and a box shown on another do not race; nullptr means
// the real box is shown.
std::atomic<MessageBoxHook> messageBoxHook{nullptr};
}  // namespace

// The previous hook comes back, so a test can put it back when it is done.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return messageBoxHook.exchange(hook); }

int MessageBoxTimeoutW(const wchar_t* text, const wchar_t* caption, UINT type, DWORD timeoutMs) {
  // Cleared first, so that a last error read after the call stems from this call.
  SetLastError(0);
  if (MessageBoxHook hook = messageBoxHook.load()) return hook(text, caption, type, timeoutMs);
  HMODULE user32 = nullptr;
  // Only finds User32.dll when it is already loaded, and takes no reference, so nothing is freed
  // afterwards.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, L"User32.dll", &user32) || !user32) {
    const DWORD code = GetLastError();
    throw std::wstring(L"Ошибка в функции \"MessageBoxTimeoutW()\".\n") +
        L"Не получен системный дескриптор модуля \"User32.dll\".\n" + L"Последняя ошибка: " +
        std::to_wstring(code) + L"\n";
  }
  using BoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, WORD, DWORD);
  FARPROC found = GetProcAddress(user32, "MessageBoxTimeoutW");
  if (!found) return 0;
  // The cast goes through void* to change one function pointer type into another.
  BoxFunction box = reinterpret_cast<BoxFunction>(reinterpret_cast<void*>(found));
  // No owner window; the WORD argument is passed as 0.
  return box(nullptr, text, caption, type, 0, timeoutMs);
}

namespace Error {

// ---------------------------------------------------------------------------------------------
// Signatures and location blocks

namespace {

// The result of `make`, with the thread's last-error value put back as it was found.
template <typename F>
auto KeepingLastError(F&& make) {
  // Kept before `make` runs and restored after it, so conversions inside `make` that reset the
  // last error leave no trace.
  const DWORD kept = GetLastError();
  auto result = make();
  SetLastError(kept);
  return result;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes past the inserted text, so a `to` that contains `from` cannot loop.
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

// Replaces whole words only.
void ReplaceWord(std::string& s, const std::string& from, const std::string& to) {
  std::size_t pos = s.find(from);
  while (pos != std::string::npos) {
    // A match counts only when the characters on both sides are not name characters, so "int"
    // inside "uint" stays.
    const bool left = pos == 0 || !IsNameChar(s[pos - 1]);
    const bool right = pos + from.size() >= s.size() || !IsNameChar(s[pos + from.size()]);
    if (left && right) {
      s.replace(pos, from.size(), to);
      pos = s.find(from, pos + to.size());
    } else {
      // Not a whole word: the search moves on by one character.
      pos = s.find(from, pos + 1);
    }
  }
}

// Splits "A = x; B = y" at the top level.
std::vector<std::pair<std::string, std::string>> TemplateArguments(const std::string& clause) {
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < clause.size(); ++i) {
    const char c = clause[i];
    // Brackets raise the depth, so a ';' inside "std::map<int, int>" does not split an argument.
    if (c == '<' || c == '(' || c == '[') ++depth;
    if (c == '>' || c == ')' || c == ']') --depth;
    if (c == ';' && depth == 0) {
      parts.push_back(clause.substr(from, i - from));
      from = i + 1;
    }
  }
  parts.push_back(clause.substr(from));
  std::vector<std::pair<std::string, std::string>> result;
  for (std::string part : parts) {
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    const std::size_t eq = part.find(" = ");
    if (eq == std::string::npos) continue;
    const std::string left = part.substr(0, eq);
    // A left side with "::" is skipped, so only parameter names are kept.
    if (left.find("::") != std::string::npos) continue;  // a typedef spelt out, not a parameter
    // The name is the run of name characters at the end of the left side. For example, "long
    // unsigned int N = 2" gives ("N", "2").
    std::size_t nameStart = left.size();
    while (nameStart > 0 && IsNameChar(left[nameStart - 1])) --nameStart;
    if (nameStart == left.size()) continue;
    result.emplace_back(left.substr(nameStart), part.substr(eq + 3));
  }
  return result;
}

std::string SubstituteNames(const std::string& s, const std::vector<std::pair<std::string, std::string>>& names) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!IsNameChar(s[i])) {
      out += s[i++];
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && IsNameChar(s[j])) ++j;
    const std::string word = s.substr(i, j - i);
    // A word right after "::" is a member name and is never replaced. For example, with T =
    // double, "Base<T>::T" gives "Base<double>::T".
    const bool member = i >= 2 && s[i - 1] == ':' && s[i - 2] == ':';
    const std::string* value = nullptr;
    if (!member)
      for (const auto& n : names)
        if (n.first == word) value = &n.second;
    out += value ? *value : word;
    i = j;
  }
  return out;
}

// Position of "operator" as a name part before `end`, or npos.
std::size_t OperatorPosition(const std::string& s, std::size_t end) {
  std::size_t pos = s.rfind("operator", end);
  while (pos != std::string::npos) {
    const bool left = pos == 0 || s[pos - 1] == ':' || s[pos - 1] == ' ';
    // "operator" counts only as a whole name part: it must be preceded by ':', ' ' or the start,
    // and followed by a non-name character, so "operatorX" is rejected.
    const bool right = pos + 8 < s.size() && !IsNameChar(s[pos + 8]);
    if (left && right && pos < end) return pos;
    // Stops at position 0, so that pos - 1 cannot wrap around.
    if (pos == 0) break;
    pos = s.rfind("operator", pos - 1);
  }
  return std::string::npos;
}

}  // namespace

std::string SignatureA(const char* prettyFunction) {
  // A null argument is treated as an empty text.
  std::string s = prettyFunction ? prettyFunction : "";
  // Template arguments inline instead of the " [with ...]" clause.
  const std::size_t with = s.find(" [with ");
  if (with != std::string::npos) {
    const std::size_t close = s.rfind(']');
    // The clause runs from after " [with " to the last ']'; without a ']' after it, it runs to the
    // end. Everything from " [with " on is dropped.
    const std::string clause = s.substr(with + 7, close == std::string::npos || close < with ? std::string::npos
                                                                                              : close - with - 7);
    s = SubstituteNames(s.substr(0, with), TemplateArguments(clause));
  }
  for (const char* prefix : {"static ", "virtual ", "constexpr ", "inline "})
    while (s.compare(0, std::string(prefix).size(), prefix) == 0) s.erase(0, std::string(prefix).size());
  ReplaceAll(s, "std::__cxx11::", "std::");
  // Longer spellings go first. Otherwise "long int" would match the tail of "long long int", where
  // the space before it counts as a boundary, and leave "long long".
  ReplaceWord(s, "long long unsigned int", "unsigned __int64");
  ReplaceWord(s, "long long int", "__int64");
  ReplaceWord(s, "long unsigned int", "unsigned long");
  ReplaceWord(s, "short unsigned int", "unsigned short");
  ReplaceWord(s, "long int", "long");
  ReplaceWord(s, "short int", "short");
  // For example, "Base<double, 2>" becomes "Base<double,2>"; parameter lists lose their spaces
  // too.
  ReplaceAll(s, ", ", ",");
  // "(void)" for an empty parameter list; "operator()" keeps its name.
  for (std::size_t pos = s.find("()"); pos != std::string::npos; pos = s.find("()", pos + 2)) {
    if (pos >= 8 && s.compare(pos - 8, 8, "operator") == 0) continue;
    s.replace(pos, 2, "(void)");
  }
  // "__cdecl" in front of the qualified name.
  const std::size_t close = s.rfind(')');
  if (close == std::string::npos) return s;
  int depth = 0;
  std::size_t open = close;
  for (;;) {
    if (s[open] == ')') ++depth;
    if (s[open] == '(') --depth;
    if (depth == 0) break;
    // Unbalanced parentheses leave the text as it is.
    if (open == 0) return s;
    --open;
  }
  // For an operator, the name scan starts before "operator", because the '<' or '>' of a name like
  // "operator<" would unbalance the depth count.
  std::size_t from = OperatorPosition(s, open);
  if (from == std::string::npos) from = open;
  depth = 0;
  std::size_t start = from;
  // Walks back to the first space outside brackets, which ends the return type. With no return
  // type, as for a constructor, `start` reaches 0 and "__cdecl " goes in front. For example, "void
  // Utils::X::Init(DWORD)" becomes "void __cdecl Utils::X::Init(DWORD)".
  while (start > 0) {
    const char c = s[start - 1];
    if (c == '>' || c == ')') ++depth;
    if (c == '<' || c == '(') --depth;
    if (depth < 0) return s;
    if (c == ' ' && depth == 0) break;
    --start;
  }
  s.insert(start, "__cdecl ");
  return s;
}

std::wstring SignatureW(const char* prettyFunction) {
  // AnsiToUnicode sets the last error to 0; the wrapper restores the caller's value.
  return KeepingLastError([&] { return CodingStr::AnsiToUnicode(SignatureA(prettyFunction), CP_ACP); });
}

std::wstring Location(const char* file, int line) {
  return KeepingLastError([&] {
    // The block starts with "\r\n" before "File: ", which Compose relies on when it places its
    // suffix.
    const std::string text = std::string("File: \"") + file + "\"\r\nLine: " + NumToStrA<int>(line) + "\r\n";
    return L"\r\n" + CodingStr::AnsiToUnicode(text, CP_ACP);
  });
}

std::wstring Place(const char* prettyFunction, const wchar_t* markers, const char* file, int line) {
  // The markers sit between the signature and the location block; Compose later reads them and
  // erases them.
  return KeepingLastError([&] { return SignatureW(prettyFunction) + markers + Location(file, line); });
}

std::wstring PlaceNamed(const std::wstring& name, const wchar_t* markers, const char* file, int line) {
  return KeepingLastError([&] { return name + markers + Location(file, line); });
}

std::wstring ReportKept(DWORD keptError, const std::wstring& place, const std::wstring& message,
                        bool appendLastError) {
  // The kept code is restored right before composing, because DescriptionW<bool> reads the last
  // error at that point.
  SetLastError(keptError);
  return ReportW<bool>(place, message, appendLastError);
}

void ThrowKept(DWORD keptError, const std::wstring& place, const std::wstring& message, bool appendLastError) {
  throw ReportKept(keptError, place, message, appendLastError);
}

// ---------------------------------------------------------------------------------------------
// Composer

namespace {

bool Has(const std::wstring& s, const wchar_t* what) { return s.find(what) != std::wstring::npos; }

std::wstring Compose(std::wstring s, const std::wstring& message, const std::wstring& description,
                     bool paren, bool detected, bool function, bool op, bool warning) {
  // Erases from the first '[' after the last "[]" (so a "[]" in the signature stays) through the
  // last ']'. For example, "...F(void)[f][d]\r\nFile: ..." loses "[f][d]".
  const std::size_t pair = s.rfind(L"[]");
  const std::size_t open = s.find(L'[', pair == std::wstring::npos ? 0 : pair + 2);
  if (open != std::wstring::npos) {
    const std::size_t close = s.rfind(L']');
    if (close != std::wstring::npos && close >= open) s.erase(open, close - open + 1);
  }
  // A place with parentheses ends in "\"!"; a bare hand-written name gets "()\"!". The suffix goes
  // two characters before "File: \"", that is in front of the "\r\n" that starts the location
  // block.
  const std::wstring suffix = paren ? L"\"!" : L"()\"!";
  const std::size_t file = s.rfind(L"File: \"");
  if (file == std::wstring::npos)
    s += suffix;
  else
    s.insert(file >= 2 ? file - 2 : 0, suffix);

  const std::wstring who = op ? L"оператор" : L"метод";
  std::wstring heading;
  // A detected fault takes precedence over a warning; the plain error heading is the fallback. The
  // method and operator forms get their Russian case endings here.
  if (function)
    heading = detected ? L"Обнаружена ошибка функцией \"" : warning ? L"Предупреждение функции \"" : L"Ошибка в функции \"";
  else
    heading = detected  ? L"Обнаружена ошибка " + who + L"ом \""
              : warning ? L"Предупреждение " + who + L"а \""
                        : L"Ошибка в " + who + L"е \"";

  std::wstring text = heading + s;
  // The description goes first and the message last; with neither, only the heading and the place
  // remain.
  if (!description.empty() && !message.empty())
    text += description + message + L"\n";
  else if (!description.empty())
    text += description;
  else if (!message.empty())
    text += L"\n" + message + L"\n";
  return text;
}

template <typename T>
std::wstring ComposeWith(std::wstring s, const std::wstring& message, T code) {
  const DWORD kept = GetLastError();
  // Every __PRETTY_FUNCTION__ signature holds "(void)" or a parameter list, so it never counts as
  // "()". Only a hand-written name with "()" or an "[f]" marker makes a function.
  const bool paren = Has(s, L"(") && Has(s, L")");
  const bool detected = Has(s, L"[d]") || Has(s, L"[D]");
  const bool function = Has(s, L"()") || Has(s, L"[f]") || Has(s, L"[F]");
  const bool op = Has(s, L"(o)") || Has(s, L"(O)") || Has(s, L"[o]") || Has(s, L"[O]");
  const bool warning = Has(s, L"[w]") || Has(s, L"[W]");
  SetLastError(kept);
  // The last error was restored just above, so DescriptionW<bool> sees the code that the caller
  // kept.
  const std::wstring description = DescriptionW<T>(code);
  return Compose(std::move(s), message, description, paren, detected, function, op, warning);
}

// A copy of a text, made without disturbing the thread's last-error value.
std::wstring KeptCopy(const std::wstring& text) {
  return KeepingLastError([&] { return text; });
}

std::wstring Describe(DWORD code) {
  // Codes in the WinINet range get its bilingual rows; any other code gets the system's text.
  if (code >= 12001 && code <= 12175) return InternetW(static_cast<long>(code));
  return SystemW(code);
}

}  // namespace

template <>
std::wstring ComposeW<bool>(std::wstring signature, const std::wstring& message, bool appendLastError) {
  return ComposeWith<bool>(std::move(signature), message, appendLastError);
}

template <>
std::wstring ComposeW<long>(std::wstring signature, const std::wstring& message, long code) {
  return ComposeWith<long>(std::move(signature), message, code);
}

template <>
std::wstring _ReportW<bool>(std::wstring signature, const std::wstring& message, bool appendLastError) {
  return ComposeW<bool>(KeptCopy(signature), message, appendLastError);
}

template <>
std::wstring _ReportW<long>(std::wstring signature, const std::wstring& message, long code) {
  return ComposeW<long>(KeptCopy(signature), message, code);
}

template <>
std::wstring ReportW<bool>(const std::wstring& signature, const std::wstring& message, bool appendLastError) {
  return _ReportW<bool>(KeptCopy(signature), message, appendLastError);
}

template <>
std::wstring ReportW<long>(const std::wstring& signature, const std::wstring& message, long code) {
  return _ReportW<long>(KeptCopy(signature), message, code);
}

// ---------------------------------------------------------------------------------------------
// Descriptions

template <>
std::wstring DescriptionW<bool>(bool appendLastError) {
  // Without the flag the description is empty, and Compose adds only the message.
  if (!appendLastError) return std::wstring();
  return Describe(GetLastError());
}

template <>
std::wstring DescriptionW<long>(long code) {
  // -1 stands for the last error as it is now.
  if (code == -1) code = static_cast<long>(GetLastError());
  return Describe(static_cast<DWORD>(code));
}

std::wstring SystemW(DWORD code) {
  std::vector<wchar_t> buffer(2048, L'\0');
  // No text when the system gives none (also for a message with inserts, which are not supplied):
  // the buffer may then hold a fragment.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, buffer.data(), 2048, nullptr);
  return L"\nLast Error: " + std::to_wstring(code) + L".\n" + std::wstring(buffer.data(), length) + L"\n";
}

namespace {

struct InternetRow {
  long code;
  const wchar_t* text;
};

// Each row's text is one literal built at compile time; the code is stringized into the "Last
// Error" line.
#define ROW(code, english, russian) {code, L"\r\nLast Error: " #code L".\r\n\r\n" english L"\r\n\r\n" russian L"\r\n\r\n"},
const InternetRow internetRows[] = {
#include "utils/Utils.Error.Internet.inc"
};
#undef ROW

}  // namespace

std::wstring InternetW(long code) {
  if (code == 12003) {
    // The server's extended error: its last response text.
    DWORD error = 0;
    DWORD length = 0;
    // The first call only asks for the length; the second fills a buffer of that size.
    InternetGetLastResponseInfoW(&error, nullptr, &length);
    std::vector<wchar_t> buffer(length, L'\0');
    if (!InternetGetLastResponseInfoW(&error, buffer.empty() ? nullptr : buffer.data(), &length)) {
      const std::wstring text = SignatureW(__PRETTY_FUNCTION__) + Location(__FILE__, __LINE__) + L"\r\n" +
                                L"Ошибка получения расширенного описания интернет-ошибки.";
      // On failure a box is shown with no timeout, and the text is still returned from whatever
      // the buffer holds.
      MessageBoxTimeoutW(text.c_str(), L"Utils::Error::InternetW", 0x52040, 0);
    }
    // An empty buffer gives an empty response text.
    if (!buffer.empty()) buffer.pop_back();
    return L"\r\nLast Error: 12003.\r\n\r\n" + std::wstring(buffer.begin(), buffer.end()) + L"\r\n\r\n";
  }
  for (const InternetRow& row : internetRows)
    if (row.code == code) return row.text;
  // A code in range but without a row falls back to the system's message.
  return SystemW(static_cast<DWORD>(code));
}

// ---------------------------------------------------------------------------------------------
// Standard output

void WriteStdOut(const std::wstring& text) {
  const DWORD kept = GetLastError();
  // Wide stream output of Cyrillic fails in this runtime and would disable the stream; the text
  // goes out as UTF-8 through the C stream instead, after whatever the wide stream holds.
  std::wcout.flush();
  // Clearing the failure bits keeps a failed wide stream usable for later output.
  std::wcout.clear();
  if (!text.empty()) {
    // This call only measures the result; a size of 0 means the conversion failed, and nothing is
    // written.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      std::string bytes(static_cast<std::size_t>(n), '\0');
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      // Flushed at once, so the copy is not held in the C stream's buffer behind later wide
      // output.
      std::fflush(stdout);
    }
  }
  // The last error is restored, so writing a copy leaves the caller's error code as it was.
  SetLastError(kept);
}

}  // namespace Error
}  // namespace Utils
