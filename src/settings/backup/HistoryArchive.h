#pragma once

#include <QString>

namespace quorvane {

// The history backup. For now only the start-up clean-up of the working
// folders that an export or import leaves behind when the program stops
// half-way.
class HistoryArchive {
public:
    // Removes every entry of tempDir whose name starts with
    // "qvhistory-export-" or "qvhistory-import-"; errors are ignored.
    static void sweepStaleTempArtifacts(const QString& tempDir);
};

} // namespace quorvane
