#pragma once
// Reads a zip archive back with libzip, independently of the program's packer: every entry's name
// and bytes. Empty when the archive cannot be opened (the error text says why).

#include <map>
#include <string>

std::map<std::string, std::string> read_zip_entries(const std::string& path,
                                                    std::string* error = nullptr);
