#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/stop.h"
#include "platform/files.h"
#include "script/input_window.h"

namespace velm {

// Reads the lines of the script's source file, from its first byte on,
// strictly forward. Lines end with CR LF (a carriage return takes the byte
// after it along), a line feed alone, or, in a piece of 128 bytes that
// holds neither, a Ctrl-Z; lines of any length arrive whole.
class ScriptReader {
 public:
  // script_file names the file in messages; comment_mark begins every
  // script line.
  ScriptReader(Files& files, std::string script_file, char comment_mark);

  // Opens the file; one that cannot be opened, or is not a regular file,
  // stops the run.
  MaybeStop Open();
  // The next line of the file, whole, without its line end.
  OrStop<std::string> ReadPhysicalLine();
  // Reads the next line as ReadPhysicalLine does and tells whether it holds
  // key, with the letter case of a to z ignored. The line is searched, not
  // kept, so a line of any length costs no memory.
  OrStop<bool> SearchPhysicalLine(std::string_view key);
  // Reads lines as SearchPhysicalLine does until one holds key or meets the
  // end of the file, and tells whether that last line holds key. Lines of
  // program text are passed over in bulk where their bytes allow.
  OrStop<bool> FindLineHolding(std::string_view key);
  // The content of the next script line: what stands between its comment
  // mark and the next one, without blanks at either end. Lines of blanks
  // are passed over; a line that does not begin with the comment mark, or
  // the end of the file, stops the run with the line's number.
  OrStop<std::string> ReadScriptLine();

  // Whether the last line read met the end of the file.
  bool AtEndOfFile() const { return at_end_of_file_; }
  // Lines read so far, the one that met the end of the file included.
  int LineNumber() const { return line_number_; }

 private:
  enum class PieceEnd { kEndOfFile, kLineEnd, kContinued };
  // One piece of a line: a view into the input that holds until the next
  // piece is taken.
  struct Piece {
    std::string_view text;
    PieceEnd end;
  };

  OrStop<Piece> NextPiece();
  // ReadPhysicalLine into line, in place of what it held.
  MaybeStop ReadPhysicalLineInto(std::string& line);
  void EndPhysicalLine(PieceEnd last_piece_end);
  Stop Unreadable() const;

  Files& files_;
  // Open from Open on, closed with the reader.
  std::unique_ptr<InputFile> input_file_;
  std::string script_file_;
  char comment_mark_;
  InputWindow input_;
  // The physical line ReadScriptLine reads, kept for the next.
  std::string physical_line_;
  int line_number_ = 0;
  bool at_end_of_file_ = false;
};

}  // namespace velm
