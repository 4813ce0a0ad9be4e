#include "platform/windows/file_owner.h"

#include <aclapi.h>

#include <memory>
#include <vector>

#include "platform/windows/system_calls.h"

namespace velm {

namespace {

// The user of the process's token; empty when it cannot be asked.
std::vector<unsigned char> TokenUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  const bool known =
      size > 0 && GetTokenInformation(token, ::TokenUser, user.data(), size, &size) != 0;
  CloseHandle(token);
  if (!known) return {};
  return user;
}

}  // namespace

bool OwnedByThisUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (systemCalls.GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                  nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return true;
  }
  const std::unique_ptr<void, decltype(&LocalFree)> held(descriptor, LocalFree);
  if (owner == nullptr) return true;
  const std::vector<unsigned char> user = TokenUser();
  if (!user.empty() &&
      EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) {
    return true;
  }
  BOOL member = FALSE;
  return CheckTokenMembership(nullptr, owner, &member) && member;
}

}  // namespace velm
