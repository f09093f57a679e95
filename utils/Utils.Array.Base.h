#pragma once
// Views of two- and three-dimensional arrays over caller memory: sizes, running products,
// row-major index arithmetic, bounds checks, element access and block copy.
#include <windows.h>

#include <cstdarg>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "utils/Utils.Checking.h"
#include "utils/Utils.CodingStr.h"
#include "utils/Utils.Error.h"
#include "utils/Utils.Smart.h"
#include "utils/Utils.Synchronize.h"

namespace Utils {
namespace Array {

// Element types a view accepts, with the names their signature texts use.
// A bool element is one byte, as the terminal's bool arrays are.
template <class T> struct ElementName;
template <> struct ElementName<bool> { static constexpr const char* text = "bool"; };
template <> struct ElementName<char> { static constexpr const char* text = "char"; };
template <> struct ElementName<unsigned char> { static constexpr const char* text = "unsigned char"; };
template <> struct ElementName<short> { static constexpr const char* text = "short"; };
template <> struct ElementName<unsigned short> { static constexpr const char* text = "unsigned short"; };
template <> struct ElementName<int> { static constexpr const char* text = "int"; };
template <> struct ElementName<unsigned int> { static constexpr const char* text = "unsigned int"; };
template <> struct ElementName<__int64> { static constexpr const char* text = "__int64"; };
template <> struct ElementName<unsigned __int64> { static constexpr const char* text = "unsigned __int64"; };
template <> struct ElementName<float> { static constexpr const char* text = "float"; };
template <> struct ElementName<double> { static constexpr const char* text = "double"; };

template <class T, class = void> struct IsElement : std::false_type {};
template <class T> struct IsElement<T, decltype(void(ElementName<T>::text))> : std::true_type {};

// True when every type of the pack is unsigned __int64: the only type a size or index list takes.
template <class... A> struct AllU64 : std::true_type {};
template <class A, class... R>
struct AllU64<A, R...>
    : std::integral_constant<bool, std::is_same<A, unsigned __int64>::value && AllU64<R...>::value> {};

template <class T, unsigned N>
class Base {
  static_assert(IsElement<T>::value, "Utils::Array::Base: unsupported element type");
  static_assert(N == 2 || N == 3, "Utils::Array::Base: two or three dimensions");

 public:
  // Init kinds.
  static constexpr unsigned short INIT_STORAGE = 0;  // 0 and 1 alike: the view's own storage
  static constexpr unsigned short INIT_EXTERNAL = 2;  // the caller's memory
  static constexpr unsigned short INIT_NONE = 0xFFFF;  // no data

  // End marks of a size or index list.
  static constexpr unsigned __int64 END_LIST = static_cast<unsigned __int64>(-1);
  static constexpr unsigned __int64 END_LIST2 = static_cast<unsigned __int64>(-2);

  // Block operations of Operations<T>.
  static constexpr unsigned short OPERATION_COPY = 0;  // copy a run of elements into the view

  // Parsed rows of the text-to-array readers: rows of items (N = 2), planes of rows (N = 3).
  typedef typename std::conditional<N == 2, std::vector<std::vector<T>>,
                                    std::vector<std::vector<std::vector<T>>>>::type Rows;

  Base();
  virtual ~Base() = default;
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  // State.
  void Reset(const unsigned short kind);
  void SetName(const std::wstring& name);
  // Names the view after a place (SCRIVO_WHERE), composed only when a report shows the name.
  void SetName(const Utils::Error::Site& place);
  std::wstring ErrorPrefix() const;

  // Binding. The va_list forms read unsigned __int64 sizes, at most N, up to an end mark;
  // the vector forms read the same list from a vector (for callers without a va_list).
  unsigned __int64 Init(const std::wstring& name, const bool direct, const void* data, va_list& sizes);
  unsigned __int64 Init(const std::wstring& name, const bool direct, const void* data,
                        const std::vector<unsigned __int64>& sizes);
  unsigned __int64 ReadDims(va_list& sizes);
  unsigned __int64 ReadDims(const std::vector<unsigned __int64>& sizes);
  T* SetPointer(const void* data);

