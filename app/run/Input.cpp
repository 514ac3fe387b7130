/*
 * Hands the path and the text field straight to ReadWholeInput.
 */
#include "run/Input.h"

#include "ground/InputSource.h"

namespace draxen_run {

bool ReadInput(const std::string& path, InputText& input, std::string& error) {
  return ReadWholeInput(path, input.text, error);
}

}  // namespace draxen_run
