#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/parts/current_folder_lock.h"
#include "platform/parts/file_identity.h"
#include "platform/parts/output_file.h"

namespace velm {

// The files of a real run, on the file system of the operating system velm
// was built for.
class SystemFiles final : public Files {
 public:
  // before_wait runs before the folder lock waits for another run, so that
  // what velm has written shows meanwhile.
  explicit SystemFiles(std::function<void()> before_wait = {});
  ~SystemFiles() override;
  SystemFiles(const SystemFiles&) = delete;
  SystemFiles& operator=(const SystemFiles&) = delete;

  FileLookup FindEntry(const std::string& name) override;
  void LookAhead(std::span<const std::string_view> names) override;
  std::optional<std::string> RealPath(const std::string& name) override;
  FileRead ReadFile(const std::string& name, const FilePieces& take) override;
  std::optional<OwnFileBytes> ReadOwnFile(const std::string& name,
                                          std::string_view first_bytes) override;
  std::unique_ptr<InputFile> OpenInputFile(const std::string& name) override;
  FileWrite CreateOutputFile(const std::string& name) override;
  FileWrite WriteOutput(std::string_view bytes) override;
  FileWrite CloseOutputFile() override;
  void RemoveOutputFile(const std::string& name) override;
  FileWrite WriteOutputAndRemove(const std::string& name, std::string_view bytes) override;
  FileWrite WriteFileAtomically(const std::string& name, std::string_view bytes,
                                LinkAtName link) override;
  std::string CurrentDirectory() override;
  FolderLockAnswer LockFolder(int wait_ms) override;

  // Velm or a command it ran may have created, renamed or removed files:
  // what the lookups kept from before no longer tells that a name is
  // missing.
  void FilesChanged();
  // Removes the output file, if this run created one: no way out of a run
  // leaves it behind.
  void DiscardOutput();

 private:
  // What each system keeps: the lookups' memory and the script's handle.
  struct State;
  std::unique_ptr<State> state_;
  std::function<void()> before_wait_;
  // The file opened last, also once it is closed, so the output file can
  // never be it.
  std::optional<FileIdentity> input_identity_;
  OutputFile output_;
  CurrentFolderLock folder_lock_;
};

}  // namespace velm
