#include "ground/Proof.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "ground/Control.h"

bool ProofOn = false;

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Room for one literal in either encoding ("-2147483648 " or 5 bytes) and the
// end of a step ("0\n" or a 0 byte).
constexpr std::size_t kStepRoom = 16;

struct ProofFile {
  std::string path;
  int fd = -1;
  bool binary = false;
  bool failed = false;  // a write failed: reported, nothing more is written
  std::unique_ptr<char[]> buffer;
  std::size_t used = 0;
};

ProofFile proof;

void ReportFailure(const char* what, int error) {
  if (proof.failed) return;
  proof.failed = true;
  std::cout.flush();
  std::cerr << "Error: " << what << " the proof file " << proof.path << ": " << std::strerror(error)
            << "; the proof is incomplete\n";
  std::cerr.flush();
  WriteRecord(std::string("proof status=incomplete text=") + what + " " + proof.path + ": " + std::strerror(error));
}

void WriteOut() {
  const char* data = proof.buffer.get();
  std::size_t left = proof.used;
  proof.used = 0;
  while (left > 0 && !proof.failed) {
    const ssize_t n = ::write(proof.fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ReportFailure("writing", errno);
      return;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

inline void MakeRoom() {
  if (proof.used + kStepRoom > kBufferSize) WriteOut();
}

inline void PutByte(char c) { proof.buffer[proof.used++] = c; }

void PutLiteral(int lit) {
  MakeRoom();
  if (proof.binary) {
    const unsigned magnitude = lit < 0 ? 0U - static_cast<unsigned>(lit) : static_cast<unsigned>(lit);
    unsigned long long code = 2ULL * magnitude + (lit < 0 ? 1 : 0);
    while (code > 127) {
      PutByte(static_cast<char>(0x80 | (code & 0x7f)));
      code >>= 7;
    }
    PutByte(static_cast<char>(code));
    return;
  }
  char digits[12];
  int n = 0;
  unsigned magnitude = lit < 0 ? 0U - static_cast<unsigned>(lit) : static_cast<unsigned>(lit);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (lit < 0) PutByte('-');
  while (n > 0) PutByte(digits[--n]);
  PutByte(' ');
}

void PutStep(bool deletion, const int* begin, const int* end) {
  if (proof.failed) return;
  MakeRoom();
  if (proof.binary) {
    PutByte(deletion ? 'd' : 'a');
  } else if (deletion) {
    PutByte('d');
    PutByte(' ');
  }
  for (const int* p = begin; p != end; ++p) PutLiteral(*p);
  MakeRoom();
  if (proof.binary) {
    PutByte('\0');
  } else {
    PutByte('0');
    PutByte('\n');
  }
}

}  // namespace

bool OpenProof(const std::string& path, bool binary, std::string& error) {
  CloseProof();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  proof.path = path;
  proof.fd = fd;
  proof.binary = binary;
  proof.failed = false;
  proof.used = 0;
  if (!proof.buffer) proof.buffer.reset(new char[kBufferSize]);
  ProofOn = true;
  return true;
}

void ProofAdd(const int* begin, const int* end) { PutStep(false, begin, end); }

void ProofDelete(const int* begin, const int* end) { PutStep(true, begin, end); }

void ProofEmptyClause() { PutStep(false, nullptr, nullptr); }

void CloseProof() {
  if (!ProofOn) return;
  ProofOn = false;
  WriteOut();
  if (::close(proof.fd) != 0) ReportFailure("closing", errno);
  proof.fd = -1;
}
