#include "utils/Utils.FileDacl.h"

#include <aclapi.h>

#include <cstring>

#include "utils/Utils.FileHdd.h"

namespace Utils {

namespace {

// Takes FILE_EXECUTE out of every entry that allows it.
void DropExecute(PACL dacl) {
  GENERIC_MAPPING file = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    ACCESS_MASK& mask = static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask;
    MapGenericMask(&mask, &file);
    mask &= ~FILE_EXECUTE;
  }
}

// Under Wine: whether the file open on `handle` has the DACL `dacl` (execution left out of both).
bool HasDacl(HANDLE handle, const ACL* dacl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL own = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &own, nullptr, &sd) !=
      ERROR_SUCCESS)
    return false;
  bool same = false;
  if (own) {
    DropExecute(own);
    same = own->AclSize == dacl->AclSize && own->AceCount == dacl->AceCount &&
           std::memcmp(own + 1, dacl + 1, dacl->AclSize - sizeof(ACL)) == 0;
  }
  LocalFree(sd);
  return same;
}

// Under Wine: the read and write bits of a Unix mode that an entry's rights give.
int ModeBits(ACCESS_MASK mask) {
  return (mask & FILE_READ_DATA ? 4 : 0) | (mask & (FILE_WRITE_DATA | FILE_APPEND_DATA) ? 2 : 0);
}

// Under Wine: whether the DACL gives the user this process runs as (the owner of the files it makes)
// no read or write bit that it does not give everyone.
bool OwnerWithinEveryone(const ACL* dacl) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  alignas(TOKEN_USER) char user[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
  DWORD n = 0;
  const bool got = GetTokenInformation(token, TokenUser, user, sizeof(user), &n);
  CloseHandle(token);
  char everyone[SECURITY_MAX_SID_SIZE];
  n = sizeof(everyone);
  if (!got || !CreateWellKnownSid(WinWorldSid, nullptr, everyone, &n)) return false;
  int owner = 0, others = 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(const_cast<ACL*>(dacl), i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE)
      continue;
    const ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if (EqualSid(sid, everyone)) others |= ModeBits(allowed->Mask);
    if (EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user)->User.Sid)) owner |= ModeBits(allowed->Mask);
  }
  return (owner & ~others) == 0;
}

}  // namespace

DWORD FileDacl::Read(HANDLE file) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  const DWORD read =
      GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd);
  if (read != ERROR_SUCCESS)
    return read == ERROR_NOT_SUPPORTED || read == ERROR_INVALID_FUNCTION ? ERROR_SUCCESS : read;
  sd_.reset(sd);
  dacl_ = dacl;
  // Under Wine a file's DACL is its Unix mode (the group's bits left out): the DACL of a mode allows
  // FILE_EXECUTE wherever it allows reading, and an entry that allows FILE_EXECUTE gives an execute
  // bit. Without it the new file gets the old one's read and write bits and no execute bit.
  wine_ = dacl_ && FileHdd::UnderWine();
  if (wine_) {
    DropExecute(dacl_);
    giveAgain_ = OwnerWithinEveryone(dacl_);
  }
  return ERROR_SUCCESS;
}

SECURITY_ATTRIBUTES* FileDacl::AtCreation() {
  if (!wine_) return nullptr;
  attributes_ = {sizeof(attributes_), sd_.get(), FALSE};
  return &attributes_;
}

bool FileDacl::GiveTo(HANDLE to) const {
  if (!dacl_) return true;
  // Wine gives the group the owner's bits and everyone's of a DACL it is handed; a DACL given at
  // creation passes through the umask too, and what the umask took stays taken. Only where the owner
  // has no bit that others lack (the group gets the others' bits) are the rights of the owner and of
  // others that the umask took given again.
  if (wine_ && (!giveAgain_ || HasDacl(to, dacl_))) return true;
  // The DACL as the file has it, inherited entries included: the folder they come from is the same.
  // SetSecurityInfo would work them out anew, and Wine's adds the folder's to a protected DACL.
  return SetKernelObjectSecurity(to, DACL_SECURITY_INFORMATION | FileHdd::DaclProtection(sd_.get()), sd_.get());
}

}  // namespace Utils
