/*
 * Builds a file's identity from its stat result.
 */
#pragma once

#include <sys/stat.h>

#include "platform/parts/file_identity.h"

namespace velm {

inline FileIdentity IdentityOf(const struct stat& status) {
  // Inode numbers repeat across devices, so both are needed.
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace velm
