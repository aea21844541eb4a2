#include "player/output/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The encoders' own settings, chosen by measurement (docs/performance.md):
// x264's veryfast writes the file its default preset writes in 40 % of the
// time; VP9's realtime deadline costs a tenth of its fastest "good" one.
struct EncoderOption {
  const char* encoder;
  const char* key;
  const char* value;
};
constexpr EncoderOption kEncoderOptions[] = {
    {"libx264", "preset", "veryfast"},
    {"libvpx-vp9", "deadline", "realtime"},
    {"libvpx-vp9", "cpu-used", "6"},
    {"libvpx-vp9", "row-mt", "1"},
};

// Threads an encoder runs, whatever the machine: the bytes depend on the
// count (x264's frame threads each see a part of the look-ahead), so a fixed
// count keeps them the same across machines and --jobs.
constexpr int kEncoderThreads = 4;
// A key frame at least every 250 frames (5 s at 50 frames a second), so a
// player seeks quickly and a cut falls near one.
constexpr int kKeyFrameEvery = 250;
constexpr int kIoBufferBytes = 1 << 16;

// FFmpeg writes its complaints to its log; the last error of this thread is
// kept, quietly, for the one line a failure gives.
thread_local std::string lastLogged;
void KeepErrors(void*, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  lastLogged = line;
  while (!lastLogged.empty() && std::isspace(static_cast<unsigned char>(lastLogged.back()))) lastLogged.pop_back();
}

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The file descriptor FFmpeg writes to, keeping the system's reason for the first failed write.
struct Sink {
  int fd = -1;
  int error = 0;
};

int WritePacket(void* opaque, std::uint8_t* data, int size) {
  Sink& sink = *static_cast<Sink*>(opaque);
  for (int left = size; left > 0;) {
    const ssize_t written = ::write(sink.fd, data, static_cast<std::size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (!sink.error) sink.error = written < 0 ? errno : EIO;
      return AVERROR(sink.error);
    }
    data += written;
    left -= static_cast<int>(written);
  }
  return size;
}

