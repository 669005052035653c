// SPDX-License-Identifier: MIT
// List-directed and formatted writes to any record sink. The channels' entry
// points (list_write.h, format.h) call these with the console or a report file
// as the sink; tests call them with a sink that keeps the records.
#pragma once

#include <span>

#include "textio/format.h"
#include "textio/items.h"
#include "textio/record.h"

namespace korap {

void listDirectedWrite(std::span<const OutputItem> items, const RecordSink& sink);
void formattedWrite(const FormatList& format, std::span<const OutputItem> items, const RecordSink& sink);

}  // namespace korap
