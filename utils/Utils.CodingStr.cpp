/*
 * Converts text between UTF-16 wide strings and narrow code-page bytes through the Windows
 * conversion calls, and refuses lossy results: a best-fit look-alike or a default character counts
 * as a failure. When a character cannot be mapped, FirstUnmapped finds its position and
 * UnmappedMessage names it by code point. Failures go through Fail, which sets the thread's last
 * error and throws the std::wstring that ErrorText builds, system message included. The ToUnicode
 * and ToAnsi forms first cut the text at its first zero character.
 */
#include "utils/Utils.CodingStr.h"

#include <climits>
#include <vector>

#include "utils/Utils.Error.h"
#include "utils/Utils.FileScan.h"

namespace Utils {
namespace CodingStr {

namespace {

// ASCII texts (signatures, file names) widened without a conversion that could fail again.
std::wstring Widen(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return out;
}

// The last error is set just before ErrorText reads it, so the report shows this code; the thrown
// value is a plain std::wstring, not an exception object.
[[noreturn]] void Fail(DWORD code, const char* prettyFunction, const std::wstring& message) {
  const std::string signature = Error::SignatureA(prettyFunction);
  SetLastError(code);
  throw ErrorText(signature, message, true);
}

// CP_ACP becomes the real ANSI page number, so the CP_UTF8 test and the page number in messages
// both see a concrete page.
UINT Resolve(int codePage) { return codePage == CP_ACP ? GetACP() : static_cast<UINT>(codePage); }

// WideCharToMultiByte that never substitutes silently: no best-fit look-alikes, and *usedDefault
// tells whether a default character was needed. UTF-8 has no default character; it refuses
// invalid text (a lone surrogate) instead.
int ToBytes(UINT page, const wchar_t* text, int length, char* out, int size, BOOL* usedDefault) {
  *usedDefault = FALSE;
  // For UTF-8 the default-character arguments must be null; WC_ERR_INVALID_CHARS makes invalid
  // text fail with ERROR_NO_UNICODE_TRANSLATION instead of being replaced.
  if (page == CP_UTF8) return WideCharToMultiByte(page, WC_ERR_INVALID_CHARS, text, length, out, size, nullptr, nullptr);
  return WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text, length, out, size, nullptr, usedDefault);
}

// Code pages whose text never has more characters than bytes: single- and double-byte ones, UTF-8.
bool OneCharPerByte(UINT page) {
  CPINFO info;
  // When this holds, the byte count bounds the wide count; even a four-byte UTF-8 character yields
  // only two UTF-16 units.
  return page == CP_UTF8 || (GetCPInfo(page, &info) && info.MaxCharSize <= 2);
}

bool Holds(UINT page, const wchar_t* text, std::size_t length) {
  BOOL used = FALSE;
  // Only the size is asked for, with no output buffer; a zero result is a failure and a set flag
  // means a default character would be needed.
  return ToBytes(page, text, static_cast<int>(length), nullptr, 0, &used) != 0 && !used;
}

}  // namespace

std::wstring AnsiToUnicode(const std::string& text, const int codePage) {
  SetLastError(0);
  if (text.empty()) return std::wstring();
  const UINT page = static_cast<UINT>(codePage);
  // The bytes up to the first zero and that zero (the string's own terminator when it holds none).
  const std::size_t bytes = FileScan::FindChar(text.data(), text.size(), '\0') + 1;
  if (bytes > INT_MAX) Fail(ERROR_INVALID_PARAMETER, __PRETTY_FUNCTION__, L"В строке отсутствуют символы.");
  const int length = static_cast<int>(bytes);
  // The size may overestimate, since it is only a bound; the resize after conversion uses the
  // count actually written.
  const int size = OneCharPerByte(page) ? length : MultiByteToWideChar(page, 0, text.c_str(), length, nullptr, 0);
  if (size == 0) Fail(GetLastError(), __PRETTY_FUNCTION__, L"В строке отсутствуют символы.");
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  const int written = MultiByteToWideChar(page, 0, text.c_str(), length, &wide[0], size);
  if (written == 0) Fail(GetLastError(), __PRETTY_FUNCTION__, L"Строка не преобразована.");
  // The written count includes the converted zero; "ab" writes 3 and keeps 2.
  wide.resize(static_cast<std::size_t>(written - 1));
  return wide;
}

std::string UnicodeToAnsi(const std::wstring& text, const int codePage) {
  SetLastError(0);
  if (text.empty()) return std::string();
  const UINT page = Resolve(codePage);
  BOOL used = FALSE;
  // A length of -1 makes the count include the terminating zero, which the final string drops.
  const int length = ToBytes(page, text.c_str(), -1, nullptr, 0, &used);
  if (length == 0) {
    const DWORD code = GetLastError();
    if (code == ERROR_NO_UNICODE_TRANSLATION)
      Fail(code, __PRETTY_FUNCTION__, UnmappedMessage(text, FirstUnmapped(text, codePage), codePage));
    Fail(code, __PRETTY_FUNCTION__, L"В строке отсутствуют символы.");
  }
  // A default character would be needed, so the report names the first character that does not
  // map.
  if (used) Fail(0, __PRETTY_FUNCTION__, UnmappedMessage(text, FirstUnmapped(text, codePage), codePage));
  std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
  if (ToBytes(page, text.c_str(), -1, buffer.data(), length, &used) == 0 || used)
    Fail(GetLastError(), __PRETTY_FUNCTION__, L"Строка не преобразована.");
  return std::string(buffer.data(), static_cast<std::size_t>(length - 1));
}

// Tests the whole text first; only on failure does it test character by character, keeping a
// surrogate pair together because a lone half fails by itself.
std::size_t FirstUnmapped(const std::wstring& text, const int codePage) {
  const UINT page = Resolve(codePage);
  if (text.empty() || Holds(page, text.data(), text.size())) return std::wstring::npos;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n =
        IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1;
    if (!Holds(page, text.data() + i, n)) return i;
    i += n;
  }
  return 0;  // each character alone converts, the whole text does not: blame its start
}

