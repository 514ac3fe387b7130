// The decoding sources of the input library, one for each compression.
//
// Each decoder pulls the compressed bytes through an input buffer and hands
// out what the library decodes.  Data that ends inside a member, stream or
// frame is truncated; bytes after the last one that do not begin another are
// refused too, so that nothing of a damaged file is silently dropped.  A
// decoder gives every byte it decoded well before it reports the failure: a
// reader meets the failure where the good text ends (Read returns 0 with
// Failure() set), and never mistakes it for the end of the input.
#include "ground/InputDecoders.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

std::size_t RawFile::Read(void* buffer, std::size_t size) {
  if (file_ == nullptr) {
    const std::size_t n = std::min(size, bytes_.size() - bytesRead_);
    std::memcpy(buffer, bytes_.data() + bytesRead_, n);
    bytesRead_ += n;
    return n;
  }
  errno = 0;
  const std::size_t n = std::fread(buffer, 1, size, file_);
  if (n < size && std::ferror(file_) && error_ == 0) error_ = errno != 0 ? errno : EIO;
  return n;
}

std::size_t RawFile::Remaining() const {
  if (file_ == nullptr) return bytes_.size() - bytesRead_;
  struct stat info;
  const long at = std::ftell(file_);
  if (at < 0 || fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= at) return 0;
  return static_cast<std::size_t>(info.st_size - at);
}

Compression DetectCompression(const unsigned char* head, std::size_t size) {
  auto starts = [&](const char* magic, std::size_t n) { return size >= n && std::memcmp(head, magic, n) == 0; };
  if (starts("\x1f\x8b", 2)) return Compression::Gzip;
  // "BZh" and the block size, '1' to '9': a text line "BZh..." stays text.
  if (starts("BZh", 3) && size >= 4 && head[3] >= '1' && head[3] <= '9') return Compression::Bzip2;
  if (starts("\xfd"
             "7zXZ\0",
             6))
    return Compression::Xz;
  if (starts("\x28\xb5\x2f\xfd", 4)) return Compression::Zstd;
  return Compression::None;
}

namespace {

// What the decoders share: the compressed bytes, their buffer and the
// messages of failure.
class Decoder : public InputSource {
 protected:
  Decoder(std::unique_ptr<RawFile> file, const char* format, const unsigned char* head, std::size_t size)
      : file_(std::move(file)), format_(format), in_(new unsigned char[kInputSize]) {
    std::memcpy(in_.get(), head, size);
    inEnd_ = size;
  }

  // Refills the input buffer once it is used up; at the end of the file
  // ended_ is set, and a failed read ends the decoding.
  void Refill() {
    if (inPos_ < inEnd_ || ended_) return;
    inPos_ = 0;
    inEnd_ = file_->Read(in_.get(), kInputSize);
    if (inEnd_ > 0) return;
    ended_ = true;
    if (file_->Error() != 0) Fail(std::string("read error (") + std::strerror(file_->Error()) + ")");
  }
  // No compressed byte left, now or later.
  bool Exhausted() const { return inPos_ == inEnd_ && ended_; }
  unsigned char* Next() { return in_.get() + inPos_; }
  std::size_t Available() const { return inEnd_ - inPos_; }
  void Consumed(std::size_t n) { inPos_ += n; }

  // Each ends the decoding and returns 0, for "return Truncated();".
  std::size_t Fail(const std::string& problem) {
    if (failure_.empty()) failure_ = problem;
    done_ = true;
    return 0;
  }
  std::size_t Truncated() { return Fail(std::string("the ") + format_ + " data is truncated"); }
  std::size_t Corrupt(const std::string& detail) {
    return Fail(std::string("the ") + format_ + " data is corrupt (" + detail + ")");
  }
  std::size_t Trailing() { return Fail(std::string("unexpected bytes after the end of the ") + format_ + " data"); }
  std::size_t OutOfMemory() { return Fail(std::string("out of memory while decoding the ") + format_ + " data"); }

  static constexpr std::size_t kInputSize = 1 << 18;
  bool done_ = false;  // nothing more comes: the end, or a failure

 private:
  std::unique_ptr<RawFile> file_;
  const char* format_;
  std::unique_ptr<unsigned char[]> in_;
  std::size_t inPos_ = 0;
  std::size_t inEnd_ = 0;
  bool ended_ = false;  // the file has no more bytes
};

// The libraries count in unsigned int.
unsigned int Clamp(std::size_t size) { return static_cast<unsigned int>(std::min<std::size_t>(size, UINT_MAX)); }

// gzip members, one after another (zlib).
class GzipDecoder final : public Decoder {
 public:
  GzipDecoder(std::unique_ptr<RawFile> file, const unsigned char* head, std::size_t size)
      : Decoder(std::move(file), "gzip", head, size) {
    // 15: the largest window; +16: the gzip wrapper only.
    if (inflateInit2(&z_, 15 + 16) != Z_OK) OutOfMemory();
  }
  ~GzipDecoder() override { inflateEnd(&z_); }