  // Sizes and running products.
  static unsigned __int64 ReadVarArgs(va_list& args, std::vector<unsigned __int64>& out,
                                      const unsigned __int64 limit);
  static unsigned __int64 ReadVarArgs(const std::vector<unsigned __int64>& list,
                                      std::vector<unsigned __int64>& out, const unsigned __int64 limit);
  unsigned __int64 CalcSizes(const std::vector<unsigned __int64>& sizes,
                             std::vector<unsigned __int64>& products) const;
  unsigned __int64 SetDims(const std::vector<unsigned __int64>& sizes);
  unsigned __int64 ProductDimension(const unsigned __int64 dimension = 0) const;
  unsigned __int64 Size(const unsigned __int64 dimension = 0) const;

  // Element access. GetCell takes up to N indices, outermost first, each an unsigned __int64;
  // missing trailing indices count as 0, an end mark ends the list, indices past N are ignored.
  template <class... I>
  T* GetCell(I... indexes) {
    static_assert(AllU64<I...>::value, "Utils::Array::Base::GetCell: indices are unsigned __int64");
    return CellOf(0, indexes..., END_LIST);
  }
  unsigned __int64 ReadIndexes(va_list& args, std::vector<unsigned __int64>& indexes);
  unsigned __int64 ReadIndexes(const std::vector<unsigned __int64>& list, std::vector<unsigned __int64>& indexes);
  unsigned __int64 GetIndex(const std::vector<unsigned __int64>& indexes) const;
  unsigned __int64 GetIndex(const std::vector<unsigned __int64>& sizes,
                            const std::vector<unsigned __int64>& indexes) const;
  unsigned __int64 DirectIndex(const unsigned __int64 flat, const bool check = true) const;

  // Element address and block copy (storage positions, no direction mapping).
  T* GetBasePointer(const unsigned __int64 flat);
  // Block copy (operation OPERATION_COPY; the int is reserved, 0): copies
  // min(wanted, available) elements from source into the view at position, cut to the room
  // left in a view of count elements; returns the number copied. The last two are reserved.
  template <class U>
  unsigned __int64 Operations(const unsigned short operation, const int reserved, void* source,
                              const unsigned __int64 available, unsigned __int64 wanted,
                              unsigned __int64 count, const unsigned __int64 position,
                              const unsigned __int64 reserved1 = 0, const unsigned __int64 reserved2 = 0);

  // Row writer of the text-to-array readers (defined with those readers): copies the rows
  // into the view from the element at the start indices, one block copy per row.
  template <class... I>
  unsigned __int64 FillRows(const Rows& rows, I... start);

 protected:
  // Binds from a list of unsigned __int64 sizes that ends with an end mark.
  // `name` is a text or a place (SCRIVO_WHERE).
  template <class Name>
  unsigned __int64 InitList(const Name& name, const bool direct, const void* data, ...);

  // Storage cell: bool storage is kept in bytes (std::vector<bool> has no element array).
  typedef typename std::conditional<std::is_same<T, bool>::value, unsigned char, T>::type Cell;

  bool bReverse;
  unsigned short nInit;
  T* pData;
  std::wstring sName;
  Utils::Error::Site placeName{nullptr, nullptr, 0};  // the name instead of sName when a place names the view
  std::vector<unsigned __int64> vDims;
  std::vector<unsigned __int64> vProducts;
  std::vector<Cell> vStorage;
  std::vector<Cell>* pStorage;
  mutable Utils::Sync::CriticalSection cs;

