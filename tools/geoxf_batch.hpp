// Blocks of lines for geoxf: the input is cut into chunks of lines, each chunk is transformed
// as a whole (its points through gd_trans_n) on one of N worker threads, and the chunks are
// written in input order. At most a fixed number of chunks is in flight, so memory does not
// grow with the input.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gk::geoxf {

// Lines per chunk: large enough that a chunk's points make long batches, small enough that a
// few chunks in flight stay a few megabytes.
constexpr std::size_t kChunkLines = 4096;

// A chunk: its lines as read, and once worked, its output text with the messages for
// standard error placed between the output lines they follow.
struct Chunk {
  std::string text;                // the lines, each followed by '\n'
  std::vector<std::size_t> start;  // offset of each line in text; one more at the end
  std::vector<char> too_long;      // the line was cut at kMaxLine
  long first_number = 0;           // line number of the first line
  std::string out;
  struct Message {
    std::size_t at;  // out[0, at) is written (and flushed) before the message
    std::string text;
  };
  std::vector<Message> errs;
  bool all = true;  // every line transformed
  bool done = false;

  std::size_t lines() const { return start.empty() ? 0 : start.size() - 1; }
  std::string_view line(std::size_t i) const {
    return std::string_view(text).substr(start[i], start[i + 1] - start[i] - 1);
  }
  void clear() {
    text.clear();
    start.assign(1, 0);
    too_long.clear();
    out.clear();
    errs.clear();
    all = true;
    done = false;
  }
  void add(std::string_view l, bool cut) {
    text.append(l);
    text.push_back('\n');
    start.push_back(text.size());
    too_long.push_back(cut ? 1 : 0);
  }
};

// Runs work(chunk, worker index) on `threads` workers over the chunks that read(chunk) fills
// (false: no more input), and write(chunk) for each in input order. With one thread
// everything runs on the caller's thread.
class ChunkPipeline {
 public:
  using Read = std::function<bool(Chunk&)>;
  using Work = std::function<void(Chunk&, int)>;
  using Write = std::function<void(Chunk&)>;

  static void run(int threads, const Read& read, const Work& work, const Write& write) {
    if (threads <= 1) {
      Chunk c;
      for (c.clear(); read(c); c.clear()) {
        work(c, 0);
        write(c);
      }
      return;
    }
    ChunkPipeline p;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back([&p, &work, t] { p.worker(work, t); });
    const std::size_t limit = 2 * static_cast<std::size_t>(threads);
    std::vector<std::unique_ptr<Chunk>> spare;
    bool more = true;
    std::unique_lock lock(p.m_);
    for (;;) {
      // Write what is finished at the front, in order.
      while (!p.inflight_.empty() && p.inflight_.front()->done) {
        std::unique_ptr<Chunk> c = std::move(p.inflight_.front());
        p.inflight_.pop_front();
        lock.unlock();
        write(*c);
        spare.push_back(std::move(c));
        lock.lock();
      }
      if (more && p.inflight_.size() < limit) {
        lock.unlock();
        std::unique_ptr<Chunk> c;
        if (spare.empty()) {
          c = std::make_unique<Chunk>();
        } else {
          c = std::move(spare.back());
          spare.pop_back();
        }
        c->clear();
        more = read(*c);
        lock.lock();
        if (more) {
          p.queue_.push_back(c.get());
          p.inflight_.push_back(std::move(c));
          p.work_cv_.notify_one();
        }
        continue;
      }
      if (!more && p.inflight_.empty()) break;
      p.done_cv_.wait(lock);
    }
    p.stop_ = true;
    p.work_cv_.notify_all();
    lock.unlock();
    for (std::thread& t : pool) t.join();
  }

 private:
  void worker(const Work& work, int index) {
    std::unique_lock lock(m_);
    for (;;) {
      work_cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      Chunk* c = queue_.front();
      queue_.pop_front();
      lock.unlock();
      work(*c, index);
      lock.lock();
      c->done = true;
      done_cv_.notify_one();
    }
  }

  std::mutex m_;
  std::condition_variable work_cv_, done_cv_;
  std::deque<Chunk*> queue_;
  std::deque<std::unique_ptr<Chunk>> inflight_;
  bool stop_ = false;
};

}  // namespace gk::geoxf
