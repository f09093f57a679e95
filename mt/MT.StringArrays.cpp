/*
 * Converts between string arrays and single texts with nested separators, and stores such texts
 * under keys of a Utils::Tavrin. Joining gathers a pointer array into a nested vector of one to
 * three levels, checks every item and joins it with that level's separators. Splitting runs the
 * other way: the sizes are checked, the text is split into a nested vector chosen by its type, and
 * Fill writes the items one after another into caller buffers of one fixed capacity. Each key
 * setter joins with the separator set that its matching getter splits with, so a value stored at
 * one nesting level reads back at that level.
 */
#include "mt/MT.StringArrays.h"

#include <initializer_list>

#include "mt/MT.StringShape.h"
#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.Scrivo.h"
#include "mt/MT.ValueText.h"

namespace {

using MT::Strings1;
using MT::Strings2;
using MT::Strings3;
namespace Shape = MT::Shape;

// Separator sets for one, two and three levels of nesting; a level's setter and getter pass the
// same set, and the ANSI variants spell the same characters as literals, so a value joined at a
// level splits back at that level.
const wchar_t kSeparators1[] = L",";
const wchar_t kSeparators2[] = L";,";
const wchar_t kSeparators3[] = L"|;,";

// A null pointer in the array becomes an empty item rather than an error; any other is read as a
// NUL-terminated ANSI string and widened by CodingStr::ToUnicode.
std::wstring Element(const char* p) {
  return p == nullptr ? std::wstring() : Utils::CodingStr::ToUnicode(std::string(p));
}

// Wide counterpart: a null entry gives an empty item, any other is copied up to its NUL.
std::wstring Element(const wchar_t* p) { return p == nullptr ? std::wstring() : std::wstring(p); }

// Nested items of a pointer array, row-major, every item checked for line breaks.
template <class V, class C>
V ItemsOf(const Utils::Error::Site& where, const C** array, std::initializer_list<unsigned __int64> sizes) {
  // The count of sizes is the nesting depth of V: callers pair {n} with Strings1, {d1, d2} with
  // Strings2 and {d1, d2, d3} with Strings3.
  V items;
  // Errors from Gather and CheckItems name `where`, captured in the public function, so they point
  // at the entry the caller used rather than at this helper.
  Shape::Gather(where, items, array, sizes.begin(), static_cast<unsigned>(sizes.size()),
                [](const C* p) { return Element(p); });
  Shape::CheckItems(where, items);
  return items;
}

// Split items into wide buffers, packed.
template <class V, class... Sizes>
unsigned __int64 Fill(const Utils::Error::Site& where, wchar_t** array, unsigned __int64 capacity,
                      const V& items, Sizes... sizes) {
  // The target array is checked against the number of items the packing will write, before any
  // buffer is touched.
  Shape::CheckArray(where, array, Shape::PackedCount(items, sizes...));
  // t counts buffers written: if ForPacked visits 5 items, array[0] to array[4] are filled and 5
  // is returned.
  unsigned __int64 t = 0;
  Shape::ForPacked(items, sizes..., [&](const std::wstring& item) {
    // Every buffer gets the same capacity; the length handed over is TextLength(item), while the
    // ANSI Fill hands over the converted string's full size.
    Shape::CopyCut(array[t++], capacity, item.data(), Shape::TextLength(item));
  });
  return t;
}

// Split items into ANSI buffers, packed; every item is converted before the first write.
template <class V, class... Sizes>
unsigned __int64 Fill(const Utils::Error::Site& where, char** array, unsigned __int64 capacity,
                      const V& items, Sizes... sizes) {
  // Counted first, so the converted strings are reserved once and the array is checked before any
  // conversion or write.
  unsigned __int64 count = Shape::PackedCount(items, sizes...);
  Shape::CheckArray(where, array, count);
  std::vector<std::string> ansi;
  ansi.reserve(static_cast<size_t>(count));
  // Converts in ForPacked's order, so ansi[t] is the item meant for array[t]; the write loop below
  // relies on ForPacked visiting exactly `count` items, as PackedCount counts them.
  Shape::ForPacked(items, sizes...,
                   [&](const std::wstring& item) { ansi.push_back(Utils::CodingStr::ToAnsi(item)); });
  // Only now are the buffers written: a failure while converting leaves every buffer as it was.
  for (unsigned __int64 t = 0; t < count; ++t)
    Shape::CopyCut(array[t], capacity, ansi[t].data(), ansi[t].size());
  return count;
}

// The text split by the shape of the vector.
unsigned __int64 Split(const std::wstring& text, Strings1& items, const std::wstring& separators) {
  // The overloads pick the splitter by the nesting depth of the vector, so SplitToArray chooses
  // one from its V alone; each returns the splitter's count.
  return Utils::String::StringToVector(text, items, separators);
}

unsigned __int64 Split(const std::wstring& text, Strings2& rows, const std::wstring& separators) {
  return Utils::String::StringToVector2(text, rows, separators);
}

unsigned __int64 Split(const std::wstring& text, Strings3& planes, const std::wstring& separators) {
  return Utils::String::StringToVector3(text, planes, separators);
}

// Text to buffers: the sizes are checked, the text is split, the items are packed.
template <class V, class S, class C, class... Sizes>
unsigned __int64 SplitToArray(const Utils::Error::Site& where, const S& text, C** array,
                              unsigned __int64 capacity, const S& separators, Sizes... sizes) {
  // The trailing size arguments serve both as this array for the check and as the pack handed on
  // to Fill: StringToStringArray2W passes (d1, d2), so dims is {d1, d2} and CheckFillSizes sees a
  // count of 2.
  const unsigned __int64 dims[] = {sizes...};
  // Sizes are checked before the text is split or any buffer is written.
  Shape::CheckFillSizes(where, dims, sizeof...(sizes));
  V items;
  // Text and separators are both brought to wide form, so the A variants split on the same
  // characters as the W ones; the split's own count is dropped, and the result is what Fill wrote.
  Split(Utils::CodingStr::ToUnicode(text), items, Utils::CodingStr::ToUnicode(separators));
  return Fill(where, array, capacity, items, sizes...);
}

}  // namespace

