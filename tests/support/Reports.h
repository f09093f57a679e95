#pragma once
// Helpers for checking report texts: catching a thrown report, looking into texts, the UTF-8 bytes
// of a text and an independent CRC-64.
#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// The report text `f` throws; a test failure and an empty text when nothing is thrown.
template <typename F>
std::wstring Thrown(F&& f) {
  try {
    f();
  } catch (const std::wstring& report) {
    return report;
  }
  ADD_FAILURE() << "no report thrown";
  return std::wstring();
}

bool Has(const std::wstring& text, const std::wstring& part);
bool StartsWith(const std::wstring& text, const std::wstring& head);
bool EndsWith(const std::wstring& text, const std::wstring& tail);

// The UTF-8 bytes of a text, unchanged otherwise.
std::string Utf8(const std::wstring& text);

// The UTF-16LE bytes of a text after a byte-order mark, as a wide file holds it.
std::string Wide(const std::wstring& text);

// The text in the system's ANSI code page, as the system converts it (look-alikes included).
std::string Ansi(const std::wstring& text);
// Whether the system's ANSI code page holds the text: it converts there and back unchanged.
bool AnsiHolds(const std::wstring& text);
// The bytes of a text as a document opened with that flag holds them: Ansi for 0, else Wide.
std::string FileBytes(const std::wstring& text, int flag);

// CRC-64/XZ of the UTF-16LE bytes, bit by bit, in upper-case hexadecimal without leading zeros.
std::wstring Crc64Hex(const std::wstring& text);

// The head of an exported function's report box: its signature text (ASCII) and report line.
std::wstring ExportHead(const std::string& signature, int line);

}  // namespace TestSupport
