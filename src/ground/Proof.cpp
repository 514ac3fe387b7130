/*
 * Steps are encoded into one buffer, whose bytes reach the file when room runs short or the proof
 * closes. Open has to succeed before any step, since it allocates the buffer that PutByte fills
 * unchecked. After a failed write, later steps return at once, so the file may end in the middle
 * of a step.
 */
#include "ground/Proof.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "ground/Control.h"

ProofWriter TheProof;
bool ProofOn = false;

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Room for one literal in either encoding ("-2147483648 " or 5 bytes) and the
// end of a step ("0\n" or a 0 byte).
constexpr std::size_t kStepRoom = 16;

}  // namespace

void ProofWriter::ReportFailure(const char* what, int error) {
  if (failed_) return;
  failed_ = true;
  std::cout.flush();
  std::cerr << "Error: " << what << " the proof file " << path_ << ": " << std::strerror(error)
            << "; the proof is incomplete\n";
  std::cerr.flush();
  WriteRecord(std::string("proof status=incomplete text=") + what + " " + path_ + ": " + std::strerror(error));
}

void ProofWriter::WriteOut() {
  const char* data = buffer_.get();
  std::size_t left = used_;
  // Emptied before writing, so that after a failure the step in progress can go on filling the
  // buffer without running past its end.
  used_ = 0;
  while (left > 0 && !failed_) {
    // A write may take only part of the bytes, so the loop advances by n and tries again with the
    // rest.
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ReportFailure("writing", errno);
      return;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void ProofWriter::MakeRoom() {
  if (used_ + kStepRoom > kBufferSize) WriteOut();
}

void ProofWriter::PutLiteral(int lit) {
  MakeRoom();
  if (binary_) {
    // Negating as unsigned is defined even for -2147483648, where -lit would overflow.
    const unsigned magnitude = lit < 0 ? 0U - static_cast<unsigned>(lit) : static_cast<unsigned>(lit);
    // For lit = -100 the code is 201: the loop writes 0xC9 (low 7 bits 73, high bit set), and the
    // remaining 1 ends the number as 0x01.
    unsigned long long code = 2ULL * magnitude + (lit < 0 ? 1 : 0);
    while (code > 127) {
      PutByte(static_cast<char>(0x80 | (code & 0x7f)));
      code >>= 7;
    }
    PutByte(static_cast<char>(code));
    return;
  }
  char digits[12];
  // Digits come out lowest first and are written back in reverse.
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

void ProofWriter::PutStep(bool deletion, const int* begin, const int* end) {
  if (failed_) return;
  MakeRoom();
  if (binary_) {
    PutByte(deletion ? 'd' : 'a');
  } else if (deletion) {
    PutByte('d');
    PutByte(' ');
  }
  for (const int* p = begin; p != end; ++p) PutLiteral(*p);
  MakeRoom();
  if (binary_) {
    PutByte('\0');
  } else {
    PutByte('0');
    PutByte('\n');
  }
}

bool ProofWriter::Open(const std::string& path, bool binary, std::string& error) {
  Close();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  path_ = path;
  fd_ = fd;
  binary_ = binary;
  failed_ = false;
  used_ = 0;
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  return true;
}

void ProofWriter::Close() {
  if (fd_ < 0) return;
  WriteOut();
  // Closing can still report an error from earlier writes. The descriptor is forgotten either way,
  // so it is not closed twice.
  if (::close(fd_) != 0) ReportFailure("closing", errno);
  fd_ = -1;
}

bool OpenProof(const std::string& path, bool binary, std::string& error) {
  // Cleared first because Open closes the earlier proof even when the new file cannot be opened.
  ProofOn = false;
  const bool opened = TheProof.Open(path, binary, error);
  ProofOn = opened;
  return opened;
}

void ProofAdd(const int* begin, const int* end) { TheProof.Add(begin, end); }

void ProofDelete(const int* begin, const int* end) { TheProof.Delete(begin, end); }

void ProofEmptyClause() { TheProof.EmptyClause(); }

void CloseProof() {
  ProofOn = false;
  TheProof.Close();
}
