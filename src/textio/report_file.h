// The report file channel: one text file in the current directory, opened by
// name, written record by record through a 1024-byte buffer with CR LF after
// every record, and closed. At most one report file is open at any time; one
// still open when the program ends, also after a failure, is flushed and closed.
#pragma once

#include <string_view>

namespace korap {

constexpr int REPORT_NAME_LIMIT = 81;
constexpr int REPORT_BLOCK_SIZE = 1024;

struct ReportFile {
  char name[REPORT_NAME_LIMIT + 1] = {};  // blanks trimmed; also the unit of its failures
  int nameLength = 0;
  int fd = -1;                // the open file, or -1
  bool existed = false;       // old content not yet discarded
  char* buffer = nullptr;     // REPORT_BLOCK_SIZE bytes, reserved at open
  int count = 0;              // bytes in the buffer
};

// The program's one report channel.
ReportFile& reportChannel();

void openReport(ReportFile& report, std::string_view name);
void writeRecord(ReportFile& report, std::string_view record);
// A record handed over in pieces as it is assembled: the pieces join without
// any break, and finishRecord adds the CR LF. writeRecord is one piece and the end.
void writeRecordPiece(ReportFile& report, std::string_view piece);
void finishRecord(ReportFile& report);
void closeReport(ReportFile& report);

}  // namespace korap