  std::size_t Read(char* buffer, std::size_t size) override {
    while (!done_) {
      Refill();
      if (done_) break;
      if (Exhausted() && !inMember_) {  // the last member ended with the file
        done_ = true;
        break;
      }
      if (!inMember_ && members_ > 0 && (padded_ || *Next() == 0)) {
        // Zero bytes after the last member pad the file, as gzip allows;
        // anything after them is not a member.
        std::size_t zeros = 0;
        while (zeros < Available() && Next()[zeros] == 0) ++zeros;
        if (zeros < Available()) return Trailing();
        Consumed(zeros);
        padded_ = true;
        continue;
      }
      z_.next_in = Next();
      z_.avail_in = Clamp(Available());
      z_.next_out = reinterpret_cast<unsigned char*>(buffer);
      z_.avail_out = Clamp(size);
      const unsigned int before = z_.avail_in;
      const int result = inflate(&z_, Z_NO_FLUSH);
      Consumed(before - z_.avail_in);
      const std::size_t produced = Clamp(size) - z_.avail_out;
      switch (result) {
        case Z_STREAM_END:  // a member ends; another may follow
          inflateReset(&z_);
          inMember_ = false;
          ++members_;
          break;
        case Z_OK:
          inMember_ = true;
          break;
        case Z_BUF_ERROR:  // no progress: the file ended inside a member
          return Truncated();
        case Z_MEM_ERROR:
          return OutOfMemory();
        case Z_DATA_ERROR:
          if (!inMember_ && members_ > 0) return Trailing();
          return Corrupt(z_.msg != nullptr ? z_.msg : "invalid data");
        default:
          return Corrupt(z_.msg != nullptr ? z_.msg : "decoder error " + std::to_string(result));
      }
      if (produced > 0) return produced;
    }
    return 0;
  }

 private:
  z_stream z_{};
  bool inMember_ = false;  // bytes of the current member were taken
  long members_ = 0;       // members decoded whole
  bool padded_ = false;    // zero bytes followed the last member
};

// bzip2 streams, one after another (libbz2).
class Bzip2Decoder final : public Decoder {
 public:
  Bzip2Decoder(std::unique_ptr<RawFile> file, const unsigned char* head, std::size_t size)
      : Decoder(std::move(file), "bzip2", head, size) {}
  ~Bzip2Decoder() override {
    if (inStream_) BZ2_bzDecompressEnd(&b_);
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    while (!done_) {
      Refill();
      if (done_) break;
      if (Exhausted() && !inStream_) {
        done_ = true;
        break;
      }
      if (!inStream_) {
        b_ = bz_stream{};
        if (BZ2_bzDecompressInit(&b_, 0, 0) != BZ_OK) return OutOfMemory();
        inStream_ = true;
      }
      b_.next_in = reinterpret_cast<char*>(Next());
      b_.avail_in = Clamp(Available());
      b_.next_out = buffer;
      b_.avail_out = Clamp(size);
      const unsigned int before = b_.avail_in;
      const int result = BZ2_bzDecompress(&b_);
      Consumed(before - b_.avail_in);
      const std::size_t produced = Clamp(size) - b_.avail_out;
      switch (result) {
        case BZ_STREAM_END:  // a stream ends; another may follow
          BZ2_bzDecompressEnd(&b_);
          inStream_ = false;
          ++streams_;
          break;
        case BZ_OK:
          if (produced == 0 && before == b_.avail_in && Exhausted()) return Truncated();
          break;
        case BZ_MEM_ERROR:
          return OutOfMemory();
        case BZ_DATA_ERROR_MAGIC:  // no stream header where one must begin
          if (streams_ > 0) return Trailing();
          return Corrupt("bad stream header");
        case BZ_DATA_ERROR:
          return Corrupt("data integrity error");
        default:
          return Corrupt("decoder error " + std::to_string(result));
      }
      if (produced > 0) return produced;
    }
    return 0;
  }

 private:
  bz_stream b_{};
  bool inStream_ = false;  // b_ is set up for a stream that has not ended
  long streams_ = 0;       // streams decoded whole
};

// xz streams, one after another, with their padding (liblzma).  The streams
// are decoded one at a time, so that what follows the last one is told
// apart: null bytes in fours pad it, the magic bytes begin another stream,
// and anything else is not xz data at all.
class XzDecoder final : public Decoder {
 public:
  XzDecoder(std::unique_ptr<RawFile> file, const unsigned char* head, std::size_t size)
      : Decoder(std::move(file), "xz", head, size) {
    StartStream();
  }
  ~XzDecoder() override { lzma_end(&x_); }

