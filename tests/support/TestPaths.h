// Where the tests find the project's files and their build tree. Every test program is compiled
// with this header included first; the paths themselves are compiled once, into a small library,
// so that a test program compiles alike in every checkout. (Global names: a namespace declared
// here, before each test's own code, would change what that code's names refer to.)
#pragma once

const char* orvidTestSourceDir();
const char* orvidTestBinaryDir();

#define ORVID_SOURCE_DIR (::orvidTestSourceDir())
#define ORVID_BINARY_DIR (::orvidTestBinaryDir())