// Always uses the ANSI code page, and returns false instead of throwing when a character has no
// exact mapping.
bool ToAnsiExact(const std::wstring& text, std::string& bytes) {
  SetLastError(0);
  bytes.clear();
  if (text.empty()) return true;
  const UINT page = GetACP();
  CPINFO info;
  if (!GetCPInfo(page, &info)) Fail(GetLastError(), __PRETTY_FUNCTION__, L"Строка не преобразована.");
  // ASCII is the same in every ANSI code page; the system converts the rest.
  bytes.resize(text.size() * info.MaxCharSize);
  // The index returned serves as both a character index and a byte index, since each leading
  // character it handles takes exactly one byte.
  std::size_t size = FileScan::NarrowAscii(text.data(), text.size(), &bytes[0]);
  if (size < text.size()) {
    const std::size_t rest = text.size() - size;
    // Keeps rest * MaxCharSize within int; with MaxCharSize 2 the rest may be at most INT_MAX / 2
    // characters.
    if (rest > INT_MAX / info.MaxCharSize)
      Fail(ERROR_INVALID_PARAMETER, __PRETTY_FUNCTION__, L"Строка не преобразована.");
    BOOL used = FALSE;
    const int n = ToBytes(page, text.data() + size, static_cast<int>(rest), &bytes[size],
                          static_cast<int>(rest * info.MaxCharSize), &used);
    if (n == 0 || used) return false;
    size += static_cast<std::size_t>(n);
  }
  // An embedded zero character ends the bytes there.
  bytes.resize(FileScan::FindChar(bytes.data(), size, '\0'));
  return true;
}

std::wstring UnmappedMessage(const std::wstring& text, std::size_t position, const int codePage) {
  static const wchar_t digits[] = L"0123456789ABCDEF";
  std::wstring shown, code;
  if (position < text.size()) {
    const bool pair = IS_HIGH_SURROGATE(text[position]) && position + 1 < text.size() &&
                      IS_LOW_SURROGATE(text[position + 1]);
    shown = text.substr(position, pair ? 2 : 1);
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    unsigned long value = pair ? 0x10000ul + ((text[position] - 0xD800ul) << 10) + (text[position + 1] - 0xDC00ul)
                               : static_cast<unsigned long>(text[position]);
    // Pads to at least four hex digits, so 0x41 gives "0041"; a position outside the text leaves
    // the code and the character empty.
    for (; value != 0 || code.size() < 4; value >>= 4) code.insert(code.begin(), digits[value & 0xF]);
  }
  return L"Символ U+" + code + L" \"" + shown + L"\" в позиции " + std::to_wstring(position) +
         L" отсутствует в кодовой странице " + std::to_wstring(Resolve(codePage)) + L".";
}

std::wstring ToUnicode(const std::string& text) {
  const std::wstring wide = AnsiToUnicode(text, CP_ACP);
  return wide.substr(0, wide.find(L'\0'));
}

std::wstring ToUnicode(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

std::string ToAnsi(const std::wstring& text) { return UnicodeToAnsi(text.substr(0, text.find(L'\0')), CP_ACP); }

std::wstring ErrorText(const std::string& signature, const std::wstring& message, bool withLastError) {
  // The code is read first, before any later call can overwrite the last error.
  const DWORD code = withLastError ? GetLastError() : 0;
  // Drops everything up to and including the first space, such as a leading return type; a
  // signature with no space is kept whole.
  const std::size_t space = signature.find(' ');
  std::wstring text = L"Ошибка в методе:\r\n\"Utils::CodingStr::" +
                      Widen(space == std::string::npos ? signature : signature.substr(space + 1)) +
                      L"\".\r\nFile: \"" + Widen(__FILE__) + L"\".\r\n\r\n";
  text += message + L"\r\n\r\n";
  if (withLastError) {
    std::vector<wchar_t> system(2048, L'\0');
    // No text when the system gives none: the buffer may then hold a fragment.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, system.data(), 2048, nullptr);
    text += L"Last Error: " + std::to_wstring(code) + L".\n" + std::wstring(system.data(), length) + L"\n";
  }
  return text;
}

}  // namespace CodingStr
}  // namespace Utils
