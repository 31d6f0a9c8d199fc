// The digest of a file the index finds, for a job that may be asked to end
// while it sums: a data file can be large, and a stop must not wait for it.
#pragma once

#include <atomic>
#include <cstdint>

class CFileIndex;

// As CFileIndex::ComputeFileDigest; 0 also once stop is set, which is read
// between blocks of the file.
int ComputeFileDigestUntil(const CFileIndex& index, const char* name, uint8_t digestOut[16], bool compare,
                           const std::atomic<bool>& stop);