namespace Utils {
namespace String {

// Joins n ANSI strings: each is widened in Element, the separators here as well, and the joined
// result is wide.
std::wstring StringArrayToStringA(const char** array, const unsigned __int64 n,
                                  const std::string& separators) {
  // Captured once, so the gathering and the checks both report this function as the site.
  const Error::Site where = SCRIVO_WHERE;
  return VectorToString(ItemsOf<Strings1>(where, array, {n}), CodingStr::ToUnicode(separators));
}

// Wide form of the above: no conversion, and null entries still give empty items.
std::wstring StringArrayToStringW(const wchar_t** array, const unsigned __int64 n,
                                  const std::wstring& separators) {
  const Error::Site where = SCRIVO_WHERE;
  return VectorToString(ItemsOf<Strings1>(where, array, {n}), separators);
}

// With d1 = 2 and d2 = 3 the pointers are gathered as 2 rows of 3 into a Strings2, then joined
// with the separators widened from ANSI.
std::wstring StringArray2ToStringA(const char** array, const unsigned __int64 d1,
                                   const unsigned __int64 d2, const std::string& separators) {
  const Error::Site where = SCRIVO_WHERE;
  return Vector2ToString(ItemsOf<Strings2>(where, array, {d1, d2}), CodingStr::ToUnicode(separators));
}

std::wstring StringArray2ToStringW(const wchar_t** array, const unsigned __int64 d1,
                                   const unsigned __int64 d2, const std::wstring& separators) {
  const Error::Site where = SCRIVO_WHERE;
  return Vector2ToString(ItemsOf<Strings2>(where, array, {d1, d2}), separators);
}

// Three levels: d1 planes of d2 rows of d3 items, joined with separators widened from ANSI.
std::wstring StringArray3ToStringA(const char** array, const unsigned __int64 d1,
                                   const unsigned __int64 d2, const unsigned __int64 d3,
                                   const std::string& separators) {
  const Error::Site where = SCRIVO_WHERE;
  return Vector3ToString(ItemsOf<Strings3>(where, array, {d1, d2, d3}), CodingStr::ToUnicode(separators));
}

std::wstring StringArray3ToStringW(const wchar_t** array, const unsigned __int64 d1,
                                   const unsigned __int64 d2, const unsigned __int64 d3,
                                   const std::wstring& separators) {
  const Error::Site where = SCRIVO_WHERE;
  return Vector3ToString(ItemsOf<Strings3>(where, array, {d1, d2, d3}), separators);
}

// Splits the text into n buffers of `capacity` each; the return is the count Fill wrote, not the
// count the split found.
unsigned __int64 StringToStringArrayA(const std::string& text, char** array,
                                      const unsigned __int64 n, const unsigned __int64 capacity,
                                      const std::string& separators) {
  return SplitToArray<Strings1>(SCRIVO_WHERE, text, array, capacity, separators, n);
}

unsigned __int64 StringToStringArrayW(const std::wstring& text, wchar_t** array,
                                      const unsigned __int64 n, const unsigned __int64 capacity,
                                      const std::wstring& separators) {
  return SplitToArray<Strings1>(SCRIVO_WHERE, text, array, capacity, separators, n);
}

// Capacity follows the sizes here but precedes them in SplitToArray, where the sizes must come
// last as a pack.
unsigned __int64 StringToStringArray2A(const std::string& text, char** array,
                                       const unsigned __int64 d1, const unsigned __int64 d2,
                                       const unsigned __int64 capacity,
                                       const std::string& separators) {
  return SplitToArray<Strings2>(SCRIVO_WHERE, text, array, capacity, separators, d1, d2);
}

unsigned __int64 StringToStringArray2W(const std::wstring& text, wchar_t** array,
                                       const unsigned __int64 d1, const unsigned __int64 d2,
                                       const unsigned __int64 capacity,
                                       const std::wstring& separators) {
  return SplitToArray<Strings2>(SCRIVO_WHERE, text, array, capacity, separators, d1, d2);
}

unsigned __int64 StringToStringArray3A(const std::string& text, char** array,
                                       const unsigned __int64 d1, const unsigned __int64 d2,
                                       const unsigned __int64 d3, const unsigned __int64 capacity,
                                       const std::string& separators) {
  return SplitToArray<Strings3>(SCRIVO_WHERE, text, array, capacity, separators, d1, d2, d3);
}

unsigned __int64 StringToStringArray3W(const std::wstring& text, wchar_t** array,
                                       const unsigned __int64 d1, const unsigned __int64 d2,
                                       const unsigned __int64 d3, const unsigned __int64 capacity,
                                       const std::wstring& separators) {
  return SplitToArray<Strings3>(SCRIVO_WHERE, text, array, capacity, separators, d1, d2, d3);
}

}  // namespace String
}  // namespace Utils

