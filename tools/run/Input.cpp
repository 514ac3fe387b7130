/*
 * Loads a whole problem text into memory, from standard input for "-" or else from a file read as
 * raw bytes; a file that cannot be opened gives false and a message.
 */
#include "run/Input.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace draxen_run {

bool ReadInput(const std::string& path, InputText& input, std::string& error) {
  std::ostringstream text;
  if (path == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "cannot open " + path + ": " + std::strerror(errno);
      return false;
    }
    text << in.rdbuf();
  }
  input.text = text.str();
  input.compression.clear();
  return true;
}

}  // namespace draxen_run
