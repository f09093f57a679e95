#pragma once
// The terminal's string records and the copies between them and string vectors.

#include <cstddef>
#include <string>
#include <vector>

namespace MT {

#pragma pack(push, 1)
// A terminal string: buffer length in characters (NUL included), then the buffer.
struct _MQLSTRA {
  int nSize;
  char* pBuffer;
};
struct _MQLSTRW {
  int nSize;
  wchar_t* pBuffer;
};
#pragma pack(pop)

static_assert(sizeof(_MQLSTRA) == 12, "_MQLSTRA must be 12 bytes");
static_assert(sizeof(_MQLSTRW) == 12, "_MQLSTRW must be 12 bytes");
static_assert(offsetof(_MQLSTRA, nSize) == 0 && offsetof(_MQLSTRA, pBuffer) == 4,
              "_MQLSTRA layout");
static_assert(offsetof(_MQLSTRW, nSize) == 0 && offsetof(_MQLSTRW, pBuffer) == 4,
              "_MQLSTRW layout");

typedef std::vector<std::wstring> Strings1;
typedef std::vector<Strings1> Strings2;
typedef std::vector<Strings2> Strings3;

// Records to vectors: every position gets the text of the record at the same flat
// index (an ANSI text converted from the ANSI code page); nSize is not read and a
// record without a buffer gives an empty item. Return n, d1*d2 or d1*d2*d3.
unsigned __int64 MQLArrayToVectorA(Strings1& items, const _MQLSTRA* records,
                                   const unsigned __int64 n);
unsigned __int64 MQLArrayToVectorW(Strings1& items, const _MQLSTRW* records,
                                   const unsigned __int64 n);
unsigned __int64 MQLArrayToVector2A(Strings2& rows, const _MQLSTRA* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2);
unsigned __int64 MQLArrayToVector2W(Strings2& rows, const _MQLSTRW* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2);
unsigned __int64 MQLArrayToVector3A(Strings3& planes, const _MQLSTRA* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2,
                                    const unsigned __int64 d3);
unsigned __int64 MQLArrayToVector3W(Strings3& planes, const _MQLSTRW* records,
                                    const unsigned __int64 d1, const unsigned __int64 d2,
                                    const unsigned __int64 d3);

// Vectors to records, packed: the items of the first min(d1, rows) rows, of each row
// its first min(d2, items) items, go to consecutive records from the first. Each
// record receives its item cut to nSize - 1 characters and terminated; a record with
// nSize below 1 or without a buffer receives nothing. Return the records used. One size
// n is a count: any n fills min(n, items) records.
unsigned __int64 VectorToMQLArrayA(_MQLSTRA* records, const unsigned __int64 n,
                                   const Strings1& items);
unsigned __int64 VectorToMQLArrayW(_MQLSTRW* records, const unsigned __int64 n,
                                   const Strings1& items);
unsigned __int64 Vector2ToMQLArrayA(_MQLSTRA* records, const unsigned __int64 d1,
                                    const unsigned __int64 d2, const Strings2& rows);
unsigned __int64 Vector2ToMQLArrayW(_MQLSTRW* records, const unsigned __int64 d1,
                                    const unsigned __int64 d2, const Strings2& rows);
unsigned __int64 Vector3ToMQLArrayA(_MQLSTRA* records, const unsigned __int64 d1,
                                    const unsigned __int64 d2, const unsigned __int64 d3,
                                    const Strings3& planes);
unsigned __int64 Vector3ToMQLArrayW(_MQLSTRW* records, const unsigned __int64 d1,
                                    const unsigned __int64 d2, const unsigned __int64 d3,
                                    const Strings3& planes);

}  // namespace MT