namespace MT {
namespace Values {

// The key is written only after the items are checked, as ItemsOf checks gathered items.
void SetKeyVector(Utils::Tavrin& doc, const std::wstring& key, const Strings1& items) {
  Shape::CheckItems(SCRIVO_WHERE, items);
  // Joined with kSeparators1, the set GetKeyVector splits with.
  doc.SetKeyString(key, Utils::String::VectorToString(items, kSeparators1));
}

void SetKeyVector2(Utils::Tavrin& doc, const std::wstring& key, const Strings2& rows) {
  Shape::CheckItems(SCRIVO_WHERE, rows);
  doc.SetKeyString(key, Utils::String::Vector2ToString(rows, kSeparators2));
}

void SetKeyVector3(Utils::Tavrin& doc, const std::wstring& key, const Strings3& planes) {
  Shape::CheckItems(SCRIVO_WHERE, planes);
  doc.SetKeyString(key, Utils::String::Vector3ToString(planes, kSeparators3));
}

// Returns the splitter's count; `items` is filled by StringToVector from whatever text the key
// holds.
unsigned __int64 GetKeyVector(Utils::Tavrin& doc, const std::wstring& key, Strings1& items) {
  return Utils::String::StringToVector(doc.GetKeyString(key), items, kSeparators1);
}

unsigned __int64 GetKeyVector2(Utils::Tavrin& doc, const std::wstring& key, Strings2& rows) {
  return Utils::String::StringToVector2(doc.GetKeyString(key), rows, kSeparators2);
}

unsigned __int64 GetKeyVector3(Utils::Tavrin& doc, const std::wstring& key, Strings3& planes) {
  return Utils::String::StringToVector3(doc.GetKeyString(key), planes, kSeparators3);
}

// The literal is kSeparators1 in ANSI form, since StringArrayToStringA takes std::string
// separators.
void SetKeyStringArrayA(Utils::Tavrin& doc, const std::wstring& key, const char** array,
                        const unsigned __int64 n) {
  doc.SetKeyString(key, Utils::String::StringArrayToStringA(array, n, ","));
}

void SetKeyStringArrayW(Utils::Tavrin& doc, const std::wstring& key, const wchar_t** array,
                        const unsigned __int64 n) {
  doc.SetKeyString(key, Utils::String::StringArrayToStringW(array, n, kSeparators1));
}

// MQL strings are first copied into a Strings1 by MQLArrayToVectorA, then checked and stored as
// SetKeyVector does.
void SetKeyStringArrayMA(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRA* array,
                         const unsigned __int64 n) {
  Strings1 items;
  MQLArrayToVectorA(items, array, n);
  SetKeyVector(doc, key, items);
}

void SetKeyStringArrayMW(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRW* array,
                         const unsigned __int64 n) {
  Strings1 items;
  MQLArrayToVectorW(items, array, n);
  SetKeyVector(doc, key, items);
}

// The literal matches kSeparators2, which GetKeyVector2 splits with.
void SetKeyStringArray2A(Utils::Tavrin& doc, const std::wstring& key, const char** array,
                         const unsigned __int64 d1, const unsigned __int64 d2) {
  doc.SetKeyString(key, Utils::String::StringArray2ToStringA(array, d1, d2, ";,"));
}

void SetKeyStringArray2W(Utils::Tavrin& doc, const std::wstring& key, const wchar_t** array,
                         const unsigned __int64 d1, const unsigned __int64 d2) {
  doc.SetKeyString(key, Utils::String::StringArray2ToStringW(array, d1, d2, kSeparators2));
}

void SetKeyStringArray2MA(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRA* array,
                          const unsigned __int64 d1, const unsigned __int64 d2) {
  Strings2 rows;
  MQLArrayToVector2A(rows, array, d1, d2);
  SetKeyVector2(doc, key, rows);
}

void SetKeyStringArray2MW(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRW* array,
                          const unsigned __int64 d1, const unsigned __int64 d2) {
  Strings2 rows;
  MQLArrayToVector2W(rows, array, d1, d2);
  SetKeyVector2(doc, key, rows);
}

// The literal matches kSeparators3, which GetKeyVector3 splits with.
void SetKeyStringArray3A(Utils::Tavrin& doc, const std::wstring& key, const char** array,
                         const unsigned __int64 d1, const unsigned __int64 d2,
                         const unsigned __int64 d3) {
  doc.SetKeyString(key, Utils::String::StringArray3ToStringA(array, d1, d2, d3, "|;,"));
}

void SetKeyStringArray3W(Utils::Tavrin& doc, const std::wstring& key, const wchar_t** array,
                         const unsigned __int64 d1, const unsigned __int64 d2,
                         const unsigned __int64 d3) {
  doc.SetKeyString(key, Utils::String::StringArray3ToStringW(array, d1, d2, d3, kSeparators3));
}

void SetKeyStringArray3MA(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRA* array,
                          const unsigned __int64 d1, const unsigned __int64 d2,
                          const unsigned __int64 d3) {
  Strings3 planes;
  MQLArrayToVector3A(planes, array, d1, d2, d3);
  SetKeyVector3(doc, key, planes);
}

void SetKeyStringArray3MW(Utils::Tavrin& doc, const std::wstring& key, _MQLSTRW* array,
                          const unsigned __int64 d1, const unsigned __int64 d2,
                          const unsigned __int64 d3) {
  Strings3 planes;
  MQLArrayToVector3W(planes, array, d1, d2, d3);
  SetKeyVector3(doc, key, planes);
}

// The stored text is converted to ANSI before splitting and widened again in SplitToArray, so the
// split sees the characters as ToAnsi left them; Fill then converts each item to ANSI once more
// for the buffers.
unsigned __int64 GetKeyStringArrayA(Utils::Tavrin& doc, const std::wstring& key, char** array,
                                    const unsigned __int64 n, const unsigned __int64 capacity) {
  std::string text = Utils::CodingStr::ToAnsi(doc.GetKeyString(key));
  return Utils::String::StringToStringArrayA(text, array, n, capacity, ",");
}

// No conversion: the stored text is split as it is into wide buffers.
unsigned __int64 GetKeyStringArrayW(Utils::Tavrin& doc, const std::wstring& key,
                                    wchar_t** array, const unsigned __int64 n,
                                    const unsigned __int64 capacity) {
  return Utils::String::StringToStringArrayW(doc.GetKeyString(key), array, n, capacity,
                                             kSeparators1);
}

// The count GetKeyVector returns is dropped; the result is what VectorToMQLArrayA reports for n
// slots.
unsigned __int64 GetKeyStringArrayMA(Utils::Tavrin& doc, const std::wstring& key,
                                     _MQLSTRA* array, const unsigned __int64 n) {
  Strings1 items;
  GetKeyVector(doc, key, items);
  return VectorToMQLArrayA(array, n, items);
}

unsigned __int64 GetKeyStringArrayMW(Utils::Tavrin& doc, const std::wstring& key,
                                     _MQLSTRW* array, const unsigned __int64 n) {
  Strings1 items;
  GetKeyVector(doc, key, items);
  return VectorToMQLArrayW(array, n, items);
}

// The same round trip through ANSI as GetKeyStringArrayA, with kSeparators2's characters as a
// literal.
unsigned __int64 GetKeyStringArray2A(Utils::Tavrin& doc, const std::wstring& key,
                                     char** array, const unsigned __int64 d1,
                                     const unsigned __int64 d2, const unsigned __int64 capacity) {
  std::string text = Utils::CodingStr::ToAnsi(doc.GetKeyString(key));
  return Utils::String::StringToStringArray2A(text, array, d1, d2, capacity, ";,");
}

unsigned __int64 GetKeyStringArray2W(Utils::Tavrin& doc, const std::wstring& key,
                                     wchar_t** array, const unsigned __int64 d1,
                                     const unsigned __int64 d2, const unsigned __int64 capacity) {
  return Utils::String::StringToStringArray2W(doc.GetKeyString(key), array, d1, d2, capacity,
                                              kSeparators2);
}

// The same round trip through ANSI, with kSeparators3's characters as a literal.
unsigned __int64 GetKeyStringArray3A(Utils::Tavrin& doc, const std::wstring& key,
                                     char** array, const unsigned __int64 d1,
                                     const unsigned __int64 d2, const unsigned __int64 d3,
                                     const unsigned __int64 capacity) {
  std::string text = Utils::CodingStr::ToAnsi(doc.GetKeyString(key));
  return Utils::String::StringToStringArray3A(text, array, d1, d2, d3, capacity, "|;,");
}

unsigned __int64 GetKeyStringArray3W(Utils::Tavrin& doc, const std::wstring& key,
                                     wchar_t** array, const unsigned __int64 d1,
                                     const unsigned __int64 d2, const unsigned __int64 d3,
                                     const unsigned __int64 capacity) {
  return Utils::String::StringToStringArray3W(doc.GetKeyString(key), array, d1, d2, d3,
                                              capacity, kSeparators3);
}

// Reads three levels into a Strings3 and hands them to the MQL array with its d1, d2 and d3; the
// split's count is dropped.
unsigned __int64 GetKeyStringArray3MA(Utils::Tavrin& doc, const std::wstring& key,
                                      _MQLSTRA* array, const unsigned __int64 d1,
                                      const unsigned __int64 d2, const unsigned __int64 d3) {
  Strings3 planes;
  GetKeyVector3(doc, key, planes);
  return Vector3ToMQLArrayA(array, d1, d2, d3, planes);
}

// Wide counterpart: the result is what Vector3ToMQLArrayW reports.
unsigned __int64 GetKeyStringArray3MW(Utils::Tavrin& doc, const std::wstring& key,
                                      _MQLSTRW* array, const unsigned __int64 d1,
                                      const unsigned __int64 d2, const unsigned __int64 d3) {
  Strings3 planes;
  GetKeyVector3(doc, key, planes);
  return Vector3ToMQLArrayW(array, d1, d2, d3, planes);
}

}  // namespace Values
}  // namespace MT
