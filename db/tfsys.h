// System-call bookkeeping of the plain-file layer. Internal to db/.
//
// Every plain file is read and written at the position the layer keeps for
// it, so a transfer is one pread/pwrite whatever the position; the kernel's
// own file offset is not used. An OS handle from TFLCREATE/TFLOPEN is
// therefore used only through the TFL functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os/file.h"

// Number of system calls made for file I/O since start (os/file.h); the
// benchmarks read it to report calls per operation.
inline uint64_t& TfSysCalls = os::Calls;

// The layer's position of an OS handle, -1 when it is not known yet.
int64_t TFLPOSGET(int fd);
void TFLPOSSET(int fd, int64_t pos);
void TFLPOSFORGET(int fd);

// The name an OS handle was opened under (TFLOPEN, TFLCREATE), for the
// journal; empty when not known.
void TFLNAMESET(int fd, const char* name);
const char* TFLNAMEGET(int fd);
