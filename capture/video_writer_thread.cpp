// Writing recorded frames behind the show: the conversion and the file writes of frame n run on a
// thread of their own while frame n + 1 is drawn.
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/video_writer.h"

namespace {

class WriteBehindWriter : public VideoWriter {
 public:
  WriteBehindWriter(std::unique_ptr<VideoWriter> inner, size_t framePixels, int depth)
      : inner_(std::move(inner)), framePixels_(framePixels) {
    for (int i = 0; i < depth; ++i) free_.emplace_back(framePixels);
    worker_ = std::thread([this] { Work(); });
  }

  ~WriteBehindWriter() override { Stop(); }

  bool WriteFrame(const uint32_t* argb) override {
    std::vector<uint32_t> buffer;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return failed_ || !free_.empty(); });
      if (failed_) return Failed();
      buffer = std::move(free_.back());
      free_.pop_back();
    }
    std::memcpy(buffer.data(), argb, framePixels_ * sizeof(uint32_t));
    {
      std::lock_guard lock(mutex_);
      queued_.push_back(std::move(buffer));
    }
    changed_.notify_all();
    return true;
  }

  // The output is completed after a failed write too, as far as it goes; the first error counts.
  bool Finish() override {
    Stop();
    const bool writesFailed = failed_;
    if (writesFailed) error_ = inner_->error();
    const bool finished = inner_->Finish();
    if (!writesFailed && !finished) error_ = inner_->error();
    return !writesFailed && finished;
  }

 private:
  bool Failed() {
    error_ = inner_->error();
    return false;
  }

  // Writes queued frames in order until told to stop with nothing left, or until a write fails;
  // after a failure the frames still queued are dropped.
  void Work() {
    for (;;) {
      std::vector<uint32_t> buffer;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (queued_.empty()) return;
        buffer = std::move(queued_.front());
        queued_.pop_front();
      }
      const bool written = inner_->WriteFrame(buffer.data());
      {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffer));
        if (!written) {
          failed_ = true;
          queued_.clear();
        }
      }
      changed_.notify_all();
      if (!written) return;
    }
  }

  void Stop() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }

  std::unique_ptr<VideoWriter> inner_;
  size_t framePixels_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<uint32_t>> free_;
  std::deque<std::vector<uint32_t>> queued_;
  bool stopping_ = false;
  bool failed_ = false;  // written by the worker under the mutex; read after the join or under it
  std::thread worker_;
};

}  // namespace

std::unique_ptr<VideoWriter> WriteBehind(std::unique_ptr<VideoWriter> writer, const FrameFormat& frameFormat,
                                         int depth) {
  if (writer == nullptr) return nullptr;
#if !QV_THREADS
  // A build without threads (WebAssembly) writes every frame in turn.
  (void)frameFormat;
  (void)depth;
  return writer;
#endif
  const size_t pixels = size_t(frameFormat.width) * size_t(frameFormat.height);
  return std::make_unique<WriteBehindWriter>(std::move(writer), pixels, depth < 1 ? 1 : depth);
}
