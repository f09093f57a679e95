/*
 * Instantiates Base and Wrapper at two and three dimensions for each of the eleven element types,
 * the set the header declares extern, so their code is compiled here once.
 */
#include "utils/Utils.Array.Base.h"

namespace Utils {
namespace Array {

#define SCRIVO_ARRAY_INSTANCE(T)  \
  template class Base<T, 2>;      \
  template class Base<T, 3>;      \
  template class Wrapper<T, 2>;   \
  template class Wrapper<T, 3>;
SCRIVO_ARRAY_INSTANCE(bool)
SCRIVO_ARRAY_INSTANCE(char)
SCRIVO_ARRAY_INSTANCE(unsigned char)
SCRIVO_ARRAY_INSTANCE(short)
SCRIVO_ARRAY_INSTANCE(unsigned short)
SCRIVO_ARRAY_INSTANCE(int)
SCRIVO_ARRAY_INSTANCE(unsigned int)
SCRIVO_ARRAY_INSTANCE(__int64)
SCRIVO_ARRAY_INSTANCE(unsigned __int64)
SCRIVO_ARRAY_INSTANCE(float)
SCRIVO_ARRAY_INSTANCE(double)
#undef SCRIVO_ARRAY_INSTANCE

}  // namespace Array
}  // namespace Utils
