#pragma once

// Parses the options and runs what they ask for. Ends the process with status
// 0 after the help text or a successful conversion, and 1 after an option
// error or a failed conversion; returns only when no option was given.
void RunConverter(int argc, char** argv);