  std::size_t Read(char* buffer, std::size_t size) override {
    while (!done_) {
      Refill();
      if (done_) break;
      if (!inStream_) {
        if (Exhausted()) {  // the file ends after a stream and its padding
          if (padding_ % 4 != 0) return Corrupt("stream padding of " + std::to_string(padding_) + " bytes");
          done_ = true;
          break;
        }
        std::size_t zeros = 0;
        while (zeros < Available() && Next()[zeros] == 0) ++zeros;
        Consumed(zeros);
        padding_ += zeros;
        if (Available() == 0) continue;
        // The next stream's magic, as far as this buffer shows it; the
        // decoder checks the rest.
        const std::size_t shown = std::min(Available(), kMagicSize);
        if (padding_ % 4 != 0 || std::memcmp(Next(), kXzMagic, shown) != 0) return Trailing();
        if (!StartStream()) break;
        continue;
      }
      x_.next_in = Next();
      x_.avail_in = Available();
      x_.next_out = reinterpret_cast<uint8_t*>(buffer);
      x_.avail_out = size;
      const std::size_t before = x_.avail_in;
      const lzma_ret result = lzma_code(&x_, Exhausted() ? LZMA_FINISH : LZMA_RUN);
      Consumed(before - x_.avail_in);
      const std::size_t produced = size - x_.avail_out;
      switch (result) {
        case LZMA_STREAM_END:  // a stream ends; padding or another may follow
          inStream_ = false;
          padding_ = 0;
          ++streams_;
          break;
        case LZMA_OK:
          break;
        case LZMA_BUF_ERROR:  // no progress: the file ended inside a stream
          return Truncated();
        case LZMA_MEM_ERROR:
          return OutOfMemory();
        case LZMA_FORMAT_ERROR:  // no stream header where one must begin
          if (streams_ > 0) return Trailing();
          return Corrupt("bad stream header");
        case LZMA_OPTIONS_ERROR:
          return Corrupt("unsupported options");
        case LZMA_DATA_ERROR:
          return Corrupt("damaged data");
        default:
          return Corrupt("decoder error " + std::to_string(static_cast<int>(result)));
      }
      if (produced > 0) return produced;
    }
    return 0;
  }

 private:
  static constexpr unsigned char kXzMagic[kMagicSize] = {0xfd, '7', 'z', 'X', 'Z', 0};

  // Sets the decoder up for one stream (again after the first: liblzma
  // reuses its memory).
  bool StartStream() {
    if (lzma_stream_decoder(&x_, UINT64_MAX, 0) != LZMA_OK) {
      OutOfMemory();
      return false;
    }
    inStream_ = true;
    return true;
  }

  lzma_stream x_ = LZMA_STREAM_INIT;
  bool inStream_ = false;    // bytes of the current stream are being decoded
  long streams_ = 0;         // streams decoded whole
  std::size_t padding_ = 0;  // null bytes since the last stream ended
};

// zstd frames, one after another (libzstd; skippable frames are skipped).
class ZstdDecoder final : public Decoder {
 public:
  ZstdDecoder(std::unique_ptr<RawFile> file, const unsigned char* head, std::size_t size)
      : Decoder(std::move(file), "zstd", head, size), z_(ZSTD_createDCtx()) {
    if (z_ == nullptr) OutOfMemory();
  }
  ~ZstdDecoder() override { ZSTD_freeDCtx(z_); }

  std::size_t Read(char* buffer, std::size_t size) override {
    while (!done_) {
      Refill();
      if (done_) break;
      if (Exhausted() && frameDone_) {
        done_ = true;
        break;
      }
      ZSTD_inBuffer in{Next(), Available(), 0};
      ZSTD_outBuffer out{buffer, size, 0};
      const std::size_t result = ZSTD_decompressStream(z_, &out, &in);
      Consumed(in.pos);
      if (ZSTD_isError(result)) {
        if (ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation) return OutOfMemory();
        // Frames made with a window above 128 MiB (zstd --long=28 and up),
        // which zstd itself decodes only when told to allow the memory.
        if (ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge)
          return Fail("the zstd data needs a window larger than 128 MiB");
        if (frameDone_) return Trailing();
        return Corrupt(ZSTD_getErrorName(result));
      }
      frameDone_ = result == 0;  // a frame ended, all of it handed out
      if (out.pos > 0) return out.pos;
      if (in.pos == 0 && Exhausted()) return Truncated();  // the file ended inside a frame
    }
    return 0;
  }

 private:
  ZSTD_DCtx* z_;
  bool frameDone_ = false;  // between frames: the first one's magic has been read
};

}  // namespace

std::unique_ptr<InputSource> MakeDecoder(Compression compression, std::unique_ptr<RawFile> file,
                                         const unsigned char* head, std::size_t size) {
  switch (compression) {
    case Compression::Gzip:
      return std::make_unique<GzipDecoder>(std::move(file), head, size);
    case Compression::Bzip2:
      return std::make_unique<Bzip2Decoder>(std::move(file), head, size);
    case Compression::Xz:
      return std::make_unique<XzDecoder>(std::move(file), head, size);
    case Compression::Zstd:
      return std::make_unique<ZstdDecoder>(std::move(file), head, size);
    case Compression::None:
      break;
  }
  return nullptr;
}
