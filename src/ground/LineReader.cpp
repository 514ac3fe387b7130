/*
 * Hands out lines from a buffer that Fill reloads as a whole once its bytes are used up. Both
 * forms of Next end in Rest, which returns a view into the buffer when the line lies within one
 * load, and a view of carry_ when it spans several. Either storage is reused by later calls. The
 * free functions at the end cut a line into tokens and turn tokens into integers.
 */
#include "ground/LineReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ground/Fatal.h"

// The capacity is at least 1 even when 0 bytes remain, so Read is never asked for zero bytes.
// kUnknownSize is the largest size_t, so it yields kBufferSize.
LineReader::LineReader(InputSource& in, std::string name)
    : in_(in),
      name_(std::move(name)),
      capacity_(std::max<std::size_t>(1, std::min(kBufferSize, in.Remaining()))),
      buffer_(new char[capacity_]) {}

// Call only when pos_ has reached end_, since the old bytes are overwritten. Once the end is met,
// eof_ keeps later calls from reading again.
bool LineReader::Fill() {
  if (eof_) return false;
  end_ = in_.Read(buffer_.get(), capacity_);
  pos_ = 0;
  if (end_ == 0) {
    if (!in_.Failure().empty()) InputUndecodable(name_, in_.Failure());
    eof_ = true;
    return false;
  }
  return true;
}

bool LineReader::Next(std::string_view& line) { return Rest(line); }

bool LineReader::Next(std::string_view& line, SkipRule skip) {
  for (;;) {
    // The leading blanks: counted, never held.  A line of blanks alone is
    // passed over.
    std::size_t blanks = 0;
    bool started = false;  // some character of the line has been read
    for (;;) {
      if (pos_ >= end_ && !Fill()) {
        // A last line of blanks without a newline still counts.
        if (started) ++lineNumber_;
        return false;
      }
      const char* b = buffer_.get();
      while (pos_ < end_ && b[pos_] != '\n' && IsBlank(b[pos_])) {
        ++pos_;
        ++blanks;
        started = true;
      }
      // The blanks may go on in the next load, so their count is kept.
      if (pos_ == end_) continue;
      if (b[pos_] != '\n') break;
      ++pos_;
      ++lineNumber_;
      blanks = 0;
      started = false;
    }
    // The first character is not consumed, so Rest starts the kept line with it.
    if (!skip(buffer_[pos_], blanks)) return Rest(line);
    // A skipped line: its bytes go by up to its newline.
    for (;;) {
      if (pos_ >= end_ && !Fill()) {
        ++lineNumber_;
        return false;
      }
      const char* start = buffer_.get() + pos_;
      const void* nl = std::memchr(start, '\n', end_ - pos_);
      if (nl != nullptr) {
        pos_ += static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1;
        ++lineNumber_;
        break;
      }
      pos_ = end_;
    }
  }
}

bool LineReader::Rest(std::string_view& line) {
  carry_.clear();
  for (;;) {
    if (pos_ >= end_ && !Fill()) {
      // An empty carry_ means nothing followed the last newline; otherwise the input ended in a
      // line without one.
      if (carry_.empty()) return false;
      ++lineNumber_;
      line = carry_;
      return true;
    }
    const char* start = buffer_.get() + pos_;
    const void* nl = std::memchr(start, '\n', end_ - pos_);
    if (nl != nullptr) {
      std::size_t len = static_cast<const char*>(nl) - start;
      pos_ += len + 1;
      ++lineNumber_;
      if (carry_.empty()) {
        line = std::string_view(start, len);
      } else {
        carry_.append(start, len);
        line = carry_;
      }
      return true;
    }
    // Saved before Fill overwrites it: "ab" ending one load and "c" with a newline starting the
    // next give "abc".
    carry_.append(start, end_ - pos_);
    pos_ = end_;
  }
}

std::string_view NextToken(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  std::size_t start = pos;
  while (pos < text.size() && !IsBlank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

bool ParseInteger(std::string_view token, long long lo, long long hi, long long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  if (i >= token.size()) return false;
  const long long cap = 100000000000000000LL;  // 1e17: beyond every accepted range
  long long magnitude = 0;
  for (; i < token.size(); ++i) {
    char c = token[i];
    if (c < '0' || c > '9') return false;
    // The magnitude stops growing below 1e18, so no number of digits overflows it, yet later
    // characters are still checked.
    if (magnitude < cap) magnitude = magnitude * 10 + (c - '0');
  }
  long long v = negative ? -magnitude : magnitude;
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

WideParse ParseWideInteger(std::string_view token, long long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  if (i >= token.size()) return WideParse::NotInteger;
  // The magnitude is gathered unsigned, so that -9223372036854775808 fits.
  const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  unsigned long long magnitude = 0;
  bool over = false;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c < '0' || c > '9') return WideParse::NotInteger;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Tests before multiplying: after 922337203685477580, a digit 8 is over for a positive number
    // but fits a negative one. The loop goes on, so a later non-digit still gives NotInteger.
    if (!over && magnitude > (limit - digit) / 10) over = true;
    if (!over) magnitude = magnitude * 10 + digit;
  }
  if (over) return WideParse::OutOfRange;
  value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
  return WideParse::Ok;
}
