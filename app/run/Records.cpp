#include "run/Records.h"

#include <sstream>

namespace draxen_run {

std::string Record::Get(const std::string& key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return "";
}

Record ParseRecord(const std::string& line) {
  Record record;
  std::string head = line;
  const std::size_t textAt = line.find(" text=");
  if (textAt != std::string::npos) {
    record.text = line.substr(textAt + 6);
    head = line.substr(0, textAt);
  }
  std::istringstream in(head);
  in >> record.kind;
  std::string field;
  while (in >> field) {
    const std::size_t eq = field.find('=');
    if (eq == std::string::npos) continue;
    record.fields.emplace_back(field.substr(0, eq), field.substr(eq + 1));
  }
  return record;
}

bool ReadSolution(const std::string& line, int numVars, Assignment& values) {
  const std::string kind = "solution";
  if (line.compare(0, kind.size(), kind) != 0) return false;
  values.assign(static_cast<std::size_t>(numVars) + 1, 0);
  std::size_t p = kind.size();
  for (int v = 1; v <= numVars; ++v) {
    if (p >= line.size() || line[p] != ' ') return false;
    ++p;
    const bool negative = p < line.size() && line[p] == '-';
    if (negative) ++p;
    const std::size_t start = p;
    long long read = 0;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9' && read <= numVars) read = read * 10 + (line[p++] - '0');
    if (p == start || read != v) return false;
    values[static_cast<std::size_t>(v)] = negative ? -1 : 1;
  }
  return p == line.size();
}

}  // namespace draxen_run
