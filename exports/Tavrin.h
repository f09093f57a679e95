#pragma once
// The frame every exported function shares.
//
// An export is one row of a table, written on a line of its own:
//
//   SCRIVO_EXPORT(int, ScrivoIsKeyA, (const char* key), "int __cdecl ScrivoIsKeyA(const char *)", IsKey(key))
//
// giving the result type, the name, the parameters, the signature text its reports show and the work.
// The row's source line is the line its reports show. A row written with SCRIVO_EXPORT_AT gives that
// line as its first column instead:
//
//   SCRIVO_EXPORT_AT(305, void, ScrivoSetCommentA, (const char* text), "void __cdecl ScrivoSetCommentA(const char *)", ...)
// The work runs inside one guarded block: a report
// text is shown with the error icon, anything else as "Unknown exception!" with the information icon,
// and the export then returns the zero of its result type. Nothing leaves an export.
//
// The work of an A and a W export is one template over the character type; inside it, Text() turns a
// text argument into a wide string (later parameters first), Doc() reaches the document, and
// Result<C>() stores a text result in the calling thread's result texts.
#include <windows.h>

#include <string>
#include <vector>

#include "mt/MT.Tavrin.h"

namespace Scrivo {

// One row of the export table.
struct Export {
  Export(const char* name, const char* signature, int line);
  const char* sName;
  const char* sSignature;  // as its reports show it, e.g. "void __cdecl ScrivoClose(void)"
  int nLine;               // the line its reports show
};

// Every row of the table, in the order the rows were registered.
const std::vector<const Export*>& Exports();

// The source name in the location block of every export's report.
inline constexpr const char* kSource = "Tavrin";

// The export's signature, "[f]" and its location block.
std::wstring Heading(const Export& row);
// The handlers. Neither throws: when showing the report fails in its turn, that failure is dropped.
void OnReport(const Export& row, const std::wstring& report) noexcept;
void OnUnknown(const Export& row, DWORD lastError) noexcept;

template <class R, class Work>
R Call(const Export& row, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::wstring& report) {
    OnReport(row, report);
  } catch (...) {
    OnUnknown(row, GetLastError());
  }
  return R();
}

// A text argument as a wide string; `index` is its place among the parameters, counted from 1.
// A null pointer is reported (no terminal passes one; an access violation would end the host).
std::wstring Text(const char* text, int index);
std::wstring Text(const wchar_t* text, int index);

using Document = Utils::Smart::Pointer<MT::TAV_RIN<0>>;
inline Document Doc() { return Document::Instance(); }

// Stores a text result for the calling thread: ANSI for char, UTF-16 for wchar_t.
// An empty text cannot be stored: that failure is reported and the export returns a null pointer.
template <class C>
C* Result(const std::wstring& text);
template <>
char* Result<char>(const std::wstring& text);
template <>
wchar_t* Result<wchar_t>(const std::wstring& text);

// An int result: a count is cut to its low 32 bits, a yes/no answer is 1 or 0.
inline int Int(unsigned __int64 count) { return static_cast<int>(static_cast<unsigned int>(count)); }
inline int Int(bool answer) { return answer ? 1 : 0; }

}  // namespace Scrivo

#define SCRIVO_EXPORT_AT(LINE, R, NAME, PARAMS, SIGNATURE, ...)                                           \
  static const ::Scrivo::Export NAME##Row(#NAME, SIGNATURE, LINE);                                        \
  extern "C" R NAME PARAMS { return ::Scrivo::Call<R>(NAME##Row, [&]() -> R { return __VA_ARGS__; }); }
#define SCRIVO_EXPORT(R, NAME, PARAMS, SIGNATURE, ...) SCRIVO_EXPORT_AT(__LINE__, R, NAME, PARAMS, SIGNATURE, __VA_ARGS__)
