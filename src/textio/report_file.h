// SPDX-License-Identifier: MIT
// The report file channel: one text file in the current directory, opened by
// name, written record by record through a 64 KiB buffer with CR LF after
// every record, and closed. The records go to a new file of the program's own
// (os/file.h), which takes the report's name only at the close: until then the
// name keeps whatever report it held, and one still open when the program ends,
// after a failure above all, is removed, never left half written. At most one
// report file is open at any time, and a run's reports are written under the
// lock of their folder, so two runs there take turns.
#pragma once

#include <string_view>

#include "os/file.h"
#include "os/folder_lock.h"

namespace korap {

constexpr int REPORT_NAME_LIMIT = 81;
// The size of a load: large enough that an order-99 report goes out in a
// handful of writes, small enough to stay a fraction of the run's memory. A
// report that fits in one load is written whole at its close.
constexpr int REPORT_BLOCK_SIZE = 64 * 1024;

struct ReportFile {
  char name[REPORT_NAME_LIMIT + 1] = {};  // blanks trimmed; also the unit of its failures
  int nameLength = 0;
  NewVersion version;         // the file the records go to; none for a read-only report
  bool open = false;          // between openReport and its close or the end
  bool existed = false;       // the name held a report before
  bool readOnly = false;      // ... that may not be written: the first record fails (6421)
  char* buffer = nullptr;     // REPORT_BLOCK_SIZE bytes, reserved at open
  int count = 0;              // bytes in the buffer
};

// The program's one report channel.
ReportFile& reportChannel();

// Takes the current folder's lock for the rest of the run (os/folder_lock.h),
// so that the reports the run writes after it are never paired with another
// run's. A run that has to wait for another one says so once on standard
// error, after a second, and nothing changes on the screen.
void lockReportFolder();

// What standard error receives once when the run waits for the folder.
constexpr std::string_view FOLDER_WAIT_NOTICE =
    "\r\nin attesa: un'altra esecuzione sta scrivendo i rapporti in questa cartella\r\n";

void openReport(ReportFile& report, std::string_view name);
void writeRecord(ReportFile& report, std::string_view record);
// A record handed over in pieces as it is assembled: the pieces join without
// any break, and finishRecord adds the CR LF. writeRecord is one piece and the end.
void writeRecordPiece(ReportFile& report, std::string_view piece);
void finishRecord(ReportFile& report);
void closeReport(ReportFile& report);

}  // namespace korap
