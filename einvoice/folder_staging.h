#pragma once

// Reading the invoices of a folder on a few threads, the result in the folder's order.
//
// Each worker has its own parser and takes the next item of the list; the items' outcomes are
// handed over in list order on the calling thread, so the staged rows, the status texts, the
// files listed as skipped and the first error named are those of a reading with one worker.
// At most a few dozen items per worker are read ahead of the one handed over, and a file's
// bytes live only while it is parsed, so memory holds the staged rows and one file per
// worker, whatever the folder's size.

#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include <QString>

#include "einvoice/invoice_reader.h"
#include "einvoice/invoice_sources.h"

namespace creavelt {

// What one item gave: each of its files with what it holds (an archive too deep to open,
// and any document that is not an invoice, has isInvoice false), or the error that stopped it.
struct StagedItem {
  std::vector<std::pair<QString, ParsedFile>> files;
  std::exception_ptr error;
};

// The workers a folder is read with: the machine's cores, at most four.
int defaultInvoiceWorkers();

// Reads each source (opening signed content) and parses it on `workers` threads (1: on the
// calling thread alone), gives each invoice read to `prepare` on the thread that read it
// (work that needs no order: it must not touch shared state), and calls `consume` with each
// item in list order. An item's error reaches `consume` at the item's place; an exception
// thrown by `consume` stops the workers and leaves this function.
void stageSources(const std::vector<InvoiceSource>& sources, int workers,
                  const std::function<void(StagedInvoice&)>& prepare,
                  const std::function<void(std::size_t, StagedItem&)>& consume);

}  // namespace creavelt
