/*
 * Builds the cmd.exe command line that runs a batch file, or a refusal when some text cannot pass
 * through unchanged. CallBatchFile checks the batch name first, then each argument just before
 * appending it bare or quoted. The text is put together in UTF-8 and widened once at the end.
 */
#include "platform/windows/batch_call.h"

#include <string_view>
#include <utility>

#include "base/ascii.h"
#include "platform/windows/wide_text.h"

namespace velm {

namespace {

bool StandsBare(const std::string& argument) {
  if (argument.empty()) return false;
  constexpr std::string_view kPlain = "#$*+-./:?@\\_";
  for (const char c : argument) {
    const bool alphanumeric = IsAsciiLetter(c) || (c >= '0' && c <= '9');
    if (!alphanumeric && kPlain.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// What cmd.exe would act on even inside double quotes; none when nothing.
std::optional<std::string> Unquotable(const std::string& text) {
  if (text.find('%') != std::string::npos) return "%";
  if (text.find('"') != std::string::npos) return "\"";
  if (text.find_first_of("\r\n") != std::string::npos) return "a line end";
  if (text.find('\0') != std::string::npos) return "a NUL byte";
  return std::nullopt;
}

void AppendQuoted(std::string& command, const std::string& argument) {
  command += '"';
  command += argument;
  std::size_t backslashes = 0;
  // The size test comes first, as the index would wrap once every character is counted or when the
  // argument is empty.
  while (backslashes < argument.size() && argument[argument.size() - 1 - backslashes] == '\\') {
    ++backslashes;
  }
  command.append(backslashes, '\\');
  command += '"';
}

}  // namespace

bool IsBatchFile(const std::string& program) {
  constexpr std::size_t kExtension = 4;
  // A bare ".cmd" with nothing before the extension does not count.
  if (program.size() <= kExtension) return false;
  const std::string_view extension = std::string_view(program).substr(program.size() - kExtension);
  return EqualsIgnoringCase(extension, ".cmd") || EqualsIgnoringCase(extension, ".bat");
}

BatchCall CallBatchFile(const std::wstring& interpreter, const std::string& batch,
                        const std::vector<std::string>& arguments) {
  BatchCall call;
  if (const std::optional<std::string> held = Unquotable(batch)) {
    // A refusal returns with command and command_line still empty, so callers must look at refusal
    // first.
    call.refusal =
        "cmd.exe would change the name of the batch file " + batch + ": it holds " + *held;
    return call;
  }
  // The first quote opens the outer pair, closed after the last argument: b.cmd with x and "a b"
  // gives ""b.cmd" x "a b"".
  std::string command = "\"\"" + batch + "\"";
  for (const std::string& argument : arguments) {
    if (const std::optional<std::string> held = Unquotable(argument)) {
      std::string refusal = "cmd.exe would change the argument " + argument;
      refusal += " on its way to the batch file " + batch;
      refusal += ": it holds " + *held;
      call.refusal = std::move(refusal);
      return call;
    }
    command += ' ';
    if (StandsBare(argument)) {
      command += argument;
    } else {
      AppendQuoted(command, argument);
    }
  }
  command += '"';
  call.command = WideFromUtf8(command);
  // With /s cmd.exe strips just the outer pair, which leaves the quotes around the batch name and
  // the arguments in place.
  call.command_line = L"\"" + interpreter + L"\" /d /v:off /s /c " + call.command;
  return call;
}

}  // namespace velm
