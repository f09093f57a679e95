#pragma once
// Calls of the DLL's exports by name, from a test program that plays the terminal
// (support/Terminal.h), typed by the caller:
//
//   const int n = TestSupport::Dll<int (*)(const wchar_t*)>("ScrivoGetKeyIntW")(L"Count");
//   TestSupport::CallShape<unsigned long long>("ScrivoGetKeyIntArray2W", L"k", array, {2, 3});
#include <string>
#include <vector>

#include "support/Terminal.h"

namespace TestSupport {

template <class F>
F Dll(const std::string& name) {
  return Library::Export<F>(name.c_str());
}

// The export `name` with the key, the value or the caller's memory, the sizes (none to three, each
// a const unsigned __int64) and the arguments after them, returning R.
template <class R, class C, class P, class... More>
R CallShape(const std::string& name, const C* key, P memory, const std::vector<unsigned long long>& d, More... more) {
  using U = const unsigned long long;
  switch (d.size()) {
    case 0:
      return Dll<R (*)(const C*, P, const More...)>(name)(key, memory, more...);
    case 1:
      return Dll<R (*)(const C*, P, U, const More...)>(name)(key, memory, d[0], more...);
    case 2:
      return Dll<R (*)(const C*, P, U, U, const More...)>(name)(key, memory, d[0], d[1], more...);
    default:
      return Dll<R (*)(const C*, P, U, U, U, const More...)>(name)(key, memory, d[0], d[1], d[2], more...);
  }
}

}  // namespace TestSupport
