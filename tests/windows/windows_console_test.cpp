// The parts of the Windows console and process code that need no console:
// key events, cell attributes and command lines.

#include <gtest/gtest.h>
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/windows/argument_quoting.h"
#include "platform/windows/console_attribute.h"
#include "platform/windows/key_poll.h"

namespace velm {
namespace {

TEST(KeyOfEvent, EscapeByItsCodeOtherKeysByCharacterOrAsNegative) {
  const struct {
    WORD virtual_key;
    wchar_t character;
    int key;  // < 0: any negative value
  } cases[] = {
      {VK_ESCAPE, 0, 27},  // as Wine delivers it
      {VK_ESCAPE, 27, 27}, {'A', L'a', 'a'}, {VK_RETURN, L'\r', '\r'},
      {VK_UP, 0, -1},      {VK_F1, 0, -1},   {VK_SHIFT, 0, 0},
      {VK_CONTROL, 0, 0},  {VK_MENU, 0, 0},  {VK_CAPITAL, 0, 0},
  };
  for (const auto& c : cases) {
    const int key = KeyOfEvent(c.virtual_key, c.character);
    if (c.key < 0) {
      EXPECT_LT(key, 0) << "virtual key " << c.virtual_key;
    } else {
      EXPECT_EQ(key, c.key) << "virtual key " << c.virtual_key;
    }
  }
}

TEST(KeyPoll, ReadsNothingWhenInputIsNotAConsole) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(write, "\x1b", 1, &written, nullptr));

  EXPECT_EQ(PollConsoleKey(read), 0);
  char left = 0;
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(read, &left, 1, &got, nullptr) && got == 1) << "the byte was taken";
  CloseHandle(read);
  CloseHandle(write);
}

TEST(ConsoleAttribute, ShowsPcAttributesWithTheConsolesOwnColoursForNormalText) {
  constexpr std::uint16_t kOwn = 0x1E;  // yellow on blue, as a user set it
  const struct {
    int attribute;
    bool colour;
    std::uint16_t shown;
  } cases[] = {
      {7, true, kOwn},
      {15, true, 0x0F},
      {112, true, 0x70},
      {0x8F, true, 0x0F},  // blinking is no bright background
      {7, false, kOwn},
      {15, false, kOwn | FOREGROUND_INTENSITY},
      {112, false, kOwn | COMMON_LVB_REVERSE_VIDEO},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConsoleAttribute(c.attribute, kOwn, c.colour), c.shown)
        << c.attribute << (c.colour ? " in colour" : " without colour");
  }
}

// The C runtime, and CommandLineToArgvW like it, split the line back into
// the same arguments.
TEST(CommandLineOf, SplitsBackIntoTheSameArguments) {
  const std::vector<std::wstring> arguments = {
      L"gcc",         L"plain.o",      L"with blank.o",    L"",
      L"tab\there",   L"quote\"in",    L"trailing\\",      L"dir with\\",
      L"back\\\\\"q", L"C:\\lib\\x.a", L"-Wl,-Map=a b.map"};

  const std::wstring line = CommandLineOf(arguments);

  int count = 0;
  wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(split, nullptr);
  const std::vector<std::wstring> back(split, split + count);
  LocalFree(split);
  EXPECT_EQ(back, arguments);
}

}  // namespace
}  // namespace velm
