#pragma once

#include <string>
#include <string_view>

// Outside text as a message shows it: a binary or garbled file, or a stray
// argument, can hold huge words and bytes that would break the line or drive
// the terminal. At most 40 characters, then "...", with every byte that is not
// printable ASCII written as \xNN.
std::string ShownInMessage(std::string_view text);
