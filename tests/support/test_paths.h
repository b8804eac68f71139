#pragma once
// Where the tests write their pictures and scratch output: the build's tests folder. A function
// rather than the compile definition, so headers that many test files include do not carry the
// build's absolute path into every one of them (a second checkout would recompile them all).

const char* test_binary_dir();