 private:
  // Init over either form of the size list.
  template <class Name, class Sizes>
  unsigned __int64 InitFrom(const Name& name, const bool direct, const void* data, Sizes& sizes);
  T* CellOf(int, ...);
  template <class Cursor>
  static unsigned __int64 ReadList(Cursor& cursor, std::vector<unsigned __int64>& out,
                                   const unsigned __int64 limit);
  template <class Cursor>
  unsigned __int64 ReadDimsFrom(Cursor& cursor, const char* params);

  // Signature text: head + "Utils::Array::Base<type,N>" + tail.
  static std::string Signature(const char* head, const char* tail);
  static std::string PointerSignature(const char* tail);
  // Signature followed by the location block of this header at the given line.
  static std::wstring Place(const std::string& signature, const int line);
  [[noreturn]] void Fail(const std::string& signature, const int line, const std::wstring& message,
                         const bool toStdOut) const;
};

// A view bound to the caller's array at construction. The sizes follow the data pointer,
// each an unsigned __int64, outermost first; exactly N are expected.
template <class T, unsigned N>
class Wrapper : public Base<T, N>, public virtual Utils::Smart::Base {
 public:
  template <class... S>
  Wrapper(const wchar_t* name, const bool direct, const void* data, S... sizes) {
    static_assert(AllU64<S...>::value, "Utils::Array::Wrapper: sizes are unsigned __int64");
    this->InitList(std::wstring(name ? name : L"NoName"), direct, data, sizes..., Utils::Array::Base<T, N>::END_LIST);
  }
  // A view named after a place (SCRIVO_WHERE).
  template <class... S>
  Wrapper(const Utils::Error::Site& place, const bool direct, const void* data, S... sizes) {
    static_assert(AllU64<S...>::value, "Utils::Array::Wrapper: sizes are unsigned __int64");
    this->InitList(place, direct, data, sizes..., Utils::Array::Base<T, N>::END_LIST);
  }
  template <class... S>
  Wrapper(const bool direct, const void* data, S... sizes) {
    static_assert(AllU64<S...>::value, "Utils::Array::Wrapper: sizes are unsigned __int64");
    this->InitList(std::wstring(L"NoName"), direct, data, sizes..., Utils::Array::Base<T, N>::END_LIST);
  }
  virtual ~Wrapper() = default;
};

// ---------------------------------------------------------------------------------------------
// Definitions.

namespace Text {
// The vector of sizes or indices as signature texts spell it.
constexpr const char* kVector = "class std::vector<unsigned __int64,class std::allocator<unsigned __int64> >";
}  // namespace Text

template <class T, unsigned N>
Base<T, N>::Base() : bReverse(false), nInit(INIT_NONE), pData(nullptr), pStorage(&vStorage) {
  Reset(INIT_NONE);
}

template <class T, unsigned N>
void Base<T, N>::Reset(const unsigned short kind) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  nInit = kind;
  pData = nullptr;
  sName = L"NoName";
  placeName = Utils::Error::Site{nullptr, nullptr, 0};
  bReverse = false;
  vDims.clear();
  vProducts.clear();
  pStorage->clear();
  vStorage.clear();
}

template <class T, unsigned N>
void Base<T, N>::SetName(const std::wstring& name) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  sName = name;
  placeName = Utils::Error::Site{nullptr, nullptr, 0};
}

template <class T, unsigned N>
void Base<T, N>::SetName(const Utils::Error::Site& place) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  placeName = place;
}