std::int64_t SeekFile(void* opaque, std::int64_t offset, int whence) {
  const Sink& sink = *static_cast<Sink*>(opaque);
  if (whence == AVSEEK_SIZE) {
    struct stat info {};
    return ::fstat(sink.fd, &info) == 0 ? info.st_size : AVERROR(errno);
  }
  const off_t at = ::lseek(sink.fd, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

struct SwsFree {
  void operator()(SwsContext* c) const { sws_freeContext(c); }
};

}  // namespace

struct VideoFrame {
  AVFrame* frame = av_frame_alloc();
  ~VideoFrame() { av_frame_free(&frame); }
};

namespace {

// One video at a time.
class FfmpegVideoWriter final : public VideoWriter {
 public:
  ~FfmpegVideoWriter() override { Close(); }
  std::string Open(int fd, const VideoFormat& format, int width, int height, FrameDuration duration, int crf) override;
  std::shared_ptr<VideoFrame> Convert(const RgbaImage& image) const override;
  std::string Encode(const std::shared_ptr<VideoFrame>& frame) override;
  std::string Finish() override;
  bool IsOpen() const override { return open_; }
  int WriteError() const override { return sink_.error; }

 private:
  // What failed, with FFmpeg's reason; the writer closes.
  std::string Fail(const std::string& what, int code) {
    std::string error = what;
    const std::string detail = !lastLogged.empty() ? lastLogged : code < 0 ? ErrorText(code) : std::string();
    if (!detail.empty()) error += " (" + detail + ")";
    Close();
    return error;
  }
  void Close();
  // Writes every packet the encoder has ready.
  std::string Drain();

  Sink sink_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVPacket* packet_ = nullptr;
  int width_ = 0, height_ = 0;  // the pictures as shown; the encoder's may be a pixel larger
  std::int64_t next_ = 0;       // the next frame's number
  bool open_ = false;
};

void FfmpegVideoWriter::Close() {
  open_ = false;
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  if (format_) {
    if (format_->pb) {
      av_freep(&format_->pb->buffer);
      avio_context_free(&format_->pb);
    }
    avformat_free_context(format_);
    format_ = nullptr;
  }
}

std::string FfmpegVideoWriter::Drain() {
  for (;;) {
    int code = avcodec_receive_packet(codec_, packet_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
    if (code < 0) return Fail("cannot encode a frame", code);
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    if ((code = av_interleaved_write_frame(format_, packet_)) < 0) return Fail("cannot write a frame", code);
  }
}

std::string FfmpegVideoWriter::Open(int fd, const VideoFormat& format, int width, int height, FrameDuration duration,
                                    int crf) {
  av_log_set_callback(KeepErrors);
  lastLogged.clear();
  Close();
  sink_ = {fd, 0};
  width_ = width;
  height_ = height;
  next_ = 0;
  if (duration.num <= 0 || duration.den <= 0) return Fail("the frame time gives no frame rate", 0);

  int code = avformat_alloc_output_context2(&format_, nullptr, format.muxer, nullptr);
  if (code < 0) return Fail(std::string("this FFmpeg cannot write ") + format.muxer, code);
  format_->flags |= AVFMT_FLAG_BITEXACT;  // no version strings or random ids: the same bytes each run
  const AVCodec* encoder = avcodec_find_encoder_by_name(format.encoder);
  if (!encoder) return Fail(std::string("this FFmpeg has no ") + format.encoder + " encoder", 0);
  stream_ = avformat_new_stream(format_, nullptr);
  codec_ = avcodec_alloc_context3(encoder);
  packet_ = av_packet_alloc();
  if (!stream_ || !codec_ || !packet_) return Fail("out of memory", AVERROR(ENOMEM));

  AVCodecContext& c = *codec_;
  c.width = format.evenSides ? width + width % 2 : width;
  c.height = format.evenSides ? height + height % 2 : height;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = {duration.num, duration.den};
  c.framerate = {duration.den, duration.num};
  c.gop_size = kKeyFrameEvery;
  c.thread_count = kEncoderThreads;
  c.bit_rate = 0;  // constant quality
  c.color_range = AVCOL_RANGE_MPEG;
  c.colorspace = AVCOL_SPC_BT709;
  c.color_primaries = AVCOL_PRI_BT709;
  c.color_trc = AVCOL_TRC_IEC61966_2_1;  // the pictures are sRGB
  c.flags |= AV_CODEC_FLAG_BITEXACT;
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  for (const EncoderOption& option : kEncoderOptions)
    if (std::strcmp(option.encoder, format.encoder) == 0) av_opt_set(c.priv_data, option.key, option.value, 0);
  av_opt_set_int(c.priv_data, "crf", crf, 0);
  if ((code = avcodec_open2(&c, encoder, nullptr)) < 0) return Fail("cannot start the encoder", code);
  if ((code = avcodec_parameters_from_context(stream_->codecpar, &c)) < 0) return Fail("out of memory", code);
  stream_->time_base = c.time_base;
  stream_->avg_frame_rate = c.framerate;

  // A regular file can be gone back over (the MP4's index moved to its front);
  // a pipe or a device is written straight through.
  struct stat info {};
  const bool seekable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::lseek(fd, 0, SEEK_CUR) >= 0;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (!buffer) return Fail("out of memory", AVERROR(ENOMEM));
  format_->pb =
      avio_alloc_context(buffer, kIoBufferBytes, 1, &sink_, nullptr, WritePacket, seekable ? SeekFile : nullptr);
  if (!format_->pb) {
    av_free(buffer);
    return Fail("out of memory", AVERROR(ENOMEM));
  }
  format_->pb->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
  AVDictionary* options = nullptr;
  if (std::strcmp(format.muxer, "mp4") == 0) {
    // The index goes first, so a player starts before the whole file has
    // come; moving it there reads the file again, through its name under /proc
    // (without /proc the index stays at the end). A stream gets the index in
    // fragments along the way instead.
    const std::string again = "/proc/self/fd/" + std::to_string(fd);
    if (seekable && ::access(again.c_str(), R_OK) == 0) {
      av_dict_set(&options, "movflags", "+faststart", 0);
      av_freep(&format_->url);
      format_->url = av_strdup(again.c_str());
    } else if (!seekable) {
      av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
    }
  }
  code = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (code < 0) return Fail("cannot write the header", code);
  open_ = true;
  return {};
}

std::shared_ptr<VideoFrame> FfmpegVideoWriter::Convert(const RgbaImage& image) const {
  auto converted = std::make_shared<VideoFrame>();
  AVFrame* frame = converted->frame;
  if (!frame) return nullptr;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = codec_->width;
  frame->height = codec_->height;
  frame->color_range = codec_->color_range;
  frame->colorspace = codec_->colorspace;
  frame->color_primaries = codec_->color_primaries;
  frame->color_trc = codec_->color_trc;
  if (av_frame_get_buffer(frame, 0) < 0) return nullptr;

  // One scaler a thread, made again only when the sizes change.
  thread_local std::unique_ptr<SwsContext, SwsFree> scaler;
  scaler.reset(sws_getCachedContext(scaler.release(), image.width, image.height, AV_PIX_FMT_RGBA, width_, height_,
                                    AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
  if (!scaler) return nullptr;
  // BT.709, limited range: as the stream is tagged.
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  const std::uint8_t* source[] = {image.pixels.data()};
  const int stride[] = {image.width * 4};
  sws_scale(scaler.get(), source, stride, 0, image.height, frame->data, frame->linesize);

  // An odd side made even: the last column or row of brightness repeated (the
  // colour planes, half the size rounded up, are whole already).
  std::uint8_t* luma = frame->data[0];
  const std::ptrdiff_t pitch = frame->linesize[0];
  if (frame->width > width_)
    for (std::ptrdiff_t y = 0; y < height_; ++y) luma[y * pitch + width_] = luma[y * pitch + width_ - 1];
  if (frame->height > height_)
    std::memcpy(luma + height_ * pitch, luma + (height_ - 1) * pitch, static_cast<std::size_t>(frame->width));
  return converted;
}

std::string FfmpegVideoWriter::Encode(const std::shared_ptr<VideoFrame>& frame) {
  if (!IsOpen()) return "the video is not open";
  if (!frame) return Fail("out of memory", AVERROR(ENOMEM));
  lastLogged.clear();
  frame->frame->pts = next_++;
  if (const int code = avcodec_send_frame(codec_, frame->frame); code < 0) return Fail("cannot encode a frame", code);
  return Drain();
}

std::string FfmpegVideoWriter::Finish() {
  if (!IsOpen()) return "the video is not open";
  lastLogged.clear();
  if (const int code = avcodec_send_frame(codec_, nullptr); code < 0) return Fail("cannot encode a frame", code);
  if (std::string error = Drain(); !format_) return error;  // closed by a failure
  if (const int code = av_write_trailer(format_); code < 0) return Fail("cannot finish the file", code);
  avio_flush(format_->pb);
  if (sink_.error || format_->pb->error < 0) return Fail("cannot finish the file", format_->pb->error);
  Close();
  return {};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) VideoWriter* HyplayNewVideoWriter() {
  return new (std::nothrow) FfmpegVideoWriter;
}
