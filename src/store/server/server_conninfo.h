#pragma once

#include <string>

// Why a connection string for the server store cannot be used, or an empty text when it can.
// A string that holds a password (as a `password` key or in a URI's user part) is refused,
// since it would stand in the clear in config.ini or on a command line; the reason names the
// places libpq reads a password and settings from instead. A string that does not parse is
// refused as not valid. The reason never repeats the string or any part of it.
std::string ServerConnectionStringFault(const std::string& connectionString);
