#pragma once

#include <string>

class TestPostgresServer;

// A new, empty database on the test program's own PostgreSQL server, which is started the
// first time one is asked for and stopped when the program ends. Returns its connection
// string for the server's superuser; throws std::runtime_error when the server does not start.
std::string NewServerDatabase();

// The server NewServerDatabase's databases are on (started when it is not yet).
TestPostgresServer& SharedTestServer();
