#include "einvoice/folder_staging.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <libxml/parser.h>

#include "base/run_error.h"
#include "einvoice/pkcs7.h"

namespace creavelt {
namespace {

// The invoice inside a file: the signed content of a .p7m, the bytes of any other.
QByteArray invoiceBytes(SourceFile& file) {
  if (file.name.right(3).toUpper() != u"P7M") return std::move(file.bytes);
  try {
    return ExtractPKCS7Content(file.bytes);
  } catch (const EOpenSSL& e) {
    throw RunError(QStringLiteral("File %1: file firmato non leggibile (%2).").arg(file.name, e.step()), e.errorText());
  }
}

using Prepare = std::function<void(StagedInvoice&)>;

StagedItem stageItem(InvoiceParser& parser, const InvoiceSource& source, int position, const Prepare& prepare) {
  StagedItem item;
  try {
    readInvoiceSource(source, [&](SourceFile file) {
      if (file.archiveTooDeep) {
        item.files.emplace_back(file.name, ParsedFile{});
        return;
      }
      const QByteArray xml = invoiceBytes(file);
      ParsedFile parsed = ParseXML(parser, xml, file.name, position);
      if (prepare) {
        for (StagedInvoice& inv : parsed.invoices) prepare(inv);
      }
      item.files.emplace_back(file.name, std::move(parsed));
    });
  } catch (...) {
    item.error = std::current_exception();
  }
  return item;
}

// The items read ahead of the one handed over, per worker. What an item leaves is its staged
// rows, which the run keeps anyway; a file's bytes live only while its worker parses it.
constexpr std::size_t kAheadPerWorker = 32;

// Workers read ahead of the consumer up to a window of items. Waking a thread costs a system
// call, so each side is woken only when it waits: the consumer when the item it waits for is
// in, the workers when half the window is free again (or when the consumer would otherwise
// wait for an item nobody reads).
class WorkerPool {
 public:
  WorkerPool(const std::vector<InvoiceSource>& sources, int workers, const Prepare& prepare)
      : sources_(sources),
        prepare_(prepare),
        slots_(sources.size()),
        window_(kAheadPerWorker * static_cast<std::size_t>(workers)) {
    for (int w = 0; w < workers; ++w) threads_.emplace_back([this] { work(); });
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // The outcome of item i, once a worker has it; items are taken in order. When item i is
  // not in yet, the consumer waits for a run of items from i on, so that a consumer faster
  // than the workers is woken once per run instead of once per item.
  StagedItem take(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!slots_[i].has_value()) {
      if (idle_ > 0) ready_.notify_all();  // the window may be full of items already taken
      waitFrom_ = i;
      waitTo_ = std::min(i + window_ / 2, slots_.size()) - 1;
      done_.wait(lock, [&] { return runReady(); });
      waitFrom_ = kNobody;
    }
    StagedItem item = std::move(*slots_[i]);
    slots_[i].reset();
    handedOver_ = i + 1;
    const bool wake = idle_ > 0 && next_ < handedOver_ + window_ / 2;
    lock.unlock();
    if (wake) ready_.notify_all();
    return item;
  }

 private:
  static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

  // The run the consumer waits for is in: its first and last items (workers take items in
  // order, so the ones between follow shortly, if they are not in already).
  bool runReady() const { return slots_[waitFrom_].has_value() && slots_[waitTo_].has_value(); }

  void work() {
    InvoiceParser parser;
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!stop_ && next_ < sources_.size() && next_ >= handedOver_ + window_) {
          ++idle_;
          ready_.wait(lock, [&] { return stop_ || next_ >= sources_.size() || next_ < handedOver_ + window_ / 2 ||
                                         (waitFrom_ != kNobody && next_ < handedOver_ + window_); });
          --idle_;
        }
        if (stop_ || next_ >= sources_.size()) return;
        i = next_++;
      }
      StagedItem item = stageItem(parser, sources_[i], static_cast<int>(i), prepare_);
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[i] = std::move(item);
        wake = waitFrom_ != kNobody && i >= waitFrom_ && i <= waitTo_ && runReady();
      }
      if (wake) done_.notify_one();
    }
  }

  const std::vector<InvoiceSource>& sources_;
  const Prepare& prepare_;
  std::vector<std::optional<StagedItem>> slots_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a worker may take the next item
  std::condition_variable done_;   // an item's outcome is in its slot
  std::size_t next_ = 0;
  std::size_t handedOver_ = 0;
  std::size_t waitFrom_ = kNobody;  // the run of items the consumer waits for
  std::size_t waitTo_ = 0;
  int idle_ = 0;                    // workers waiting for room in the window
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

int defaultInvoiceWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

void stageSources(const std::vector<InvoiceSource>& sources, int workers, const Prepare& prepare,
                  const std::function<void(std::size_t, StagedItem&)>& consume) {
  workers = std::clamp(workers, 1, 16);
  if (workers == 1 || sources.size() < 2) {
    InvoiceParser parser;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      StagedItem item = stageItem(parser, sources[i], static_cast<int>(i), prepare);
      consume(i, item);
    }
    return;
  }
  xmlInitParser();  // once, before parsers are made on several threads
  WorkerPool pool(sources, std::min<int>(workers, static_cast<int>(sources.size())), prepare);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    StagedItem item = pool.take(i);
    consume(i, item);
  }
}

}  // namespace creavelt
