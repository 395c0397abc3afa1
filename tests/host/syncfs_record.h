// Every syncfs the test process makes while the object lives, by the device of the descriptor it
// was given, so a test sees which file systems a run wrote to their medium. The syncfs itself
// still runs. The test binary is linked with --wrap=syncfs.
#ifndef FONTSETUP_TESTS_SYNCFS_RECORD_H
#define FONTSETUP_TESTS_SYNCFS_RECORD_H

#include <sys/types.h>
#include <vector>

class SyncfsRecord {
public:
    SyncfsRecord();
    ~SyncfsRecord();
    SyncfsRecord(const SyncfsRecord &) = delete;
    SyncfsRecord &operator=(const SyncfsRecord &) = delete;

    // One entry a call, in order; a descriptor that fstat refused counts as device 0.
    std::vector<dev_t> devices() const;
};

#endif
