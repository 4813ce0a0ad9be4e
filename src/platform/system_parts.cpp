/*
 * Wires the parts through callbacks that hold this, hence no copying.
 */
#include "platform/system_parts.h"

namespace velm {

SystemParts::SystemParts()
    : files([this] { console.Flush(); }),
      commands(CommandHooks{[this] { console.Flush(); }, [this] { files.FilesChanged(); }}) {}

}  // namespace velm