template <class T, unsigned N>
std::wstring Base<T, N>::ErrorPrefix() const {
  return L"Имя массива \"" + (placeName.prettyFunction ? placeName.Text() : sName) + L"\".\r\n";
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::Init(const std::wstring& name, const bool direct, const void* data,
                                  va_list& sizes) {
  return InitFrom(name, direct, data, sizes);
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::Init(const std::wstring& name, const bool direct, const void* data,
                                  const std::vector<unsigned __int64>& sizes) {
  std::vector<unsigned __int64> list(sizes);  // Reset empties vDims, which may be the list
  return InitFrom(name, direct, data, list);
}

template <class T, unsigned N>
template <class Name, class Sizes>
unsigned __int64 Base<T, N>::InitFrom(const Name& name, const bool direct, const void* data, Sizes& sizes) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  const Name given(name);  // Reset renames the view, which may be the name given
  Reset(INIT_EXTERNAL);
  SetName(given);
  bReverse = !direct;
  ReadDims(sizes);
  SetPointer(data);
  return Size();
}

template <class T, unsigned N>
template <class Name>
unsigned __int64 Base<T, N>::InitList(const Name& name, const bool direct, const void* data, ...) {
  va_list args;
  va_start(args, data);
  unsigned __int64 count = 0;
  try {
    count = InitFrom(name, direct, data, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return count;
}

namespace Cursors {
// Reads a va_list of unsigned __int64 values; Peek leaves the list where it is.
struct VaList {
  va_list& args;
  unsigned __int64 Peek() {
    va_list copy;
    va_copy(copy, args);
    const unsigned __int64 value = va_arg(copy, unsigned __int64);
    va_end(copy);
    return value;
  }
  void Next() { (void)va_arg(args, unsigned __int64); }
};
// Reads a vector of values as a list that ends with an end mark after its last entry.
// Holds its own copy: the list may be the very vector being filled.
struct Vector {
  const std::vector<unsigned __int64> list;
  size_t at;
  unsigned __int64 Peek() { return at < list.size() ? list[at] : static_cast<unsigned __int64>(-1); }
  void Next() { ++at; }
};
}  // namespace Cursors

template <class T, unsigned N>
template <class Cursor>
unsigned __int64 Base<T, N>::ReadList(Cursor& cursor, std::vector<unsigned __int64>& out,
                                      const unsigned __int64 limit) {
  out.clear();
  while (out.size() < N && out.size() < limit) {
    const unsigned __int64 value = cursor.Peek();
    if (value == END_LIST || value == END_LIST2) break;
    out.push_back(value);
    cursor.Next();
  }
  return out.size();
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::ReadVarArgs(va_list& args, std::vector<unsigned __int64>& out,
                                         const unsigned __int64 limit) {
  Cursors::VaList cursor{args};
  return ReadList(cursor, out, limit);
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::ReadVarArgs(const std::vector<unsigned __int64>& list,
                                         std::vector<unsigned __int64>& out, const unsigned __int64 limit) {
  Cursors::Vector cursor{list, 0};
  return ReadList(cursor, out, limit);
}

template <class T, unsigned N>
template <class Cursor>
unsigned __int64 Base<T, N>::ReadDimsFrom(Cursor& cursor, const char* params) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  const unsigned __int64 count = ReadList(cursor, vDims, N);
  // An end mark where a later size is due would leave fewer dimensions than the callers
  // walk. An end mark in place of the first size leaves no sizes, which Size reports.
  // A zero size read before the end mark comes first: SetDims reports it.
  bool zero = false;
  for (const unsigned __int64 size : vDims) zero = zero || size == 0;
  if (count != 0 && count < N && !zero) {
    Fail(Signature("unsigned __int64 __cdecl ", params), __LINE__,
         ErrorPrefix() + L"Измерение " + std::to_wstring(count) + L" не имеет размера!", false);
  }
  return SetDims(vDims);
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::ReadDims(va_list& sizes) {
  Cursors::VaList cursor{sizes};
  return ReadDimsFrom(cursor, "::ReadDims(char *&)");
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::ReadDims(const std::vector<unsigned __int64>& sizes) {
  Cursors::Vector cursor{sizes, 0};
  return ReadDimsFrom(cursor, (std::string("::ReadDims(const ") + Text::kVector + " &)").c_str());
}

template <class T, unsigned N>
T* Base<T, N>::SetPointer(const void* data) {
  unsigned short kind;
  {
    Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
    kind = nInit;
  }
  T* value = nullptr;
  switch (kind) {
    case INIT_STORAGE:
    case INIT_STORAGE + 1:
      value = pStorage->empty() ? nullptr : reinterpret_cast<T*>(pStorage->data());
      break;
    case INIT_EXTERNAL:
      value = static_cast<T*>(const_cast<void*>(data));
      break;
    case INIT_NONE:
      value = nullptr;
      break;
    default:
      Fail(PointerSignature("::SetPointer(const void *)"), __LINE__,
           ErrorPrefix() + L"Выбрана несуществующая инициализация.", false);
  }
  pData = value;
  return pData;
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::CalcSizes(const std::vector<unsigned __int64>& sizes,
                                       std::vector<unsigned __int64>& products) const {
  const auto signature = [] {
    return Signature("unsigned __int64 __cdecl ",
                     (std::string("::CalcSizes(const ") + Text::kVector + " &," + Text::kVector + " &) const").c_str());
  };
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] == 0) {
      std::wostringstream text;
      text << ErrorPrefix() << L"Измерение " << static_cast<unsigned __int64>(i) << L" не имеет размера!";
      Fail(signature(), __LINE__, text.str(), true);
    }
  }
  // Built aside, so that a failure leaves the products as they were.
  std::vector<unsigned __int64> result(sizes.size() + 1, 1);
  for (size_t i = sizes.size(); i-- > 0;) {
    if (result[i + 1] > static_cast<unsigned __int64>(-1) / sizes[i]) {
      std::wostringstream text;
      text << ErrorPrefix() << L"Произведение размеров измерений превышает " << static_cast<unsigned __int64>(-1)
           << L"!";
      Fail(signature(), __LINE__, text.str(), true);
    }
    result[i] = result[i + 1] * sizes[i];
  }
  products.swap(result);
  return products[0];
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::SetDims(const std::vector<unsigned __int64>& sizes) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  if (&sizes != &vDims) vDims = sizes;
  return CalcSizes(vDims, vProducts);
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::ProductDimension(const unsigned __int64) const {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  if (vProducts.empty()) {
    Fail(Signature("unsigned __int64 __cdecl ", "::ProductDimension(const unsigned __int64) const"), __LINE__,
         ErrorPrefix() +
             L"Отсутствуют измерения, посчитанные убывающим итогом.\r\n"
             L"Вероятно, класс не инициализирован.",
         false);
  }
  return vProducts[0];
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::Size(const unsigned __int64 dimension) const {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  if (vDims.empty()) {
    Fail(Signature("unsigned __int64 __cdecl ", "::Size(const unsigned __int64) const"), __LINE__,
         ErrorPrefix() + L"Контейнер не инициализирован!", false);
  }
  return ProductDimension(dimension);
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::ReadIndexes(va_list& args, std::vector<unsigned __int64>& indexes) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  const unsigned __int64 count = vDims.size();
  va_list copy;
  va_copy(copy, args);
  Cursors::VaList cursor{copy};
  ReadList(cursor, indexes, count);
  va_end(copy);
  indexes.resize(count, 0);
  return indexes.size();
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::ReadIndexes(const std::vector<unsigned __int64>& list,
                                         std::vector<unsigned __int64>& indexes) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  const unsigned __int64 count = vDims.size();
  Cursors::Vector cursor{list, 0};
  ReadList(cursor, indexes, count);
  indexes.resize(count, 0);
  return indexes.size();
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::GetIndex(const std::vector<unsigned __int64>& indexes) const {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  if (indexes.size() != vDims.size()) {
    Fail(Signature("unsigned __int64 __cdecl ", (std::string("::GetIndex(const ") + Text::kVector + " &) const").c_str()),
         __LINE__, ErrorPrefix() + L"Количество индексов не равно количеству размеров базового массива!", false);
  }
  return DirectIndex(GetIndex(vDims, indexes), true);
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::GetIndex(const std::vector<unsigned __int64>& sizes,
                                      const std::vector<unsigned __int64>& indexes) const {
  const auto signature = [] {
    return Signature(
        "unsigned __int64 __cdecl ",
        (std::string("::GetIndex(const ") + Text::kVector + " &,const " + Text::kVector + " &) const").c_str());
  };
  if (indexes.size() != sizes.size()) {
    Fail(signature(), __LINE__, ErrorPrefix() + L"Количество индексов не сооттветствует количеству размеров!", false);
  }
  if (indexes.empty()) {
    Fail(signature(), __LINE__, ErrorPrefix() + L"Массив индексов пуст!", false);
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] == 0) {
      std::wostringstream text;
      text << ErrorPrefix() << L"Размер " << static_cast<unsigned __int64>(i)
           << L" равен нулю в массиве размеров измерений.";
      Fail(signature(), __LINE__, text.str(), true);
    }
  }
  std::vector<unsigned __int64> products;
  CalcSizes(sizes, products);
  unsigned __int64 flat = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (indexes[i] >= sizes[i]) {
      std::wostringstream text;
      text << ErrorPrefix() << L"В измерении с индексом " << static_cast<unsigned __int64>(i) << L"\n"
           << L"индекс " << indexes[i] << L"\n"
           << L"выходит за пределы размера " << sizes[i] << L".";
      Fail(signature(), __LINE__, text.str(), true);
    }
    flat += indexes[i] * products[i + 1];
  }
  return flat;
}

template <class T, unsigned N>
unsigned __int64 Base<T, N>::DirectIndex(const unsigned __int64 flat, const bool) const {
  unsigned __int64 count = Size();
  if (flat < count) {
    bool reverse;
    {
      Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
      reverse = bReverse;
    }
    count = Size();
    return reverse ? count - 1 - flat : flat;
  }
  const std::string signature =
      Signature("unsigned __int64 __cdecl ", "::DirectIndex(const unsigned __int64,const bool) const");
  std::wostringstream text;
  text << ErrorPrefix() << L"Недопустимое значение индекса: " << flat << L"." << L"\n"
       << L"Допустимый сквозной интервал индексов от 0 до " << (Size() - 1) << L".";
  const std::wstring report = Utils::Error::ReportW<bool>(Place(signature, __LINE__), text.str(), false);
  Utils::MessageBoxTimeoutW(report.c_str(), Utils::CodingStr::AnsiToUnicode(signature, CP_ACP).c_str(), 0x52040,
                            5000);
  throw report;
}

template <class T, unsigned N>
T* Base<T, N>::CellOf(int first, ...) {
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  std::vector<unsigned __int64> indexes;
  va_list args;
  va_start(args, first);
  ReadIndexes(args, indexes);
  va_end(args);
  return GetBasePointer(GetIndex(indexes));
}

template <class T, unsigned N>
T* Base<T, N>::GetBasePointer(const unsigned __int64 flat) {
  const char* tail = "::GetBasePointer(const unsigned __int64)";
  if (pData == nullptr) {
    Fail(PointerSignature(tail), __LINE__,
         ErrorPrefix() + L"Указатель на первую ячейку базового массива не инициализирован!", false);
  }
  if (vDims.empty()) {
    Fail(PointerSignature(tail), __LINE__,
         ErrorPrefix() + L"Массив с размерами по каждому измерению не инициализирован!", false);
  }
  if (vProducts.empty()) {
    Fail(PointerSignature(tail), __LINE__, ErrorPrefix() + L"Массив с произведениями измерений не инициализирован!",
         false);
  }
  const unsigned __int64 count = Size();
  if (count == 0) {
    Fail(PointerSignature(tail), __LINE__, ErrorPrefix() + L"Базовый массив пуст.", false);
  }
  if (flat >= count) {
    Fail(PointerSignature(tail), __LINE__, ErrorPrefix() + L"Выбран слишком большой индекс!", false);
  }
  return pData + flat;
}

template <class T, unsigned N>
template <class U>
unsigned __int64 Base<T, N>::Operations(const unsigned short operation, const int, void* source,
                                        const unsigned __int64 available, unsigned __int64 wanted,
                                        unsigned __int64 count, const unsigned __int64 position,
                                        const unsigned __int64, const unsigned __int64) {
  static_assert(std::is_same<U, T>::value, "Utils::Array::Base::Operations: the view's own element type");
  Utils::Sync::Lock<Utils::Sync::CriticalSection> lock(&cs);
  const auto signature = [] {
    return Signature("unsigned __int64 __cdecl ",
                     (std::string("::Operations<") + ElementName<T>::text +
                      ">(const unsigned short,const int,void *,const unsigned __int64,unsigned __int64,"
                      "unsigned __int64,const unsigned __int64,const unsigned __int64,const unsigned __int64)")
                         .c_str());
  };
  if (operation != OPERATION_COPY) {
    Fail(signature(), __LINE__, ErrorPrefix() + L"Выбрана несуществующая операция.", false);
  }
  // The count check: a zero wanted or available count fails there; otherwise the count is
  // the wanted one cut to what is available. Its where text is built only for a failure.
  unsigned __int64 copied = wanted < available ? wanted : available;
  if (wanted == 0 || available == 0) {
    copied = Utils::Checking::CountDirect<unsigned __int64, unsigned __int64, unsigned __int64>(
        Place(signature(), __LINE__), available, 0, wanted);
  }
  if (count - position < copied) copied = count - position;
  T* target = GetBasePointer(position);
  // Whatever count the caller read, no element past the view's end is written.
  const unsigned __int64 room = Size() - position;
  if (room < copied) copied = room;
  if (copied != 0) std::memmove(target, source, static_cast<size_t>(copied * sizeof(T)));
  return copied;
}

template <class T, unsigned N>
std::string Base<T, N>::Signature(const char* head, const char* tail) {
  return std::string(head) + "Utils::Array::Base<" + ElementName<T>::text + "," + std::to_string(N) + ">" + tail;
}

template <class T, unsigned N>
std::string Base<T, N>::PointerSignature(const char* tail) {
  return Signature((std::string(ElementName<T>::text) + " *__cdecl ").c_str(), tail);
}

template <class T, unsigned N>
std::wstring Base<T, N>::Place(const std::string& signature, const int line) {
  return Utils::CodingStr::AnsiToUnicode(signature, CP_ACP) + Utils::Error::Location(__FILE__, line);
}

template <class T, unsigned N>
void Base<T, N>::Fail(const std::string& signature, const int line, const std::wstring& message,
                      const bool toStdOut) const {
  const std::wstring report = Utils::Error::ReportW<bool>(Place(signature, line), message, false);
  if (toStdOut) Utils::Error::WriteStdOut(report);
  throw report;
}

// The 22 views are compiled once, in the library.
#define SCRIVO_ARRAY_EXTERN(T)           \
  extern template class Base<T, 2>;      \
  extern template class Base<T, 3>;      \
  extern template class Wrapper<T, 2>;   \
  extern template class Wrapper<T, 3>;
SCRIVO_ARRAY_EXTERN(bool)
SCRIVO_ARRAY_EXTERN(char)
SCRIVO_ARRAY_EXTERN(unsigned char)
SCRIVO_ARRAY_EXTERN(short)
SCRIVO_ARRAY_EXTERN(unsigned short)
SCRIVO_ARRAY_EXTERN(int)
SCRIVO_ARRAY_EXTERN(unsigned int)
SCRIVO_ARRAY_EXTERN(__int64)
SCRIVO_ARRAY_EXTERN(unsigned __int64)
SCRIVO_ARRAY_EXTERN(float)
SCRIVO_ARRAY_EXTERN(double)
#undef SCRIVO_ARRAY_EXTERN

}  // namespace Array
}  // namespace Utils
