#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velm {

// Whether the program is a batch file (.cmd or .bat, in any letter case),
// which only cmd.exe runs.
bool IsBatchFile(const std::string& program);

// cmd.exe running a batch file with arguments that reach it as they are:
//   "INTERPRETER" /d /v:off /s /c ""BATCH" ARGUMENT..."
// without the AutoRun command, with no delayed expansion of "!", and with
// what stands between the outer quotes taken as the command. An argument
// that is empty or holds anything but letters, digits and #$*+-./:?@\_
// stands in double quotes, where cmd.exe acts on no blank and none of
// & | < > ^ ( ) , ; =, with the backslashes before its closing quote
// doubled for the C runtime of the program the batch file runs. Inside
// quotes too, cmd.exe would expand "%NAME%", a double quote would end the
// quoting and a line end the command: an argument or a batch file name
// that holds one of these is refused, and refusal says why.
struct BatchCall {
  std::wstring command;       // what cmd.exe reads behind /c
  std::wstring command_line;  // the whole, for CreateProcessW
  std::optional<std::string> refusal;
};
BatchCall CallBatchFile(const std::wstring& interpreter, const std::string& batch,
                        const std::vector<std::string>& arguments);

}  // namespace velm
