#include "platform/process/host_system_log.h"

#include <syslog.h>

#include <string>

namespace pelmorix {

void HostSystemLog::Write(Weight weight, std::string_view line) {
  // openlog is idempotent; LOG_NDELAY is not asked, so nothing is opened before
  // there is a line, and a system without a log daemon costs nothing.
  openlog(program_.c_str(), LOG_PID, LOG_USER);
  std::string text(line);
  syslog(weight == Weight::kNotice ? LOG_NOTICE : LOG_INFO, "%s", text.c_str());
}

}  // namespace pelmorix
