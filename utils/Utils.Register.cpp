#include "utils/Utils.Register.h"

namespace Utils {

// The key class of the local machine's root, built once here.
template class Register<RegRoot::LocalMachine>;
template const unsigned long& Register<RegRoot::LocalMachine>::_GetInt<unsigned long>(unsigned __int64);

}  // namespace Utils
