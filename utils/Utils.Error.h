#pragma once
// Error reports. Every failure inside the library is a thrown std::wstring composed here.
//
// A typical throw site (a method; the last-error code of the failed call is described):
//
//   SetLastError(0);
//   hHandle = CreateMutexW(nullptr, FALSE, sName.empty() ? nullptr : sName.c_str());
//   if (!hHandle)
//     SCRIVO_THROW(L"", L"Объект синхроизации \"Мьютекс\" с именем \"" + sName + L"\" не создан.", true);
//
// A free function passes L"[f]", a free function that detects a bad argument L"[f][d]", a method
// that detects the fault itself L"[d]". SCRIVO_THROW keeps the failed call's last-error code
// before anything else runs (the code-page conversion behind the signature and location texts
// sets the last error to 0) and has the composer describe that kept code.
//
// Signature texts come from __PRETTY_FUNCTION__, rewritten by SignatureA into the form
//   "void __cdecl Utils::Sync::CriticalSection::Init(DWORD)"
//   "unsigned __int64 __cdecl Utils::Array::Base<double,2>::Size(void) const"
// ("(void)" for an empty list, template arguments inline, no "[with ...]" clause, "__cdecl" before
// the qualified name, no "static"/"virtual"). Sites that want a hand-written name use the _NAMED
// forms; a hand-written name with "()" counts as a free function. Inside a lambda
// __PRETTY_FUNCTION__ names the lambda, so throw from the enclosing function or use a _NAMED form.
// GCC drops top-level const of parameters ("(unsigned __int64)", not "(const unsigned __int64)").
//
//   SCRIVO_SIGNATURE                wide signature alone (box captions)
//   SCRIVO_PLACE(markers)           signature + markers + location block of this line
//   SCRIVO_WHERE                    this line's place as an Error::Site: nothing is composed until a
//                                   report asks for Text() (the `where` of the range checks)
//   SCRIVO_REPORT(markers, msg, f)  the composed report as an expression (show it, then throw it)
//   SCRIVO_THROW(markers, msg, f)   keep the last error, compose, throw
//   SCRIVO_THROW_NAMED(name, markers, msg, f)   the same with a hand-written wide name
//
// SCRIVO_REPORT describes the last error as it stands when the expression runs (the place is built
// without disturbing it); a message that converts code pages must be built beforehand. A handler
// that describes the code found on its entry keeps it first:
//   const DWORD kept = GetLastError();
//   std::wstring text = Utils::Error::ReportKept(kept, SCRIVO_PLACE(L"[f]"), L"Unknown exception!", true);
//
// Message boxes go through Utils::MessageBoxTimeoutW. Tests install a hook with
// Utils::SetMessageBoxHook (see tests/support/BoxCapture.h) that receives (text, caption, type,
// timeout) instead of the real box and returns at once; nothing in the library sets it.
//
// Standard-output copies of reports go through Utils::Error::WriteStdOut.

#include <windows.h>

#include <string>

namespace Utils {

// Decimal text of a number (plain digits, '-' for negative values). The library uses the int form.
template <typename T> std::string NumToStrA(T value);
template <> std::string NumToStrA<int>(int value);

// Shows a box that closes itself after timeoutMs (0: stays). MessageBoxTimeoutW of the already
// loaded User32.dll is looked up at every call; missing export: nothing shown, result 0.
// User32.dll not loaded: throws a plain three-line wide text.
int MessageBoxTimeoutW(const wchar_t* text, const wchar_t* caption, UINT type, DWORD timeoutMs);

// Test seam of MessageBoxTimeoutW: when a hook is set, the box call hands its arguments to it and
// returns its result instead of showing anything. Returns the hook set before.
using MessageBoxHook = int (*)(const wchar_t* text, const wchar_t* caption, UINT type, DWORD timeoutMs);
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

namespace Error {

// The report entries: signature (with markers and location block), message, and either a flag
// (describe the kept last-error code) or a system error code (-1: the current last error).
template <typename T> std::wstring ReportW(const std::wstring& signature, const std::wstring& message, T code);
template <typename T> std::wstring _ReportW(std::wstring signature, const std::wstring& message, T code);
template <typename T> std::wstring ComposeW(std::wstring signature, const std::wstring& message, T code);
template <typename T> std::wstring DescriptionW(T code);

template <> std::wstring ReportW<bool>(const std::wstring& signature, const std::wstring& message, bool appendLastError);
template <> std::wstring _ReportW<bool>(std::wstring signature, const std::wstring& message, bool appendLastError);
template <> std::wstring ComposeW<bool>(std::wstring signature, const std::wstring& message, bool appendLastError);
template <> std::wstring DescriptionW<bool>(bool appendLastError);

template <> std::wstring ReportW<long>(const std::wstring& signature, const std::wstring& message, long code);
template <> std::wstring _ReportW<long>(std::wstring signature, const std::wstring& message, long code);
template <> std::wstring ComposeW<long>(std::wstring signature, const std::wstring& message, long code);
template <> std::wstring DescriptionW<long>(long code);

// Bilingual description of a WinINet code (12001..12175); codes without a row get SystemW.
std::wstring InternetW(long code);
// "\nLast Error: " + code + ".\n" + the system's message + "\n".
std::wstring SystemW(DWORD code);

// Signature text of a __PRETTY_FUNCTION__ in the report form (see above).
std::string SignatureA(const char* prettyFunction);
std::wstring SignatureW(const char* prettyFunction);
// "\r\n" + "File: \"" + file + "\"\r\nLine: " + line + "\r\n", widened.
std::wstring Location(const char* file, int line);
// Signature + markers + location block. Leaves the thread's last-error value as it found it.
std::wstring Place(const char* prettyFunction, const wchar_t* markers, const char* file, int line);
std::wstring PlaceNamed(const std::wstring& name, const wchar_t* markers, const char* file, int line);

// A report's place, kept as the compiler's texts: a check on a success path takes it for free, and
// a report composes Text(), the signature + location block Place composes without markers.
struct Site {
  const char* prettyFunction;
  const char* file;
  int line;
  std::wstring Text() const { return Place(prettyFunction, L"", file, line); }
};

// Sets the last error to the kept code, then composes with ReportW<bool>.
std::wstring ReportKept(DWORD keptError, const std::wstring& place, const std::wstring& message,
                        bool appendLastError);
[[noreturn]] void ThrowKept(DWORD keptError, const std::wstring& place, const std::wstring& message,
                            bool appendLastError);

// Writes a report copy to the process's standard output (UTF-8). Never leaves a stream failed.
void WriteStdOut(const std::wstring& text);

}  // namespace Error
}  // namespace Utils

#define SCRIVO_SIGNATURE (::Utils::Error::SignatureW(__PRETTY_FUNCTION__))
#define SCRIVO_PLACE(markers) (::Utils::Error::Place(__PRETTY_FUNCTION__, (markers), __FILE__, __LINE__))
#define SCRIVO_PLACE_NAMED(name, markers) (::Utils::Error::PlaceNamed((name), (markers), __FILE__, __LINE__))
#define SCRIVO_WHERE (::Utils::Error::Site{__PRETTY_FUNCTION__, __FILE__, __LINE__})
#define SCRIVO_REPORT(markers, message, appendLastError) \
  (::Utils::Error::ReportW<bool>(SCRIVO_PLACE(markers), (message), (appendLastError)))
#define SCRIVO_THROW(markers, message, appendLastError)                                             \
  do {                                                                                              \
    const DWORD scrivoKeptError_ = ::GetLastError();                                                \
    ::Utils::Error::ThrowKept(scrivoKeptError_, SCRIVO_PLACE(markers), (message), (appendLastError)); \
  } while (0)
#define SCRIVO_THROW_NAMED(name, markers, message, appendLastError)                                        \
  do {                                                                                                     \
    const DWORD scrivoKeptError_ = ::GetLastError();                                                       \
    ::Utils::Error::ThrowKept(scrivoKeptError_, SCRIVO_PLACE_NAMED((name), (markers)), (message), (appendLastError)); \
  } while (0)
